// The device's look: its colours and the sizes of its text, in 96-dpi pixels.
#pragma once

#include "painter.h"

namespace devsim::screen::look {

// Each _top and _bottom pair is a vertical gradient: the first colour goes to the top edge of the
// box, the second to its bottom edge.
inline constexpr Color desktop_top = Color::of(0xDCE8F6);
inline constexpr Color desktop_bottom = Color::of(0xA9C3E6);
inline constexpr Color bar_top = Color::of(0x3B6FC4);
inline constexpr Color bar_bottom = Color::of(0x0E2F74);
inline constexpr Color bar_text = Color::of(0xFFFFFF);
inline constexpr Color window = Color::of(0xFFFFFF);
inline constexpr Color text = Color::of(0x000000);
inline constexpr Color greyed_text = Color::of(0xA0A0A0);
inline constexpr Color control_border = Color::of(0x7F9DB9);
// Also fills the selected row of a disabled list box, where the selection colour would make it
// look active.
inline constexpr Color greyed_border = Color::of(0xC9D3DD);
inline constexpr Color button_top = Color::of(0xFDFDFD);
inline constexpr Color button_bottom = Color::of(0xD8DEE8);
inline constexpr Color button_border = Color::of(0x3D5A87);
inline constexpr Color mark = Color::of(0x21A121);
inline constexpr Color selection = Color::of(0x316AC5);
inline constexpr Color selected_text = Color::of(0xFFFFFF);
// Also the colour of the hold ring's dots that are not lit yet, so the whole ring shows from the
// start.
inline constexpr Color frame_line = Color::of(0xB5C4D6);
inline constexpr Color caption_top = Color::of(0x4F83D1);
inline constexpr Color caption_bottom = Color::of(0x1F4E9C);
inline constexpr Color shadow = Color::of(0x5A6C88);
inline constexpr Color scroll_track = Color::of(0xEEF2F7);
inline constexpr Color scroll_thumb = Color::of(0xA9BCD9);
inline constexpr Color warning = Color::of(0xF2C511);
inline constexpr Color hold_dot = Color::of(0xE0332E);
inline constexpr Color stylus_tip = Color::of(0xD000D0);

// Multiplied by the painter's unit when drawn: 10 here becomes 20 device pixels at 192 dpi.
inline constexpr double text_size = 10;
inline constexpr double bar_text_size = 11;
// A list box also takes it as its row height when its contents give none.
inline constexpr double box_size = 13; // a check box's square, a radio button's circle

} // namespace devsim::screen::look

// The window tree: every window of every process, its class, text, styles, place, state and
// the chain of procedures installed on it, bottom (the class's) to top (the one that runs).
#pragma once

#include "procedures.h"

#include "../../protocol/protocol.h"

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <set>
#include <sys/types.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace device::server {

using WindowHandle = std::uint64_t;
using protocol::Rect;

struct WindowClass {
    std::u16string name;
    ProcedureId procedure = 0;
    std::uint32_t style = 0;
};

// The parts of a scroll bar, top to bottom.
enum class ScrollBarPart : std::uint8_t { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// A window's standard vertical scroll bar (WS_VSCROLL). While the stylus drags the thumb,
// info.track_position is where the thumb stands; otherwise it is the position.
struct ScrollBarState {
    protocol::ScrollInfo info;
    bool visible = false;
    ScrollBarPart pressed = ScrollBarPart::None; // the part the stylus went down on
    std::int32_t grab_offset = 0; // a dragged thumb: from its top to where it was taken
};

struct Window {
    WindowHandle handle = 0;
    std::u16string class_name;
    std::u16string text;
    std::uint32_t style = 0;
    std::uint32_t ex_style = 0;
    std::uint64_t control_id = 0;
    WindowHandle parent = 0; // 0 for a top-level window
    WindowHandle owner = 0;
    Rect rect;           // in the parent's client pixels; screen pixels for a top-level window
    pid_t owner_pid = 0; // the process whose thread the window belongs to
    std::vector<ProcedureId> procedures;
    std::int64_t user_data = 0;
    std::vector<WindowHandle> children; // in creation order
    bool destroying = false;            // WM_DESTROY has been sent
    bool finishing = false;             // WM_NCDESTROY, its last message, is on its way
    // What the built-in control this window runs keeps of it (see state_of); empty otherwise.
    std::any control;
    std::optional<ScrollBarState> vertical_scroll;
    // A top-level window: the window within it that had the focus when it was last deactivated,
    // which a dialog gets back when it is activated again.
    WindowHandle remembered_focus = 0;
    // A topmost window of a group that is not in front (its soft-key bar, its taskbar button):
    // moved below the front group and not shown, though its style keeps WS_VISIBLE.
    bool lowered = false;

    bool visible() const { return (style & WS_VISIBLE) != 0; }
    // Whether it is on the screen: visible and not lowered with its group.
    bool shown() const { return visible() && !lowered; }
    bool enabled() const { return (style & WS_DISABLED) == 0; }
    ProcedureId procedure() const { return procedures.empty() ? 0 : procedures.back(); }
};

// How deep windows may nest, a top-level window being the first level. Far more than any program
// needs; it bounds what follows a window's ancestors or descendants (destruction, hit tests, the
// windows the device tool is shown). CreateWindow past it fails with ERROR_NOT_ENOUGH_MEMORY.
constexpr std::size_t maximum_window_nesting = 64;
// How many windows one process may hold, as the desktop system's default quota of window-manager
// handles: past it CreateWindowExW and DialogBoxIndirectParamW fail with
// ERROR_NO_MORE_USER_HANDLES, so that one program cannot take all of the server's memory.
constexpr std::size_t maximum_windows_per_process = 10'000;

class WindowTree {
  public:
    // Classes are the registering process's own; the platform's are everyone's (pid 0).
    bool register_class(pid_t pid, WindowClass window_class);
    const WindowClass* find_class(pid_t pid, const std::u16string& name) const;
    void forget_classes(pid_t pid);

    Window& create(Window window);
    void remove(WindowHandle handle);
    // A window to change: it counts as changed (see changes()). Code that only reads a window
    // looks it up with inspect, so that waits on the screen or on windows are not looked at
    // again for nothing.
    Window* find(WindowHandle handle);
    const Window* find(WindowHandle handle) const;
    const Window* inspect(WindowHandle handle) const { return find(handle); }

    // How many times windows have been made, changed, removed or reordered: the same count, the
    // same windows. It never goes back, and 0 is before the first window.
    std::uint64_t changes() const { return changes_; }
    // Calls `look` with each window that has been made or changed after the count `since`,
    // least recently changed first; windows removed since are not among them.
    void for_each_changed_after(std::uint64_t since,
                                const std::function<void(const Window&)>& look) const;

    // FindWindowW: top-level windows of every process, topmost first; a missing criterion
    // matches any window. Found from an index of the top-level windows by class and by text.
    WindowHandle find_top_level(const std::optional<std::u16string>& class_name,
                                const std::optional<std::u16string>& text) const;

    // Puts `procedure` on top of the window's chain, or back to an earlier place in it when it is
    // already there. Returns the procedure that was on top.
    ProcedureId set_procedure(Window& window, ProcedureId procedure);
    // Takes a process's procedures out of every chain, remembering which procedure each one
    // passed messages on to.
    std::vector<WindowHandle> remove_procedures_of(pid_t pid, const ProcedureRegistry& registry);
    // Where a message for an ended procedure on this window goes instead.
    std::optional<ProcedureId> successor_of_ended(WindowHandle window, ProcedureId ended) const;

    // How many windows the process holds.
    std::size_t count_of(pid_t pid) const;
    // 1 for a top-level window, one more for each parent above.
    std::size_t nesting_of(const Window& window) const;
    // Whether `window` is `ancestor` or one of its children, at any depth.
    bool is_within(WindowHandle window, WindowHandle ancestor) const;
    Rect screen_rect(const Window& window) const;
    // The deepest visible window under a screen point, topmost first, passing over the children
    // that let taps through to what lies under them.
    using TapFilter = std::function<bool(const Window&)>;
    WindowHandle hit_test(std::int32_t x, std::int32_t y, const TapFilter& lets_taps_through) const;
    std::vector<WindowHandle> top_level() const;
    // The top-level windows whose class is `class_name` (in any case), bottom first.
    std::vector<WindowHandle> top_level_of_class(std::u16string_view class_name) const;
    // Every window, oldest (smallest handle) first.
    std::vector<WindowHandle> all() const;
    std::vector<WindowHandle> windows_of(pid_t pid) const;
    // The top-level window at the end of a window's chain of owners (the window itself when it
    // has no owner).
    WindowHandle root_owner_of(WindowHandle handle) const;
    // Brings a top-level window to the front together with everything its root owner owns, at
    // any depth (its menu bar, its taskbar button, its owned dialogs and message boxes): the
    // group's ordinary windows go above every other ordinary window, its topmost ones above
    // every other topmost one. The topmost windows that other groups own (the soft-key bar and
    // taskbar button of the program that was in front) are lowered into the ordinary band, where
    // they stay just above their group; they are raised again when their group comes back.
    void bring_to_top(WindowHandle handle);

    WindowHandle focus = 0;
    WindowHandle capture = 0;
    WindowHandle foreground = 0;

  private:
    // A top-level window's place in the z-order, bottom first: its band (see bring_to_top: 0 the
    // other groups, 1 the front group's ordinary windows, 2 the topmost windows of no owner, 3
    // the front group's topmost windows) and its place within the band. Each band's places come
    // one after another in the z-order, so that a window changing bands takes a place at one
    // end of its new band, and the z-order changes only for the windows that move.
    using ZPlace = std::pair<int, std::int64_t>;
    // The distance between places given at a band's ends, leaving room for a window put between
    // two others.
    static constexpr std::int64_t place_step = std::int64_t{1} << 20;

    void mark_changed(WindowHandle handle);
    void forget_change(WindowHandle handle);
    // Puts a top-level window at a place, or takes it out, with the indexes by class and text.
    void place(WindowHandle handle, ZPlace at);
    void unplace(WindowHandle handle);
    // The places just above and just below a band's windows.
    ZPlace above_band(int band) const;
    ZPlace below_band(int band) const;
    // Where a new ordinary top-level window goes: above every ordinary window, below the topmost
    // ones at the top.
    ZPlace place_for_ordinary();
    // Gives a band's windows places `place_step` apart again, keeping their order.
    void respace(int band);
    // The top-level windows whose root owner is `group`, the group itself among them.
    std::vector<WindowHandle> members_of(WindowHandle group) const;
    // Brings the index by text up to the windows' texts, changed since through find().
    void refresh_text_index() const;
    // The windows above a window in its chain of owners, nearest first.
    std::vector<WindowHandle> owners_of(WindowHandle handle) const;
    WindowHandle hit_test_children(const Window& window, std::int32_t x, std::int32_t y,
                                   const TapFilter& lets_taps_through) const;

    WindowHandle next_handle_ = 0x10000;
    std::map<WindowHandle, Window> windows_;
    std::map<ZPlace, WindowHandle> z_order_; // top-level windows, bottom first
    std::unordered_map<WindowHandle, ZPlace> z_places_;
    // Top-level windows by the top-level window that owns them.
    std::unordered_map<WindowHandle, std::vector<WindowHandle>> owned_;
    // Top-level windows made or handed out to change since the last bring_to_top: their style
    // may have changed, so that it places them again.
    std::unordered_set<WindowHandle> unsettled_;
    // The places of the top-level windows by class (case-folded) and by text.
    std::map<std::u16string, std::set<ZPlace>> by_class_;
    mutable std::map<std::u16string, std::set<ZPlace>> by_text_;
    mutable std::unordered_map<WindowHandle, std::u16string> indexed_text_;
    mutable std::unordered_set<WindowHandle> text_unchecked_; // handed out to change since
    std::map<std::pair<pid_t, std::u16string>, WindowClass> classes_;
    std::map<std::pair<WindowHandle, ProcedureId>, ProcedureId> ended_successors_;
    std::map<pid_t, std::size_t> counts_; // windows held, by process
    std::uint64_t changes_ = 0;
    std::unordered_map<WindowHandle, std::uint64_t> changed_at_; // each window's last change
    std::map<std::uint64_t, WindowHandle> by_change_;            // the same, by the change
};

} // namespace device::server

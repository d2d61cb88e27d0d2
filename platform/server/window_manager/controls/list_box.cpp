// The ListBox class: a column of text items, at most one of them selected. A tap selects the
// item under it and, with LBS_NOTIFY, tells the parent with LBN_SELCHANGE when the selection
// changed; a second tap within the double-tap time and distance of the first is a double tap,
// told with LBN_DBLCLK. The up and down keys move the selection by one item and scroll it into
// view. The LB_ messages answer as desktop Win32's list box does: LB_ERR for an index beyond the
// items, and while nothing is selected.
//
// A list made with WS_VSCROLL keeps its own vertical bar: range 0 .. count - 1, a page of the
// whole rows it shows, the position its top index. The bar shows while the items do not fit
// (with LBS_DISABLENOSCROLL it stays, disabled), and the stylus on it scrolls the list through
// WM_VSCROLL without selecting. The top index never goes past the last full page.
//
// An LBS_SORT list keeps its items in the device's sorted order (common/list_order.h): a new
// item goes in with a binary search, before the first item equal to it. LB_INSERTSTRING puts an
// item where it is told, sorted list or not.
#include "list_box.h"

#include "builtin_controls.h"
#include "controls.h"

#include "../services/scroll_bar_rules.h"
#include "../services/window_scroll_bar.h"
#include "../services/window_state_changes.h"

#include "../../core/message_words.h"
#include "../../core/sent_messages.h"

#include "../../../common/list_order.h"
#include "../../../common/text.h"
#include "../../../include/device_constants.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace device::server {

namespace {

// The text a list may hold in all its items, in characters: a list beyond it answers
// LB_ERRSPACE, so that no program makes the server hold unbounded text.
constexpr std::size_t list_text_capacity = std::size_t{1} << 24;
// The most text a list may hold for a program to batch additions to it: what it holds goes back
// to the program whole.
constexpr std::size_t batch_contents_limit = std::size_t{1} << 20;
// The height of an item at 96 dpi: one line of the 8-point font.
constexpr std::int32_t item_height_at_96_dpi = 13;

struct ListBoxState {
    device::ListItems items;
    std::int32_t selected = LB_ERR;
    std::int32_t top_index = 0;
    bool has_bar = false; // made with WS_VSCROLL, which goes and comes as the bar shows
    // Counts the changes of the items, for a program's batch of additions (list_box.h).
    std::uint64_t revision = 0;
    // The last tap that may begin a double tap: when and where (client pixels) it went down.
    std::optional<TimePoint> last_tap_time;
    std::int32_t last_tap_x = 0;
    std::int32_t last_tap_y = 0;
};

std::int32_t item_height(const Device& device) {
    return std::max(1, item_height_at_96_dpi * device.settings().display.dpi / 96);
}

std::int32_t count_of(const ListBoxState& state) {
    return static_cast<std::int32_t>(state.items.size());
}

bool holds_index(const ListBoxState& state, std::uint64_t index) {
    return index < state.items.size();
}

// How many whole items the list shows at once; at least one.
std::int32_t visible_rows(const Device& device, const Window& list) {
    return std::max(1, (list.rect.bottom - list.rect.top) / item_height(device));
}

// The highest top index: the one that shows the last full page.
std::int32_t last_top_index(const Device& device, const Window& list, const ListBoxState& state) {
    return std::max(0, count_of(state) - visible_rows(device, list));
}

// The bar follows the items, the rows shown and the top index, which it holds to its range.
void update_bar(const Device& device, Window& list, ListBoxState& state) {
    state.top_index = std::clamp(state.top_index, 0, last_top_index(device, list, state));
    if (!state.has_bar) {
        return;
    }
    protocol::ScrollInfo change;
    change.mask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if ((list.style & LBS_DISABLENOSCROLL) != 0) {
        change.mask |= SIF_DISABLENOSCROLL;
    }
    change.minimum = 0;
    change.maximum = std::max(0, count_of(state) - 1);
    change.page = static_cast<std::uint32_t>(visible_rows(device, list));
    change.position = state.top_index;
    store_scroll_bar(list,
                     apply_scroll_info(list.vertical_scroll.value_or(ScrollBarState{}), change));
}

// The list's state; a list's first one learns whether it has a bar of its own.
ListBoxState& list_state(const Device& device, Window& list) {
    if (state_of<ListBoxState>(list) == nullptr) {
        ListBoxState& state = ensure_state<ListBoxState>(list);
        state.has_bar = (list.style & WS_VSCROLL) != 0;
        update_bar(device, list, state);
    }
    return *state_of<ListBoxState>(list);
}

void scroll_into_view(const Device& device, const Window& list, ListBoxState& state) {
    if (state.selected < 0) {
        return;
    }
    std::int32_t rows = visible_rows(device, list);
    if (state.selected < state.top_index) {
        state.top_index = state.selected;
    } else if (state.selected >= state.top_index + rows) {
        state.top_index = state.selected - rows + 1;
    }
}

// WM_VSCROLL: a line, a page of whole rows, the thumb's place, either end.
void scroll(const Device& device, Window& list, ListBoxState& state, std::uint64_t wparam) {
    std::int32_t rows = visible_rows(device, list);
    std::uint32_t code = low_word(wparam);
    // The thumb's place is the bar's own track position while the stylus holds it, which keeps
    // every bit; a program's message gives it in the high word.
    std::int32_t thumb =
        list.vertical_scroll && list.vertical_scroll->pressed == ScrollBarPart::Thumb
            ? list.vertical_scroll->info.track_position
            : static_cast<std::int32_t>(high_word(wparam));
    switch (code) {
        case SB_LINEUP:
            state.top_index -= 1;
            break;
        case SB_LINEDOWN:
            state.top_index += 1;
            break;
        case SB_PAGEUP:
            state.top_index -= rows;
            break;
        case SB_PAGEDOWN:
            state.top_index += rows;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            state.top_index = thumb;
            break;
        case SB_TOP:
            state.top_index = 0;
            break;
        case SB_BOTTOM:
            state.top_index = count_of(state);
            break;
        default:
            return;
    }
    update_bar(device, list, state);
}

// The first item from `start` + 1 on, going round to the beginning, that `matches`; LB_ERR for
// none. A start beyond the items searches the whole list.
template <class Matches>
std::int64_t find_item(const ListBoxState& state, std::uint64_t start, Matches matches) {
    std::int64_t count = count_of(state);
    auto first = static_cast<std::int64_t>(static_cast<std::int32_t>(start));
    if (first < -1 || first >= count) {
        first = -1;
    }
    for (std::int64_t step = 1; step <= count; ++step) {
        std::int64_t index = (first + step) % count;
        if (matches(state.items[static_cast<std::size_t>(index)])) {
            return index;
        }
    }
    return LB_ERR;
}

bool begins_ignoring_case(std::u16string_view item, std::u16string_view prefix) {
    return item.size() >= prefix.size() &&
           equal_ignoring_case(item.substr(0, prefix.size()), prefix);
}

// LB_FINDSTRING and LB_SELECTSTRING: the first item from `start` + 1 on that begins with the
// prefix; an empty prefix finds nothing, as on desktop Win32.
std::int64_t find_prefix(const ListBoxState& state, std::uint64_t start,
                         std::u16string_view prefix) {
    if (prefix.empty()) {
        return LB_ERR;
    }
    return find_item(state, start, [prefix](std::u16string_view item) {
        return begins_ignoring_case(item, prefix);
    });
}

bool notifies(const Window& list) {
    return (list.style & LBS_NOTIFY) != 0;
}

void answer_after_notice(Device& device, const Window& list, bool notice, std::uint32_t code,
                         CallCompletion done) {
    if (!notice || !notifies(list)) {
        done(answer_with(0));
        return;
    }
    notify_parent(device, list.handle, code, [done] { done(answer_with(0)); });
}

bool has_room(const ListBoxState& state, std::size_t characters) {
    return state.items.text_size() + characters <= list_text_capacity &&
           state.items.size() < static_cast<std::size_t>(INT32_MAX);
}

// A new item at `index`, the selection staying on the item it was on.
void note_inserted(ListBoxState& state, std::int32_t index) {
    if (state.selected >= index) {
        ++state.selected;
    }
}

std::int64_t add_item(const Window& list, ListBoxState& state, std::u16string text) {
    if (!has_room(state, text.size())) {
        return LB_ERRSPACE;
    }
    std::size_t place = state.items.size();
    if ((list.style & LBS_SORT) != 0) {
        place = state.items.insert_sorted(std::move(text));
    } else {
        state.items.insert(place, std::move(text));
    }
    auto index = static_cast<std::int32_t>(place);
    note_inserted(state, index);
    return index;
}

// LB_INSERTSTRING: at the index given, -1 for the end; LB_ERR beyond the end.
std::int64_t insert_item(ListBoxState& state, std::uint64_t wparam, std::u16string text) {
    auto requested = static_cast<std::int32_t>(wparam);
    std::int32_t index = requested == -1 ? count_of(state) : requested;
    if (index < 0 || index > count_of(state)) {
        return LB_ERR;
    }
    if (!has_room(state, text.size())) {
        return LB_ERRSPACE;
    }
    state.items.insert(static_cast<std::size_t>(index), std::move(text));
    note_inserted(state, index);
    return index;
}

// LB_DELETESTRING: the items left, or LB_ERR for an index beyond them. A deleted selected item
// takes the selection with it.
std::int64_t delete_item(ListBoxState& state, std::uint64_t wparam) {
    if (!holds_index(state, wparam)) {
        return LB_ERR;
    }
    auto index = static_cast<std::int32_t>(wparam);
    state.items.erase(static_cast<std::size_t>(index));
    if (state.selected == index) {
        state.selected = LB_ERR;
    } else if (state.selected > index) {
        --state.selected;
    }
    return count_of(state);
}

protocol::MessageData text_data(std::u16string text) {
    protocol::MessageData data;
    data.text = std::move(text);
    return data;
}

// A tap: focus, the item under the stylus selected, and a double tap told when this tap came
// soon enough after the last one and near enough to it.
void tap(Device& device, Window& list, std::int64_t lparam, CallCompletion done) {
    Words point = unpack_words(lparam);
    auto x = static_cast<std::int16_t>(point.low);
    auto y = static_cast<std::int16_t>(point.high);
    ListBoxState& state = list_state(device, list);
    TimePoint now = device.input.stylus().down_time;
    bool double_tap = state.last_tap_time &&
                      now - *state.last_tap_time <= Milliseconds(DOUBLE_TAP_TIME) &&
                      std::abs(x - state.last_tap_x) <= DOUBLE_TAP_DISTANCE &&
                      std::abs(y - state.last_tap_y) <= DOUBLE_TAP_DISTANCE;
    // A double tap ends the pair: a third tap begins a new one.
    state.last_tap_time = double_tap ? std::nullopt : std::optional<TimePoint>(now);
    state.last_tap_x = x;
    state.last_tap_y = y;
    bool changed = false;
    if (y >= 0) {
        std::int64_t index = state.top_index + y / item_height(device);
        if (index < count_of(state) && index != state.selected) {
            state.selected = static_cast<std::int32_t>(index);
            changed = true;
        }
    }
    WindowHandle handle = list.handle;
    set_focus(device, handle, [&device, handle, changed, double_tap, done] {
        const Window* window = device.windows.inspect(handle);
        if (window == nullptr) {
            done(answer_with(0));
            return;
        }
        answer_after_notice(device, *window, changed, LBN_SELCHANGE,
                            [&device, handle, double_tap, done](auto result) {
                                const Window* still = device.windows.inspect(handle);
                                if (still == nullptr) {
                                    done(std::move(result));
                                    return;
                                }
                                answer_after_notice(device, *still, double_tap, LBN_DBLCLK, done);
                            });
    });
}

void move_selection(Device& device, Window& list, std::int32_t step, CallCompletion done) {
    ListBoxState& state = list_state(device, list);
    if (state.items.empty()) {
        done(answer_with(0));
        return;
    }
    std::int32_t next =
        state.selected < 0 ? 0 : std::clamp(state.selected + step, 0, count_of(state) - 1);
    bool changed = next != state.selected;
    state.selected = next;
    scroll_into_view(device, list, state);
    update_bar(device, list, state);
    answer_after_notice(device, list, changed, LBN_SELCHANGE, std::move(done));
}

void snapshot_list_box(const Device& device, const Window& list,
                       protocol::WindowSnapshot& snapshot) {
    protocol::ListBoxSnapshot shown;
    if (const auto* state = state_of<ListBoxState>(list)) {
        shown.items = state->items.in_order();
        shown.selected = state->selected;
        shown.top_index = state->top_index;
    }
    shown.item_height = item_height(device);
    snapshot.list_box = std::move(shown);
}

} // namespace

void run_list_box_procedure(Device& device, WindowHandle handle, std::uint32_t message,
                            std::uint64_t wparam, std::int64_t lparam, protocol::MessageData data,
                            CallCompletion done) {
    Window* list = device.windows.find(handle);
    if (list == nullptr) {
        done(std::nullopt);
        return;
    }
    ListBoxState& state = list_state(device, *list);
    // Every message that changes the items answers through this: the change counted, the bar
    // and the top index following.
    auto changed_items = [&device, list, &state, &done](std::int64_t answer) {
        if (answer >= 0) {
            ++state.revision;
        }
        update_bar(device, *list, state);
        done(answer_with(answer));
    };
    switch (message) {
        case LB_ADDSTRING:
            changed_items(add_item(*list, state, data.text.value_or(u"")));
            return;
        case LB_INSERTSTRING:
            changed_items(insert_item(state, wparam, data.text.value_or(u"")));
            return;
        case LB_DELETESTRING:
            changed_items(delete_item(state, wparam));
            return;
        case LB_RESETCONTENT:
            state.items.clear();
            state.selected = LB_ERR;
            state.top_index = 0;
            changed_items(0);
            return;
        case LB_SETCURSEL:
            // -1 takes the selection away and still answers LB_ERR; an index beyond the items
            // leaves the selection as it was.
            if (static_cast<std::int32_t>(wparam) == -1) {
                state.selected = LB_ERR;
                done(answer_with(LB_ERR));
                return;
            }
            if (!holds_index(state, wparam)) {
                done(answer_with(LB_ERR));
                return;
            }
            state.selected = static_cast<std::int32_t>(wparam);
            scroll_into_view(device, *list, state);
            update_bar(device, *list, state);
            done(answer_with(state.selected));
            return;
        case LB_GETCURSEL:
            done(answer_with(state.selected));
            return;
        case LB_GETTEXT:
            if (!holds_index(state, wparam)) {
                done(answer_with(LB_ERR));
                return;
            }
            done(answer_with(static_cast<std::int64_t>(state.items[wparam].size()),
                             text_data(state.items[wparam])));
            return;
        case LB_GETTEXTLEN:
            done(answer_with(holds_index(state, wparam)
                                 ? static_cast<std::int64_t>(state.items[wparam].size())
                                 : LB_ERR));
            return;
        case LB_GETCOUNT:
            done(answer_with(count_of(state)));
            return;
        case LB_GETTOPINDEX:
            done(answer_with(state.top_index));
            return;
        case LB_SETTOPINDEX:
            // Any index, held to the first item and the last full page, as desktop Win32 holds
            // it: LB_OKAY even beyond the items.
            state.top_index = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(static_cast<std::int32_t>(wparam), 0, INT32_MAX));
            update_bar(device, *list, state);
            done(answer_with(LB_OKAY));
            return;
        case LB_FINDSTRING:
            done(answer_with(find_prefix(state, wparam, data.text.value_or(u""))));
            return;
        case LB_SELECTSTRING: {
            std::int64_t found = find_prefix(state, wparam, data.text.value_or(u""));
            if (found != LB_ERR) {
                state.selected = static_cast<std::int32_t>(found);
                scroll_into_view(device, *list, state);
                update_bar(device, *list, state);
            }
            done(answer_with(found));
            return;
        }
        case LB_GETITEMDATA:
            done(answer_with(holds_index(state, wparam) ? state.items.data(wparam) : LB_ERR));
            return;
        case LB_SETITEMDATA:
            // Desktop Win32 answers 1 (TRUE), not LB_OKAY, for an item it set.
            if (!holds_index(state, wparam)) {
                done(answer_with(LB_ERR));
                return;
            }
            state.items.set_data(wparam, lparam);
            done(answer_with(1));
            return;
        case LB_FINDSTRINGEXACT: {
            std::u16string text = data.text.value_or(u"");
            done(answer_with(find_item(state, wparam, [&text](std::u16string_view item) {
                return equal_ignoring_case(item, text);
            })));
            return;
        }
        case LB_GETITEMHEIGHT:
            done(answer_with(item_height(device)));
            return;
        case WM_VSCROLL:
            scroll(device, *list, state, wparam);
            done(answer_with(0));
            return;
        case WM_SIZE:
            update_bar(device, *list, state);
            run_default_procedure(device, handle, message, wparam, lparam, std::move(data),
                                  std::move(done));
            return;
        case WM_LBUTTONDOWN:
            if (!list->enabled()) {
                done(answer_with(0));
                return;
            }
            tap(device, *list, lparam, std::move(done));
            return;
        case WM_KEYDOWN:
            if (wparam == VK_UP || wparam == VK_DOWN) {
                move_selection(device, *list, wparam == VK_UP ? -1 : 1, std::move(done));
                return;
            }
            done(answer_with(0));
            return;
        default:
            run_default_procedure(device, handle, message, wparam, lparam, std::move(data),
                                  std::move(done));
    }
}

protocol::ListBoxContentsRequest::Reply list_box_contents(const Device& device, WindowHandle handle,
                                                          pid_t caller) {
    protocol::ListBoxContentsRequest::Reply contents;
    const Window* list = device.windows.inspect(handle);
    if (list == nullptr || list->owner_pid != caller || list->procedures.size() != 1 ||
        builtin_control_of(device, *list) != &list_box_control) {
        return contents;
    }
    const auto* state = state_of<ListBoxState>(*list);
    std::size_t held = state != nullptr ? state->items.text_size() : 0;
    // A list too large to send back whole is added to one message at a time.
    if (held > batch_contents_limit) {
        return contents;
    }
    contents.batchable = true;
    contents.sorted = (list->style & LBS_SORT) != 0;
    if (state != nullptr) {
        contents.items = state->items.in_order();
        contents.revision = state->revision;
    }
    contents.room = list_text_capacity - held;
    return contents;
}

bool add_list_box_items(Device& device, WindowHandle handle, std::vector<std::u16string> texts,
                        std::uint64_t revision) {
    Window* list = device.windows.find(handle);
    if (list == nullptr || builtin_control_of(device, *list) != &list_box_control) {
        return false;
    }
    ListBoxState& state = list_state(device, *list);
    bool in_step = state.revision == revision;
    for (auto& text : texts) {
        add_item(*list, state, std::move(text));
    }
    ++state.revision;
    update_bar(device, *list, state);
    return in_step;
}

const ControlDescriptor list_box_control{.kind = protocol::WindowKind::ListBox,
                                         .class_name = u"ListBox",
                                         .registered = true,
                                         .atom = 0x0083,
                                         .procedure = run_list_box_procedure,
                                         .snapshot = snapshot_list_box,
                                         .wants_arrows = true};

} // namespace device::server

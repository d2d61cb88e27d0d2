/*
 * Keeps windows by handle, with the top-level ones in an order from bottom to top and child
 * windows in their parent's list; searches for what lies on top walk these from the back. A rising
 * counter stamps each changed window, and only its latest stamp is kept, so a reader can ask for
 * what changed after a number it remembers. The find that gives a writable window stamps it, while
 * the const one does not, so code that only reads should use the latter. Removal has to clear a
 * handle from all of these together.
 */
#include "windows.h"

#include "geometry.h"

#include "../../common/text.h"

#include <algorithm>

namespace device::server {

namespace {

// Right and bottom edges are outside: a span from 0 to 10 holds 0 and 9 but not 10, so windows
// side by side never both claim a point.
bool contains(const Rect& rect, std::int32_t x, std::int32_t y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

} // namespace

bool WindowTree::register_class(pid_t pid, WindowClass window_class) {
    // The folded name makes two spellings that differ only in case the same class; the first one
    // registered stays.
    auto key = std::make_pair(pid, fold_case(window_class.name));
    if (classes_.contains(key)) {
        return false;
    }
    classes_[key] = std::move(window_class);
    return true;
}

const WindowClass* WindowTree::find_class(pid_t pid, const std::u16string& name) const {
    // The process's own class comes first, so it hides one of the same name registered under pid
    // 0, which serves every process.
    for (pid_t owner : {pid, pid_t{0}}) {
        if (auto found = classes_.find({owner, fold_case(name)}); found != classes_.end()) {
            return &found->second;
        }
    }
    return nullptr;
}

void WindowTree::forget_classes(pid_t pid) {
    for (auto entry = classes_.begin(); entry != classes_.end();) {
        entry = entry->first.first == pid ? classes_.erase(entry) : std::next(entry);
    }
}

void WindowTree::mark_changed(WindowHandle handle) {
    // The old stamp goes first, or the window would be visited twice. With the counter at 7, a
    // window stamped 3 loses that entry and is filed under 8.
    forget_change(handle);
    ++changes_;
    changed_at_[handle] = changes_;
    by_change_[changes_] = handle;
}

void WindowTree::forget_change(WindowHandle handle) {
    if (auto found = changed_at_.find(handle); found != changed_at_.end()) {
        by_change_.erase(found->second);
        changed_at_.erase(found);
    }
}

void WindowTree::for_each_changed_after(std::uint64_t since,
                                        const std::function<void(const Window&)>& look) const {
    // Starts strictly after the given number: 5 gives stamps from 6 on, oldest first. The lookup
    // throws for a missing window, so a removed one must leave no stamp behind.
    for (auto entry = by_change_.upper_bound(since); entry != by_change_.end(); ++entry) {
        look(windows_.at(entry->second));
    }
}

std::vector<WindowHandle>::iterator WindowTree::above_ordinary_windows() {
    // The topmost windows are the few at the top: the place is found from there.
    auto place = z_order_.end();
    // Stops at the first ordinary window from the top. In the order A, B, T with T topmost, the
    // place is before T; topmost windows lowered beneath an ordinary one are not reached.
    while (place != z_order_.begin() &&
           (windows_.at(*std::prev(place)).ex_style & WS_EX_TOPMOST) != 0) {
        --place;
    }
    return place;
}

Window& WindowTree::create(Window window) {
    window.handle = next_handle_;
    next_handle_ += 2;
    WindowHandle handle = window.handle;
    if (window.parent != 0) {
        // This lookup also stamps the parent, whose list of children changes. If the parent is not
        // found, the window is still made, but it stands in no list and not in the top-level
        // order.
        if (auto* parent = find(window.parent)) {
            parent->children.push_back(handle);
        }
    } else if (window.ex_style & WS_EX_TOPMOST) {
        z_order_.push_back(handle);
    } else {
        z_order_.insert(above_ordinary_windows(), handle);
    }
    // The owner is read here because the next line moves the window away.
    ++counts_[window.owner_pid];
    Window& made = windows_[handle] = std::move(window);
    mark_changed(handle);
    return made;
}

std::size_t WindowTree::count_of(pid_t pid) const {
    auto found = counts_.find(pid);
    return found == counts_.end() ? 0 : found->second;
}

void WindowTree::remove(WindowHandle handle) {
    auto* window = find(handle);
    if (window == nullptr) {
        return;
    }
    // Works on a copy, since each child erases itself from the parent's list as it is removed.
    for (WindowHandle child : std::vector<WindowHandle>(window->children)) {
        remove(child);
    }
    if (window->parent != 0) {
        if (auto* parent = find(window->parent)) {
            std::erase(parent->children, handle);
        }
    }
    std::erase(z_order_, handle);
    for (WindowHandle* state : {&focus, &capture, &foreground}) {
        if (*state == handle) {
            *state = 0;
        }
    }
    // The keys pair a window with an ended procedure; those for this window have no further use.
    for (auto entry = ended_successors_.begin(); entry != ended_successors_.end();) {
        entry = entry->first.first == handle ? ended_successors_.erase(entry) : std::next(entry);
    }
    // An entry that reaches zero is erased, so the map holds only processes that have windows, and
    // count_of answers 0 for the rest.
    if (auto count = counts_.find(window->owner_pid);
        count != counts_.end() && --count->second == 0) {
        counts_.erase(count);
    }
    windows_.erase(handle);
    // The lookup at the top stamped this window, so the stamp has to go with it.
    forget_change(handle);
    // No window carries this number, but the counter still moves, so a removal shows as a change.
    ++changes_;
}

Window* WindowTree::find(WindowHandle handle) {
    auto found = windows_.find(handle);
    if (found == windows_.end()) {
        return nullptr;
    }
    // Stamped before the caller writes anything; a later write through a kept pointer makes no new
    // stamp by itself.
    mark_changed(handle);
    return &found->second;
}

const Window* WindowTree::find(WindowHandle handle) const {
    auto found = windows_.find(handle);
    return found == windows_.end() ? nullptr : &found->second;
}

WindowHandle WindowTree::find_top_level(const std::optional<std::u16string>& class_name,
                                        const std::optional<std::u16string>& text) const {
    // The topmost match wins. A filter that is absent matches everything, the class is compared
    // without regard to case, and the text has to be exact.
    for (auto position = z_order_.rbegin(); position != z_order_.rend(); ++position) {
        const Window& window = windows_.at(*position);
        if (window.destroying) {
            continue;
        }
        if (class_name && !equal_ignoring_case(*class_name, window.class_name)) {
            continue;
        }
        if (text && *text != window.text) {
            continue;
        }
        return window.handle;
    }
    return 0;
}

ProcedureId WindowTree::set_procedure(Window& window, ProcedureId procedure) {
    ProcedureId previous = window.procedure();
    // Setting a procedure already in the chain cuts the chain back to it instead of adding it
    // twice: from 1, 5, 8, setting 5 leaves 1, 5, while setting 9 gives 1, 5, 8, 9.
    auto place = std::find(window.procedures.begin(), window.procedures.end(), procedure);
    if (place != window.procedures.end()) {
        window.procedures.erase(place + 1, window.procedures.end());
    } else {
        window.procedures.push_back(procedure);
    }
    return previous;
}

std::vector<WindowHandle> WindowTree::remove_procedures_of(pid_t pid,
                                                           const ProcedureRegistry& registry) {
    std::vector<WindowHandle> changed;
    for (auto& [handle, window] : windows_) {
        if (window.owner_pid == pid) {
            continue; // the process's own windows go with it
        }
        bool touched = false;
        // Goes from the newest down, so that erasing one does not shift those still to be looked
        // at.
        for (std::size_t index = window.procedures.size(); index-- > 0;) {
            // Needs the registry to know procedures of an ended process still, which it does, as
            // end_process only marks them.
            const Procedure* procedure = registry.find(window.procedures[index]);
            if (procedure == nullptr || procedure->pid != pid) {
                continue;
            }
            // The one beneath takes over. If 5 and 6 end in the chain 1, 5, 6, then 6 leads to 5
            // and 5 to 1. The bottom procedure has nothing beneath it and gets no successor.
            if (index > 0) {
                ended_successors_[{handle, window.procedures[index]}] =
                    window.procedures[index - 1];
            }
            window.procedures.erase(window.procedures.begin() + static_cast<std::ptrdiff_t>(index));
            touched = true;
        }
        if (touched) {
            changed.push_back(handle);
        }
    }
    for (WindowHandle handle : changed) {
        mark_changed(handle);
    }
    return changed;
}

std::optional<ProcedureId> WindowTree::successor_of_ended(WindowHandle window,
                                                          ProcedureId ended) const {
    // Answers one step only; the successor may itself have ended and need looking up in turn.
    auto found = ended_successors_.find({window, ended});
    if (found == ended_successors_.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool WindowTree::is_within(WindowHandle window, WindowHandle ancestor) const {
    // The walk begins with the window itself, so a window counts as within itself.
    for (const Window* found = find(window); found != nullptr; found = find(found->parent)) {
        if (found->handle == ancestor) {
            return true;
        }
    }
    return false;
}

std::size_t WindowTree::nesting_of(const Window& window) const {
    // A top-level window counts as 1, its child as 2.
    std::size_t levels = 1;
    for (const Window* above = find(window.parent); above != nullptr; above = find(above->parent)) {
        ++levels;
    }
    return levels;
}

Rect WindowTree::screen_rect(const Window& window) const {
    Rect rect = window.rect;
    for (WindowHandle parent = window.parent; parent != 0;) {
        const Window* above = find(parent);
        if (above == nullptr) {
            break;
        }
        // Child places are relative to the parent, so each ancestor's corner is added: a child at
        // (5, 5) in a parent at (100, 200) lies at (105, 205).
        rect = moved_by(rect, above->rect.left, above->rect.top);
        parent = above->parent;
    }
    return rect;
}

WindowHandle WindowTree::hit_test_children(const Window& window, std::int32_t x, std::int32_t y,
                                           const TapFilter& lets_taps_through) const {
    // Later children lie on top. One that is skipped takes everything inside it out of the test
    // too.
    for (auto child = window.children.rbegin(); child != window.children.rend(); ++child) {
        const Window* candidate = find(*child);
        if (candidate == nullptr || !candidate->visible() || candidate->destroying ||
            lets_taps_through(*candidate)) {
            continue;
        }
        if (contains(screen_rect(*candidate), x, y)) {
            WindowHandle deeper = hit_test_children(*candidate, x, y, lets_taps_through);
            // The first child that holds the point settles the answer; children beneath it are not
            // tried, even when nothing deeper is hit.
            return deeper != 0 ? deeper : candidate->handle;
        }
    }
    return 0;
}

WindowHandle WindowTree::hit_test(std::int32_t x, std::int32_t y,
                                  const TapFilter& lets_taps_through) const {
    for (auto position = z_order_.rbegin(); position != z_order_.rend(); ++position) {
        const Window& window = windows_.at(*position);
        // A top-level place is already in screen coordinates. The tap filter is not asked about
        // these windows, only about their children.
        if (!window.shown() || window.destroying || !contains(window.rect, x, y)) {
            continue;
        }
        WindowHandle child = hit_test_children(window, x, y, lets_taps_through);
        return child != 0 ? child : window.handle;
    }
    return 0;
}

std::vector<WindowHandle> WindowTree::all() const {
    std::vector<WindowHandle> handles;
    handles.reserve(windows_.size());
    for (const auto& [handle, window] : windows_) {
        handles.push_back(handle);
    }
    return handles;
}

std::vector<WindowHandle> WindowTree::windows_of(pid_t pid) const {
    // The list is a copy, so it can be walked while windows are removed, though removing one also
    // takes its children, whose handles may come later in the list.
    std::vector<WindowHandle> handles;
    for (const auto& [handle, window] : windows_) {
        if (window.owner_pid == pid) {
            handles.push_back(handle);
        }
    }
    return handles;
}

std::vector<WindowHandle> WindowTree::owners_of(WindowHandle handle) const {
    std::vector<WindowHandle> owners;
    const Window* window = find(handle);
    // Bounded by the number of windows: a cycle of owners cannot be made, but a bound costs
    // nothing.
    while (window != nullptr && window->owner != 0 && owners.size() < windows_.size()) {
        // Owners come nearest first, and the chain ends early if an owner no longer exists.
        window = find(window->owner);
        if (window != nullptr) {
            owners.push_back(window->handle);
        }
    }
    return owners;
}

WindowHandle WindowTree::root_owner_of(WindowHandle handle) const {
    auto owners = owners_of(handle);
    // A window without an owner is its own root; an unknown handle gives 0.
    return !owners.empty() ? owners.back() : find(handle) != nullptr ? handle : 0;
}

void WindowTree::bring_to_top(WindowHandle handle) {
    Window* window = find(handle);
    if (window == nullptr || window->parent != 0) {
        return;
    }
    window->lowered = false;
    WindowHandle group = root_owner_of(handle);
    // Four bands, bottom to top, each keeping the order it had: the other groups' ordinary
    // windows with their lowered topmost ones, the group's ordinary windows, the topmost windows
    // of no owner, the group's topmost windows. The window asked for goes to the top of its band
    // within the group.
    std::vector<WindowHandle> bands[4];
    for (WindowHandle member : z_order_) {
        if (member == handle) {
            continue;
        }
        Window& other = windows_.at(member);
        bool in_group = root_owner_of(member) == group;
        bool topmost = (other.ex_style & WS_EX_TOPMOST) != 0;
        // With A, B, T from the bottom and T topmost, raising A gives B, A, T if T has no owner.
        // If B owns T, T drops to the lowest band with B, giving B, T, A.
        std::size_t band = !topmost ? (in_group ? 1 : 0) : in_group ? 3 : other.owner == 0 ? 2 : 0;
        // Worked out afresh for each other window, so the mark also clears when its group is
        // raised again.
        other.lowered = topmost && band == 0;
        bands[band].push_back(member);
    }
    bool topmost = (window->ex_style & WS_EX_TOPMOST) != 0;
    std::size_t own_band = topmost ? 3 : 1;
    // The window goes above the members of its group that it owns no part of; the windows it
    // owns stay above it.
    auto& band = bands[own_band];
    // Finds the lowest member this window owns, directly or through others. With P, D in the band
    // and D owned by the raised W, the result is P, W, D; with no such member, W goes at the end.
    auto above = std::find_if(band.begin(), band.end(), [this, handle](WindowHandle member) {
        auto owners = owners_of(member);
        return std::find(owners.begin(), owners.end(), handle) != owners.end();
    });
    band.insert(above, handle);
    z_order_.clear();
    for (const auto& part : bands) {
        z_order_.insert(z_order_.end(), part.begin(), part.end());
    }
}

} // namespace device::server

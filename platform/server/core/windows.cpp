/*
 * Keeps the windows and window classes, and the order in which top-level windows are stacked. A
 * stacking place is a band and a position in it, with gaps between positions so that a window can
 * be put between two others without renumbering; place and unplace keep z_order_, z_places_,
 * by_class_ and by_text_ in step. The non-const find counts as a change: it notes the window for
 * for_each_changed_after and, if top-level, for the next text search and the next bring_to_top.
 * Handles in those records must be in windows_, so remove clears them.
 */
#include "windows.h"

#include "geometry.h"

#include "../../common/text.h"

#include <algorithm>

namespace device::server {

namespace {

// Right and bottom are outside: with left 0 and right 10, x 0 is in and x 10 is not, so two
// windows side by side do not both hold a point.
bool contains(const Rect& rect, std::int32_t x, std::int32_t y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

} // namespace

bool WindowTree::register_class(pid_t pid, WindowClass window_class) {
    auto key = std::make_pair(pid, fold_case(window_class.name));
    // A name the same process has registered in other letter case counts as taken, and the earlier
    // class stays. A class of pid 0 does not stand in the way, since the key holds the pid.
    if (classes_.contains(key)) {
        return false;
    }
    classes_[key] = std::move(window_class);
    return true;
}

const WindowClass* WindowTree::find_class(pid_t pid, const std::u16string& name) const {
    // The process's own class hides one of pid 0 with the same name, which is found for every
    // process.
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
    // A window has one entry, at its latest change: changed at 7 and again at 12, it is kept at 12
    // alone, so a caller that asks after 7 is shown it once and one that asks after 12 not at all.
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
    // The callback must not mark or remove a window, since that takes entries out of by_change_
    // during the walk. Removed windows are not shown: they have no entry.
    for (auto entry = by_change_.upper_bound(since); entry != by_change_.end(); ++entry) {
        look(windows_.at(entry->second));
    }
}

WindowTree::ZPlace WindowTree::above_band(int band) const {
    // This finds the first entry of a higher band; the one before it is the top of this band,
    // unless the band is empty, which then starts at position 0.
    auto top = z_order_.lower_bound({band + 1, INT64_MIN});
    if (top == z_order_.begin() || std::prev(top)->first.first != band) {
        return {band, 0};
    }
    return {band, std::prev(top)->first.second + place_step};
}

WindowTree::ZPlace WindowTree::below_band(int band) const {
    auto bottom = z_order_.lower_bound({band, INT64_MIN});
    if (bottom == z_order_.end() || bottom->first.first != band) {
        return {band, 0};
    }
    return {band, bottom->first.second - place_step};
}

void WindowTree::respace(int band) {
    // Positions restart at 0, place_step apart, in the same order. The members are all taken out
    // before one is put back, since a new position may still be held by another member and place
    // would overwrite it.
    std::vector<WindowHandle> members;
    for (auto entry = z_order_.lower_bound({band, INT64_MIN});
         entry != z_order_.end() && entry->first.first == band; ++entry) {
        members.push_back(entry->second);
    }
    for (WindowHandle member : members) {
        unplace(member);
    }
    for (std::size_t index = 0; index < members.size(); ++index) {
        place(members[index], {band, static_cast<std::int64_t>(index) * place_step});
    }
}

WindowTree::ZPlace WindowTree::place_for_ordinary() {
    // The topmost windows are the few at the top: the place is found from there.
    auto lowest_topmost = z_order_.end();
    while (lowest_topmost != z_order_.begin() &&
           (windows_.at(std::prev(lowest_topmost)->second).ex_style & WS_EX_TOPMOST) != 0) {
        --lowest_topmost;
    }
    if (lowest_topmost == z_order_.end()) {
        // No topmost window is at the top: the new one goes above everything, in the highest band
        // in use, or in band 1 if there is no top-level window yet.
        return z_order_.empty() ? ZPlace{1, 0} : above_band(z_order_.rbegin()->first.first);
    }
    auto [band, above] = lowest_topmost->first;
    if (lowest_topmost == z_order_.begin() || std::prev(lowest_topmost)->first.first != band) {
        return {band, above - place_step};
    }
    std::int64_t below = std::prev(lowest_topmost)->first.second;
    // The middle needs a free number: 8 and 10 give 9, but 9 and 10 leave none, so the band is
    // spread out and the place sought again.
    if (above - below < 2) {
        respace(band);
        return place_for_ordinary();
    }
    return {band, below + (above - below) / 2};
}

void WindowTree::place(WindowHandle handle, ZPlace at) {
    // The window must be in windows_ and not placed already, or its old place would stay in
    // z_order_.
    const Window& window = windows_.at(handle);
    z_order_[at] = handle;
    z_places_[handle] = at;
    by_class_[fold_case(window.class_name)].insert(at);
    if (auto text = indexed_text_.find(handle); text != indexed_text_.end()) {
        by_text_[text->second].insert(at);
    }
}

void WindowTree::unplace(WindowHandle handle) {
    auto found = z_places_.find(handle);
    if (found == z_places_.end()) {
        return;
    }
    ZPlace at = found->second;
    z_order_.erase(at);
    z_places_.erase(found);
    auto erase_from = [at](auto& index, const std::u16string& key) {
        if (auto entry = index.find(key); entry != index.end()) {
            entry->second.erase(at);
            if (entry->second.empty()) {
                index.erase(entry);
            }
        }
    };
    erase_from(by_class_, fold_case(windows_.at(handle).class_name));
    // The entry is under the text it was indexed with, not under window.text, which may have
    // changed since.
    if (auto text = indexed_text_.find(handle); text != indexed_text_.end()) {
        erase_from(by_text_, text->second);
    }
}

Window& WindowTree::create(Window window) {
    window.handle = next_handle_;
    next_handle_ += 2;
    WindowHandle handle = window.handle;
    if (window.parent != 0) {
        if (auto* parent = find(window.parent)) {
            parent->children.push_back(handle);
        }
    }
    ++counts_[window.owner_pid];
    Window& made = windows_[handle] = std::move(window);
    if (made.parent == 0) {
        if (made.owner != 0) {
            owned_[made.owner].push_back(handle);
        }
        indexed_text_[handle] = made.text;
        // The window is stored before this because place reads it from windows_. The band given
        // here is provisional: it ignores the owner, and unsettled_ makes the next bring_to_top
        // choose the band anew.
        place(handle, (made.ex_style & WS_EX_TOPMOST) != 0 ? above_band(3) : place_for_ordinary());
        unsettled_.insert(handle);
    }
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
    // The loop needs a copy, because each child's removal erases it from this list.
    for (WindowHandle child : std::vector<WindowHandle>(window->children)) {
        remove(child);
    }
    if (window->parent != 0) {
        if (auto* parent = find(window->parent)) {
            std::erase(parent->children, handle);
        }
    }
    if (window->parent == 0) {
        unplace(handle);
        if (auto owner = owned_.find(window->owner); owner != owned_.end()) {
            std::erase(owner->second, handle);
            if (owner->second.empty()) {
                owned_.erase(owner);
            }
        }
        // The windows it owned are not removed; they keep its handle as their owner, and owners_of
        // stops where find gives nothing.
        owned_.erase(handle);
        // The find above and the children's removals put the handle into these sets; left there,
        // bring_to_top or refresh_text_index would look up a window that is gone and throw.
        unsettled_.erase(handle);
        indexed_text_.erase(handle);
        text_unchecked_.erase(handle);
    }
    for (WindowHandle* state : {&focus, &capture, &foreground}) {
        if (*state == handle) {
            *state = 0;
        }
    }
    for (auto entry = ended_successors_.begin(); entry != ended_successors_.end();) {
        entry = entry->first.first == handle ? ended_successors_.erase(entry) : std::next(entry);
    }
    if (auto count = counts_.find(window->owner_pid);
        count != counts_.end() && --count->second == 0) {
        counts_.erase(count);
    }
    windows_.erase(handle);
    forget_change(handle);
    ++changes_;
}

Window* WindowTree::find(WindowHandle handle) {
    auto found = windows_.find(handle);
    if (found == windows_.end()) {
        return nullptr;
    }
    // The caller may write through the pointer after this returns, so the change is noted before
    // it happens and the text is compared later. A write after the next search or bring_to_top
    // needs a new find to be noticed. The const find notes nothing and suits readers.
    mark_changed(handle);
    if (found->second.parent == 0) {
        unsettled_.insert(handle);
        text_unchecked_.insert(handle);
    }
    return &found->second;
}

const Window* WindowTree::find(WindowHandle handle) const {
    auto found = windows_.find(handle);
    return found == windows_.end() ? nullptr : &found->second;
}

void WindowTree::refresh_text_index() const {
    for (WindowHandle handle : text_unchecked_) {
        auto text = indexed_text_.find(handle);
        const Window& window = windows_.at(handle);
        if (text->second == window.text) {
            continue;
        }
        ZPlace at = z_places_.at(handle);
        if (auto entry = by_text_.find(text->second); entry != by_text_.end()) {
            entry->second.erase(at);
            if (entry->second.empty()) {
                by_text_.erase(entry);
            }
        }
        text->second = window.text;
        by_text_[window.text].insert(at);
    }
    text_unchecked_.clear();
}

WindowHandle WindowTree::find_top_level(const std::optional<std::u16string>& class_name,
                                        const std::optional<std::u16string>& text) const {
    refresh_text_index();
    // The fewer of the windows of that class and those of that text, topmost first.
    const std::set<ZPlace>* candidates = nullptr;
    auto narrow = [&candidates](const auto& index, const std::u16string& key) {
        auto entry = index.find(key);
        // Static, so that the pointer outlives the lambda; a class or text no window has gives an
        // empty set, and the search ends without a walk.
        static const std::set<ZPlace> none;
        const std::set<ZPlace>* found = entry == index.end() ? &none : &entry->second;
        // With 40 windows of the class and 2 of the text, only the 2 are walked, and matches
        // checks both conditions on them.
        if (candidates == nullptr || found->size() < candidates->size()) {
            candidates = found;
        }
    };
    if (class_name) {
        narrow(by_class_, fold_case(*class_name));
    }
    if (text) {
        narrow(by_text_, *text);
    }
    auto matches = [&](WindowHandle handle) {
        const Window& window = windows_.at(handle);
        return !window.destroying &&
               (!class_name || equal_ignoring_case(*class_name, window.class_name)) &&
               (!text || *text == window.text);
    };
    if (candidates == nullptr) {
        for (auto position = z_order_.rbegin(); position != z_order_.rend(); ++position) {
            if (matches(position->second)) {
                return position->second;
            }
        }
        return 0;
    }
    for (auto at = candidates->rbegin(); at != candidates->rend(); ++at) {
        if (WindowHandle handle = z_order_.at(*at); matches(handle)) {
            return handle;
        }
    }
    return 0;
}

ProcedureId WindowTree::set_procedure(Window& window, ProcedureId procedure) {
    ProcedureId previous = window.procedure();
    // A procedure already in the list cuts it back: A, B, C set to B becomes A, B, as when a
    // program puts back the procedure it had replaced. A new one, D, is added at the end: A, B, C,
    // D.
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
        // Goes from the last down, so that an erase does not shift the indexes still to come. A
        // successor may itself belong to the process: with A, P, Q where P and Q end, Q leads to P
        // and P to A, so successor_of_ended may have to be asked again with its own answer.
        for (std::size_t index = window.procedures.size(); index-- > 0;) {
            const Procedure* procedure = registry.find(window.procedures[index]);
            if (procedure == nullptr || procedure->pid != pid) {
                continue;
            }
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
    // The windows were changed through windows_ and not through find, so they are marked here.
    for (WindowHandle handle : changed) {
        mark_changed(handle);
    }
    return changed;
}

std::optional<ProcedureId> WindowTree::successor_of_ended(WindowHandle window,
                                                          ProcedureId ended) const {
    auto found = ended_successors_.find({window, ended});
    if (found == ended_successors_.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool WindowTree::is_within(WindowHandle window, WindowHandle ancestor) const {
    // The walk starts at the window itself, so a window counts as within itself.
    for (const Window* found = find(window); found != nullptr; found = find(found->parent)) {
        if (found->handle == ancestor) {
            return true;
        }
    }
    return false;
}

std::size_t WindowTree::nesting_of(const Window& window) const {
    std::size_t levels = 1;
    for (const Window* above = find(window.parent); above != nullptr; above = find(above->parent)) {
        ++levels;
    }
    return levels;
}

Rect WindowTree::screen_rect(const Window& window) const {
    Rect rect = window.rect;
    // A child's rect is relative to its parent: left 5 in a parent at 10 in a top-level window at
    // 100 gives 115. An ancestor that is not found ends the sum there.
    for (WindowHandle parent = window.parent; parent != 0;) {
        const Window* above = find(parent);
        if (above == nullptr) {
            break;
        }
        rect = moved_by(rect, above->rect.left, above->rect.top);
        parent = above->parent;
    }
    return rect;
}

WindowHandle WindowTree::hit_test_children(const Window& window, std::int32_t x, std::int32_t y,
                                           const TapFilter& lets_taps_through) const {
    // Later children lie above earlier ones. A child skipped here takes its own children with it,
    // so they are not hit either.
    for (auto child = window.children.rbegin(); child != window.children.rend(); ++child) {
        const Window* candidate = find(*child);
        if (candidate == nullptr || !candidate->visible() || candidate->destroying ||
            lets_taps_through(*candidate)) {
            continue;
        }
        if (contains(screen_rect(*candidate), x, y)) {
            WindowHandle deeper = hit_test_children(*candidate, x, y, lets_taps_through);
            return deeper != 0 ? deeper : candidate->handle;
        }
    }
    return 0;
}

WindowHandle WindowTree::hit_test(std::int32_t x, std::int32_t y,
                                  const TapFilter& lets_taps_through) const {
    for (auto position = z_order_.rbegin(); position != z_order_.rend(); ++position) {
        const Window& window = windows_.at(position->second);
        // A top-level rect is already in screen coordinates. The tap filter is asked about the
        // children only, not about this window.
        if (!window.shown() || window.destroying || !contains(window.rect, x, y)) {
            continue;
        }
        WindowHandle child = hit_test_children(window, x, y, lets_taps_through);
        return child != 0 ? child : window.handle;
    }
    return 0;
}

std::vector<WindowHandle> WindowTree::top_level() const {
    std::vector<WindowHandle> handles;
    handles.reserve(z_order_.size());
    for (const auto& [at, handle] : z_order_) {
        handles.push_back(handle);
    }
    return handles;
}

std::vector<WindowHandle> WindowTree::top_level_of_class(std::u16string_view class_name) const {
    std::vector<WindowHandle> handles;
    if (auto entry = by_class_.find(fold_case(class_name)); entry != by_class_.end()) {
        for (const ZPlace& at : entry->second) {
            handles.push_back(z_order_.at(at));
        }
    }
    return handles;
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
        // The nearest owner comes first, so the last in the list is the root.
        window = find(window->owner);
        if (window != nullptr) {
            owners.push_back(window->handle);
        }
    }
    return owners;
}

WindowHandle WindowTree::root_owner_of(WindowHandle handle) const {
    auto owners = owners_of(handle);
    // A window with no owner is its own root; 0 means there is no such window.
    return !owners.empty() ? owners.back() : find(handle) != nullptr ? handle : 0;
}

std::vector<WindowHandle> WindowTree::members_of(WindowHandle group) const {
    std::vector<WindowHandle> members{group};
    // The list grows as it is walked, so windows owned through several levels are found too; an
    // index survives the growth, where an iterator might not.
    for (std::size_t next = 0; next < members.size(); ++next) {
        if (auto owned = owned_.find(members[next]); owned != owned_.end()) {
            members.insert(members.end(), owned->second.begin(), owned->second.end());
        }
    }
    return members;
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
    // within the group. Only these windows can change bands: those of the group in front until
    // now (bands 1 and 3), those of the group coming to the front, and those made or changed
    // since; every other window keeps its band and its place in it.
    std::vector<std::pair<ZPlace, WindowHandle>> movers;
    for (int band : {1, 3}) {
        for (auto entry = z_order_.lower_bound({band, INT64_MIN});
             entry != z_order_.end() && entry->first.first == band; ++entry) {
            movers.emplace_back(entry->first, entry->second);
        }
    }
    for (WindowHandle member : unsettled_) {
        movers.emplace_back(z_places_.at(member), member);
    }
    unsettled_.clear();
    for (WindowHandle member : members_of(group)) {
        movers.emplace_back(z_places_.at(member), member);
    }
    // Sorted by present place, so the lists filled below keep the old order. A window can come
    // from more than one of the three sources; its pairs are equal and end up adjacent, and one is
    // kept.
    std::sort(movers.begin(), movers.end());
    movers.erase(std::unique(movers.begin(), movers.end()), movers.end());

    std::vector<WindowHandle> to_band[4];
    std::vector<WindowHandle> below_band_2; // those coming to band 2 from below it
    for (const auto& [at, member] : movers) {
        if (member == handle) {
            continue;
        }
        Window& other = windows_.at(member);
        bool in_group = root_owner_of(member) == group;
        bool topmost = (other.ex_style & WS_EX_TOPMOST) != 0;
        // Ordinary windows get 1 in the group and 0 outside. Topmost ones get 3 in the group, 2
        // outside with no owner, and 0 outside with one, which then counts as lowered until its
        // group comes to the front.
        int band = !topmost ? (in_group ? 1 : 0) : in_group ? 3 : other.owner == 0 ? 2 : 0;
        other.lowered = topmost && band == 0;
        if ((band == 0 || band == 2) && at.first == band) {
            continue; // it keeps its place
        }
        unplace(member);
        (band == 2 && at.first < 2 ? below_band_2 : to_band[band]).push_back(member);
    }
    unplace(handle);
    bool topmost = (window->ex_style & WS_EX_TOPMOST) != 0;
    // The window goes above the members of its group that it owns no part of; the windows it
    // owns stay above it.
    auto& band = to_band[topmost ? 3 : 1];
    // With A, B, C and only C owned by the window, the search stops at C and the order becomes A,
    // B, the window, C. With none owned, the window goes to the end, which is the top.
    auto above = std::find_if(band.begin(), band.end(), [this, handle](WindowHandle member) {
        auto owners = owners_of(member);
        return std::find(owners.begin(), owners.end(), handle) != owners.end();
    });
    band.insert(above, handle);
    // Windows that come from below band 2 go under those already in it. Each is put beneath the
    // one before, so of A, B the last goes first and A ends below B, as it was.
    for (auto member = below_band_2.rbegin(); member != below_band_2.rend(); ++member) {
        place(*member, below_band(2));
    }
    for (int index : {0, 1, 2, 3}) {
        for (WindowHandle member : to_band[index]) {
            place(member, above_band(index));
        }
    }
}

} // namespace device::server

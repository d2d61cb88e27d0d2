// The window tree's change count and its index of windows by their last change, which the
// server's waits look at instead of every window, the place a new top-level window takes, the
// z-order that bring_to_top keeps by moving only the windows that change bands, and FindWindowW
// from its index.
#include "server/core/windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace device::server {
namespace {

Window top_level(std::uint32_t ex_style = 0) {
    Window window;
    window.class_name = u"Plain";
    window.ex_style = ex_style;
    window.owner_pid = 100;
    return window;
}

std::vector<WindowHandle> changed_after(const WindowTree& tree, std::uint64_t since) {
    std::vector<WindowHandle> changed;
    tree.for_each_changed_after(since,
                                [&](const Window& window) { changed.push_back(window.handle); });
    return changed;
}

// Each way of touching the tree, and whether it counts as a change to the window it names.
TEST(WindowTree, CountsChangesAndNamesTheWindowsChangedSinceACount) {
    WindowTree tree;
    WindowHandle first = tree.create(top_level()).handle;
    WindowHandle second = tree.create(top_level()).handle;
    WindowHandle third = tree.create(top_level()).handle;
    EXPECT_EQ(changed_after(tree, 0), (std::vector<WindowHandle>{first, second, third}));

    std::uint64_t before = tree.changes();
    ASSERT_NE(tree.inspect(second), nullptr);
    EXPECT_EQ(tree.changes(), before) << "a read is no change";
    EXPECT_TRUE(changed_after(tree, before).empty());

    tree.find(first)->text = u"renamed";
    EXPECT_GT(tree.changes(), before);
    EXPECT_EQ(changed_after(tree, before), std::vector<WindowHandle>{first});
    // A window changed again is named once, as of its last change.
    std::uint64_t after_first = tree.changes();
    tree.find(second);
    tree.find(first);
    EXPECT_EQ(changed_after(tree, before), (std::vector<WindowHandle>{second, first}));
    EXPECT_EQ(changed_after(tree, after_first), (std::vector<WindowHandle>{second, first}));

    std::uint64_t before_removal = tree.changes();
    tree.remove(first);
    EXPECT_GT(tree.changes(), before_removal);
    EXPECT_EQ(changed_after(tree, 0), (std::vector<WindowHandle>{third, second}));

    std::uint64_t before_raise = tree.changes();
    tree.bring_to_top(third);
    EXPECT_EQ(changed_after(tree, before_raise), std::vector<WindowHandle>{third});
}

TEST(WindowTree, AChildCountsAsAChangeToItsParent) {
    WindowTree tree;
    WindowHandle parent = tree.create(top_level()).handle;
    std::uint64_t before = tree.changes();
    Window child = top_level();
    child.parent = parent;
    WindowHandle made = tree.create(std::move(child)).handle;
    EXPECT_EQ(changed_after(tree, before), (std::vector<WindowHandle>{parent, made}));
}

// A new ordinary window goes above every ordinary one and below every topmost one; a new topmost
// window goes above all.
TEST(WindowTree, ANewTopLevelWindowGoesAboveTheOrdinaryOnesAndBelowTheTopmost) {
    WindowTree tree;
    WindowHandle ordinary = tree.create(top_level()).handle;
    WindowHandle topmost = tree.create(top_level(WS_EX_TOPMOST)).handle;
    WindowHandle second_topmost = tree.create(top_level(WS_EX_TOPMOST)).handle;
    WindowHandle newer = tree.create(top_level()).handle;
    EXPECT_EQ(tree.top_level(),
              (std::vector<WindowHandle>{ordinary, newer, topmost, second_topmost}));
    tree.bring_to_top(ordinary);
    EXPECT_EQ(tree.top_level(),
              (std::vector<WindowHandle>{newer, ordinary, topmost, second_topmost}));
}

// The z-order as bring_to_top describes it, made again from the whole order each time: what the
// tree, which moves only the windows that change bands, must agree with.
struct ZOrderModel {
    std::vector<WindowHandle> order; // bottom first

    WindowHandle root_owner_of(const WindowTree& tree, WindowHandle handle) const {
        const Window* window = tree.inspect(handle);
        while (window->owner != 0 && tree.inspect(window->owner) != nullptr) {
            window = tree.inspect(window->owner);
        }
        return window->handle;
    }
    bool owns(const WindowTree& tree, WindowHandle owner, WindowHandle handle) const {
        for (const Window* window = tree.inspect(handle); window->owner != 0;) {
            window = tree.inspect(window->owner);
            if (window == nullptr) {
                return false;
            }
            if (window->handle == owner) {
                return true;
            }
        }
        return false;
    }
    void create(const WindowTree& tree, WindowHandle handle) {
        if (tree.inspect(handle)->ex_style & WS_EX_TOPMOST) {
            order.push_back(handle);
            return;
        }
        auto place = order.end();
        while (place != order.begin() &&
               (tree.inspect(*std::prev(place))->ex_style & WS_EX_TOPMOST) != 0) {
            --place;
        }
        order.insert(place, handle);
    }
    // The order and each window's lowered flag, as (handle, lowered) bottom first.
    std::vector<std::pair<WindowHandle, bool>> bring_to_top(const WindowTree& tree,
                                                            WindowHandle handle) {
        WindowHandle group = root_owner_of(tree, handle);
        std::vector<std::pair<WindowHandle, bool>> bands[4];
        for (WindowHandle member : order) {
            if (member == handle) {
                continue;
            }
            const Window& other = *tree.inspect(member);
            bool in_group = root_owner_of(tree, member) == group;
            bool topmost = (other.ex_style & WS_EX_TOPMOST) != 0;
            int band = !topmost ? (in_group ? 1 : 0) : in_group ? 3 : other.owner == 0 ? 2 : 0;
            bands[band].emplace_back(member, topmost && band == 0);
        }
        auto& band = bands[(tree.inspect(handle)->ex_style & WS_EX_TOPMOST) != 0 ? 3 : 1];
        auto above = std::find_if(band.begin(), band.end(), [&](const auto& member) {
            return owns(tree, handle, member.first);
        });
        band.insert(above, {handle, false});
        std::vector<std::pair<WindowHandle, bool>> placed;
        order.clear();
        for (const auto& part : bands) {
            for (const auto& member : part) {
                placed.push_back(member);
                order.push_back(member.first);
            }
        }
        return placed;
    }
};

std::vector<std::pair<WindowHandle, bool>> placed_in(const WindowTree& tree) {
    std::vector<std::pair<WindowHandle, bool>> placed;
    for (WindowHandle handle : tree.top_level()) {
        placed.emplace_back(handle, tree.inspect(handle)->lowered);
    }
    return placed;
}

// Windows made with and without owners, ordinary and topmost, brought to the top, restyled and
// removed in a random order: the tree's z-order and lowered flags are the model's after each.
TEST(WindowTree, BringingToTheTopMovesWindowsAsMakingTheWholeOrderAgainWould) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        auto pick = [&random](const std::vector<WindowHandle>& from) {
            return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
        };
        WindowTree tree;
        ZOrderModel model;
        std::vector<std::pair<WindowHandle, bool>> lowered_before;
        for (int step = 0; step < 400; ++step) {
            int action = std::uniform_int_distribution<int>(0, 9)(random);
            if (model.order.empty() || action < 4) {
                Window window = top_level(action % 2 == 0 ? WS_EX_TOPMOST : 0);
                if (!model.order.empty() && action < 3) {
                    window.owner = pick(model.order);
                }
                WindowHandle made = tree.create(std::move(window)).handle;
                model.create(tree, made);
            } else if (action < 8) {
                WindowHandle raised = pick(model.order);
                auto expected = model.bring_to_top(tree, raised);
                tree.bring_to_top(raised);
                ASSERT_EQ(placed_in(tree), expected) << "seed " << seed << " step " << step;
                continue;
            } else if (action == 8) {
                tree.find(pick(model.order))->ex_style ^= WS_EX_TOPMOST;
            } else {
                WindowHandle removed = pick(model.order);
                tree.remove(removed);
                std::erase(model.order, removed);
            }
            ASSERT_EQ(tree.top_level(), model.order) << "seed " << seed << " step " << step;
        }
    }
}

// FindWindowW by class, by text, by both and by neither: the topmost match, after texts change,
// windows are raised and removed, and passing over a window being destroyed.
TEST(WindowTree, FindsTheTopmostTopLevelWindowByClassAndText) {
    WindowTree tree;
    auto make = [&tree](std::u16string class_name, std::u16string text) {
        Window window = top_level();
        window.class_name = std::move(class_name);
        window.text = std::move(text);
        return tree.create(std::move(window)).handle;
    };
    WindowHandle first = make(u"Plain", u"one");
    WindowHandle second = make(u"Plain", u"two");
    WindowHandle other = make(u"Other", u"one");
    Window child = top_level();
    child.parent = first;
    child.text = u"inside";
    tree.create(std::move(child));
    using Text = std::optional<std::u16string>;
    struct Case {
        Text class_name;
        Text text;
        WindowHandle found;
    };
    auto expect = [&tree](const std::vector<Case>& cases, const char* when) {
        for (const auto& [class_name, text, found] : cases) {
            EXPECT_EQ(tree.find_top_level(class_name, text), found) << when;
        }
    };
    expect({{u"plain", std::nullopt, second},
            {u"PLAIN", u"one", first},
            {std::nullopt, u"one", other},
            {std::nullopt, std::nullopt, other},
            {u"Plain", u"Two", 0},
            {std::nullopt, u"inside", 0},
            {u"Missing", std::nullopt, 0}},
           "as made");
    EXPECT_EQ(tree.top_level_of_class(u"PLAIN"), (std::vector<WindowHandle>{first, second}));
    tree.find(second)->text = u"one";
    tree.bring_to_top(first);
    expect({{u"Plain", u"one", first},
            {std::nullopt, u"one", first},
            {std::nullopt, u"two", 0},
            {u"plain", std::nullopt, first}},
           "renamed and raised");
    EXPECT_EQ(tree.top_level_of_class(u"plain"), (std::vector<WindowHandle>{second, first}));
    tree.find(first)->destroying = true;
    tree.remove(other);
    expect({{std::nullopt, u"one", second}, {u"Other", std::nullopt, 0}},
           "one being destroyed, one removed");
}

} // namespace
} // namespace device::server

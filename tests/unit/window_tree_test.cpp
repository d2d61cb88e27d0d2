// The window tree's change count and its index of windows by their last change, which the
// server's waits look at instead of every window, and the place a new top-level window takes.
#include "server/core/windows.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace device::server

// The device's menus in-process: the item calls' answers, as desktop Win32 gives them, on the
// settings dialog's menu (Exit, then the popup Menu with Save, the launcher command and About).
#include "../../platform/include/device_constants.h"
#include "../../platform/server/core/menus.h"

#include <gtest/gtest.h>

namespace device::server {
namespace {

using protocol::MenuOperation;
using protocol::MenuRequest;

class MenuRules : public ::testing::Test {
  protected:
    void SetUp() override {
        // The popup's own command is 0, so the tests reach it by its position, 1, and not by
        // command.
        protocol::MenuItemTemplate popup{0, u"Menu", MF_POPUP, {}};
        // The entry with command 0 and no text is stored as a separator; the first test checks the
        // type it gets.
        popup.items = {{1014, u"Save", 0, {}},
                       {0, u"", 0, {}},
                       {1015, u"Close Launcher", 0, {}},
                       {1017, u"About", MF_GRAYED, {}}};
        menu = *menus.store({{1012, u"Exit", 0, {}}, popup});
        // Storing answers only the top menu's handle, so the popup's is asked for by position.
        // This must follow the store above.
        submenu = apply(MenuRequest{menu, MenuOperation::SubMenu, 1, true, 0, {}}).result;
    }
    MenuRequest::Reply apply(const MenuRequest& request) {
        return apply_menu_request(menus, request);
    }
    // Always addresses the top menu and sends an empty item info. Requests on the submenu, or
    // those that set an item's info, go through apply directly.
    MenuRequest::Reply on_item(MenuOperation operation, std::uint32_t item, bool by_position,
                               std::uint32_t flags = 0) {
        return apply(MenuRequest{menu, operation, item, by_position, flags, {}});
    }

    // Each test gets a fresh fixture and so a fresh table: changed labels, states and destroyed
    // menus do not carry over to the next test.
    MenuTable menus;
    MenuHandle menu = 0;
    // Kept as the reply's 64-bit result; the tests cast it to MenuHandle where they use it.
    std::int64_t submenu = 0;
};

TEST_F(MenuRules, ItemsAreFoundByCommandInSubmenusAndByPositionInTheMenuItself) {
    struct Case {
        std::uint32_t item;
        bool by_position;
        std::int64_t result;
        std::u16string text;
        std::uint32_t error;
    };
    // The search by command goes down into popups, a position counts only the menu's own items.
    // Position 2 is therefore not found, though the popup holds four more items.
    const Case cases[] = {
        {1015, false, 1, u"Close Launcher", 0}, // by command, inside the popup
        {1012, false, 1, u"Exit", 0},
        {0, true, 1, u"Exit", 0},
        {1, true, 1, u"Menu", 0},
        {2, true, 0, u"", ERROR_MENU_ITEM_NOT_FOUND},
        {4242, false, 0, u"", ERROR_MENU_ITEM_NOT_FOUND},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.item);
        auto reply = on_item(MenuOperation::GetItem, each.item, each.by_position);
        EXPECT_EQ(reply.result, each.result);
        EXPECT_EQ(reply.info.text, each.text);
        EXPECT_EQ(reply.error, each.error);
    }
    auto separator = apply(
        MenuRequest{static_cast<MenuHandle>(submenu), MenuOperation::GetItem, 1, true, 0, {}});
    EXPECT_EQ(separator.info.type, static_cast<std::uint32_t>(MFT_SEPARATOR));
    EXPECT_EQ(on_item(MenuOperation::GetItem, 1017, false).info.state,
              static_cast<std::uint32_t>(MF_GRAYED));
}

TEST_F(MenuRules, SetItemInfoChangesTheLabelByCommandAndRefusesASubmenu) {
    protocol::MenuItemInfo label{MIIM_TYPE | MIIM_DATA, MFT_STRING, 0, 0, 0, 0, u"Stop Launcher"};
    // The label is set through the submenu's handle and read back below through the top menu,
    // which shows that both reach the same stored item.
    EXPECT_EQ(apply(MenuRequest{static_cast<MenuHandle>(submenu), MenuOperation::SetItem, 1015,
                                false, 0, label})
                  .result,
              1);
    EXPECT_EQ(on_item(MenuOperation::GetItem, 1015, false).info.text, u"Stop Launcher");
    EXPECT_EQ(apply(MenuRequest{menu, MenuOperation::SetItem, 4242, false, 0, label}).error,
              ERROR_MENU_ITEM_NOT_FOUND);
    // Offers the menu as a submenu of its own item Exit, which would make it contain itself. The
    // answer is 0 and not an error in the middle of a walk.
    protocol::MenuItemInfo nesting{MIIM_SUBMENU, 0, 0, 0, menu, 0, u""};
    EXPECT_EQ(apply(MenuRequest{menu, MenuOperation::SetItem, 1012, false, 0, nesting}).result, 0);
}

TEST_F(MenuRules, CheckAndEnableAnswerThePreviousStateOrMinusOne) {
    // The order of these calls matters: each answer is the state the call before it left.
    // MF_UNCHECKED and MF_ENABLED are both 0, so a missing item needs -1 to be told apart from a
    // plain previous state.
    EXPECT_EQ(on_item(MenuOperation::CheckItem, 1014, false, MF_CHECKED).result, MF_UNCHECKED);
    EXPECT_EQ(on_item(MenuOperation::CheckItem, 1014, false, MF_UNCHECKED).result, MF_CHECKED);
    EXPECT_EQ(on_item(MenuOperation::CheckItem, 4242, false, MF_CHECKED).result, -1);
    // About starts out grayed by SetUp, hence MF_GRAYED first; after that call it is enabled,
    // which the next one answers.
    EXPECT_EQ(on_item(MenuOperation::EnableItem, 1017, false, MF_ENABLED).result, MF_GRAYED);
    EXPECT_EQ(on_item(MenuOperation::EnableItem, 1017, false, MF_DISABLED).result, MF_ENABLED);
    EXPECT_EQ(on_item(MenuOperation::EnableItem, 0, true, MF_GRAYED).result, MF_ENABLED);
    EXPECT_EQ(on_item(MenuOperation::EnableItem, 9, true, MF_GRAYED).result, -1);
    EXPECT_TRUE(is_selectable(menus.find(menu)->items[1]) == false) << "a popup is not chosen";
}

TEST_F(MenuRules, DestroyTakesTheSubmenusAndLeavesAnInvalidHandle) {
    EXPECT_EQ(on_item(MenuOperation::Destroy, 0, false).result, 1);
    EXPECT_EQ(menus.find(menu), nullptr);
    EXPECT_EQ(menus.find(static_cast<MenuHandle>(submenu)), nullptr);
    // The handle is gone after the first Destroy, so a second one reports an invalid handle, while
    // a check on it answers -1 just as for a missing item.
    EXPECT_EQ(on_item(MenuOperation::Destroy, 0, false).error, ERROR_INVALID_MENU_HANDLE);
    EXPECT_EQ(on_item(MenuOperation::CheckItem, 1014, false, MF_CHECKED).result, -1);
}

TEST_F(MenuRules, AProcessLoadsABoundedNumberOfMenusAndGetsThemBackWhenItDestroysOne) {
    constexpr pid_t program = 4711;
    std::vector<MenuHandle> loaded;
    // The fixture's own menu was stored without a process and does not count here: the program
    // still gets its full number.
    for (std::size_t count = 0; count < maximum_loaded_menus; ++count) {
        auto menu = menus.store({{1, u"item", 0, {}}}, program);
        ASSERT_TRUE(menu);
        loaded.push_back(*menu);
    }
    EXPECT_FALSE(menus.store({{1, u"item", 0, {}}}, program));
    EXPECT_TRUE(menus.store({{1, u"item", 0, {}}}, program + 1)) << "another process's own";
    // Forgetting one menu frees exactly the place that the next store takes. That new handle is
    // not kept in the list, and the last one in the list is already gone.
    menus.forget_menu(loaded.back());
    EXPECT_TRUE(menus.store({{1, u"item", 0, {}}}, program));
    menus.forget_menus_of(program);
    for (MenuHandle handle : loaded) {
        EXPECT_EQ(menus.find(handle), nullptr);
    }
    // No process is named here, so the limits on a label's length and on the number of items hold
    // apart from the count per process. Each is exceeded by one.
    EXPECT_FALSE(menus.store({{1, std::u16string(maximum_label_length + 1, u'x'), 0, {}}}));
    EXPECT_FALSE(menus.store(
        std::vector<protocol::MenuItemTemplate>(maximum_menu_items + 1, {1, u"x", 0, {}})));
}

TEST_F(MenuRules, MenusNestingTooDeepAreRefused) {
    protocol::MenuItemTemplate deepest{1, u"leaf", 0, {}};
    // Each round wraps the menu so far in one more popup. With a limit of 3 this gives three
    // popups around the leaf, so storing it makes four menus deep, one too many; storing the
    // outermost popup's items instead leaves three, which is accepted.
    for (int level = 0; level < maximum_menu_depth; ++level) {
        deepest = protocol::MenuItemTemplate{0, u"level", MF_POPUP, {deepest}};
    }
    EXPECT_FALSE(menus.store({deepest}));
    EXPECT_TRUE(menus.store({deepest.items}));
}

} // namespace
} // namespace device::server

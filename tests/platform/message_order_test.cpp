// The order of the messages a window's procedures receive, as desktop windows get them: a
// modal dialog's start and end with its activation and focus, a window's creation, moves and
// destruction. The test programs record every message their procedures receive; the tables list
// what is expected.
#include "message_sequence.h"
#include "package_test.h"

#include "../device_programs/dialog_probe_resource.h"

#include "include/device_constants.h"

#include <algorithm>

namespace tapdock::testing {
namespace {

constexpr const char* dialog_probe_path = "\\Program Files\\Tapdock\\dialog_probe.exe";

constexpr std::int64_t words(std::uint32_t low, std::uint32_t high) {
    return static_cast<std::int64_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}

constexpr std::uint64_t edit_notification(std::uint32_t code) {
    return static_cast<std::uint64_t>(words(IDC_SEQUENCE_EDIT, code));
}

class MessageOrderTest : public PackageTest {
  protected:
    Json event_where(const std::string& event, const std::string& field,
                     const std::string& value) const {
        for (const auto& entry : log()) {
            if (entry["event"] == event && entry[field] == value) {
                return entry;
            }
        }
        ADD_FAILURE() << "no " << event << " with " << field << " " << value;
        return Json::object({{"seq", 0}, {"hwnd", 0}});
    }
};

// ---- a modal dialog ------------------------------------------------------------------------

struct DialogStart {
    const char* focus; // the probe's argument: what WM_INITDIALOG does and returns
    // What the dialog and its owner receive from the start to the probe's own WM_APP, given the
    // dialog's and the owner's handles.
    std::vector<ExpectedMessage> (*expected)(std::int64_t dialog, std::int64_t owner);
    bool edit_focused; // whether the edit, the first tab stop, has the focus once started
};

void PrintTo(const DialogStart& start, std::ostream* out) {
    *out << start.focus;
}

// The owner, active with the focus on itself, loses the focus as it is disabled.
const std::vector<ExpectedMessage> owner_disabled = {
    {"owner", WM_KILLFOCUS, 0, 0},
    {"owner", WM_ENABLE, 0, 0},
};

std::vector<ExpectedMessage> activation(const std::string& from, std::int64_t from_handle,
                                        const std::string& to, std::int64_t to_handle) {
    return {
        {from, WM_NCACTIVATE, 0, to_handle},
        {from, WM_ACTIVATE, WA_INACTIVE, to_handle},
        {to, WM_NCACTIVATE, 1, from_handle},
        {to, WM_ACTIVATE, WA_ACTIVE, from_handle},
    };
}

std::vector<ExpectedMessage> joined(std::initializer_list<std::vector<ExpectedMessage>> parts) {
    std::vector<ExpectedMessage> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// WM_INITDIALOG returned TRUE: the focus goes to the first tab stop, which first activates the
// dialog; the dialog is shown after.
std::vector<ExpectedMessage> start_with_default_focus(std::int64_t dialog, std::int64_t owner) {
    return joined({owner_disabled,
                   {{"dialog", WM_SETFONT, any_value, 0}, {"dialog", WM_INITDIALOG, any_value, 0}},
                   activation("owner", owner, "dialog", dialog),
                   {{"dialog", WM_COMMAND, edit_notification(EN_SETFOCUS)},
                    {"dialog", WM_SHOWWINDOW, 1, 0}}});
}

// WM_INITDIALOG returned FALSE and set no focus: the dialog is shown and activated, which gives
// the focus to the dialog itself; its default procedure passes it on to the first tab stop.
std::vector<ExpectedMessage> start_without_focus(std::int64_t dialog, std::int64_t owner) {
    return joined({owner_disabled,
                   {{"dialog", WM_SETFONT, any_value, 0},
                    {"dialog", WM_INITDIALOG, any_value, 0},
                    {"dialog", WM_SHOWWINDOW, 1, 0}},
                   activation("owner", owner, "dialog", dialog),
                   {{"dialog", WM_SETFOCUS, 0, 0},
                    {"dialog", WM_KILLFOCUS, any_value, 0},
                    {"dialog", WM_COMMAND, edit_notification(EN_SETFOCUS)}}});
}

// SetFocus inside WM_INITDIALOG: the hidden dialog is activated there and then, and shown once
// WM_INITDIALOG has returned; the focus stays where the procedure put it.
std::vector<ExpectedMessage> start_with_focus_set(std::int64_t dialog, std::int64_t owner) {
    return joined({owner_disabled,
                   {{"dialog", WM_SETFONT, any_value, 0}, {"dialog", WM_INITDIALOG, any_value, 0}},
                   activation("owner", owner, "dialog", dialog),
                   {{"dialog", WM_SHOWWINDOW, 1, 0}}});
}

class DialogMessageOrder : public MessageOrderTest,
                           public ::testing::WithParamInterface<DialogStart> {
  protected:
    // Runs the probe's dialog to its end; the messages before its WM_APP and from it on.
    void run_dialog() {
        std::uint64_t before = last_sequence();
        int pid = run(dialog_probe_path, std::string("sequence ") + GetParam().focus);
        ASSERT_EQ(wait_exit(pid), IDOK);
        dialog_ = wait_log("dialog-ended", "", before)["hwnd"].get<std::int64_t>();
        owner_ = event_where("window-shown", "class", "ProbeOwner")["hwnd"].get<std::int64_t>();
        auto received = received_messages(log(), before);
        auto posted = std::find_if(received.begin(), received.end(), [](const auto& message) {
            return message.window == "dialog" && message.message == WM_APP;
        });
        ASSERT_NE(posted, received.end()) << "the dialog never got its WM_APP";
        start_.assign(received.begin(), posted);
        end_.assign(posted, received.end());
    }

    std::int64_t dialog_ = 0;
    std::int64_t owner_ = 0;
    std::vector<ReceivedMessage> start_;
    std::vector<ReceivedMessage> end_;
};

TEST_P(DialogMessageOrder, StartSendsFontInitActivationFocusAndShowInDesktopOrder) {
    run_dialog();
    EXPECT_TRUE(messages_match(GetParam().expected(dialog_, owner_), start_));
    // Once started the dialog is the visible foreground window with the focus on its first tab
    // stop, or where WM_INITDIALOG put it.
    Json started = wait_log("probe-started");
    EXPECT_EQ(started["focus_on_edit"], GetParam().edit_focused);
    EXPECT_EQ(started["focus_on_button"], !GetParam().edit_focused);
    EXPECT_EQ(started["foreground"], true);
    EXPECT_EQ(started["visible"], true);
}

// EndDialog gives the focus to the dialog itself; the dialog is then deactivated, its owner
// activated and given the focus, and the dialog destroyed.
TEST_P(DialogMessageOrder, EndFocusesTheDialogDeactivatesItAndDestroysItInDesktopOrder) {
    run_dialog();
    std::vector<ExpectedMessage> from_control;
    if (GetParam().edit_focused) {
        from_control.push_back({"dialog", WM_COMMAND, edit_notification(EN_KILLFOCUS)});
    }
    auto expected = joined({{{"dialog", WM_APP, 0, 0}, {"owner", WM_ENABLE, 1, 0}},
                            from_control,
                            {{"dialog", WM_SETFOCUS, any_value, 0}},
                            activation("dialog", dialog_, "owner", owner_),
                            {{"dialog", WM_KILLFOCUS, static_cast<std::uint64_t>(owner_), 0},
                             {"owner", WM_SETFOCUS, static_cast<std::uint64_t>(dialog_), 0},
                             {"dialog", WM_DESTROY, 0, 0},
                             {"dialog", WM_NCDESTROY, 0, 0}}});
    EXPECT_TRUE(messages_match(expected, end_));
    EXPECT_EQ(wait_log("probe-ending")["visible"], false); // EndDialog hides it at once
}

INSTANTIATE_TEST_SUITE_P(InitDialogAnswers, DialogMessageOrder,
                         ::testing::Values(DialogStart{"focus-default", start_with_default_focus,
                                                       true},
                                           DialogStart{"focus-none", start_without_focus, true},
                                           DialogStart{"focus-set", start_with_focus_set, false}),
                         [](const auto& info) {
                             std::string focus = info.param.focus;
                             return focus == "focus-default" ? "FocusByDefault"
                                    : focus == "focus-none"  ? "NoFocusSet"
                                                             : "FocusSetInInitDialog";
                         });

// ---- a window with children ------------------------------------------------------------------

class WindowMessageOrder : public MessageOrderTest {
  protected:
    void prepare() override {
        std::uint64_t before = last_sequence();
        ASSERT_EQ(wait_exit(run(probe_path, "windows")), 0);
        std::uint64_t created = event_where("probe-step", "step", "created")["seq"];
        std::uint64_t moved = event_where("probe-step", "step", "moved")["seq"];
        auto entries = log();
        creation_ = received_messages(entries, before, created);
        moves_ = received_messages(entries, created, moved);
        destruction_ = received_messages(entries, moved);
    }

    std::vector<ReceivedMessage> creation_;
    std::vector<ReceivedMessage> moves_;
    std::vector<ReceivedMessage> destruction_;
};

TEST_F(WindowMessageOrder, CreationSendsSizeThenPlace) {
    std::vector<ExpectedMessage> expected = {
        {"parent", WM_CREATE, 0},
        {"parent", WM_SIZE, SIZE_RESTORED, words(200, 100)},
        {"parent", WM_MOVE, 0, words(10, 40)},
        {"first", WM_CREATE, 0},
        {"first", WM_SIZE, SIZE_RESTORED, words(100, 50)},
        {"first", WM_MOVE, 0, words(0, 0)},
        {"inner", WM_CREATE, 0},
        {"inner", WM_SIZE, SIZE_RESTORED, words(20, 10)},
        {"inner", WM_MOVE, 0, words(2, 3)},
        {"second", WM_CREATE, 0},
        {"second", WM_SIZE, SIZE_RESTORED, words(100, 50)},
        {"second", WM_MOVE, 0, words(0, 50)},
    };
    EXPECT_TRUE(messages_match(expected, creation_));
}

TEST_F(WindowMessageOrder, MoveWindowSendsOnlyWhatChanged) {
    // The probe moves the parent to where it is, then moves it, then resizes it; moves and
    // resizes the first child at once and then again to the same place; and moves the second
    // child to where it is.
    std::vector<ExpectedMessage> expected = {
        {"parent", WM_MOVE, 0, words(20, 40)},
        {"parent", WM_SIZE, SIZE_RESTORED, words(180, 90)},
        {"first", WM_MOVE, 0, words(5, 6)},
        {"first", WM_SIZE, SIZE_RESTORED, words(50, 60)},
    };
    EXPECT_TRUE(messages_match(expected, moves_));
}

TEST_F(WindowMessageOrder, DestructionEndsWithNcDestroyChildrenBeforeTheirParent) {
    // WM_DESTROY parents first; WM_NCDESTROY children first and as each window's last message,
    // through the subclass of the second child on to its class's procedure.
    std::vector<ExpectedMessage> expected = {
        {"parent", WM_DESTROY, 0, 0},   {"first", WM_DESTROY, 0, 0},
        {"inner", WM_DESTROY, 0, 0},    {"subclass", WM_DESTROY, 0, 0},
        {"second", WM_DESTROY, 0, 0},   {"inner", WM_NCDESTROY, 0, 0},
        {"first", WM_NCDESTROY, 0, 0},  {"subclass", WM_NCDESTROY, 0, 0},
        {"second", WM_NCDESTROY, 0, 0}, {"parent", WM_NCDESTROY, 0, 0},
    };
    EXPECT_TRUE(messages_match(expected, destruction_));
}

} // namespace
} // namespace tapdock::testing

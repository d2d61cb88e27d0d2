// Messages whose parameters point into the sender's memory, sent to another process's window
// and to a built-in control: what the receiving procedure writes through each kind of pointer
// (two DWORDs, a struct both ways, a struct in, text of a size the caller chose) reaches the
// sender's own buffers.
#include "package_test.h"

namespace tapdock::testing {
namespace {

const std::string probe = "\\Program Files\\Tapdock\\message_data_probe.exe";

class MessageData : public PackageTest {
  protected:
    void prepare() override {
        run(probe, "serve");
        wait_window("DataServer");
        ASSERT_EQ(wait_exit(run(probe, "ask")), 0);
    }
};

TEST_F(MessageData, PointersOfEveryKindComeBackFilledAcrossProcesses) {
    Json selection = wait_log("ask-selection");
    EXPECT_EQ(selection["start"], 3);
    EXPECT_EQ(selection["end"], 8);
    EXPECT_EQ(selection["result"], 3 | (8 << 16));
    EXPECT_EQ(selection["without_pointers"], 3 | (8 << 16));

    Json info = wait_log("ask-scroll-info");
    EXPECT_EQ(info["result"], 1) << "the struct's size and mask reached the procedure";
    EXPECT_EQ(info["min"], -5);
    EXPECT_EQ(info["max"], 120);
    EXPECT_EQ(info["page"], 30);
    EXPECT_EQ(info["pos"], 44);
    EXPECT_EQ(info["track"], 45);

    Json received = wait_log("server-scroll-info");
    EXPECT_EQ(received["min"], -5);
    EXPECT_EQ(received["max"], 120);
    EXPECT_EQ(received["pos"], 17);

    Json item = wait_log("ask-list-text");
    EXPECT_EQ(item["text"], "item-7");
    EXPECT_EQ(item["result"], 6);
    EXPECT_EQ(item["set"], 17);
}

TEST_F(MessageData, BuiltInEditFillsBothSelectionPointers) {
    Json selection = wait_log("ask-edit-selection");
    EXPECT_EQ(selection["start"], 1);
    EXPECT_EQ(selection["end"], 4);
    EXPECT_EQ(selection["result"], 1 | (4 << 16));
}

// The client library answers a run of additions to a list of the program's own itself: each
// index is the one the list box gives, and the list holds the items in that order.
TEST_F(MessageData, ListBoxAdditionsAnswerTheListsOwnIndices) {
    Json lists = wait_log("ask-list-box");
    EXPECT_EQ(lists["indices"], "0,0,2,0,1,1,0,0");
    EXPECT_EQ(lists["sorted"], "..,\\x,a,B,b,c");
    EXPECT_EQ(lists["unsorted"], "b,a");
}

} // namespace
} // namespace tapdock::testing

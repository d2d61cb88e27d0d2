// The list box's and the scroll bar control's messages, through the control probe: each answer
// against desktop Win32's documented one, as a table.
#include "device_fixture.h"

namespace tapdock::testing {
namespace {

constexpr const char* control_probe_path = "\\Program Files\\Tapdock\\control_probe.exe";

class ControlMessages : public DeviceTest {
  protected:
    // The probe's answers, step by step, once it has ended.
    std::vector<Json> answers() {
        install_package();
        int pid = run(control_probe_path);
        EXPECT_EQ(wait_exit(pid), 0);
        std::vector<Json> found;
        for (const auto& entry : log()) {
            if (entry["event"] != "probe-answer") {
                continue;
            }
            Json fields = Json::object();
            for (const char* key : {"step", "answer", "min", "max", "page", "pos"}) {
                if (entry.contains(key)) {
                    fields[key] = entry[key];
                }
            }
            found.push_back(fields);
        }
        return found;
    }
};

TEST_F(ControlMessages, ListBoxAndScrollBarAnswerAsDesktopWin32Does) {
    const std::vector<Json> expected = {
        // a b c d, inserted where told; LB_ERR past the count
        {{"step", "insert at the end"}, {"answer", 0}},
        {{"step", "insert first"}, {"answer", 0}},
        {{"step", "insert at the count"}, {"answer", 2}},
        {{"step", "insert between"}, {"answer", 2}},
        {{"step", "insert beyond the count"}, {"answer", -1}},
        // prefixes without regard to case, from after the start, going round
        {{"step", "find a prefix in another case"}, {"answer", 1}},
        {{"step", "find the empty prefix after 1"}, {"answer", -1}},
        {{"step", "find going round"}, {"answer", 0}},
        {{"step", "find nothing"}, {"answer", -1}},
        {{"step", "add to an unsorted list"}, {"answer", 4}},
        {{"step", "find the next with a prefix"}, {"answer", 4}},
        {{"step", "find exact in another case"}, {"answer", 4}},
        {{"step", "find exact going round"}, {"answer", 0}},
        {{"step", "find exact, a prefix only"}, {"answer", -1}},
        {{"step", "find from beyond the items"}, {"answer", 3}},
        // a deletion answers the items left; the selection follows its item or goes with it
        {{"step", "select"}, {"answer", 3}},
        {{"step", "delete before the selection"}, {"answer", 4}},
        {{"step", "selection after"}, {"answer", 2}},
        {{"step", "delete the selection"}, {"answer", 3}},
        {{"step", "selection gone"}, {"answer", -1}},
        {{"step", "delete beyond"}, {"answer", -1}},
        {{"step", "count"}, {"answer", 3}},
        {{"step", "top index"}, {"answer", 0}},
        // LB_INSERTSTRING does not sort, even in a sorted list
        {{"step", "sorted add"}, {"answer", 0}},
        {{"step", "sorted insert, not sorted"}, {"answer", 0}},
        {{"step", "sorted add after it"}, {"answer", 2}},
        {{"step", "sorted find"}, {"answer", 0}},
        // the scroll bar control: an empty range at first; SBM_SETPOS answers the position
        // before; SBM_SETRANGE the position before when it moved it, else 0
        {{"step", "a new control's values"},
         {"answer", true},
         {"min", 0},
         {"max", 0},
         {"page", 0},
         {"pos", 0}},
        {{"step", "set a range"}, {"answer", 0}},
        {{"step", "set a position"}, {"answer", 0}},
        {{"step", "get the position"}, {"answer", 30}},
        {{"step", "set a position beyond"}, {"answer", 30}},
        {{"step", "get the held position"}, {"answer", 100}},
        {{"step", "a range that moves it"}, {"answer", 100}},
        {{"step", "get the range"}, {"min", 0}, {"max", 50}},
        // the page held the position to max - page + 1
        {{"step", "SetScrollInfo SB_CTL"}, {"answer", 41}},
        {{"step", "get the page alone"}, {"answer", 1}, {"page", 10}, {"pos", -7}},
        {{"step", "get nothing"}, {"answer", 0}},
        {{"step", "GetScrollInfo SB_CTL of a window that is no scroll bar"}, {"answer", 0}},
        // another program's addition, made while this one waited, counts for the next one's index
        {{"step", "add before another program's"}, {"answer", 0}},
        {{"step", "add after another program's"}, {"answer", 2}},
        {{"step", "count after both"}, {"answer", 3}},
    };
    std::vector<Json> got = answers();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(got[index], expected[index]);
    }
}

} // namespace
} // namespace tapdock::testing

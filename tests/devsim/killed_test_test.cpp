// A test process killed outright (as ctest's time-out kills one) leaves no device running and no
// temporary folder behind: its folders' reaper stops their devices and removes them.
#include "background_program.h"
#include "device_fixture.h"

#include <csignal>
#include <sstream>

namespace tapdock::testing {
namespace {

TEST(KilledTest, LeavesNoDeviceAndNoFolderBehind) {
    BackgroundProgram holder({(build_folder() / "bin" / "device_holder").string()});
    ASSERT_TRUE(holder.started());
    auto line = holder.next_line(30);
    ASSERT_TRUE(line) << "the holder's device started";
    std::istringstream fields(*line);
    std::string folder;
    int server = 0;
    fields >> folder >> server;
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "device" / "run"));
    ASSERT_TRUE(process_exists(server));

    kill(holder.pid(), SIGKILL);
    EXPECT_TRUE(wait_until_ended({server}, 10)) << "the device's server ends";
    EXPECT_TRUE(wait_until_gone(folder, 10)) << "the folder goes";
}

} // namespace
} // namespace tapdock::testing

// devsim snapshot: a stopped device's state saved by name, the device erased, and the snapshot put
// back: the next start boots from it. Snapshots are only taken of and loaded into a stopped
// device, and a snapshot is whole or absent.
#include "device_fixture.h"

#include <fstream>

namespace tapdock::testing {
namespace {

// A file that can't be opened reads as an empty string, so a missing note fails the comparison
// with its expected text instead of throwing.
std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using Snapshot = DeviceTest;

TEST_F(Snapshot, SavedEraseLoadedStartsAsItWas) {
    // The note is written while the device still runs, and the stop comes before the save because
    // a running device is refused.
    write_device_file("\\My Documents\\note.txt", "kept");
    devsim_ok({"stop"});
    devsim_ok({"snapshot", "save", "before-erase"});
    EXPECT_NE(devsim_ok({"snapshot", "list"}).find("before-erase"), std::string::npos);

    // Without the erase, the note would still be in place and the load would prove nothing.
    devsim_ok({"erase"});
    EXPECT_FALSE(std::filesystem::exists(host_path("\\My Documents\\note.txt")));
    devsim_ok({"snapshot", "load", "before-erase"});
    devsim_ok({"start"});
    EXPECT_EQ(file_text(host_path("\\My Documents\\note.txt")), "kept");
    // A numeric shell_pid shows that the restored state also boots as far as a shell.
    EXPECT_TRUE(query("status")["shell_pid"].is_number());
}

TEST_F(Snapshot, RefusedWhileTheDeviceRunsAndNothingChanges) {
    // There is no stop here, so the device is still running. No snapshot "live" exists either, so
    // loading it could fail for that reason too; the message check tells the two refusals apart.
    for (const char* verb : {"save", "load"}) {
        auto result = devsim({"snapshot", verb, "live"});
        EXPECT_EQ(result.exit_code, 1) << verb;
        EXPECT_NE(result.err.find("is running"), std::string::npos) << verb << ": " << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(root_ / "snapshots" / "live"));
}

TEST_F(Snapshot, WrongNamesAndMissingSnapshotsAreRefused) {
    // Stopped first, so that the refusal of a running device can't stand in for the ones tested
    // here.
    devsim_ok({"stop"});
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
    };
    // Exit code 2 goes with arguments that are wrong in themselves, such as ".hidden" or a bare
    // "snapshot"; 1 goes with a well-formed name that has no snapshot, such as "never-saved".
    const Case cases[] = {
        {{"snapshot", "save", "../outside"}, 2},
        {{"snapshot", "save", ".hidden"}, 2},
        {{"snapshot", "load", "never-saved"}, 1},
        {{"snapshot", "delete", "never-saved"}, 1},
        {{"snapshot"}, 2},
    };
    for (const auto& [arguments, exit_code] : cases) {
        auto result = devsim(arguments);
        EXPECT_EQ(result.exit_code, exit_code) << arguments.back();
        EXPECT_FALSE(result.err.empty()) << arguments.back();
    }
    EXPECT_FALSE(std::filesystem::exists(root_.parent_path() / "outside"));
}

TEST_F(Snapshot, ASecondSaveUnderOneNameIsRefusedAndDeleteFreesIt) {
    write_device_file("\\My Documents\\note.txt", "first");
    devsim_ok({"stop"});
    devsim_ok({"snapshot", "save", "one"});
    auto again = devsim({"snapshot", "save", "one"});
    EXPECT_EQ(again.exit_code, 1);
    devsim_ok({"snapshot", "delete", "one"});
    EXPECT_EQ(devsim_ok({"snapshot", "list"}).find("one"), std::string::npos);
    devsim_ok({"snapshot", "save", "one"});
    // The first save is deleted by now, so this text comes from the second. A snapshot keeps the
    // device's files as a plain tree under "fs".
    EXPECT_EQ(file_text(root_ / "snapshots" / "one" / "fs" / "My Documents" / "note.txt"), "first");
}

} // namespace
} // namespace tapdock::testing

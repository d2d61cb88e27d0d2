// devsim snapshot: a stopped device's state saved by name, the device erased, and the snapshot put
// back: the next start boots from it. Snapshots are only taken of and loaded into a stopped
// device, and a snapshot is whole or absent.
#include "device_fixture.h"

#include "common/unique_fd.h"

#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>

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

// A stopped device's files are changed by one command at a time: while another holds the
// device's lock (here the test, as a snapshot being loaded would), a push and a snapshot are
// refused, saying so and not that the device runs, and nothing is pushed; after it, both work.
TEST_F(Snapshot, APushOrSnapshotBesideAnotherCommandIsRefusedForWhatItIs) {
    devsim_ok({"stop"});
    std::filesystem::path source = folder_->path() / "pushed.txt";
    std::ofstream(source) << "pushed";
    {
        device::UniqueFd lock(open((root_ / "run" / "lock").c_str(), O_RDWR | O_CLOEXEC));
        ASSERT_EQ(flock(lock.get(), LOCK_EX | LOCK_NB), 0);
        for (std::vector<std::string> command :
             {std::vector<std::string>{"push", source.string(), "\\My Documents\\pushed.txt"},
              std::vector<std::string>{"snapshot", "save", "beside"}}) {
            auto refused = devsim(command);
            EXPECT_EQ(refused.exit_code, 1) << command[0];
            EXPECT_NE(refused.err.find("is busy"), std::string::npos) << refused.err;
            EXPECT_EQ(refused.err.find("is running"), std::string::npos) << refused.err;
        }
        EXPECT_FALSE(std::filesystem::exists(host_path("\\My Documents\\pushed.txt")));
        EXPECT_FALSE(std::filesystem::exists(root_ / "snapshots" / "beside"));
    }
    devsim_ok({"push", source.string(), "\\My Documents\\pushed.txt"});
    EXPECT_EQ(file_text(host_path("\\My Documents\\pushed.txt")), "pushed");
    devsim_ok({"snapshot", "save", "beside"});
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

// The bytes a file takes on the disk.
std::uintmax_t allocated(const std::filesystem::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<std::uintmax_t>(info.st_blocks) * 512 : 0;
}

// A sparse file stays sparse in a snapshot, back on the device, and pushed onto it.
TEST_F(Snapshot, SparseFilesStaySparse) {
    constexpr off_t length = 64 << 20;
    auto make_sparse = [](const std::filesystem::path& path) {
        std::ofstream(path) << "start";
        std::filesystem::resize_file(path, length);
        std::ofstream(path, std::ios::in | std::ios::out).seekp(length / 2) << "middle";
    };
    std::filesystem::path host = folder_->path() / "sparse.bin";
    make_sparse(host);
    ASSERT_LT(allocated(host), 1u << 20) << "this file system keeps no holes";
    devsim_ok({"push", host.string(), "\\My Documents\\pushed.bin"});
    make_sparse(host_path("\\My Documents\\kept.bin"));
    devsim_ok({"stop"});
    devsim_ok({"snapshot", "save", "sparse"});
    devsim_ok({"erase"});
    devsim_ok({"snapshot", "load", "sparse"});
    for (const auto& path :
         {root_ / "snapshots" / "sparse" / "fs" / "My Documents" / "kept.bin",
          host_path("\\My Documents\\kept.bin"), host_path("\\My Documents\\pushed.bin")}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(length));
        EXPECT_LT(allocated(path), 1u << 20);
        std::ifstream in(path);
        in.seekg(length / 2);
        std::string middle(6, '\0');
        in.read(middle.data(), 6);
        EXPECT_EQ(middle, "middle");
    }
}

// A snapshots folder that is a link is never followed: nothing is saved, loaded, listed or
// deleted through it.
TEST_F(Snapshot, ASnapshotsFolderThatIsALinkIsNotFollowed) {
    devsim_ok({"stop"});
    std::filesystem::path outside = folder_->path() / "outside";
    std::filesystem::create_directories(outside / "victim" / "fs");
    std::ofstream(outside / "victim" / "fs" / "precious.txt") << "precious";
    std::filesystem::create_symlink(outside, root_ / "snapshots");
    const struct {
        std::vector<std::string> arguments;
        int exit_code;
    } cases[] = {
        {{"snapshot", "delete", "victim"}, 1},
        {{"snapshot", "load", "victim"}, 1},
        {{"snapshot", "save", "planted"}, 1},
        {{"snapshot", "list"}, 0},
    };
    for (const auto& [arguments, exit_code] : cases) {
        auto result = devsim(arguments);
        EXPECT_EQ(result.exit_code, exit_code) << arguments[1];
        EXPECT_EQ(result.out.find("victim"), std::string::npos) << result.out;
    }
    EXPECT_EQ(file_text(outside / "victim" / "fs" / "precious.txt"), "precious");
    EXPECT_FALSE(std::filesystem::exists(outside / "planted"));
    EXPECT_FALSE(std::filesystem::exists(host_path("\\precious.txt")));
}

} // namespace
} // namespace tapdock::testing

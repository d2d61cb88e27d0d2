// devsim's commands on the device's folder: pull copies the device's bytes and nothing from
// outside its file system; erase gives back a new device's folder and refuses any other folder;
// every command says so when there is no device.
#include "device_fixture.h"

#include <sys/stat.h>
#include "normalised_state.h"

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace tapdock::testing {
namespace {

namespace fs = std::filesystem;

// Reads raw bytes: binary mode and stream buffer iterators keep zero bytes, spaces and line ends
// as they are. A file that cannot be opened gives an empty string, the same as an empty file, so
// the tests compare with contents that are not empty.
std::string contents_of(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Makes the parent folders first, since ofstream does not. The stream is a temporary that closes
// at the end of its statement, so the bytes are in the file when this returns.
void write_file(const fs::path& file, const std::string& contents) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
}

// Every file under `folder` by its relative path, with its bytes; folders as "/".
std::map<std::string, std::string> tree_of(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    // The iterator does not descend into linked folders, so a link to a folder counts as one "/"
    // entry and nothing behind it is read.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        auto name = fs::relative(entry.path(), folder).string();
        // Folders get an entry of their own so that an empty one still counts: a copy that left it
        // out would compare unequal.
        tree[name] = entry.is_directory() ? "/" : contents_of(entry.path());
    }
    return tree;
}

// The length is given because the third byte is zero, and without it the string would end after
// two. Zero, a carriage return with a newline, and bytes above the ASCII range show up any copy
// that treats the file as text.
const std::string binary_bytes("MZ\0\x01\xff\r\n\x1a end", 12);

class DeviceFilesTool : public DeviceTest {
  protected:
    // A path in the fixture's temporary folder on the host, as opposed to host_path, which gives
    // the host's place for a device path. It creates nothing.
    fs::path host(const std::string& name) const { return folder_->path() / name; }
};

// The host path decides the name of the copy. One that does not exist yet becomes the copy's own
// name, while an existing folder receives the copy under its device name, so Trip pulled into
// inbox becomes inbox/Trip.
TEST_F(DeviceFilesTool, PullGivesTheDevicesBytesOfAFileAndOfAFolder) {
    write_device_file("\\My Documents\\notes.bin", binary_bytes);
    write_device_file("\\My Documents\\Trip\\day 1.txt", "first day");
    write_device_file("\\My Documents\\Trip\\Photos\\one.jpg", binary_bytes + "jpg");
    fs::create_directories(host_path("\\My Documents\\Trip\\Empty"));

    // A file, named in another case than on the device, to a new host name.
    devsim_ok({"pull", "\\my documents\\NOTES.BIN", host("copy.bin").string()});
    EXPECT_EQ(contents_of(host("copy.bin")), binary_bytes);
    // A file into an existing host folder keeps its device name.
    fs::create_directory(host("inbox"));
    devsim_ok({"pull", "\\My Documents\\notes.bin", host("inbox").string()});
    EXPECT_EQ(contents_of(host("inbox") / "notes.bin"), binary_bytes);
    // A folder, whole, to a new host name and into an existing folder.
    devsim_ok({"pull", "\\My Documents\\Trip", host("trip").string()});
    EXPECT_EQ(tree_of(host("trip")), tree_of(host_path("\\My Documents\\Trip")));
    // Two trees can be equal and still both lack a file, so one file is also checked by its known
    // bytes: the 12 of binary_bytes and the three letters after them.
    EXPECT_EQ(tree_of(host("trip")).at("Photos/one.jpg"), binary_bytes + "jpg");
    devsim_ok({"pull", "\\My Documents\\Trip", host("inbox").string()});
    EXPECT_EQ(tree_of(host("inbox") / "Trip"), tree_of(host_path("\\My Documents\\Trip")));
}

TEST_F(DeviceFilesTool, PullRefusesPathsThatLeaveTheDeviceAndCopiesNothingFromOutside) {
    // Real files wait outside the device, so a path that did get out would find something to copy
    // and the test would notice.
    write_file(host("secret.txt"), "host only");
    fs::create_directories(host("outside"));
    write_file(host("outside") / "secret.txt", "host only");
    write_device_file("\\My Documents\\Shared\\mine.txt", "device");
    // Links planted in the device's file system that point out of it.
    fs::create_symlink(host("secret.txt"), host_path("\\My Documents\\link.txt"));
    fs::create_symlink(host("outside"), host_path("\\My Documents\\Shared\\outside"));
    fs::create_symlink(host("outside"), host_path("\\My Documents\\linked folder"));

    // Ways out of the file system: climbing from its top, climbing from a real folder, a bare
    // "..", a drive letter, a link as the last part and a link in the middle. The last path leads
    // nowhere at all and must fail in the same way.
    const char* refused[] = {
        "\\..\\secret.txt",
        "\\My Documents\\..\\..\\secret.txt",
        "..",
        "C:\\secret.txt",
        "\\My Documents\\link.txt",
        "\\My Documents\\linked folder",
        "\\My Documents\\linked folder\\secret.txt",
        "\\My Documents\\missing.txt",
    };
    for (const char* path : refused) {
        auto target = host("pulled");
        auto pulled = devsim({"pull", path, target.string()});
        EXPECT_EQ(pulled.exit_code, 1) << path;
        EXPECT_FALSE(pulled.err.empty()) << path;
        // symlink_status does not follow links, so even a dangling link left at the target would
        // count as something written. As the target stays absent, each round starts from the same
        // state.
        EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << path;
    }
    // Into the device's own files, which would copy the folder into itself without end.
    auto into_itself =
        devsim({"pull", "\\My Documents", host_path("\\My Documents\\Shared").string()});
    // A target inside the device is a wrong argument, exit code 2, unlike the refused device paths
    // above, which give 1.
    EXPECT_EQ(into_itself.exit_code, 2);
    EXPECT_NE(into_itself.err.find("inside the device's file system"), std::string::npos)
        << into_itself.err;
    // A folder that holds a link out: the folder comes, the link and what it points to do not.
    devsim_ok({"pull", "\\My Documents\\Shared", host("shared").string()});
    // The whole tree is compared, so an empty folder or a copied link left in place of "outside"
    // would also fail.
    EXPECT_EQ(tree_of(host("shared")),
              (std::map<std::string, std::string>{{"mine.txt", "device"}}));
}

// Pull writes nothing through a link that is already on the host, in HOST-PATH or in a folder it
// fills, and refuses a device entry that is no file, saying what it is.
TEST_F(DeviceFilesTool, PullWritesThroughNoHostLinkAndRefusesWhatIsNoFile) {
    write_device_file("\\My Documents\\Trip\\day 1.txt", "first day");
    write_device_file("\\My Documents\\note.txt", "note");
    fs::create_directories(host("elsewhere"));
    fs::create_directories(host("inbox") / "Trip");
    // The file behind this link does not exist. Pulling Trip into inbox reaches inbox/Trip/day
    // 1.txt, and an ordinary open for writing there would create elsewhere/day 1.txt.
    fs::create_symlink(host("elsewhere") / "day 1.txt", host("inbox") / "Trip" / "day 1.txt");
    fs::create_symlink(host("elsewhere") / "dangling.txt", host("dangling"));
    fs::create_symlink(host("elsewhere"), host("linked inbox"));
    // One link in each place a write can meet it: on a file inside a folder being filled, on the
    // target itself while dangling, and on the target as a link to a folder. All three lead into
    // elsewhere, so one check that it is still empty covers them.
    struct Case {
        const char* device_path;
        fs::path target;
        const char* reason;
    } cases[] = {
        {"\\My Documents\\Trip", host("inbox"), "it is a symbolic link"},
        {"\\My Documents\\note.txt", host("dangling"), "is a symbolic link"},
        {"\\My Documents\\note.txt", host("linked inbox"), "is a symbolic link"},
    };
    for (const auto& entry : cases) {
        auto pulled = devsim({"pull", entry.device_path, entry.target.string()});
        EXPECT_EQ(pulled.exit_code, 1) << entry.target;
        EXPECT_NE(pulled.err.find(entry.reason), std::string::npos) << pulled.err;
        EXPECT_TRUE(fs::is_empty(host("elsewhere"))) << entry.target;
    }

    // Opening a FIFO for reading blocks until something opens it for writing, and nothing here
    // does.
    ASSERT_EQ(mkfifo(host_path("\\My Documents\\pipe").c_str(), 0600), 0);
    auto fifo =
        run_command({"/usr/bin/timeout", "10", devsim_path().string(), "--root", root_.string(),
                     "pull", "\\My Documents\\pipe", host("pipe").string()});
    EXPECT_EQ(fifo.exit_code, 1) << fifo.out;
    EXPECT_NE(fifo.err.find("pipe on the device is a FIFO, which cannot be pulled"),
              std::string::npos)
        << fifo.err;
    EXPECT_EQ(fifo.out.find("pulled"), std::string::npos) << fifo.out;
    // Inside a folder it is left out, with a word, and the rest comes.
    auto folder = devsim({"pull", "\\My Documents", host("documents").string()});
    // Asked for by name, the FIFO is an error; met inside a folder, it is only a warning on
    // standard error, and the exit code stays 0.
    EXPECT_EQ(folder.exit_code, 0) << folder.err;
    EXPECT_NE(folder.err.find("pipe on the device is a FIFO: left out"), std::string::npos)
        << folder.err;
    EXPECT_EQ(contents_of(host("documents") / "note.txt"), "note");
}

// The device's folder as a new device has it: every file and folder with its bytes.
std::map<std::string, std::string> device_tree(const fs::path& root) {
    // Only the fs folder is compared. Whatever else lies under the root, such as run, is left out.
    return tree_of(root / "fs");
}

TEST_F(DeviceFilesTool, EraseLeavesADeviceThatStartsLikeANewOne) {
    // Each step leaves something that erase has to undo: an installed program, a user's file, a
    // changed system file, a running process and a link to a host folder.
    install_package();
    write_device_file("\\My Documents\\kept.txt", "user data");
    write_device_file("\\Windows\\shell32.exe", "a damaged shell");
    run("\\Program Files\\Tapdock\\TapdockSettings.exe");
    wait_window("Tapdock");
    fs::create_directories(host("outside"));
    write_file(host("outside") / "precious.txt", "not the device's");
    fs::create_symlink(host("outside"), host_path("\\My Documents\\outside"));

    auto erased = devsim({"erase"});
    ASSERT_EQ(erased.exit_code, 0) << erased.err;
    auto status = devsim({"status"});
    EXPECT_EQ(status.exit_code, 1) << "erase stops the device";
    // Erasing must remove the link itself. Following it would delete the host's files.
    EXPECT_EQ(contents_of(host("outside") / "precious.txt"), "not the device's");

    // A new device beside it, started and looked at the same way.
    TemporaryFolder fresh_folder("tapdock-fresh");
    auto fresh = fresh_folder.path() / "device";
    auto on_fresh = [&](const std::string& command) {
        auto result =
            run_command({devsim_path().string(), "--root", fresh.string(), command, "--json"});
        EXPECT_EQ(result.exit_code, 0) << command << ": " << result.err;
        return result.out;
    };
    auto made = run_command({devsim_path().string(), "--root", fresh.string(), "start"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    // Log and windows are read while the fresh device runs, and it is stopped before the trees are
    // compared.
    std::string fresh_log = on_fresh("log");
    Json fresh_windows = Json::parse(on_fresh("windows"));
    run_command({devsim_path().string(), "--root", fresh.string(), "stop"});
    // The erased device has not been started again yet, so this is the folder just as erase left
    // it. The fresh device has been started and stopped once, so equality also needs a start to
    // leave no trace in fs.
    EXPECT_EQ(device_tree(root_), device_tree(fresh));

    devsim_ok({"start"});
    auto entries_of = [](const std::string& text) {
        std::vector<Json> entries;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            entries.push_back(Json::parse(line));
        }
        return entries;
    };
    // One normaliser for each device, both given the log first and the windows second, so that the
    // two sides are treated alike.
    StateNormaliser erased_state, fresh_state;
    EXPECT_EQ(erased_state.normalised(log()), fresh_state.normalised(entries_of(fresh_log)));
    EXPECT_EQ(erased_state.normalised(query("windows")), fresh_state.normalised(fresh_windows));
}

TEST_F(DeviceFilesTool, EraseRefusesAFolderThatIsNotADevice) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing. The
        // running device's root comes in as an argument for the case that links to it.
        void (*make)(const fs::path& folder, const fs::path& device);
    };
    const Case cases[] = {
        {"a folder of someone's files",
         [](const fs::path& folder, const fs::path&) {
             write_file(folder / "thesis.txt", "years of work");
         }},
        {"a folder with fs and run but no device system",
         [](const fs::path& folder, const fs::path&) {
             write_file(folder / "fs" / "photo.jpg", "a photo");
             fs::create_directories(folder / "run");
         }},
        {"a folder whose fs is a link to a device's",
         [](const fs::path& folder, const fs::path& device) {
             fs::create_directories(folder / "run");
             // The most dangerous case: through this link the folder seems to hold a complete
             // device system, and deleting its contents would empty the running device.
             fs::create_directory_symlink(device / "fs", folder / "fs");
         }},
    };
    for (const auto& [name, make] : cases) {
        TemporaryFolder other("tapdock-not-a-device");
        make(other.path(), root_);
        auto before = tree_of(other.path());
        // Both sides are recorded before the command: the refused folder, and the device that the
        // last case links to.
        auto device_before = device_tree(root_);
        auto erased =
            run_command({devsim_path().string(), "--root", other.path().string(), "erase"});
        EXPECT_EQ(erased.exit_code, 1) << name;
        EXPECT_NE(erased.err.find("not a device's folder"), std::string::npos)
            << name << ": " << erased.err;
        EXPECT_EQ(tree_of(other.path()), before) << name;
        EXPECT_EQ(device_tree(root_), device_before) << name;
    }
    // A refusal must also come before anything is stopped.
    EXPECT_EQ(devsim({"status"}).exit_code, 0) << "the real device still runs";
}

TEST_F(DeviceFilesTool, EveryCommandOnADeviceSaysWhenThereIsNone) {
    TemporaryFolder nothing("tapdock-no-device");
    auto missing = nothing.path() / "device";
    auto recording = nothing.path() / "session.txt";
    // A recording that exists, so that replay fails for want of a device and not for want of its
    // file. The other commands have complete arguments for the same reason: a usage error would
    // exit with 2 before any device was looked for.
    write_file(recording, "tap 1 30\n");
    // Each command, and whether it needs the device running (the others work on its folder).
    const std::vector<std::pair<std::vector<std::string>, bool>> commands = {
        {{"status"}, true},
        {{"ps"}, true},
        {{"windows"}, true},
        {{"log"}, false},
        {{"apps"}, false},
        {{"kill", "5"}, true},
        {{"run", "\\Windows\\tmail.exe"}, true},
        {{"tap", "1", "30"}, true},
        {{"hold", "1", "30", "--ms", "1"}, true},
        {{"key", "back"}, true},
        {{"type", "x"}, true},
        {{"answer", "ok"}, true},
        {{"click", "Tapdock", "1037"}, true},
        {{"wait", "window", "HHTaskBar"}, true},
        {{"record", (nothing.path() / "out.txt").string()}, true},
        {{"replay", recording.string()}, true},
        {{"stop"}, false},
        {{"install", package_folder().string()}, false},
        {{"pull", "\\Windows", (nothing.path() / "out").string()}, false},
        {{"record", "--stop"}, false},
    };
    auto run_on = [](const fs::path& root, std::vector<std::string> command) {
        command.insert(command.begin(), {devsim_path().string(), "--root", root.string()});
        return run_command(command);
    };
    const std::string none = "no device at " + missing.string() + ": run devsim start";
    // With no folder at all, all the commands fail alike, so needs_running plays no part in this
    // round.
    for (const auto& [command, needs_running] : commands) {
        auto result = run_on(missing, command);
        EXPECT_EQ(result.exit_code, 1) << command[0];
        EXPECT_NE(result.err.find(none), std::string::npos) << command[0] << ": " << result.err;
    }
    // Checked after the whole round, so a folder made by any one of the commands would be found.
    EXPECT_FALSE(fs::exists(missing)) << "no command but start makes a device";

    devsim_ok({"stop"});
    const std::string stopped =
        "the device at " + root_.string() + " is not running: run devsim start";
    // Here the folder exists and only the server is gone, which has a message of its own. Commands
    // that work on the folder are skipped, as they have no reason to give it. record is in the
    // list twice: starting a recording needs a running device, --stop does not.
    for (const auto& [command, needs_running] : commands) {
        if (needs_running) {
            auto result = run_on(root_, command);
            EXPECT_EQ(result.exit_code, 1) << command[0];
            EXPECT_NE(result.err.find(stopped), std::string::npos)
                << command[0] << ": " << result.err;
        }
    }
}

TEST(DeviceToolHelp, GroupsTheCommandsByWhatTheyAreFor) {
    auto help = run_command({devsim_path().string(), "--help"});
    ASSERT_EQ(help.exit_code, 0);
    const std::pair<const char*, const char*> placed[] = {
        {"The device:", "erase"},
        {"The device:", "start"},
        {"Files and programs:", "pull"},
        {"Input, as a person gives it:", "tap"},
        {"Input, as a person gives it:", "type"},
        {"Recording and replaying input:", "record"},
        {"Recording and replaying input:", "replay"},
        {"Looking at the device:", "log"},
    };
    for (const auto& [heading, command] : placed) {
        auto section = help.out.find(std::string("\n") + heading + "\n");
        ASSERT_NE(section, std::string::npos) << heading << " in\n" << help.out;
        // A section runs to the next blank line. If the last one has none, end is npos, the
        // largest value, and a command found after the heading still counts as inside.
        auto end = help.out.find("\n\n", section + 1);
        // The search starts at the heading, so a command listed earlier is not found, and one
        // listed under a later heading lies past end. With a section from 100 to 400, a command at
        // 250 passes and one at 500 fails. The space after the name keeps a longer name with the
        // same beginning from matching.
        auto line = help.out.find(std::string("\n  ") + command + " ", section);
        EXPECT_TRUE(line != std::string::npos && line < end) << command << " under " << heading;
    }
}

} // namespace
} // namespace tapdock::testing

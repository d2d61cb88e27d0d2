// The device's file system: lookups ignore case, and no device path reaches outside the
// device's folder.
#include "device_fixture.h"

#include "client/connection.h"
#include "common/device_files.h"

#include <windows.h>

#include <fstream>

namespace tapdock::testing {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh device folder with one program in it, next to a folder named outside
// that no device path may reach. Two symbolic links inside the device, one to that folder and one
// to the file in it, lead out of it.
class DeviceFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.emplace("tapdock-files");
        file_system_ = folder_->path() / "device" / "fs";
        fs::create_directories(file_system_ / "Windows");
        fs::create_directories(folder_->path() / "outside");
        std::ofstream(file_system_ / "Windows" / "tmail.exe") << "inside";
        std::ofstream(folder_->path() / "outside" / "secret.txt") << "outside";
        fs::create_directory_symlink(folder_->path() / "outside", file_system_ / "escape");
        fs::create_symlink(folder_->path() / "outside" / "secret.txt",
                           file_system_ / "Windows" / "link.txt");
        device::protocol::HelloRequest::Reply session;
        session.module_path = u"\\Windows\\test.exe";
        // The root is the device folder, one level above the fs folder that the lookups are given.
        session.root = (folder_->path() / "device").string();
        device::client::Connection::open_detached(session);
    }
    // Reads the file by its host path, without the device's own file calls, so it shows what is
    // really on disk.
    std::string outside_contents() const {
        std::ifstream file(folder_->path() / "outside" / "secret.txt");
        return std::string((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    }
    std::optional<TemporaryFolder> folder_;
    fs::path file_system_;
};

TEST_F(DeviceFiles, LookupIgnoresCaseAndKeepsIt) {
    auto found = device::find_device_entry(file_system_, u"\\windows\\TMAIL.EXE");
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->exists);
    EXPECT_EQ(found->host_name, "tmail.exe");
    // The existing folder is matched in spite of its case, while the new file keeps the spelling
    // it was asked for. The check below would fail if a second folder named WINDOWS had been made
    // on a host that minds case.
    FILE* created = _wfopen(u"\\WINDOWS\\New File.TXT", u"w");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(fputws(u"text", created), 0);
    fclose(created);
    EXPECT_TRUE(fs::exists(file_system_ / "Windows" / "New File.TXT"));
    FILE* read = _wfopen(u"\\windows\\new file.txt", u"r");
    ASSERT_NE(read, nullptr);
    fclose(read);
}

// Names fold by Unicode's simple case folding, beyond ASCII and Latin-1: Cyrillic, Greek
// (final sigma), and a letter outside the basic plane (Deseret).
TEST_F(DeviceFiles, LookupFoldsCaseBeyondLatin) {
    struct Case {
        const char* stored;
        const char16_t* asked;
    } cases[] = {
        {"Тест.exe", u"\\TEMP\\ТЕСТ.EXE"},
        {"Σοφία.txt", u"\\temp\\ΣΟΦΊΑ.TXT"},
        {"Λόγος.txt", u"\\temp\\ΛΌΓΟΣ.TXT"},
        {"\xF0\x90\x90\x80.txt", u"\\Temp\\\U00010428.txt"},
    };
    fs::create_directories(file_system_ / "Temp");
    for (const auto& entry : cases) {
        // The unnamed stream closes at the end of this statement, so the file is on disk before
        // the lookup.
        std::ofstream(file_system_ / "Temp" / entry.stored) << "here";
        auto found = device::find_device_entry(file_system_, entry.asked);
        ASSERT_TRUE(found) << entry.stored;
        EXPECT_TRUE(found->exists) << entry.stored;
        // The answer is the stored spelling, not the one asked for.
        EXPECT_EQ(found->host_name, entry.stored);
    }
}

// Tries climbing with "..", a relative path, both links, the host's own absolute path and a drive
// letter. Each is opened for reading, opened for writing and resolved to a host path.
TEST_F(DeviceFiles, NoPathReachesOutsideTheDevice) {
    std::string outside = (folder_->path() / "outside" / "secret.txt").string();
    // Widens character by character, which is right only while the temporary path is plain ASCII.
    std::u16string host_path(outside.begin(), outside.end());
    const std::u16string paths[] = {
        u"\\..\\outside\\secret.txt", u"\\Windows\\..\\..\\outside\\secret.txt",
        u"..\\outside\\secret.txt",   u"\\escape\\secret.txt",
        u"\\Windows\\link.txt",       host_path,
        u"C:\\outside\\secret.txt",
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        // Reading comes first, because the write below could create the very file it looks for.
        EXPECT_EQ(_wfopen(path.c_str(), u"r"), nullptr);
        // A write that succeeds is not a failure in itself; what counts is where it landed, which
        // the checks after the loop decide.
        FILE* written = _wfopen(path.c_str(), u"w");
        if (written != nullptr) {
            fclose(written);
        }
        EXPECT_FALSE(device::host_path_of(file_system_, path));
    }
    // Mode "w" would have emptied the file, so unchanged contents show that no write got to it.
    EXPECT_EQ(outside_contents(), "outside");
    EXPECT_FALSE(fs::exists(folder_->path() / "secret.txt"));
}

} // namespace
} // namespace tapdock::testing

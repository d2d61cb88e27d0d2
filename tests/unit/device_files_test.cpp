// The device's file system: lookups ignore case, and no device path reaches outside the
// device's folder.
#include "device_fixture.h"

#include "client/connection.h"
#include "common/device_files.h"
#include "common/text.h"

#include <windows.h>

#include <fstream>
#include <map>

namespace tapdock::testing {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh device folder with a file outside it, and two links that lead there: a
// folder link at the root and a file link inside Windows. Tests add to file_system_ directly on
// the host and then look at it through the device's functions.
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
        // The root is the folder above fs, while find_device_entry and host_path_of are handed fs
        // itself.
        session.root = (folder_->path() / "device").string();
        // _wfopen and FindFirstFileW take no root, so the session must be opened before a test
        // calls them.
        device::client::Connection::open_detached(session);
    }
    // Reads by the host path, so the answer does not depend on the functions under test.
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
    FILE* created = _wfopen(u"\\WINDOWS\\New File.TXT", u"w");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(fputws(u"text", created), 0);
    fclose(created);
    // The new file keeps the case it was asked for, and it lands in the existing Windows folder
    // rather than in a second one named WINDOWS.
    EXPECT_TRUE(fs::exists(file_system_ / "Windows" / "New File.TXT"));
    FILE* read = _wfopen(u"\\windows\\new file.txt", u"r");
    ASSERT_NE(read, nullptr);
    fclose(read);
}

// Names fold by Unicode's simple case folding, beyond ASCII and Latin-1: Cyrillic, Greek
// (final sigma), and a letter outside the basic plane (Deseret).
TEST_F(DeviceFiles, LookupFoldsCaseBeyondLatin) {
    // A final sigma and a capital sigma both fold to the ordinary small sigma, so the stored and
    // asked names meet there. The Deseret letter takes two UTF-16 units, so folding unit by unit
    // would miss it.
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
        std::ofstream(file_system_ / "Temp" / entry.stored) << "here";
        auto found = device::find_device_entry(file_system_, entry.asked);
        ASSERT_TRUE(found) << entry.stored;
        EXPECT_TRUE(found->exists) << entry.stored;
        EXPECT_EQ(found->host_name, entry.stored);
    }
}

TEST_F(DeviceFiles, NoPathReachesOutsideTheDevice) {
    std::string outside = (folder_->path() / "outside" / "secret.txt").string();
    // Widens byte by byte, which is right only while the temporary folder's path is ASCII.
    std::u16string host_path(outside.begin(), outside.end());
    const std::u16string paths[] = {
        u"\\..\\outside\\secret.txt", u"\\Windows\\..\\..\\outside\\secret.txt",
        u"..\\outside\\secret.txt",   u"\\escape\\secret.txt",
        u"\\Windows\\link.txt",       host_path,
        u"C:\\outside\\secret.txt",
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        EXPECT_EQ(_wfopen(path.c_str(), u"r"), nullptr);
        // Writing is tried as well because opening with "w" empties an existing file. Getting a
        // file is not itself a failure here; the checks after the loop tell whether the outside
        // one was touched.
        FILE* written = _wfopen(path.c_str(), u"w");
        if (written != nullptr) {
            fclose(written);
        }
        EXPECT_FALSE(device::host_path_of(file_system_, path));
    }
    EXPECT_EQ(outside_contents(), "outside");
    EXPECT_FALSE(fs::exists(folder_->path() / "secret.txt"));
}

// Every entry a search reports, by name with its attributes, or the error when it cannot start.
struct Listing {
    // Kept sorted by name, so a comparison does not depend on the order in which the search
    // reports entries.
    std::map<std::string, DWORD> entries;
    DWORD error = 0;
};

Listing list(const std::u16string& pattern) {
    Listing listing;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        // Read at once, before another call can replace the error.
        listing.error = GetLastError();
        return listing;
    }
    // FindFirstFileW has already filled in the first entry, so it is stored before the next is
    // asked for.
    do {
        std::u16string name(found.cFileName);
        listing.entries[device::to_utf8(name)] = found.dwFileAttributes;
    } while (FindNextFileW(search, &found));
    // Tells a search that ran to its end from one that broke off with another error.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_FALSE(FindNextFileW(search, &found)) << "a finished search stays finished";
    EXPECT_TRUE(FindClose(search));
    return listing;
}

TEST_F(DeviceFiles, FolderSearchListsTheFoldersOwnEntriesOnly) {
    fs::create_directories(file_system_ / "Windows" / "Fonts");
    fs::create_directories(file_system_ / "Empty");
    std::ofstream(file_system_ / "Windows" / "notes.TXT") << "notes";
    // Attributes are compared for equality, so an additional bit on an entry fails the test.
    constexpr DWORD folder = FILE_ATTRIBUTE_DIRECTORY, file = FILE_ATTRIBUTE_ARCHIVE;
    // "*.*" also matches Fonts, which has no dot, and "*.txt" finds notes.TXT because case is
    // ignored. An existing folder without a match gives ERROR_FILE_NOT_FOUND, while a folder that
    // is missing, linked or above the root gives ERROR_PATH_NOT_FOUND.
    const struct {
        std::u16string pattern;
        Listing expected;
    } cases[] = {
        // No ".", "..", nor the symbolic links, which do not exist on the device.
        {u"\\*", {{{"Empty", folder}, {"Windows", folder}}, 0}},
        {u"\\windows\\*", {{{"Fonts", folder}, {"notes.TXT", file}, {"tmail.exe", file}}, 0}},
        {u"\\Windows\\*.*", {{{"Fonts", folder}, {"notes.TXT", file}, {"tmail.exe", file}}, 0}},
        {u"\\Windows\\*.txt", {{{"notes.TXT", file}}, 0}},
        {u"\\Windows\\t?ail.*", {{{"tmail.exe", file}}, 0}},
        {u"\\Empty\\*", {{}, ERROR_FILE_NOT_FOUND}},
        {u"\\Missing\\*", {{}, ERROR_PATH_NOT_FOUND}},
        {u"\\escape\\*", {{}, ERROR_PATH_NOT_FOUND}},
        {u"\\..\\*", {{}, ERROR_PATH_NOT_FOUND}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(device::to_utf8(test.pattern));
        Listing listing = list(test.pattern);
        EXPECT_EQ(listing.error, test.expected.error);
        EXPECT_EQ(listing.entries, test.expected.entries);
    }
}

TEST_F(DeviceFiles, FolderSearchRefusesHandlesItDidNotGive) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(u"\\*", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FindClose(search));
    // A closed handle must be remembered as invalid: both a second close and a further search with
    // it are refused with an error.
    EXPECT_FALSE(FindClose(search)) << "closed already";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindNextFileW(search, &found));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindNextFileW(INVALID_HANDLE_VALUE, &found));
}

} // namespace
} // namespace tapdock::testing

// The device's own file attributes and its file calls, in-process on a device folder: a
// read-only file refuses deletion and writing whoever runs the test (root included), whatever
// the host's permissions allow; attributes belong to the device path and follow a file or a folder
// through a rename.
#include "device_fixture.h"

#include "client/connection.h"
#include "common/file_attributes.h"
#include "common/text.h"

#include <windows.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tapdock::testing {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary device folder and a detached connection rooted there, then
// calls the Win32-style file functions inside the test process. Device paths such as
// \Temp\kept.txt map to files under device/fs, which the tests also touch directly through host
// streams to go round the device's own calls. Comparing the two views shows which facts come from
// the host file and which from the attribute records kept beside the file tree.
class FileAttributes : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.emplace("tapdock-attributes");
        file_system_ = folder_->path() / "device" / "fs";
        // The tree is filled before the session opens on it. Since kept.txt is written by the
        // host, it has no attribute record, and such a file reads as FILE_ATTRIBUTE_ARCHIVE.
        fs::create_directories(file_system_ / "Temp");
        std::ofstream(file_system_ / "Temp" / "kept.txt") << "kept";
        device::protocol::HelloRequest::Reply session;
        session.module_path = u"\\Windows\\test.exe";
        session.root = (folder_->path() / "device").string();
        device::client::Connection::open_detached(session);
    }
    // Reads through the host, so the result doesn't depend on the calls under test. A file that
    // can't be opened gives an empty string.
    std::string contents(const char* name) const {
        std::ifstream file(file_system_ / "Temp" / name);
        return std::string((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    }
    std::optional<TemporaryFolder> folder_;
    fs::path file_system_;
};

TEST_F(FileAttributes, ReadOnlyFileSurvivesDeletionAndWritingWhoeverRunsTheDevice) {
    // The host lets this user write the file (as root it lets anyone): only the device's own
    // attribute stands in the way.
    ASSERT_EQ(access((file_system_ / "Temp" / "kept.txt").c_str(), W_OK), 0);
    ASSERT_TRUE(SetFileAttributesW(u"\\Temp\\kept.txt", FILE_ATTRIBUTE_READONLY));
    // The query spells the path in another case, so records must be found without regard to case.
    // The result is exactly what was set, with no archive bit added.
    EXPECT_EQ(GetFileAttributesW(u"\\temp\\KEPT.TXT"), DWORD{FILE_ATTRIBUTE_READONLY});

    // Clearing the last error first means a value left by an earlier call can't satisfy the check
    // below.
    SetLastError(0);
    EXPECT_FALSE(DeleteFileW(u"\\Temp\\kept.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    for (const char16_t* mode : {u"w", u"a", u"r+"}) {
        SCOPED_TRACE(device::to_utf8(mode));
        SetLastError(0);
        EXPECT_EQ(_wfopen(u"\\Temp\\kept.txt", mode), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    // Two of these dispositions would empty the file, and so would mode "w" above. The refusal has
    // to come before the host file is opened for truncation, which the unchanged contents after
    // the loop confirm.
    for (DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
        SCOPED_TRACE(disposition);
        EXPECT_EQ(
            CreateFileW(u"\\Temp\\kept.txt", GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr),
            INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(contents("kept.txt"), "kept");

    // Reading still works; clearing the attribute lets the file go.
    FILE* reading = _wfopen(u"\\Temp\\kept.txt", u"r");
    ASSERT_NE(reading, nullptr);
    fclose(reading);
    ASSERT_TRUE(SetFileAttributesW(u"\\Temp\\kept.txt", FILE_ATTRIBUTE_NORMAL));
    // A file set to normal reads back as normal, while one without a record reads as archive, so
    // the two states must stay distinct.
    EXPECT_EQ(GetFileAttributesW(u"\\Temp\\kept.txt"), DWORD{FILE_ATTRIBUTE_NORMAL});
    EXPECT_TRUE(DeleteFileW(u"\\Temp\\kept.txt"));
    EXPECT_FALSE(fs::exists(file_system_ / "Temp" / "kept.txt"));
}

TEST_F(FileAttributes, AttributesFollowARenameAndACaseOnlyRenameWorks) {
    ASSERT_TRUE(
        SetFileAttributesW(u"\\Temp\\kept.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    // The old and new names match when case is ignored, so the target must not be treated as
    // another file already in the way. The two exact-case checks that follow need a host file
    // system that tells case apart.
    ASSERT_TRUE(MoveFileW(u"\\Temp\\kept.txt", u"\\Temp\\KEPT.txt"));
    EXPECT_TRUE(fs::exists(file_system_ / "Temp" / "KEPT.txt"));
    EXPECT_FALSE(fs::exists(file_system_ / "Temp" / "kept.txt"));
    EXPECT_TRUE(MoveFileW(u"\\Temp\\KEPT.txt", u"\\Temp\\KEPT.txt")) << "its own name";
    ASSERT_TRUE(MoveFileW(u"\\Temp\\KEPT.txt", u"\\moved.txt"));
    EXPECT_EQ(GetFileAttributesW(u"\\moved.txt"),
              DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN});
    // Read-only doesn't block the renames above, but it still blocks deletion at the new path, so
    // the record is enforced there and not just reported.
    EXPECT_FALSE(DeleteFileW(u"\\moved.txt"));

    // A file made later in the removed file's place starts plain, even on the same inode.
    ASSERT_TRUE(SetFileAttributesW(u"\\moved.txt", FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(DeleteFileW(u"\\moved.txt"));
    FILE* created = _wfopen(u"\\moved.txt", u"w");
    ASSERT_NE(created, nullptr);
    fclose(created);
    EXPECT_EQ(GetFileAttributesW(u"\\moved.txt"), DWORD{FILE_ATTRIBUTE_ARCHIVE});
}

TEST_F(FileAttributes, ReadOnlyFollowsItsFolderThroughARename) {
    fs::create_directories(file_system_ / "Temp" / "Box" / "Inner");
    std::ofstream(file_system_ / "Temp" / "Box" / "Inner" / "deep.txt") << "deep";
    ASSERT_TRUE(SetFileAttributesW(u"\\Temp\\kept.txt", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesW(u"\\Temp\\Box\\Inner\\deep.txt", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesW(u"\\Temp\\Box", FILE_ATTRIBUTE_HIDDEN));
    // A sibling whose name starts like the folder's keeps what it has.
    std::ofstream(file_system_ / "Temp" / "Box2") << "x";
    ASSERT_TRUE(SetFileAttributesW(u"\\Temp\\Box2", FILE_ATTRIBUTE_SYSTEM));

    // Renaming the parent has to carry the records of everything below it, at each depth, and the
    // source is spelled in a different case from the folder on disk.
    ASSERT_TRUE(MoveFileW(u"\\temp", u"\\Moved"));
    // Matching must stop at a path separator. A plain prefix match on Box would also catch Box2
    // and move its record to Crate2.
    ASSERT_TRUE(MoveFileW(u"\\Moved\\BOX", u"\\Moved\\Crate"));
    // The directory bit comes from the entry itself: Crate was only ever set to hidden yet reports
    // both bits, and Inner, which was never set, reports the directory bit alone.
    const struct {
        const char16_t* path;
        DWORD attributes;
    } expected[] = {
        {u"\\Moved\\kept.txt", FILE_ATTRIBUTE_READONLY},
        {u"\\Moved\\Crate", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
        {u"\\Moved\\Crate\\Inner", FILE_ATTRIBUTE_DIRECTORY},
        {u"\\Moved\\Crate\\Inner\\deep.txt", FILE_ATTRIBUTE_READONLY},
        {u"\\Moved\\Box2", FILE_ATTRIBUTE_SYSTEM},
    };
    for (const auto& entry : expected) {
        SCOPED_TRACE(device::to_utf8(entry.path));
        EXPECT_EQ(GetFileAttributesW(entry.path), entry.attributes);
    }
    SetLastError(0);
    EXPECT_FALSE(DeleteFileW(u"\\Moved\\Crate\\Inner\\deep.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    // Nothing stays behind at the old paths: entries made there start as new ones do.
    fs::create_directories(file_system_ / "Temp" / "Box" / "Inner");
    std::ofstream(file_system_ / "Temp" / "kept.txt") << "new";
    std::ofstream(file_system_ / "Temp" / "Box" / "Inner" / "deep.txt") << "new";
    EXPECT_EQ(GetFileAttributesW(u"\\Temp\\kept.txt"), DWORD{FILE_ATTRIBUTE_ARCHIVE});
    EXPECT_EQ(GetFileAttributesW(u"\\Temp\\Box"), DWORD{FILE_ATTRIBUTE_DIRECTORY});
    EXPECT_EQ(GetFileAttributesW(u"\\Temp\\Box\\Inner\\deep.txt"), DWORD{FILE_ATTRIBUTE_ARCHIVE});
    // Deletion succeeds only if the read-only record from the old deep.txt is really gone from
    // this path.
    EXPECT_TRUE(DeleteFileW(u"\\Temp\\Box\\Inner\\deep.txt"));
}

TEST_F(FileAttributes, AttributesBelongToThePathNotToTheHostFile) {
    ASSERT_TRUE(SetFileAttributesW(u"\\Temp\\kept.txt", FILE_ATTRIBUTE_READONLY));
    // A tool replaces the host file underneath (a restored copy has another inode): the device's
    // file at that path is still read-only.
    fs::path host = file_system_ / "Temp" / "kept.txt";
    std::ofstream(file_system_ / "Temp" / "copy.part") << "restored";
    fs::rename(file_system_ / "Temp" / "copy.part", host);
    EXPECT_EQ(GetFileAttributesW(u"\\Temp\\KEPT.TXT"), DWORD{FILE_ATTRIBUTE_READONLY});

    // A file removed takes its record along, whatever inode the next one gets.
    ASSERT_TRUE(SetFileAttributesW(u"\\Temp\\kept.txt", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(DeleteFileW(u"\\Temp\\kept.txt"));
    std::ofstream(host) << "again";
    EXPECT_EQ(GetFileAttributesW(u"\\Temp\\kept.txt"), DWORD{FILE_ATTRIBUTE_ARCHIVE});

    // A folder removed does too.
    ASSERT_TRUE(CreateDirectoryW(u"\\Temp\\Box", nullptr));
    ASSERT_TRUE(SetFileAttributesW(u"\\Temp\\Box", FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(RemoveDirectoryW(u"\\Temp\\Box"));
    fs::create_directory(file_system_ / "Temp" / "Box");
    EXPECT_EQ(GetFileAttributesW(u"\\Temp\\Box"), DWORD{FILE_ATTRIBUTE_DIRECTORY});

    // A replacement by DeleteAndRenameFile keeps its own attributes under the replaced name.
    std::ofstream(file_system_ / "Temp" / "new.txt") << "replacement";
    ASSERT_TRUE(SetFileAttributesW(u"\\Temp\\new.txt", FILE_ATTRIBUTE_HIDDEN));
    // The first argument is the file to be replaced and the second the one that takes its name.
    // Hidden was set on new.txt, so finding it on kept.txt shows that the record moved with the
    // replacement.
    ASSERT_TRUE(DeleteAndRenameFile(u"\\Temp\\kept.txt", u"\\Temp\\new.txt"));
    EXPECT_EQ(GetFileAttributesW(u"\\Temp\\kept.txt"), DWORD{FILE_ATTRIBUTE_HIDDEN});
    // A new file at the source path must start plain, so the move may not leave a copy of the
    // record behind.
    std::ofstream(file_system_ / "Temp" / "new.txt") << "later";
    EXPECT_EQ(GetFileAttributesW(u"\\Temp\\new.txt"), DWORD{FILE_ATTRIBUTE_ARCHIVE});
}

TEST_F(FileAttributes, RecordsInAnotherFormReadAsEmpty) {
    // The earlier form keyed entries by host device and inode; such a line, even for this very
    // file, is not taken for anything.
    struct stat info {};
    ASSERT_EQ(stat((file_system_ / "Temp" / "kept.txt").c_str(), &info), 0);
    fs::path records = folder_->path() / "device" / "attributes";
    // Opening without append mode makes this line the entire records file. The query and the
    // deletion after it must both succeed in spite of it.
    std::ofstream(records) << info.st_dev << ' ' << info.st_ino << " 1\n";
    EXPECT_EQ(GetFileAttributesW(u"\\Temp\\kept.txt"), DWORD{FILE_ATTRIBUTE_ARCHIVE});
    EXPECT_TRUE(DeleteFileW(u"\\Temp\\kept.txt"));

    // Names that hold what the lines are made of are kept and read back.
    std::ofstream(file_system_ / "Temp" / "100% sure\nreally") << "x";
    // The name holds a space, a percent sign and a line break. Percent signs have to be escaped
    // along with the rest, or this name and the one spelled with %25 and %0A would share one
    // written form.
    ASSERT_TRUE(SetFileAttributesW(u"\\Temp\\100% sure\nreally", FILE_ATTRIBUTE_READONLY));
    // A name spelt as the other one's written form is another entry.
    std::ofstream(file_system_ / "Temp" / "100%25 sure%0Areally") << "x";
    EXPECT_EQ(GetFileAttributesW(u"\\Temp\\100% SURE\nreally"), DWORD{FILE_ATTRIBUTE_READONLY});
    EXPECT_EQ(GetFileAttributesW(u"\\Temp\\100%25 sure%0Areally"), DWORD{FILE_ATTRIBUTE_ARCHIVE});
}

// Records that are no regular file, are reached through a link or hold more than the device
// reads are taken for none, without waiting on them, and a change leaves them as they are.
TEST_F(FileAttributes, RecordsThatAreNoPlainFileOrTooLargeReadAsNoneAndAreNotChanged) {
    fs::path records = folder_->path() / "device" / "attributes";
    fs::path elsewhere = folder_->path() / "elsewhere";
    const std::string kept_read_only = "device file attributes 2\n1 \\temp\\kept.txt\n";
    std::ofstream(elsewhere) << kept_read_only;
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(records.c_str(), 0600), 0); }},
        {"a link", [&] { fs::create_symlink(elsewhere, records); }},
        {"a folder", [&] { fs::create_directory(records); }},
        {"a file past the limit",
         [&] { std::ofstream(records) << kept_read_only << std::string(2 << 20, '#'); }},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        fs::remove(records);
        entry.plant();
        auto before = fs::symlink_status(records).type();
        auto size = fs::is_regular_file(fs::symlink_status(records)) ? fs::file_size(records) : 0;
        EXPECT_EQ(GetFileAttributesW(u"\\Temp\\kept.txt"), DWORD{FILE_ATTRIBUTE_ARCHIVE});
        EXPECT_FALSE(SetFileAttributesW(u"\\Temp\\kept.txt", FILE_ATTRIBUTE_HIDDEN));
        EXPECT_EQ(fs::symlink_status(records).type(), before);
        if (size != 0) {
            EXPECT_EQ(fs::file_size(records), size);
        }
    }
    std::ifstream planted(elsewhere);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(planted), {}), kept_read_only);
}

// A process keeps the records it read while the file stays the same: a change another process
// makes is seen at once, however alike the file looks (the same size, written within the same
// tick of the clock), in a query, a listing and the next change.
TEST_F(FileAttributes, AChangeByAnotherProcessIsSeenByTheNextReading) {
    const std::pair<const char16_t*, DWORD> changes[] = {
        {u"\\Temp\\kept.txt", FILE_ATTRIBUTE_HIDDEN},
        {u"\\Temp\\kept.txt", FILE_ATTRIBUTE_SYSTEM},
        {u"\\Temp\\kept.txt", FILE_ATTRIBUTE_HIDDEN},
        {u"\\Temp\\KEPT.TXT", FILE_ATTRIBUTE_ARCHIVE},
        {u"\\Temp\\kept.txt", FILE_ATTRIBUTE_READONLY},
    };
    struct stat info {};
    ASSERT_EQ(stat((file_system_ / "Temp" / "kept.txt").c_str(), &info), 0);
    device::FileAttributeRecords records(folder_->path() / "device");
    for (const auto& [path, attributes] : changes) {
        SCOPED_TRACE(attributes);
        DWORD before = GetFileAttributesW(path); // read, and kept, before the other's change
        pid_t other = fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            auto key = device::record_key(path);
            _exit(key && records.set(*key, info, attributes) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(other, &status, 0), other);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_NE(GetFileAttributesW(path), before);
        EXPECT_EQ(GetFileAttributesW(path), attributes);
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW(u"\\Temp\\kept.txt", &found);
        ASSERT_NE(search, INVALID_HANDLE_VALUE);
        EXPECT_EQ(found.dwFileAttributes, attributes);
        FindClose(search);
    }
    // This process's own change starts from the other's last one.
    ASSERT_TRUE(SetFileAttributesW(u"\\Temp\\kept.txt", FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetFileAttributesW(u"\\Temp\\kept.txt"), DWORD{FILE_ATTRIBUTE_HIDDEN});
    std::ofstream(file_system_ / "Temp" / "other.txt") << "x";
    ASSERT_TRUE(SetFileAttributesW(u"\\Temp\\other.txt", FILE_ATTRIBUTE_SYSTEM));
    EXPECT_EQ(GetFileAttributesW(u"\\Temp\\kept.txt"), DWORD{FILE_ATTRIBUTE_HIDDEN});
}

TEST_F(FileAttributes, FolderSearchGivesSizesAndTheDevicesAttributes) {
    // A size of 70000 doesn't fit in 16 bits, so a size cut to that width would show up as 4464.
    std::ofstream(file_system_ / "Temp" / "big.bin") << std::string(70000, 'x');
    ASSERT_TRUE(SetFileAttributesW(u"\\Temp\\big.bin", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(CreateDirectoryW(u"\\Temp\\Sub", nullptr));
    // Keying by name makes the check independent of the order in which the search returns entries.
    // Comparing whole maps also means that no extra entries, such as "." or "..", may appear.
    std::map<std::string, std::pair<DWORD, DWORD>> seen;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(u"\\Temp\\*", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // FindFirstFileW already fills in the first entry, so the body must run before the first call
    // to FindNextFileW.
    do {
        seen[device::to_utf8(found.cFileName)] = {found.dwFileAttributes, found.nFileSizeLow};
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::map<std::string, std::pair<DWORD, DWORD>> expected{
        {"big.bin", {FILE_ATTRIBUTE_READONLY, 70000}},
        {"kept.txt", {FILE_ATTRIBUTE_ARCHIVE, 4}},
        {"Sub", {FILE_ATTRIBUTE_DIRECTORY, 0}}};
    EXPECT_EQ(seen, expected);
}

TEST_F(FileAttributes, CreateFileAnswersEachDispositionAsDesktopWin32) {
    // The rows run in order on one folder and depend on each other. OPEN_ALWAYS creates new.txt,
    // so the CREATE_ALWAYS row after it finds the file and reports ERROR_ALREADY_EXISTS even
    // though it opens. A missing parent folder gives ERROR_PATH_NOT_FOUND, unlike a missing file.
    const struct {
        const char16_t* path;
        DWORD disposition;
        bool opens;
        DWORD error;
    } cases[] = {
        {u"\\Temp\\kept.txt", CREATE_NEW, false, ERROR_FILE_EXISTS},
        {u"\\Temp\\kept.txt", OPEN_EXISTING, true, ERROR_SUCCESS},
        {u"\\Temp\\kept.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {u"\\Temp\\new.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {u"\\Temp\\new.txt", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {u"\\Temp\\new.txt", OPEN_ALWAYS, true, ERROR_SUCCESS},
        {u"\\Temp\\new.txt", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {u"\\Missing\\new.txt", CREATE_NEW, false, ERROR_PATH_NOT_FOUND},
        {u"\\Temp", OPEN_EXISTING, false, ERROR_ACCESS_DENIED},
        {u"\\Temp\\kept.txt", 0, false, ERROR_INVALID_PARAMETER},
        {u"\\Temp\\kept.txt", TRUNCATE_EXISTING, true, ERROR_SUCCESS},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(device::to_utf8(test.path) + " " + std::to_string(test.disposition));
        // The odd starting value proves that a successful open sets the last error to
        // ERROR_SUCCESS itself instead of leaving the old one.
        SetLastError(1234);
        HANDLE file = CreateFileW(test.path, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  test.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, test.opens);
        EXPECT_EQ(GetLastError(), test.error);
        // Each handle is opened with no sharing, so one left open would make later rows on the
        // same path fail with a sharing violation.
        if (file != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(file));
        }
    }
}

TEST_F(FileAttributes, HandlesReadWriteSeekAndShare) {
    HANDLE file = CreateFileW(u"\\Temp\\data.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                              nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "0123456789", 10, &written, nullptr));
    EXPECT_EQ(written, 10u);
    // Starts at a nonzero value so the check shows that the high half of the size is really
    // written.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(file, &high), 10u);
    EXPECT_EQ(high, 0u);
    // Four bytes back from the end of ten is offset 6. The read of up to 8 bytes then returns just
    // the 4 that remain, and the string is built with that count because the buffer has no
    // terminator of its own.
    EXPECT_EQ(SetFilePointer(file, -4, nullptr, FILE_END), 6u);
    char buffer[8] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "6789");
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 0u) << "at the end a read succeeds with nothing";
    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);

    // The open handle shares reading only: a writer is refused, a reader that shares its
    // writing gets in.
    EXPECT_EQ(CreateFileW(u"\\Temp\\data.bin", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // Sharing is checked both ways: the first handle allows reading, and this one must allow
    // writing because the first has write access.
    HANDLE reader =
        CreateFileW(u"\\Temp\\data.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // The right to write belongs to the handle, which was opened with GENERIC_READ alone, so the
    // call fails with access denied and not with a sharing error.
    EXPECT_FALSE(WriteFile(reader, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(reader));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_FALSE(ReadFile(file, buffer, 1, &read, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Read through the host after both handles are closed: neither the failed seek nor the refused
    // writes changed the data.
    EXPECT_EQ(contents("data.bin"), "0123456789");
}

TEST_F(FileAttributes, FoldersAreMadeAndRemovedWithDesktopErrors) {
    EXPECT_TRUE(CreateDirectoryW(u"\\Temp\\Box", nullptr));
    // The same folder in another case counts as existing, even where the host would allow both
    // names side by side.
    EXPECT_FALSE(CreateDirectoryW(u"\\temp\\box", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(u"\\Missing\\Box", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    std::ofstream(file_system_ / "Temp" / "Box" / "inside.txt") << "x";
    EXPECT_FALSE(RemoveDirectoryW(u"\\Temp\\Box"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(RemoveDirectoryW(u"\\Temp\\kept.txt"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    // The folder has to be emptied first, since removal never deletes contents.
    ASSERT_TRUE(DeleteFileW(u"\\Temp\\Box\\inside.txt"));
    EXPECT_TRUE(RemoveDirectoryW(u"\\Temp\\Box"));
    EXPECT_FALSE(fs::exists(file_system_ / "Temp" / "Box"));
    // The parent still exists, so the error is ERROR_FILE_NOT_FOUND, in contrast to
    // ERROR_PATH_NOT_FOUND for the missing parent above.
    EXPECT_EQ(GetFileAttributesW(u"\\Temp\\Box"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

} // namespace
} // namespace tapdock::testing

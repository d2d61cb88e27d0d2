// The attributes a device keeps of its files through devsim's own commands: erase leaves none,
// a snapshot brings back those of the files it brings back, and a pushed file is a new one. The
// device's file calls are made in this process on the device's folder, as a program there makes
// them; the files are made beside them on the host, as a tool that knows nothing of the records
// makes them.
#include "device_fixture.h"

#include "client/connection.h"

#include <windows.h>

#include <fstream>

namespace tapdock::testing {
namespace {

class KeptAttributes : public DeviceTest {
  protected:
    void SetUp() override {
        DeviceTest::SetUp();
        device::protocol::HelloRequest::Reply session;
        session.module_path = u"\\Windows\\test.exe";
        session.root = root_.string();
        device::client::Connection::open_detached(session);
    }
};

TEST_F(KeptAttributes, AFileMadeAfterAnEraseIsNotReadOnly) {
    write_device_file("\\My Documents\\note.txt", "before");
    ASSERT_TRUE(SetFileAttributesW(u"\\My Documents\\note.txt", FILE_ATTRIBUTE_READONLY));
    ASSERT_EQ(GetFileAttributesW(u"\\My Documents\\note.txt"), DWORD{FILE_ATTRIBUTE_READONLY});

    devsim_ok({"erase"});
    EXPECT_FALSE(std::filesystem::exists(root_ / "attributes"));
    write_device_file("\\My Documents\\note.txt", "after");
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\note.txt"), DWORD{FILE_ATTRIBUTE_ARCHIVE});
    EXPECT_TRUE(DeleteFileW(u"\\My Documents\\note.txt"));
}

TEST_F(KeptAttributes, ASnapshotBringsBackTheReadOnlyFile) {
    write_device_file("\\My Documents\\note.txt", "kept");
    ASSERT_TRUE(SetFileAttributesW(u"\\My Documents\\note.txt", FILE_ATTRIBUTE_READONLY));
    devsim_ok({"stop"});
    devsim_ok({"snapshot", "save", "read-only"});
    devsim_ok({"erase"});
    devsim_ok({"snapshot", "load", "read-only"});
    devsim_ok({"start"});

    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\note.txt"), DWORD{FILE_ATTRIBUTE_READONLY});
    SetLastError(0);
    EXPECT_FALSE(DeleteFileW(u"\\My Documents\\note.txt"));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
    write_device_file("\\My Documents\\new.txt", "new");
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\new.txt"), DWORD{FILE_ATTRIBUTE_ARCHIVE});
    EXPECT_TRUE(DeleteFileW(u"\\My Documents\\new.txt"));
}

TEST_F(KeptAttributes, APushedFileIsNewWhateverItReplaced) {
    write_device_file("\\My Documents\\note.txt", "old");
    ASSERT_TRUE(SetFileAttributesW(u"\\My Documents\\note.txt",
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    TemporaryFolder host("tapdock-kept");
    std::ofstream(host.path() / "note.txt") << "pushed";
    devsim_ok({"push", (host.path() / "note.txt").string(), "\\My Documents\\"});
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\note.txt"), DWORD{FILE_ATTRIBUTE_ARCHIVE});
    EXPECT_TRUE(DeleteFileW(u"\\My Documents\\note.txt"));
}

} // namespace
} // namespace tapdock::testing

// The device tool's storage faults reach a program that writes through the file API
// (CreateFileW and WriteFile) as they reach the runtime's streams: read-only storage refuses the
// open and makes no file, full storage takes none of a write's bytes, and a stalling one takes
// half of the first write and never returns from it.
#include "package_test.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tapdock::testing {
namespace {

constexpr const char* written_file = "\\My Documents\\written.txt";
const std::string line = "written through the file API\n";

class StorageFault : public PackageTest {
  protected:
    std::optional<std::string> file_contents() const {
        std::ifstream stream(host_path(written_file), std::ios::binary);
        if (!stream) {
            return std::nullopt;
        }
        return std::string(std::istreambuf_iterator<char>(stream),
                           std::istreambuf_iterator<char>());
    }
};

TEST_F(StorageFault, TheFileApiMeetsEachFault) {
    struct Case {
        const char* fault; // or none
        int open_error;
        int write_error;
        int written;
        std::optional<std::string> contents;
    } cases[] = {
        {nullptr, 0, 0, static_cast<int>(line.size()), line},
        {"read-only", 5, 0, 0, std::nullopt}, // ERROR_ACCESS_DENIED
        {"disk-full", 0, 112, 0, ""},         // ERROR_DISK_FULL
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.fault != nullptr ? entry.fault : "no fault");
        std::filesystem::remove(host_path(written_file));
        if (entry.fault != nullptr) {
            devsim_ok({"fault", entry.fault});
        }
        std::uint64_t before = last_sequence();
        int pid = run(probe_path, std::string("write-file ") + written_file);
        EXPECT_EQ(wait_exit(pid), 0);
        Json result = wait_log("probe-file-written", "pid=" + std::to_string(pid), before);
        EXPECT_EQ(result["open"], entry.open_error);
        EXPECT_EQ(result["write"], entry.write_error);
        EXPECT_EQ(result["written"], entry.written);
        EXPECT_EQ(file_contents(), entry.contents);
    }
}

TEST_F(StorageFault, AStallingWriteThroughTheFileApiLeavesHalfItsBytes) {
    devsim_ok({"fault", "stall-write"});
    std::uint64_t before = last_sequence();
    int pid = run(probe_path, std::string("write-file ") + written_file);
    Json stalled = wait_log("fault", "what=stall-write", before);
    EXPECT_EQ(stalled["pid"], pid);
    EXPECT_EQ(stalled["of"], line.size());
    EXPECT_EQ(stalled["bytes"], (line.size() + 1) / 2);
    EXPECT_EQ(file_contents(), line.substr(0, (line.size() + 1) / 2));
    devsim_ok({"kill", std::to_string(pid)});
    wait_exit(pid);
}

} // namespace
} // namespace tapdock::testing

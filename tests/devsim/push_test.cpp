// devsim push: host files onto the device without the installer, into a folder or as a file,
// a folder's whole tree, an older copy replaced.
#include "device_fixture.h"

#include <fstream>
#include <sstream>

namespace {

using namespace tapdock::testing;
namespace fs = std::filesystem;

class Push : public DeviceTest {
  protected:
    std::string device_file(const std::string& device_path) const {
        std::ifstream input(host_path(device_path), std::ios::binary);
        std::stringstream bytes;
        bytes << input.rdbuf();
        return bytes.str();
    }
    TemporaryFolder host_{"tapdock-push"};
};

TEST_F(Push, AFileGoesIntoAFolderOrBecomesTheNamedFile) {
    fs::path note = host_.path() / "note.txt";
    std::ofstream(note) << "first";
    struct Case {
        const char* target;
        const char* written;
    } cases[] = {
        {"\\Temp\\", "\\Temp\\note.txt"},
        {"\\My Documents", "\\My Documents\\note.txt"},
        {"\\My Documents\\renamed.txt", "\\My Documents\\renamed.txt"},
        {"\\New\\Deeper\\note.txt", "\\New\\Deeper\\note.txt"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(devsim_ok({"push", note.string(), entry.target}),
                  entry.written + std::string("\n"))
            << entry.target;
        EXPECT_EQ(device_file(entry.written), "first") << entry.target;
    }
    std::ofstream(note, std::ios::trunc) << "second";
    devsim_ok({"push", note.string(), "\\Temp"});
    EXPECT_EQ(device_file("\\Temp\\note.txt"), "second") << "the older copy is replaced";
}

TEST_F(Push, AFolderBringsItsWholeTree) {
    fs::create_directories(host_.path() / "tree" / "inner");
    std::ofstream(host_.path() / "tree" / "top.txt") << "top";
    std::ofstream(host_.path() / "tree" / "inner" / "deep.txt") << "deep";
    std::string out = devsim_ok({"push", (host_.path() / "tree").string(), "\\Temp\\Tree"});
    EXPECT_NE(out.find("\\Temp\\Tree\\top.txt\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\\Temp\\Tree\\inner\\deep.txt\n"), std::string::npos) << out;
    EXPECT_EQ(device_file("\\Temp\\Tree\\top.txt"), "top");
    EXPECT_EQ(device_file("\\Temp\\Tree\\inner\\deep.txt"), "deep");
}

} // namespace

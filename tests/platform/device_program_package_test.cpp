// A device program of one's own, as docs/device-programs.md shows it: its files taken from the
// page, built in a folder outside the tree against the platform package, its build folder moved,
// deployed with one command and run on a device.
#include "../support/device_fixture.h"
#include "../support/elf_section.h"

#include <cstring>
#include <elf.h>
#include <fstream>
#include <map>

namespace tapdock::testing {
namespace {

namespace fs = std::filesystem;

// The files the page gives: each after a line "File `NAME`:", in the fenced block that follows.
std::map<std::string, std::string> files_of_the_guide() {
    std::ifstream page(TAPDOCK_SOURCE_DIR "/docs/device-programs.md");
    std::map<std::string, std::string> files;
    std::string line;
    std::string name;
    std::string* text = nullptr;
    while (std::getline(page, line)) {
        if (text != nullptr) {
            if (line == "```") {
                text = nullptr;
            } else {
                *text += line + "\n";
            }
        } else if (line.starts_with("File `") && line.ends_with("`:")) {
            name = line.substr(6, line.size() - 8);
        } else if (line.starts_with("```") && !name.empty()) {
            text = &files[name];
            name.clear();
        }
    }
    return files;
}

// The RUNPATH a program's dynamic section gives; nothing without one.
std::optional<std::string> run_path_of(const fs::path& program) {
    auto file = ElfFile::read(program);
    if (!file) {
        return std::nullopt;
    }
    auto dynamic = file->section(".dynamic");
    auto strings = file->section(".dynstr");
    if (!dynamic || !strings) {
        return std::nullopt;
    }
    for (std::size_t at = 0; at + sizeof(Elf64_Dyn) <= dynamic->size(); at += sizeof(Elf64_Dyn)) {
        Elf64_Dyn entry;
        std::memcpy(&entry, dynamic->data() + at, sizeof entry);
        if (entry.d_tag == DT_RUNPATH && entry.d_un.d_val < strings->size()) {
            return std::string(reinterpret_cast<const char*>(strings->data()) + entry.d_un.d_val);
        }
    }
    return std::nullopt;
}

class DeviceProgramPackage : public DeviceTest {
  protected:
    // Builds the page's program in a folder of its own outside the tree and moves its build
    // folder away from where it was built; gives the program in the moved folder.
    fs::path build_moved_program() const {
        auto files = files_of_the_guide();
        EXPECT_EQ(files.size(), 4u) << "the page gives CMakeLists.txt, the source, its header "
                                       "and its resource script";
        fs::path source = outside_.path() / "hello";
        fs::create_directories(source);
        for (const auto& [name, text] : files) {
            std::ofstream(source / name) << text;
        }
        fs::path built = outside_.path() / "hello-build";
        std::vector<std::string> configure = {TAPDOCK_CMAKE_COMMAND,
                                              "-S",
                                              source.string(),
                                              "-B",
                                              built.string(),
                                              "-G",
                                              TAPDOCK_CMAKE_GENERATOR,
                                              "-DCMAKE_MAKE_PROGRAM=" TAPDOCK_MAKE_PROGRAM,
                                              "-DCMAKE_CXX_COMPILER=" TAPDOCK_CXX_COMPILER,
                                              "-DCMAKE_PREFIX_PATH=" + build_folder().string()};
#ifdef TAPDOCK_SANITIZED
        // The sanitizer build's client library needs its programs built with the sanitizers.
        for (const char* option : {"-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined",
                                   "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined",
                                   "-DTAPDOCK_STATIC_CXX_RUNTIME=OFF"}) {
            configure.push_back(option);
        }
#endif
        for (const auto& step :
             {configure, std::vector<std::string>{TAPDOCK_CMAKE_COMMAND, "--build", built}}) {
            auto result = run_command(step);
            EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
        }
        fs::path moved = outside_.path() / "moved";
        fs::rename(built, moved);
        return moved / "Hello.exe";
    }

    TemporaryFolder outside_{"device-program"};
};

TEST_F(DeviceProgramPackage, GuidesProgramRunsFromItsMovedBuildAfterOneDeploy) {
    fs::path program = build_moved_program();
    EXPECT_EQ(run_path_of(program), "$ORIGIN") << "the program names no host folder";

    // The deploy starts it first; the deployed program then starts as any other.
    struct Case {
        std::vector<std::string> start;
        const char* answer;
        int exit_code;
    } cases[] = {{{"deploy", program.string(), "\\Program Files\\Hello"}, "ok", 0},
                 {{"run", "\\Program Files\\Hello\\Hello.exe"}, "cancel", 1}};
    for (const auto& [start, answer, exit_code] : cases) {
        SCOPED_TRACE(start.front());
        std::uint64_t before = last_sequence();
        int pid = std::stoi(devsim_ok(start));
        Json box = wait_log("message-box", "", before);
        EXPECT_EQ(box["text"], "Hello from my own device program") << "from its string table";
        EXPECT_EQ(box["caption"], "Hello");
        devsim_ok({"answer", answer});
        EXPECT_EQ(wait_exit(pid), exit_code);
    }
    EXPECT_TRUE(fs::is_regular_file(host_path("\\Program Files\\Hello\\libcoredll.so")));
}

TEST_F(DeviceProgramPackage, DeployOntoAStoppedDeviceCopiesNothing) {
    devsim_ok({"stop"});
    auto result = devsim(
        {"deploy", (test_programs_folder() / "probe.exe").string(), "\\Program Files\\Hello"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("not running"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(host_path("\\Program Files\\Hello")));
}

} // namespace
} // namespace tapdock::testing

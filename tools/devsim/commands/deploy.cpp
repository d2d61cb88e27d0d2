// devsim deploy: a device program built on this host put onto the device beside the client
// library and started, in one step.
//
// A program built against the platform package finds the client library in its own folder
// (RUNPATH $ORIGIN, cmake/DeviceProgram.cmake): the one this devsim's build made, which speaks
// the protocol of the server it starts, goes into the program's device folder with it.
#include "files.h"
#include "programs.h"
#include "../device/requests.h"

#include <iostream>

namespace devsim {

namespace {

namespace fs = std::filesystem;

constexpr const char* client_library_name = "libcoredll.so";

// The client library of this devsim's build: bin/devsim beside lib/libcoredll.so.
fs::path client_library() {
    std::error_code error;
    auto self = fs::read_symlink("/proc/self/exe", error);
    return self.parent_path().parent_path() / "lib" / client_library_name;
}

} // namespace

int deploy_program(const fs::path& root, const fs::path& program,
                   const std::string& device_folder) {
    if (!device_folder.starts_with("\\")) {
        std::cerr << "devsim: " << device_folder << " is not a full device path (\\Folder)"
                  << device_path_hint(device_folder) << "\n";
        return 2;
    }
    std::error_code error;
    if (!fs::is_regular_file(program, error)) {
        std::cerr << "devsim: " << program << " is not a program file\n";
        return 1;
    }
    fs::path library = client_library();
    if (!fs::is_regular_file(library, error)) {
        std::cerr << "devsim: the client library " << library
                  << " is missing; build the project first\n";
        return 1;
    }
    // Only a running device starts the program: one that is not is said before anything is
    // copied.
    if (!connect_or_report(root)) {
        return 1;
    }
    std::string folder = device_folder;
    while (!folder.empty() && folder.back() == '\\') {
        folder.pop_back();
    }
    std::string program_path = folder + "\\" + program.filename().string();
    if (int pushed = push_files(root, library, folder + "\\" + client_library_name, false);
        pushed != 0) {
        return pushed;
    }
    if (int pushed = push_files(root, program, program_path, false); pushed != 0) {
        return pushed;
    }
    return run_program(root, program_path, {});
}

} // namespace devsim

// Starting devsim-draw for the commands that draw the screen.
#include "../device/requests.h"
#include "screen.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace devsim {

int draw(const std::vector<std::string>& words) {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::string tool = (self.parent_path() / "devsim-draw").string();
    std::vector<char*> arguments{tool.data()};
    std::vector<std::string> kept = words;
    for (auto& word : kept) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);
    std::fflush(stdout);
    execv(tool.c_str(), arguments.data());
    report("cannot start " + tool + ": " + std::strerror(errno));
    return 1;
}

} // namespace devsim

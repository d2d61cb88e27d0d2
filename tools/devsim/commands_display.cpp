// The device's screen: turning it between portrait and landscape.
#include "commands.h"

namespace devsim {

int rotate_screen(const std::filesystem::path& root, bool landscape) {
    return ask_device(root, device::protocol::RotateRequest{landscape}) ? 0 : 1;
}

} // namespace devsim

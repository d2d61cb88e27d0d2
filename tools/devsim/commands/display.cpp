// The device's screen: turning it between portrait and landscape. The device remembers the turn
// for its next start.
#include "input.h"
#include "../device/requests.h"
#include "../device/display_profile.h"

namespace devsim {

int rotate_screen(const std::filesystem::path& root, bool landscape) {
    if (!ask_device(root, device::protocol::RotateRequest{landscape})) {
        return 1;
    }
    if (auto running = running_profile(root); !running || !remember_profile(root, *running)) {
        report("cannot keep the display profile in " + root.string());
    }
    return 0;
}

} // namespace devsim

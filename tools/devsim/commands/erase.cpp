// Erasing a device: back to the state `devsim start` makes in a new folder. Only the device's own
// two folders, fs/ and run/, and the attributes it kept of its files are removed, and only when
// the folder is a device's; the root and anything else in it (its snapshots) stay.
#include "device.h"
#include "../device/requests.h"
#include "../device/liveness.h"
#include "../device/server_lock.h"

#include "../../../platform/common/file_attributes.h"

#include <iostream>

namespace devsim {

namespace {

namespace fs = std::filesystem;

// A real folder (not a link to one) at `path`.
bool is_own_folder(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

// A device's folder holds fs/ with the device's \Windows, and run/, all of them real folders
// (the root itself may be reached through a link).
bool is_device_folder(const device::DeviceLayout& layout) {
    return is_own_folder(layout.file_system()) && is_own_folder(layout.run()) &&
           is_own_folder(layout.file_system() / "Windows");
}

bool remove_folder(const fs::path& folder) {
    std::error_code error;
    // remove_all does not follow links: a link inside goes, not what it points to.
    fs::remove_all(folder, error);
    if (error) {
        report("cannot remove " + folder.string() + ": " + error.message());
        return false;
    }
    return true;
}

} // namespace

int erase_device(const fs::path& root, const fs::path& programs) {
    device::DeviceLayout layout{root};
    if (!is_device_folder(layout)) {
        report(root.string() +
               " is not a device's folder (it has no fs/Windows and run folders): " +
               "nothing erased");
        return 1;
    }
    // Only a device whose lock nothing holds is erased: a running one is stopped first, one whose
    // server holds it without answering is left whole.
    DeviceState state = device_state(root);
    if (state.liveness == Liveness::unanswering || state.liveness == Liveness::starting) {
        report(unanswering_message(root, state) + ": nothing erased");
        return 1;
    }
    if (state.liveness == Liveness::running) {
        state.connection.reset();
        if (int failed = stop_device(root); failed != 0) {
            return failed;
        }
    }
    // Held while the folders go, so that no start begins on the device half-erased.
    auto lock = take_server_lock(layout);
    if (!lock || !lock->valid()) {
        report(lock ? unanswering_message(root, device_state(root)) + ": nothing erased"
                    : lock.failure().message);
        return 1;
    }
    if (!remove_folder(layout.file_system()) || !remove_folder(layout.run())) {
        return 1;
    }
    if (!device::FileAttributeRecords(root).clear()) {
        report("cannot remove the file attributes at " + root.string());
        return 1;
    }
    if (!make_device(layout, programs)) {
        return 1;
    }
    std::cout << "device at " << root.string() << " erased\n";
    return 0;
}

} // namespace devsim

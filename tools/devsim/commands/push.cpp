// devsim push: files onto the device without any installer, as a desktop sync tool copies them.
#include "files.h"
#include "../device/requests.h"
#include "../recording/record_commands.h"
#include "../device/connection.h"
#include "../device/copy.h"
#include "../device/server_lock.h"

#include "../../../platform/common/text.h"

#include <iostream>

namespace devsim {

int push_files(const std::filesystem::path& root, const std::filesystem::path& source,
               const std::string& device_path) {
    device::DeviceLayout layout{root};
    if (!std::filesystem::is_directory(layout.file_system())) {
        report(no_device_message(root));
        return 1;
    }
    if (!device_path.starts_with("\\")) {
        std::cerr << "devsim: " << device_path << " is not a full device path (\\Folder\\Name)\n";
        return 2;
    }
    // A running device knows which of its files its programs use; a stopped one runs none, and
    // its lock is held for the push, so that no start or snapshot changes its files meanwhile.
    auto connection = DeviceConnection::open(root);
    device::UniqueFd stopped_lock;
    if (!connection) {
        auto lock = take_server_lock(layout);
        if (!lock) {
            report(lock.failure().message);
            return 1;
        }
        if (!lock->valid()) {
            report(busy_message(root, "push again"));
            return 1;
        }
        stopped_lock = std::move(*lock);
    }
    auto in_use = [&connection](const std::u16string& target) {
        auto reply = connection->transact(device::protocol::FileInUseRequest{target});
        return !reply || reply->in_use;
    };
    int pushed = push_to_device(layout, source, device::to_utf16(device_path), true,
                                connection ? std::function<bool(const std::u16string&)>(in_use)
                                           : std::function<bool(const std::u16string&)>());
    // A push to a running device is kept by its recording (a stopped one has none), from the
    // host file's absolute path.
    if (pushed != 0 || !connection) {
        return pushed;
    }
    std::error_code error;
    auto absolute = std::filesystem::absolute(source, error).lexically_normal().string();
    return note_for_recordings(*connection, {"push", absolute, device_path}) ? 0 : 1;
}

} // namespace devsim

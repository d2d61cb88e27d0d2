// The lock in a device's run/ folder that its one server holds for as long as it runs, and that
// commands which change a stopped device's files hold while they do.
#pragma once

#include "../../../platform/common/device_files.h"
#include "../../../platform/common/result.h"
#include "../../../platform/common/unique_fd.h"

#include <filesystem>
#include <string>

namespace devsim {

// The lock, taken: the descriptor that holds it, which a server inherits and keeps until it
// ends. An invalid descriptor when another process holds the lock already.
device::Result<device::UniqueFd> take_server_lock(const device::DeviceLayout& layout);

// What a command that changes a stopped device's files says when it finds the lock taken by
// another command (a start, a snapshot, a push) and not by a running device: `then` is what to
// do once that one has ended.
std::string busy_message(const std::filesystem::path& root, const std::string& then);

} // namespace devsim

/*
 * Takes the device's exclusive lock without waiting, and words the message for when another
 * command has it. The caller has to tell three results apart: a failure, an invalid descriptor for
 * a lock held elsewhere, and the descriptor that holds it.
 */
#include "server_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>

namespace devsim {

device::Result<device::UniqueFd> take_server_lock(const device::DeviceLayout& layout) {
    // Opened without O_TRUNC, because the file may hold the pid of the server that has the lock
    // now.
    device::UniqueFd lock(
        open(layout.server_lock().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lock.valid()) {
        return device::Failure{1, "cannot open the device's lock " + layout.server_lock().string() +
                                      ": " + std::strerror(errno)};
    }
    if (flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return device::UniqueFd{};
        }
        return device::Failure{1, "cannot lock " + layout.server_lock().string() + ": " +
                                      std::strerror(errno)};
    }
    return lock;
}

std::string busy_message(const std::filesystem::path& root, const std::string& then) {
    return "the device at " + root.string() +
           " is busy: another devsim command (a start, a snapshot or a push) is changing its "
           "files; " +
           then + " once it has ended";
}

} // namespace devsim

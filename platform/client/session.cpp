// Joining the device at start-up and leaving it at the end.
#include "connection.h"

#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>

namespace device::client {

// The device server starts every program with its end of a socket pair on the descriptor that
// DEVSIM_FD names.
void connect_from_environment() {
    const char* descriptor = std::getenv("DEVSIM_FD");
    char* end = nullptr;
    long fd = descriptor != nullptr ? std::strtol(descriptor, &end, 10) : -1;
    if (descriptor == nullptr || *end != '\0' || fd < 0 ||
        fcntl(static_cast<int>(fd), F_GETFD) < 0) {
        std::fputs("device: this program runs on a device: start it with devsim run\n", stderr);
        std::_Exit(1);
    }
    fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    unsetenv("DEVSIM_FD");
    // The program ends with the server that started it, whatever it is doing then: the kernel
    // kills it when its parent, the server's one thread, ends. A server that ended before this
    // line has closed its end of the pair, so the greeting below fails and the program ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    Connection::open(UniqueFd(static_cast<int>(fd)));
    auto reply = Connection::current().transact(protocol::HelloRequest{});
    Connection::current().set_session(std::move(reply));
}

void report_exit(int exit_code) {
    Connection::current().transact(protocol::ExitProcessRequest{exit_code});
}

} // namespace device::client

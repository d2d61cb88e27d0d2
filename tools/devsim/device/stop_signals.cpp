/*
 * Blocks SIGINT and SIGTERM before making the signalfd, since an unblocked signal would still take
 * its normal effect.
 */
#include "stop_signals.h"

#include <csignal>
#include <sys/signalfd.h>

namespace devsim {

device::UniqueFd stop_signals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    return device::UniqueFd(signalfd(-1, &signals, SFD_CLOEXEC));
}

} // namespace devsim

// A stand-in for a test process that a time-out kills: it starts a device in a temporary folder
// of the tests' own, prints the folder and the device server's pid, and waits to be killed.
#include "device_fixture.h"

#include <iostream>
#include <unistd.h>

int main() {
    using namespace tapdock::testing;
    TemporaryFolder folder("tapdock-held");
    auto root = folder.path() / "device";
    auto started = run_command({devsim_path().string(), "--root", root.string(), "start"});
    auto status =
        run_command({devsim_path().string(), "--root", root.string(), "status", "--json"});
    if (started.exit_code != 0 || status.exit_code != 0) {
        std::cerr << started.err << status.err;
        return 1;
    }
    std::cout << folder.path().string() << " " << Json::parse(status.out)["server_pid"]
              << std::endl;
    for (;;) {
        pause();
    }
}

// devsim view: the live view in a browser, served while the device runs.
#include "../device/requests.h"
#include "view_command.h"

#include "view_server.h"

#include <iostream>
#include <thread>

namespace devsim {

int serve_view(const std::filesystem::path& root, int port) {
    // The view ends with the device: this connection closes when the server stops.
    auto watch = connect_or_report(root);
    if (!watch) {
        return 1;
    }
    auto server = view::ViewServer::open(root, port);
    if (!server) {
        report(server.failure().message);
        return server.failure().code == ERROR_INVALID_PARAMETER ? 2 : 1;
    }
    std::cout << "devsim view: open " << (*server)->address() << " in a browser\n" << std::flush;
    std::thread watcher([&] {
        watch->wait_until_closed();
        std::cout << "devsim view: the device has stopped; the view ends" << std::endl;
        (*server)->stop();
    });
    (*server)->serve();
    watcher.join();
    return 0;
}

} // namespace devsim

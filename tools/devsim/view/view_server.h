// The live view: a page on 127.0.0.1 that shows the device's screen as it changes and its event
// log as it grows, and passes the mouse and keyboard to the device as the stylus and keys,
// through the same requests as devsim's own input commands. Every address starts with a token
// made for this start, so that only who was shown the address can use it; the rest is refused.
#pragma once

#include "../../../platform/common/result.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace devsim::view {

class ViewServer {
  public:
    // Listens on 127.0.0.1:port (0: a free port) for the device at `root`.
    static device::Result<std::unique_ptr<ViewServer>> open(const std::filesystem::path& root,
                                                            int port);
    ~ViewServer();
    ViewServer(const ViewServer&) = delete;
    ViewServer& operator=(const ViewServer&) = delete;

    // The page's address, with the token.
    std::string address() const;
    // Serves until stop() is called (from another thread).
    void serve();
    void stop();

    struct State;
    explicit ViewServer(std::unique_ptr<State> state);

  private:
    std::unique_ptr<State> state_;
};

} // namespace devsim::view

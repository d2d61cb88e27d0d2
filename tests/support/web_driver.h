// Debian's Chromium, headless, driven through ChromeDriver's WebDriver protocol: a session on a
// fresh profile, ended with the browser when the object goes.
#pragma once

#include "background_program.h"
#include "device_fixture.h"

#include <optional>
#include <string>

namespace tapdock::testing {

class WebDriver {
  public:
    // Starts chromedriver and a browser session; ok() tells whether it worked, error() why not.
    WebDriver();
    ~WebDriver();
    WebDriver(const WebDriver&) = delete;
    WebDriver& operator=(const WebDriver&) = delete;

    bool ok() const { return !session_.empty(); }
    const std::string& error() const { return error_; }

    bool open(const std::string& address);
    // Runs an asynchronous script (its last argument is the callback) and gives its value.
    std::optional<Json> run_async(const std::string& script, double seconds = 15);
    // Gives the browser's window this outer size, in CSS pixels.
    bool resize(int width, int height);
    // Presses the mouse at a point of the page, holds it `milliseconds`, and lifts it there.
    bool press(double x, double y, int milliseconds);

  private:
    std::optional<Json> command(const std::string& method, const std::string& path,
                                const Json& body);

    std::optional<BackgroundProgram> driver_;
    std::optional<TemporaryFolder> profile_;
    int port_ = 0;
    std::string session_;
    std::string error_;
};

} // namespace tapdock::testing

// A fresh device with `devsim view` serving it, for tests of the view: its port and token as
// the address it printed gives them.
#pragma once

#include "background_program.h"
#include "device_fixture.h"

#include <optional>
#include <string>

namespace tapdock::testing {

class LiveViewTest : public DeviceTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string address() const;
    // The HTTP status a request to the view gets, or -1 without an answer.
    int status_of(const std::string& method, const std::string& path,
                  const std::string& body = "{}") const;

    std::optional<BackgroundProgram> view_;
    int port_ = 0;
    std::string token_;
};

} // namespace tapdock::testing

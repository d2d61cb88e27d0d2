// A fresh device with Tapdock's package and the test programs in \Program Files\Tapdock before
// each test, copied as install_package copies them, on the device fixture it is made from
// (DeviceTest, or one made from it); then what the test's fixture prepares on it.
#pragma once

#include "device_fixture.h"

namespace tapdock::testing {

template <typename Fixture> class WithPackage : public Fixture {
  protected:
    void SetUp() final {
        Fixture::SetUp();
        if (this->HasFatalFailure()) {
            return;
        }
        this->install_package();
        prepare();
    }

    // What a fixture does on the device once the package is in place, before each test.
    virtual void prepare() {}
};

using PackageTest = WithPackage<DeviceTest>;

} // namespace tapdock::testing

// A package's setup library, loaded for one installation or removal, and its four hooks called
// as the device's CAB installer calls them. Each call is logged before it is made (setup-call,
// with its arguments) and when it returns (setup-result, with its result). A hook the library
// does not export is not called and counts as going on.
#pragma once

#include "common/result.h"

#include <windows.h>
#include <ce_setup.h>

#include <string>
#include <string_view>

namespace device::installer {

class SetupLibrary {
  public:
    static Result<SetupLibrary> load(const std::u16string& device_path);
    SetupLibrary(SetupLibrary&& other) noexcept;
    SetupLibrary& operator=(SetupLibrary&&) = delete;
    SetupLibrary(const SetupLibrary&) = delete;
    ~SetupLibrary();

    codeINSTALL_INIT install_init(HWND parent, bool first_call, bool previously_installed,
                                  const std::u16string& folder) const;
    struct Failures {
        WORD folders = 0;
        WORD files = 0;
        WORD shortcuts = 0;
    };
    codeINSTALL_EXIT install_exit(HWND parent, const std::u16string& folder,
                                  Failures failures) const;
    codeUNINSTALL_INIT uninstall_init(HWND parent, const std::u16string& folder) const;
    codeUNINSTALL_EXIT uninstall_exit(HWND parent) const;

  private:
    explicit SetupLibrary(HMODULE module) : module_(module) {}
    template <typename Function> Function hook(const char16_t* name) const;
    HMODULE module_ = nullptr;
};

} // namespace device::installer

// The device's CAB installer: installs a package (a CAB archive, or a folder for development)
// and removes an installed application, calling the package's setup library around its work.
// Its progress is in the event log as "installer" entries (state started, refused, finished).
#pragma once

#include "device_file_operations.h"
#include "installed_record.h"

#include "../../client/device_log.h"

#include <windows.h>

#include <string>
#include <vector>

namespace device::installer {

// The window the setup library's dialogs are owned by, for as long as the work lasts.
class InstallerWindow {
  public:
    explicit InstallerWindow(const std::u16string& text);
    InstallerWindow(const InstallerWindow&) = delete;
    InstallerWindow& operator=(const InstallerWindow&) = delete;
    ~InstallerWindow();
    HWND handle() const { return window_; }

  private:
    HWND window_ = nullptr;
};

// Each gives the installer's exit code: 0 done, 1 refused or failed, 2 cancelled by the setup
// library.
int install_package(const DeviceFiles& files, const std::u16string& package);
int uninstall_application(const DeviceFiles& files, const std::u16string& application);
// The removal of an installed application (its record read, its setup library's removal hooks
// called), its window showing `window_text`; the same exit codes.
int remove_application(const DeviceFiles& files, const std::u16string& application,
                       const std::u16string& window_text);

// The recorded files, then the recorded folders that are empty, last made first; gives the
// files that stay because a running program uses them.
std::vector<std::u16string> remove_installed_files(const DeviceFiles& files,
                                                   const InstalledRecord& record);

void log_state(const char* action, const char* state,
               nlohmann::ordered_json fields = nlohmann::ordered_json::object());
// Logs the refusal and gives 1.
int refuse(const char* action, const std::string& reason);

} // namespace device::installer

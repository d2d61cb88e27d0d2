// The installer's entry: "PACKAGE" installs the package at that device path, "/uninstall NAME"
// removes the installed application of that name. A path with spaces may be quoted.
#include "installer.h"

#include "../../client/device_file_system.h"

#include "common/text.h"
#include "common/unique_fd.h"

#include <fcntl.h>
#include <sys/file.h>

namespace device::installer {

namespace {

LRESULT CALLBACK InstallerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// Outer spaces go first, then one pair of quotes, so spaces inside the quotes stay: `"\My
// Docs\a.cab" ` gives `\My Docs\a.cab`. Empty quotes give an empty string, which WinMain refuses.
std::u16string unquoted(std::u16string_view text) {
    while (!text.empty() && text.front() == u' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == u' ') {
        text.remove_suffix(1);
    }
    // With fewer than two characters, a lone quote would count as both the opening and the closing
    // one.
    if (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') {
        text = text.substr(1, text.size() - 2);
    }
    return std::u16string(text);
}

// The lock that only one running installer holds; none when another holds it.
UniqueFd one_installer_lock() {
    UniqueFd lock(open(programs::device_layout().installer_lock().c_str(),
                       O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!lock.valid() || flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        return {};
    }
    return lock;
}

} // namespace

InstallerWindow::InstallerWindow(const std::u16string& text) {
    WNDCLASSW installer_class = {};
    installer_class.lpfnWndProc = InstallerProc;
    installer_class.lpszClassName = u"Installer";
    RegisterClassW(&installer_class);
    // One caption height is left free at the top and at the bottom: on a screen 320 high with a
    // caption of 26, the window starts at 26 and is 268 high.
    int top = GetSystemMetrics(SM_CYCAPTION);
    window_ = CreateWindowExW(
        0, u"Installer", text.c_str(), WS_POPUP | WS_VISIBLE, 0, top, GetSystemMetrics(SM_CXSCREEN),
        GetSystemMetrics(SM_CYSCREEN) - 2 * top, nullptr, nullptr, nullptr, nullptr);
}

InstallerWindow::~InstallerWindow() {
    // Null when the window could not be created.
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
}

std::vector<std::u16string> remove_installed_files(const DeviceFiles& files,
                                                   const InstalledRecord& record) {
    std::vector<std::u16string> kept;
    for (const auto& file : record.files) {
        auto removed = files.remove(file);
        // Only a file in use is reported as kept; any other failure, such as a file already gone,
        // is passed over.
        if (!removed && removed.failure().code == ERROR_SHARING_VIOLATION) {
            kept.push_back(file);
        }
    }
    // Files went first because a folder must be empty to go. Backwards, a subfolder goes before
    // its parent: with `\Program Files\Tapdock` made before `\Program Files\Tapdock\Data`, Data is
    // tried first.
    for (auto folder = record.folders.rbegin(); folder != record.folders.rend(); ++folder) {
        files.remove_empty_folder(*folder);
    }
    return kept;
}

void log_state(const char* action, const char* state, nlohmann::ordered_json fields) {
    nlohmann::ordered_json entry = {{"action", action}, {"state", state}};
    // Merged after action and state, so a field with either of those names would replace it.
    entry.update(fields);
    programs::log_event("installer", entry);
}

int refuse(const char* action, const std::string& reason) {
    log_state(action, "refused", {{"reason", reason}});
    return 1;
}

} // namespace device::installer

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    using namespace device::installer;
    std::u16string_view line = commandLine != nullptr ? commandLine : u"";
    DeviceFiles files(device::programs::device_layout());
    constexpr std::u16string_view uninstall = u"/uninstall ";
    // One installer at a time, as on the device: a second one started meanwhile tells the user
    // and ends.
    device::UniqueFd only_installer = one_installer_lock();
    if (!only_installer.valid()) {
        int refused = refuse(line.starts_with(uninstall) ? "uninstall" : "install",
                             "another installer is running");
        MessageBoxW(nullptr,
                    u"Another installation or removal is in progress. Try again when it has "
                    u"finished.",
                    u"Installer", MB_OK | MB_ICONWARNING);
        return refused;
    }
    if (line.starts_with(uninstall)) {
        std::u16string name = unquoted(line.substr(uninstall.size()));
        if (name.empty()) {
            return refuse("uninstall", "no application named");
        }
        return uninstall_application(files, name);
    }
    std::u16string package = unquoted(line);
    if (package.empty()) {
        return refuse("install", "no package named");
    }
    return install_package(files, package);
}

// Removing an installed application, as the device's CAB installer does: its setup library is
// loaded again from where the installation kept it, Uninstall_Init, the files, shortcuts and
// folders the installation made (a folder only when empty: files made since stay), Uninstall_Exit,
// and then the record. A file that a running program uses stays: the user is told which, and the
// log's "finished" entry lists them. The record is marked while the library's hooks run: a
// removal that a crash in them ended is finished by the next one, which does not call the library
// again and tells the user so.
#include "installed_record.h"
#include "installer.h"
#include "setup_library.h"

#include "common/text.h"

namespace device::installer {

namespace {

constexpr const char* action = "uninstall";

void tell_files_kept(HWND window, const std::u16string& application,
                     const std::vector<std::u16string>& kept) {
    std::u16string text = u"These files are in use and could not be removed:";
    for (const auto& file : kept) {
        text += u"\n" + file;
    }
    MessageBoxW(window, text.c_str(), application.c_str(), MB_OK | MB_ICONWARNING);
}

void tell_removal_interrupted(HWND window, const std::u16string& application) {
    std::u16string text = u"The last removal of " + application +
                          u" ended in its setup program. The removal now goes on without it.";
    MessageBoxW(window, text.c_str(), application.c_str(), MB_OK | MB_ICONWARNING);
}

// Marks the record (or takes the mark away) before the setup library is called (or once it has
// answered), so that a crash in the library leaves a record that says so.
bool mark_removal(const DeviceFiles& files, const std::u16string& application,
                  InstalledRecord& record, bool started) {
    record.removal_started = started;
    return files.write(record_path(application), write_installed_record(record)).ok();
}

} // namespace

int remove_application(const DeviceFiles& files, const std::u16string& application,
                       const std::u16string& window_text) {
    auto text = files.read(record_path(application), 1u << 20);
    if (!text) {
        return refuse(action, "no application named " + to_utf8(application) + " is installed");
    }
    auto record = read_installed_record(*text);
    if (!record) {
        return refuse(action, record.failure().message);
    }
    std::u16string keeping = record_folder(application);
    // A removal that the setup library ended (it crashed in its hooks) left the record marked:
    // this one takes the files without calling the library again, and says why.
    bool interrupted = record->removal_started;
    std::optional<SetupLibrary> library;
    if (!record->setup_library.empty() && !interrupted) {
        auto loaded = SetupLibrary::load(keeping + u"\\" + record->setup_library);
        if (!loaded) {
            return refuse(action, loaded.failure().message);
        }
        library.emplace(std::move(*loaded));
    }
    log_state(action, "started",
              {{"application", to_utf8(application)},
               {"install_folder", to_utf8(record->install_folder)}});
    InstallerWindow window(window_text);

    if (interrupted) {
        tell_removal_interrupted(window.handle(), application);
    }
    if (library && !mark_removal(files, application, *record, true)) {
        return refuse(action, "cannot write the record of " + to_utf8(application));
    }
    if (library && library->uninstall_init(window.handle(), record->install_folder) !=
                       codeUNINSTALL_INIT_CONTINUE) {
        mark_removal(files, application, *record, false);
        log_state(action, "cancelled");
        return 2;
    }
    std::vector<std::u16string> kept = remove_installed_files(files, *record);
    if (library) {
        library->uninstall_exit(window.handle());
        library.reset();
    }
    if (!record->setup_library.empty()) {
        files.remove(keeping + u"\\" + record->setup_library);
    }
    files.remove(record_path(application));
    files.remove_empty_folder(keeping);
    nlohmann::ordered_json not_removed = nlohmann::ordered_json::array();
    for (const auto& file : kept) {
        not_removed.push_back(to_utf8(file));
    }
    log_state(action, "finished", {{"not_removed", not_removed}});
    if (!kept.empty()) {
        tell_files_kept(window.handle(), application, kept);
    }
    return 0;
}

int uninstall_application(const DeviceFiles& files, const std::u16string& application) {
    if (application.find(u'\\') != std::u16string::npos || application == u"..") {
        return refuse(action, "no application is named " + to_utf8(application));
    }
    return remove_application(files, application, u"Removing " + application);
}

} // namespace device::installer

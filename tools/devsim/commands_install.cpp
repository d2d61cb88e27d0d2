// devsim install and uninstall: the package is handed to the device's own installer, as a
// desktop sync tool does: copied into \Temp (in place of an earlier copy of the same name), and
// the installer started on it. What it installs and where is the installer's business. Both
// return once the installer has begun its work (so that the user can answer the setup
// library's dialogs) or has refused it.
#include "commands.h"
#include "device_connection.h"
#include "device_copy.h"

#include "../../platform/common/file_attributes.h"
#include "../../platform/common/text.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <iostream>

namespace devsim {

namespace {

namespace fs = std::filesystem;
namespace protocol = device::protocol;

constexpr const char16_t* installer_path = u"\\Windows\\wceload.exe";
// The installer reads its package in a moment; a large one may take longer.
constexpr std::uint32_t installer_answer_ms = 30000;

// Starts the installer with the command line, prints its pid and waits for its first word in
// the log: started (0) or refused (1, with its reason on stderr).
int run_installer(DeviceConnection& connection, const std::u16string& command_line) {
    auto started = ask_on(connection, protocol::ToolStartRequest{installer_path, command_line});
    if (!started) {
        return 1;
    }
    std::cout << started->pid << "\n";
    protocol::WaitForRequest wait;
    wait.target = protocol::WaitTarget::LogEvent;
    wait.pattern = "installer";
    wait.field_filter = "pid=" + std::to_string(started->pid);
    wait.timeout_ms = installer_answer_ms;
    auto answer = connection.transact(wait);
    if (!answer) {
        return report_lost();
    }
    if (!answer->satisfied) {
        report("the installer did not answer: " + answer->error);
        return 1;
    }
    auto entry = nlohmann::json::parse(answer->json, nullptr, false);
    if (entry.is_discarded() || entry.value("state", "") == "refused") {
        report("the installer refused: " +
               (entry.is_discarded() ? std::string("no reason given") : entry.value("reason", "")));
        return 1;
    }
    return 0;
}

// A file named as CAB archives are; what is in it is the installer's to judge.
bool named_as_archive(const fs::path& file) {
    std::string extension = file.extension().string();
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == ".cab";
}

} // namespace

int install_package(const fs::path& root, const fs::path& package) {
    device::DeviceLayout layout{root};
    if (!fs::is_directory(layout.file_system())) {
        report(no_device_message(root));
        return 1;
    }
    std::error_code error;
    fs::path source = fs::absolute(package, error).lexically_normal();
    if (source.filename().empty()) {
        source = source.parent_path();
    }
    if (!fs::exists(source, error)) {
        std::cerr << "devsim: no package at " << package << "\n";
        return 2;
    }
    if (!fs::is_directory(source, error) && !named_as_archive(source)) {
        std::cerr << "devsim: install takes a CAB archive (NAME.cab) or a package folder, not "
                  << package.string() << "\n";
        return 2;
    }
    auto connection = connect_or_report(root);
    if (!connection) {
        return 1;
    }
    std::u16string staged = u"\\Temp\\" + device::to_utf16(source.filename().string());
    // A copy left from an earlier install goes first, so that the installer sees this package
    // and nothing else.
    if (auto earlier = device::host_path_of(layout.file_system(), staged)) {
        fs::remove_all(*earlier, error);
        if (auto key = device::record_key(staged)) {
            device::FileAttributeRecords(root).forget(*key);
        }
    }
    int copied = push_to_device(layout, source, staged, false);
    if (copied != 0) {
        return copied;
    }
    return run_installer(*connection, u"\"" + staged + u"\"");
}

int uninstall_application(const fs::path& root, const std::string& name) {
    auto connection = connect_or_report(root);
    if (!connection) {
        return 1;
    }
    return run_installer(*connection, u"/uninstall \"" + device::to_utf16(name) + u"\"");
}

} // namespace devsim

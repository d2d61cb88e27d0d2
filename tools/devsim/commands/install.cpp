// devsim install and uninstall: the package is handed to the device's own installer, as a
// desktop sync tool does: copied into \Temp (in place of an earlier copy of the same name), and
// the installer started on it. What it installs and where is the installer's business. Both
// return once the installer has begun its work (so that the user can answer the setup
// library's dialogs) or has refused it.
#include "files.h"
#include "../device/requests.h"
#include "../recording/record_commands.h"
#include "../device/connection.h"
#include "../device/copy.h"

#include "../../../platform/common/file_attributes.h"
#include "../../../platform/common/text.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <iostream>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace devsim {

namespace {

namespace fs = std::filesystem;
namespace protocol = device::protocol;

constexpr const char16_t* installer_path = u"\\Windows\\wceload.exe";
// How often the wait for the installer's first word looks whether the installer has ended.
constexpr std::uint32_t installer_look_ms = 100;

// The installer's first word in the log, once it has said it; nothing yet after `wait_ms`.
std::optional<nlohmann::json> installer_word(DeviceConnection& connection, int pid,
                                             std::uint32_t wait_ms, bool& lost) {
    auto answer = connection.transact(
        protocol::WaitForLogRequest{"installer", "pid=" + std::to_string(pid), 0, wait_ms});
    lost = !answer;
    if (!answer || !answer->entry) {
        return std::nullopt;
    }
    return nlohmann::json::parse(*answer->entry, nullptr, false);
}

// How an installer that ended without a word ended, from its process-end entry.
std::string how_it_ended(DeviceConnection& connection, int pid) {
    auto answer = connection.transact(
        protocol::WaitForLogRequest{"process-end", "pid=" + std::to_string(pid), 0, 1000});
    auto entry = answer && answer->entry ? nlohmann::json::parse(*answer->entry, nullptr, false)
                                         : nlohmann::json();
    if (entry.is_object() && entry.contains("signal")) {
        return "it was ended by signal " + entry["signal"].dump();
    }
    if (entry.is_object() && entry.contains("exit_code")) {
        return "it ended with exit code " + entry["exit_code"].dump();
    }
    return "it ended";
}

// Starts the installer with the command line and waits for its first word in the log: started
// (0, its pid printed) or refused (1, with its reason on stderr, no pid printed). However long it
// reads its package it is waited for, until it speaks or ends: its end comes from its pidfd.
// `recorded` is the devsim command that stands for this in a recording: the start of the
// installer is part of it and is not input of its own.
int run_installer(DeviceConnection& connection, const std::u16string& command_line,
                  const std::vector<std::string>& recorded) {
    if (!note_for_recordings(connection, recorded)) {
        return 1;
    }
    auto started =
        ask_on(connection, protocol::ToolStartRequest{installer_path, command_line, false});
    if (!started) {
        return 1;
    }
    device::UniqueFd installer(static_cast<int>(syscall(SYS_pidfd_open, started->pid, 0)));
    std::optional<nlohmann::json> entry;
    bool lost = false;
    for (bool ended = !installer.valid(); !entry && !lost;) {
        entry = installer_word(connection, started->pid, ended ? 0 : installer_look_ms, lost);
        if (entry || ended) {
            break;
        }
        pollfd gone{installer.get(), POLLIN, 0};
        ended = poll(&gone, 1, 0) > 0;
    }
    if (lost) {
        return report_lost(connection);
    }
    if (!entry) {
        report("the installer ended before it began: " + how_it_ended(connection, started->pid));
        return 1;
    }
    if (entry->is_discarded() || entry->value("state", "") == "refused") {
        report("the installer refused: " + (entry->is_discarded()
                                                ? std::string("no reason given")
                                                : entry->value("reason", std::string())));
        return 1;
    }
    // Printed once the installer has taken its work, so that a pid on the output always names
    // an installer that runs it.
    std::cout << started->pid << std::endl;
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
    // By its absolute host path, so that a replay on an erased device copies the same package
    // into \Temp again before the installer starts.
    return run_installer(*connection, u"\"" + staged + u"\"", {"install", source.string()});
}

int uninstall_application(const fs::path& root, const std::string& name) {
    auto connection = connect_or_report(root);
    if (!connection) {
        return 1;
    }
    return run_installer(*connection, u"/uninstall \"" + device::to_utf16(name) + u"\"",
                         {"uninstall", name});
}

} // namespace devsim

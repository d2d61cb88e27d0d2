// Ending a device process, the installed applications and the devices running on this machine.
#include "programs.h"
#include "input.h"
#include "../device/requests.h"
#include "../recording/record_commands.h"
#include "../device/liveness.h"
#include "../device/registry.h"

#include "../../../platform/common/text.h"
#include "../../../platform/programs/installer/installed_record.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <future>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace devsim {

namespace {

namespace fs = std::filesystem;
namespace protocol = device::protocol;
using Json = nlohmann::ordered_json;

std::string uptime_text(long long milliseconds) {
    long long seconds = milliseconds / 1000;
    std::ostringstream text;
    if (seconds >= 3600) {
        text << seconds / 3600 << "h" << std::setw(2) << std::setfill('0') << seconds / 60 % 60
             << "m";
    } else if (seconds >= 60) {
        text << seconds / 60 << "m" << std::setw(2) << std::setfill('0') << seconds % 60 << "s";
    } else {
        text << seconds << "." << milliseconds / 100 % 10 << "s";
    }
    return text.str();
}

// What `devices` says of a device whose server does not answer: its state in words.
std::string unanswering_word(const DeviceState& state) {
    return state.suspended ? "stopped" : "not answering";
}

// The device a registry entry names, as its server tells it, or as its lock and process tell of
// a server that does not answer; nothing when no server runs there or another one does by now.
std::optional<Json> running_device(const RegisteredDevice& registered) {
    auto connection = DeviceConnection::open(registered.root);
    auto reply = connection
                     ? connection->transact(protocol::QueryRequest{protocol::QueryTopic::Status, 0})
                     : std::nullopt;
    bool unanswered = connection ? connection->timed_out()
                                 : connection.failure().code == DeviceConnection::unanswered;
    if (unanswered) {
        DeviceState state = unanswering_state(registered.root);
        if (state.liveness != Liveness::unanswering || state.server_pid != registered.server_pid) {
            return std::nullopt;
        }
        return Json{{"root", registered.root.string()},
                    {"server_pid", registered.server_pid},
                    {"state", unanswering_word(state)}};
    }
    if (!reply || !reply->status || reply->status->server_pid != registered.server_pid) {
        return std::nullopt;
    }
    const auto& status = *reply->status;
    return Json{{"root", registered.root.string()},      {"display", status.display.name},
                {"landscape", status.display.landscape}, {"server_pid", registered.server_pid},
                {"uptime_ms", status.uptime_ms},         {"state", "running"}};
}

} // namespace

namespace {

// The running process `process` names, a pid or the device path of the one program running
// from it, with its path; nothing, said on stderr, when it names none or several.
std::optional<std::pair<int, std::string>> process_named(DeviceConnection& connection,
                                                         const std::string& process) {
    auto listed = ask_on(connection, protocol::QueryRequest{protocol::QueryTopic::Processes, 0});
    if (!listed) {
        return std::nullopt;
    }
    auto pid = parse_number(process);
    std::vector<std::pair<int, std::string>> found;
    for (const auto& entry : listed->processes) {
        if (entry.ended) {
            continue;
        }
        std::string path = device::to_utf8(entry.path);
        if (pid ? entry.pid == *pid
                : device::equal_ignoring_case(device::to_utf16(path), device::to_utf16(process))) {
            found.emplace_back(entry.pid, path);
        }
    }
    if (found.size() == 1) {
        return found.front();
    }
    report(found.empty() ? "no running process " + process
                         : std::to_string(found.size()) + " processes run " + process +
                               ": give the pid of one");
    return std::nullopt;
}

// Whether PROCESS is a pid or a device path, as kill and debug take it; said on stderr if not.
bool names_a_process(const std::string& command, const std::string& process) {
    auto pid = parse_number(process);
    if (pid ? *pid < 1 || *pid > 0x7fffffff : !process.starts_with("\\")) {
        report(command + " takes a pid (a number from 1) or a device program's path, not " +
               process);
        return false;
    }
    return true;
}

} // namespace

int kill_process(const fs::path& root, const std::string& process, int exit_code) {
    if (!names_a_process("kill", process)) {
        return 2;
    }
    auto connection = connect_or_report(root);
    auto named = connection ? process_named(*connection, process) : std::nullopt;
    if (!named || !ask_on(*connection, protocol::ToolTerminateRequest{named->first, exit_code})) {
        return 1;
    }
    auto ended = connection->transact(protocol::WaitForExitRequest{named->first, 10000});
    if (!ended) {
        return report_lost(*connection);
    }
    if (!ended->process) {
        report("process " + std::to_string(named->first) +
               " was killed but has not ended after 10 s");
        return 1;
    }
    // Kept by the program's path: the pid is this run's alone, a replay's program has another.
    return note_for_recordings(*connection,
                               {"kill", named->second, "--exit-code", std::to_string(exit_code)})
               ? 0
               : 1;
}

int show_apps(const fs::path& root, bool json) {
    device::DeviceLayout layout{root};
    if (!fs::exists(layout.file_system())) {
        report(no_device_message(root));
        return 1;
    }
    Json applications = Json::array();
    auto records = device::host_path_of(layout.file_system(), u"\\Windows\\AppMgr");
    std::error_code error;
    std::vector<fs::path> folders;
    if (records) {
        for (const auto& entry : fs::directory_iterator(*records, error)) {
            if (entry.is_directory(error) && !entry.is_symlink(error)) {
                folders.push_back(entry.path());
            }
        }
    }
    std::sort(folders.begin(), folders.end());
    for (const auto& folder : folders) {
        std::ifstream file(folder / "installed.xml", std::ios::binary);
        std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        auto record = device::installer::read_installed_record(xml);
        if (!file || !record) {
            report("the record of " + folder.filename().string() + " cannot be read" +
                   (record ? "" : ": " + record.failure().message));
            continue;
        }
        Json application{{"name", device::to_utf8(record->application)},
                         {"folder", device::to_utf8(record->install_folder)},
                         {"folders", Json::array()},
                         {"files", Json::array()}};
        for (const auto& made : record->folders) {
            application["folders"].push_back(device::to_utf8(made));
        }
        for (const auto& made : record->files) {
            application["files"].push_back(device::to_utf8(made));
        }
        applications.push_back(std::move(application));
    }
    if (json) {
        std::cout << applications.dump() << "\n";
        return 0;
    }
    if (applications.empty()) {
        std::cout << "no applications installed\n";
    }
    for (const auto& application : applications) {
        std::cout << application["name"].get<std::string>() << "  "
                  << application["folder"].get<std::string>() << "\n";
        for (const auto& made : application["folders"]) {
            std::cout << "  folder " << made.get<std::string>() << "\n";
        }
        for (const auto& made : application["files"]) {
            std::cout << "  file   " << made.get<std::string>() << "\n";
        }
    }
    return 0;
}

int show_devices(bool json) {
    // Every device is asked at once, so that one that does not answer costs the time of one
    // answer's limit and hides none of the others.
    std::vector<std::future<std::optional<Json>>> asked;
    for (const auto& registered : registered_devices()) {
        asked.push_back(std::async(std::launch::async, running_device, registered));
    }
    Json devices = Json::array();
    for (auto& answer : asked) {
        if (auto device = answer.get()) {
            devices.push_back(std::move(*device));
        }
    }
    if (json) {
        std::cout << devices.dump() << "\n";
        return 0;
    }
    std::cout << std::left << std::setw(9) << "PID" << std::setw(15) << "DISPLAY" << std::setw(10)
              << "UPTIME" << std::setw(15) << "STATE"
              << "ROOT\n";
    for (const auto& device : devices) {
        bool answered = device.contains("display");
        std::string display = answered ? device["display"].get<std::string>() +
                                             (device["landscape"].get<bool>() ? " landscape" : "")
                                       : "-";
        std::cout << std::setw(9) << device["server_pid"].get<int>() << std::setw(15) << display
                  << std::setw(10)
                  << (answered ? uptime_text(device["uptime_ms"].get<long long>()) : "-")
                  << std::setw(15) << device["state"].get<std::string>()
                  << device["root"].get<std::string>() << "\n";
    }
    return 0;
}

int debug_process(const fs::path& root, const std::string& process) {
    if (!names_a_process("debug", process)) {
        return 2;
    }
    auto connection = connect_or_report(root);
    auto named = connection ? process_named(*connection, process) : std::nullopt;
    if (!named) {
        return 1;
    }
    // A device program is a host process of the same pid: gdb attaches to it and reads the
    // symbols of its program file and of the client library through /proc.
    std::string pid = std::to_string(named->first);
    std::cout << "debugging " << named->second << " (pid " << pid << ") with gdb" << std::endl;
    std::vector<std::string> words = {"gdb", "-q", "-p", pid};
    std::vector<char*> arguments;
    for (auto& word : words) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);
    execvp("gdb", arguments.data());
    report(std::string("cannot start gdb: ") + std::strerror(errno) +
           " (apt-get install gdb installs it)");
    return 1;
}

} // namespace devsim

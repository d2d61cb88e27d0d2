// Showing the device: status, processes, objects, windows, the log; and waiting for it.
#include "commands.h"

#include "event_log_reader.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace devsim {

namespace {

using Json = nlohmann::ordered_json;

std::string text_of(const Json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// Prints one window on one line, then calls itself for the children one level deeper, each level
// indented by two spaces. Reading a key with [] from a const Json requires that the key exists,
// which is why the optional "vscroll" and "menu_popup" are tested with contains first.
void print_window(const Json& window, int depth) {
    std::cout << std::string(static_cast<std::size_t>(depth) * 2, ' ') << window["hwnd"] << " "
              << text_of(window["class"]) << " \"" << text_of(window["text"])
              << "\" id=" << window["id"] << " rect=" << window["rect"].dump()
              << (window["visible"].get<bool>() ? "" : " hidden")
              << (window["enabled"].get<bool>() ? "" : " disabled")
              << (window["focused"].get<bool>() ? " focused" : "")
              << (window.contains("vscroll") ? " vscroll=" + window["vscroll"].dump() : "")
              << " pid=" << window["pid"] << " proc_pid=" << text_of(window["proc_pid"]);
    if (window.contains("menu_popup")) {
        // An open popup: its items are its children, in menu order.
        std::cout << " highlighted=" << text_of(window["menu_popup"]["highlighted"]);
    }
    std::cout << "\n";
    for (const auto& child : window["children"]) {
        print_window(child, depth + 1);
    }
}

namespace protocol = device::protocol;

void print_text(protocol::QueryTopic what, const Json& document) {
    if (what == protocol::QueryTopic::Status) {
        for (const auto& [key, value] : document.items()) {
            std::cout << key << ": " << text_of(value) << "\n";
        }
    } else if (what == protocol::QueryTopic::Processes) {
        std::cout << std::left << std::setw(8) << "PID" << std::setw(9) << "STATE" << std::setw(6)
                  << "EXIT" << std::setw(8) << "PARENT"
                  << "PATH  CMDLINE\n";
        for (const auto& process : document) {
            std::cout << std::setw(8) << text_of(process["pid"]) << std::setw(9)
                      << text_of(process["state"]) << std::setw(6) << text_of(process["exit_code"])
                      << std::setw(8) << text_of(process["parent"]) << text_of(process["path"])
                      << "  " << text_of(process["cmdline"]) << "\n";
        }
    } else if (what == protocol::QueryTopic::Objects) {
        for (const auto& object : document) {
            std::cout << text_of(object["type"]) << " \"" << text_of(object["name"])
                      << "\" handles=" << object["handles"]
                      << (object["signaled"].get<bool>() ? " signaled" : "") << "\n";
        }
    } else if (what == protocol::QueryTopic::Windows) {
        for (const auto& window : document) {
            print_window(window, 0);
        }
    }
}

} // namespace

int show_query(const std::filesystem::path& root, protocol::QueryTopic what, bool json) {
    auto connection = connect_or_report(root);
    if (!connection) {
        return 1;
    }
    auto reply = connection->transact(device::protocol::QueryRequest{what, 0});
    if (!reply) {
        return report_lost();
    }
    if (json) {
        std::cout << reply->json << "\n";
    } else {
        print_text(what, Json::parse(reply->json));
    }
    return 0;
}

int show_log(const std::filesystem::path& root, bool json, bool follow, std::uint64_t after) {
    auto connection = connect_or_report(root);
    if (!connection) {
        return 1;
    }
    auto reader = EventLogReader::open(device::DeviceLayout{root}.event_log(), after);
    if (!reader) {
        report(reader.failure().message);
        return 1;
    }
    for (;;) {
        for (const auto& line : reader->next_lines()) {
            if (json) {
                std::cout << line << "\n";
            } else {
                std::cout << readable_log_line(line) << "\n";
            }
        }
        std::cout.flush();
        if (!follow) {
            return 0;
        }
        // The server writes an entry to the file before it answers a wait for it.
        device::protocol::WaitForRequest wait;
        wait.target = device::protocol::WaitTarget::LogEvent;
        wait.pattern = "*";
        wait.after_sequence = reader->last_sequence();
        wait.timeout_ms = 60000;
        if (!connection->transact(wait)) {
            follow = false; // the device has stopped: what it wrote last is shown, then no more
        }
    }
}

int wait_for(const std::filesystem::path& root, const WaitOptions& options) {
    if (!(options.timeout_seconds >= 0) || options.timeout_seconds > 24 * 3600) {
        std::cerr << "devsim: the time-out must be between 0 and 86400 seconds\n";
        return 2;
    }
    auto connection = connect_or_report(root);
    if (!connection) {
        return 1;
    }
    if ((options.target == "idle") != options.subject.empty()) {
        std::cerr << "devsim: wait " << options.target
                  << (options.target == "idle" ? " takes nothing after it\n"
                                               : " needs what to wait for\n");
        return 2;
    }
    device::protocol::WaitForRequest wait;
    wait.timeout_ms = static_cast<std::uint32_t>(std::llround(options.timeout_seconds * 1000));
    if (options.target == "idle") {
        wait.target = device::protocol::WaitTarget::Idle;
    } else if (options.target == "exit") {
        wait.target = device::protocol::WaitTarget::ProcessExit;
        char* end = nullptr;
        long pid = std::strtol(options.subject.c_str(), &end, 10);
        if (*end != '\0' || pid <= 0) {
            std::cerr << "devsim: not a process id: " << options.subject << "\n";
            return 2;
        }
        wait.pid = static_cast<std::int32_t>(pid);
    } else if (options.target == "window") {
        wait.target = device::protocol::WaitTarget::Window;
        wait.pattern = options.subject;
    } else if (options.target == "object") {
        wait.target = device::protocol::WaitTarget::NamedObject;
        wait.pattern = options.subject;
        wait.field_filter = options.field;
    } else {
        wait.target = device::protocol::WaitTarget::LogEvent;
        wait.pattern = options.subject;
        wait.field_filter = options.field;
        wait.after_sequence = options.after;
    }
    auto reply = connection->transact(wait);
    if (!reply) {
        return report_lost();
    }
    if (!reply->satisfied) {
        std::cerr << "devsim: " << reply->error << "\n";
        return 1;
    }
    std::cout << reply->json << "\n";
    return 0;
}

} // namespace devsim

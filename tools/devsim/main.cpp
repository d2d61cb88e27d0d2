// devsim: drives a simulated device, for people and for tests.
#include "command_groups.h"
#include "commands.h"
#include "commands_controls.h"
#include "commands_screen.h"
#include "command_words.h"
#include "recording_commands.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace {

std::filesystem::path default_root() {
    const char* from_environment = std::getenv("DEVSIM_ROOT");
    return from_environment != nullptr && *from_environment != '\0' ? from_environment : "device";
}

// The device's own programs are built beside this tool.
std::filesystem::path platform_programs() {
    if (const char* from_environment = std::getenv("DEVSIM_PROGRAMS")) {
        return from_environment;
    }
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return self.parent_path().parent_path() / "device-programs";
}

// DEVSIM_TRACE set to anything but empty or 0 traces as --trace does.
bool trace_from_environment() {
    const char* value = std::getenv("DEVSIM_TRACE");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"devsim: a simulated Windows Mobile device"};
    app.require_subcommand(1);
    // Global options may come before the command or after it: `devsim start --root DIR`.
    app.fallthrough();
    std::string root_text = default_root().string();
    app.add_option("--root", root_text, "the device's folder (default ./device or $DEVSIM_ROOT)")
        ->check([](const std::string& text) {
            return text.empty() ? std::string("the device's folder cannot be empty") : "";
        });
    int result = 0;
    auto root = [&] { return std::filesystem::absolute(root_text).lexically_normal(); };

    devsim::StartOptions start_options;
    auto* start = app.add_subcommand(
        "start", "create the device if new, start its server and shell; a device keeps its "
                 "display profile until it is started with another one");
    start->add_option("--display", start_options.display, "qvga, vga, wqvga or wvga")
        ->check(CLI::IsMember({"qvga", "vga", "wqvga", "wvga"}));
    start->add_flag("--landscape", start_options.landscape, "turn the screen to landscape");
    start->add_flag("--long-hold-delay", start_options.long_hold_delay,
                    "tap-and-hold takes 800 ms instead of 400");
    start->add_flag("--no-shell", start_options.no_shell,
                    "start without the shell and its taskbar");
    start->add_flag("--trace", start_options.trace,
                    "write every request and reply to run/trace.log (also DEVSIM_TRACE=1)");
    start->callback([&] {
        start_options.landscape_given = start->count("--landscape") > 0;
        start_options.trace = start_options.trace || trace_from_environment();
        result = devsim::start_device(root(), start_options, platform_programs());
    });

    app.add_subcommand("stop", "end every device process and the server")->callback([&] {
        result = devsim::stop_device(root());
    });
    app.add_subcommand("reboot", "soft reset: every program ends at once, the files stay, the "
                                 "shell starts again and runs StartUp")
        ->callback([&] { result = devsim::reboot_device(root()); });

    bool json = false;
    auto* status = app.add_subcommand("status", "the device's root, server and display");
    status->add_flag("--json", json);
    status->callback(
        [&] { result = devsim::show_query(root(), device::protocol::QueryTopic::Status, json); });

    std::string package;
    auto* install = app.add_subcommand(
        "install", "hand a CAB archive (or a package folder) to the device's installer; prints "
                   "its pid and returns once it has started (devsim wait exit PID waits for it)");
    install->add_option("PACKAGE", package)->required();
    install->callback([&] { result = devsim::install_package(root(), package); });
    std::string application;
    auto* uninstall = app.add_subcommand(
        "uninstall", "ask the device's installer to remove an installed application; prints its "
                     "pid and returns once it has started");
    uninstall->add_option("NAME", application)->required();
    uninstall->callback([&] { result = devsim::uninstall_application(root(), application); });
    std::string push_source, push_target;
    auto* push = app.add_subcommand(
        "push", "copy a host file or folder onto the device, without the installer");
    push->add_option("HOST-PATH", push_source)->required();
    push->add_option("DEVICE-PATH", push_target)->required();
    push->callback([&] { result = devsim::push_files(root(), push_source, push_target); });

    std::string program;
    auto* run =
        app.add_subcommand("run", "start a device program as the user would; prints its pid. "
                                  "Everything after `run` is PATH and its command line, as "
                                  "given, so global options go before `run`.");
    run->add_option("PATH", program)->required();
    run->prefix_command();
    run->fallthrough(false); // the program's own options are its own, not devsim's
    run->callback([&] {
        std::optional<std::string> parameters;
        for (const auto& word : run->remaining()) {
            parameters = parameters ? *parameters + " " + word : word;
        }
        result = devsim::run_program(root(), program, parameters);
    });

    for (const char* what : {"ps", "objects", "windows"}) {
        auto* query = app.add_subcommand(what, std::string("show the device's ") + what);
        query->add_flag("--json", json);
        query->callback([&, topic = devsim::query_words.at(what)] {
            result = devsim::show_query(root(), topic, json);
        });
    }

    bool follow = false;
    auto* log = app.add_subcommand("log", "the event log");
    log->add_flag("--json", json);
    log->add_flag("--follow", follow, "keep showing new events");
    std::uint64_t log_after = 0;
    log->add_option("--after", log_after, "only events after this sequence number")
        ->check(CLI::NonNegativeNumber);
    log->callback([&] { result = devsim::show_log(root(), json, follow, log_after); });

    std::string event_name;
    auto* signal = app.add_subcommand("signal", "set a named event, as EventModify with EVENT_SET");
    signal->add_option("NAME", event_name)->required();
    signal->callback([&] { result = devsim::signal_event(root(), event_name); });

    devsim::WaitOptions wait_options;
    auto* wait = app.add_subcommand(
        "wait", "block until a process ends (exit PID), a window shows (window CLASS-OR-TEXT), "
                "an event is logged (log EVENT) or a named object exists (object NAME)");
    wait->add_option("WHAT", wait_options.target)
        ->required()
        ->check(CLI::IsMember({"exit", "window", "log", "object"}));
    wait->add_option("SUBJECT", wait_options.subject)->required();
    wait->add_option("--timeout", wait_options.timeout_seconds, "seconds (default 10)");
    wait->add_option("--field", wait_options.field,
                     "log, object: KEY=VALUE the event or object must carry");
    wait->add_option("--after", wait_options.after, "log: only events after this sequence number")
        ->check(CLI::NonNegativeNumber);
    wait->callback([&] { result = devsim::wait_for(root(), wait_options); });

    int x = 0, y = 0, milliseconds = 1000;
    auto* tap = app.add_subcommand("tap", "put the stylus down and lift it at a screen point");
    tap->add_option("X", x)->required();
    tap->add_option("Y", y)->required();
    tap->callback([&] { result = devsim::tap(root(), x, y); });
    auto* double_tap = app.add_subcommand("dbltap", "tap twice at a screen point: a double tap");
    double_tap->add_option("X", x)->required();
    double_tap->add_option("Y", y)->required();
    double_tap->callback([&] { result = devsim::tap(root(), x, y, 2); });
    auto* hold = app.add_subcommand("hold", "hold the stylus down at a screen point");
    hold->add_option("X", x)->required();
    hold->add_option("Y", y)->required();
    hold->add_option("--ms", milliseconds, "how long (default 1000)");
    hold->callback([&] { result = devsim::hold(root(), x, y, milliseconds); });
    std::string action;
    auto* stylus = app.add_subcommand("stylus", "one stylus action at a screen point");
    stylus->add_option("ACTION", action)
        ->required()
        ->check(CLI::IsMember(devsim::words_of(devsim::stylus_words)));
    stylus->add_option("X", x)->required();
    stylus->add_option("Y", y)->required();
    stylus->callback([&] { result = devsim::stylus(root(), action, x, y); });

    std::string window, message, wparam, lparam;
    auto* send =
        app.add_subcommand("send", "send a message to a window from outside; prints the result");
    send->add_option("HWND", window)->required();
    send->add_option("MSG", message)->required();
    send->add_option("WPARAM", wparam)->required();
    send->add_option("LPARAM", lparam)->required();
    send->callback([&] { result = devsim::send_message(root(), window, message, wparam, lparam); });

    std::string shell_action;
    auto* shell =
        app.add_subcommand("shell", "stop or start the shell, or make it re-create its taskbar");
    shell->add_option("COMMAND", shell_action)
        ->required()
        ->check(CLI::IsMember(devsim::words_of(devsim::shell_words)));
    shell->callback(
        [&] { result = devsim::shell_command(root(), devsim::shell_words.at(shell_action)); });

    std::string fault;
    unsigned fault_count = 1;
    auto* fail = app.add_subcommand(
        "fault", "make the device fail on purpose: the next menu bars cannot be made (menu-bar), "
                 "files opened for writing cannot be created (read-only), find the storage full "
                 "(disk-full) or stop for good at their first write (stall-write)");
    fail->add_option("WHAT", fault)
        ->required()
        ->check(CLI::IsMember(devsim::words_of(devsim::fault_words)));
    fail->add_option("--count", fault_count, "how many times (default 1; 0 ends it)")
        ->check(CLI::NonNegativeNumber);
    fail->callback(
        [&] { result = devsim::inject_fault(root(), devsim::fault_words.at(fault), fault_count); });

    std::string orientation;
    auto* rotate = app.add_subcommand(
        "rotate", "turn the screen: full-screen dialogs are resized to the new space");
    rotate->add_option("ORIENTATION", orientation)
        ->required()
        ->check(CLI::IsMember(devsim::words_of(devsim::orientation_words)));
    rotate->callback(
        [&] { result = devsim::rotate_screen(root(), devsim::orientation_words.at(orientation)); });

    std::string reply;
    auto* answer = app.add_subcommand("answer", "answer the open message box");
    answer->add_option("ANSWER", reply)
        ->required()
        ->check(CLI::IsMember(devsim::words_of(devsim::answer_words)));
    answer->callback([&] { result = devsim::answer(root(), reply); });

    std::string key_name;
    auto* key =
        app.add_subcommand("key", "press a key: back, left-soft, right-soft, enter, up, down, "
                                  "page-up, page-down, home or end");
    key->add_option("KEY", key_name)
        ->required()
        ->check(CLI::IsMember(devsim::words_of(devsim::key_words)));
    key->callback([&] { result = devsim::press_key(root(), devsim::key_words.at(key_name)); });
    std::string typed_text;
    auto* type =
        app.add_subcommand("type", "type text into the focused control, a character at a time");
    type->add_option("TEXT", typed_text)->required();
    type->callback([&] { result = devsim::type_text(root(), typed_text); });
    std::string window_text, control_id;
    auto* click = app.add_subcommand(
        "click", "tap the middle of a control of the top-level window with that text");
    click->add_option("WINDOW-TEXT", window_text)->required();
    click->add_option("CONTROL-ID", control_id)->required();
    click->callback([&] { result = devsim::click_control(root(), window_text, control_id); });
    std::string item_text;
    bool double_tap_item = false;
    auto* select = app.add_subcommand(
        "select", "tap the item with that text in a list box of the top-level window with that "
                  "text, scrolled into view first");
    select->add_option("WINDOW-TEXT", window_text)->required();
    select->add_option("CONTROL-ID", control_id)->required();
    select->add_option("ITEM-TEXT", item_text)->required();
    select->add_flag("--double", double_tap_item, "double-tap the item");
    select->callback([&] {
        result = devsim::select_item(root(), window_text, control_id, item_text, double_tap_item);
    });
    std::vector<std::string> menu_labels;
    auto* menu = app.add_subcommand(
        "menu", "tap the front menu bar's soft key with the first label, then the popup items "
                "with the next ones, in order");
    menu->add_option("LABEL", menu_labels)->required();
    menu->callback([&] { result = devsim::choose_menu(root(), menu_labels); });
    auto* close =
        app.add_subcommand("close", "send WM_CLOSE to the top-level window with that text");
    close->add_option("WINDOW-TEXT", window_text)->required();
    close->callback([&] { result = devsim::close_window(root(), window_text); });

    auto* erase = app.add_subcommand(
        "erase", "stop the device and return its folder to a fresh device's state");
    erase->callback([&] { result = devsim::erase_device(root(), platform_programs()); });

    std::string device_path, host_path;
    auto* pull = app.add_subcommand("pull", "copy a file or folder off the device");
    pull->add_option("DEVICE-PATH", device_path)->required();
    pull->add_option("HOST-PATH", host_path)->required();
    pull->callback([&] { result = devsim::pull(root(), device_path, host_path); });

    std::string recording;
    bool stop_recording = false;
    auto* record = app.add_subcommand(
        "record", "record the device's input into FILE as devsim commands, until Ctrl-C, "
                  "SIGTERM or record --stop");
    record->add_option("FILE", recording);
    record->add_flag("--stop", stop_recording, "end the device's running recording");
    record->callback([&] {
        if (stop_recording != recording.empty()) {
            devsim::report("record takes FILE, or --stop alone");
            result = 2;
            return;
        }
        result =
            stop_recording ? devsim::stop_recording(root()) : devsim::record(root(), recording);
    });
    bool fast = false;
    auto* replay = app.add_subcommand("replay", "give a recording's commands with their pauses");
    replay->add_option("FILE", recording)->required();
    replay->add_flag("--fast", fast, "leave out the pauses, except while the stylus is down");
    replay->callback([&] { result = devsim::replay(root(), recording, fast); });

    std::string picture;
    int scale = 1;
    auto* screenshot = app.add_subcommand("screenshot", "write the screen as a PNG picture");
    screenshot->add_option("FILE", picture)->required();
    screenshot->add_option("--scale", scale, "each device pixel as N x N pixels (1 to 8)")
        ->check(CLI::Range(1, 8));
    screenshot->callback([&] { result = devsim::take_screenshot(root(), picture, scale); });
    int port = 0;
    auto* view = app.add_subcommand(
        "view", "serve the live screen to a browser on 127.0.0.1 until the device stops");
    view->add_option("--port", port, "the port (default: a free one)")->check(CLI::Range(0, 65535));
    view->callback([&] { result = devsim::serve_view(root(), port); });

    devsim::group_commands(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        int code = app.exit(error);
        return code == 0 ? 0 : 2;
    }
    return result;
}

// The table of the device tool's commands. A new command is one entry here and its function.
#include "command_table.h"

#include "../device/command_words.h"
#include "../commands/device.h"
#include "../commands/files.h"
#include "../commands/programs.h"
#include "../commands/queries.h"
#include "../commands/input.h"
#include "../device/requests.h"
#include "../commands/controls.h"
#include "../commands/screen.h"
#include "../commands/snapshot.h"
#include "checks/expect.h"
#include "../recording/record_commands.h"
#include "../testing/test_command.h"
#include "mark_command.h"
#include "replay_command.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace devsim {

namespace {

namespace protocol = device::protocol;

// These double as the headings of the help and of the reference. command_groups compares only
// neighbours in the table, so the commands of one group must stand together there.
constexpr const char* device_group = "The device";
constexpr const char* files_group = "Files and programs";
constexpr const char* input_group = "Input, as a person gives it";
constexpr const char* recording_group = "Recording and replaying input";
constexpr const char* looking_group = "Looking at the device";
constexpr const char* testing_group = "Testing programs from outside";

// The longest hold.
constexpr long long longest_hold_ms = 600000;

// `what` completes the help sentence: "the status" gives "print the status as JSON instead of
// aligned text". Every command with this option reads it back with flag("--json").
OptionSpec json_option(std::string what) {
    return {"--json", "print " + std::move(what) + " as JSON instead of aligned text",
            OptionKind::Flag};
}
// The values follow the field order of OptionSpec: name, help, kind, required, choices, lowest,
// highest. The empty braces are the choices, which have to be there to reach the range behind
// them. The range is symmetric, so negative coordinates are accepted too.
OptionSpec coordinate(std::string name, std::string help) {
    return {std::move(name),   std::move(help), OptionKind::Number, true, {},
            -coordinate_limit, coordinate_limit};
}
// Required means the parser refuses the command without it, so the command's function need not
// test whether it was given. It may still be an empty text.
OptionSpec required_text(std::string name, std::string help) {
    return {std::move(name), std::move(help), OptionKind::Text, true};
}
// The choices come from the same map that some commands later search with at(). A word outside the
// map is refused while the command line is parsed, before at() could throw for it. A word added to
// the map therefore needs no change in the table.
template <typename Value>
OptionSpec required_word(std::string name, std::string help,
                         const std::map<std::string, Value>& words) {
    return {std::move(name), std::move(help), OptionKind::Text, true, words_of(words)};
}
// The functions in the table read the option back by this exact name. A name spelt differently
// there would be no error: text() would just give an empty string.
OptionSpec window_text_option() {
    return required_text("WINDOW-TEXT", "the text (title) of the top-level window");
}
// The kind is Text, not Number, so no range check runs while parsing and the command receives the
// id as it was typed, in decimal or hexadecimal.
OptionSpec control_id_option() {
    return required_text("CONTROL-ID", "the control's id, in decimal or 0x hexadecimal");
}

// Shared by the commands that show one topic of the device's state. Each of them must have
// json_option in its entry, or --json would be refused before it got here.
int query(const Arguments& arguments, protocol::QueryTopic topic) {
    return show_query(arguments.root, topic, arguments.flag("--json"));
}

int run_start(const Arguments& arguments) {
    StartOptions options;
    // The option has no fallback in the table, so an empty text means it was not given. The field
    // then stays as StartOptions sets it, which lets the device keep its own display.
    if (const std::string& display = arguments.text("--display"); !display.empty()) {
        options.display = display;
    }
    options.landscape = arguments.flag("--landscape");
    // The flag can only ask for landscape. Its absence is passed on as "not given" rather than as
    // a wish for portrait, so that the start can tell the two apart.
    options.landscape_given = options.landscape;
    options.long_hold_delay = arguments.flag("--long-hold-delay");
    options.no_shell = arguments.flag("--no-shell");
    // Unset, empty and "0" leave tracing to the flag; any other value turns it on, even "no". The
    // null test has to come first, because a string_view cannot be made from a null pointer.
    const char* traced = std::getenv("DEVSIM_TRACE");
    options.trace = arguments.flag("--trace") ||
                    (traced != nullptr && *traced != '\0' && std::string_view(traced) != "0");
    return start_device(arguments.root, options, platform_programs());
}

int run_log(const Arguments& arguments) {
    LogOptions options;
    options.json = arguments.flag("--json");
    options.follow = arguments.flag("--follow");
    // The option's range starts at 0 and ends at the largest signed 64-bit number, so the cast to
    // unsigned changes no value. Not given, it is 0 by its fallback.
    options.after = static_cast<std::uint64_t>(arguments.number("--after"));
    options.event = arguments.text("--event");
    // The fallback is 0 here as well, so without --pid the filter holds 0, not an empty value.
    options.pid = arguments.number("--pid");
    options.since = arguments.text("--since");
    // --field may be repeated, so the whole list is taken; text() would give only the first one.
    // Without the option the list is empty.
    options.fields = arguments.words("--field");
    return show_log(arguments.root, options);
}

// Nothing is checked here beyond what the parser did: SUBJECT is optional in the table because
// idle takes none, so it can arrive empty for the other targets too.
int run_wait(const Arguments& arguments) {
    WaitOptions options;
    options.target = arguments.text("WHAT");
    options.subject = arguments.text("SUBJECT");
    options.timeout_seconds = arguments.decimal("--timeout");
    options.field = arguments.text("--field");
    options.after = static_cast<std::uint64_t>(arguments.number("--after"));
    return wait_for(arguments.root, options);
}

int run_snapshot(const Arguments& arguments) {
    const std::string& action = arguments.text("ACTION");
    const std::string& name = arguments.text("NAME");
    // True for exactly the two wrong forms. With list and a name the sides are true and false;
    // with save, load or delete and no name they are false and true. The right forms have equal
    // sides and pass.
    if ((action == "list") != name.empty()) {
        report(action == "list" ? "snapshot list takes no NAME"
                                : "snapshot " + action + " needs the snapshot's NAME");
        // 2 is also what run_command_line gives for words it cannot parse, so a script sees one
        // exit code for both kinds of wrong usage.
        return 2;
    }
    if (action == "list") {
        return list_snapshots(arguments.root);
    }
    if (action == "save") {
        return save_snapshot(arguments.root, name);
    }
    // Only load and delete are left at this point, since the table's choices admit four actions
    // and two have returned. A fifth action added to the choices would end up deleting the
    // snapshot unless it is handled before this line.
    return action == "load" ? load_snapshot(arguments.root, name)
                            : delete_snapshot(arguments.root, name);
}

// The table's tap passes 1 and dbltap passes 2. Both declare X and Y through coordinate(), whose
// range check has run before the values are narrowed to int here.
int run_point(const Arguments& arguments, int taps) {
    return tap(arguments.root, static_cast<int>(arguments.number("X")),
               static_cast<int>(arguments.number("Y")), taps);
}

int run_record(const Arguments& arguments) {
    const std::string& file = arguments.text("FILE");
    bool stopping = arguments.flag("--stop");
    // The two must differ in effect: --stop alone gives true and true, FILE alone gives false and
    // false, and both pass. Both together give true and false, neither gives false and true, and
    // both of those are refused.
    if (stopping != file.empty()) {
        report("record takes FILE, or --stop alone");
        return 2;
    }
    return stopping ? stop_recording(arguments.root) : record(arguments.root, file);
}

// The single source for parsing, help and reference, in the order in which they are shown. Fields
// stand in a fixed order: name, group, help, options, use in a recording, function. An option's
// trailing fields may be left out, but one further back, such as the fallback, needs all those
// before it filled in. The vector is const, so pointers to its entries stay valid while the
// program runs.
const std::vector<Command> commands = {
    {"start",
     device_group,
     "create the device if new, start its server and shell; returns once the taskbar shows. A "
     "device keeps its display profile (ROOT/display) until it is started with another one, "
     "which a running device refuses",
     {{"--display",
       "the display, portrait unless --landscape is given (default: the device's own, qvga "
       "for a new one)",
       OptionKind::Text,
       false,
       {"qvga", "vga", "wqvga", "wvga"}},
      {"--landscape", "turn the screen to landscape", OptionKind::Flag},
      {"--long-hold-delay", "tap-and-hold takes 800 ms instead of 400", OptionKind::Flag},
      {"--no-shell", "start without the shell and its taskbar", OptionKind::Flag},
      {"--trace", "write every request and reply to run/trace.log (also DEVSIM_TRACE=1)",
       OptionKind::Flag}},
     InRecording::No,
     run_start},
    {"stop",
     device_group,
     "end every device process and the server",
     {},
     InRecording::No,
     [](const Arguments& arguments) { return stop_device(arguments.root); }},
    {"reboot",
     device_group,
     "the soft reset: every program ends at once, as on a power cycle; the files stay, the shell "
     "starts again and runs StartUp; returns once the taskbar shows",
     {},
     InRecording::No,
     [](const Arguments& arguments) { return reboot_device(arguments.root); }},
    {"status",
     device_group,
     "the device's root, server and display",
     {json_option("the status")},
     InRecording::No,
     [](const Arguments& arguments) { return query(arguments, protocol::QueryTopic::Status); }},
    {"devices",
     device_group,
     "every device running on this machine: its root, display, server pid and uptime",
     {json_option("the devices")},
     InRecording::No,
     [](const Arguments& arguments) { return show_devices(arguments.flag("--json")); }},
    {"erase",
     device_group,
     "stop the device and return its folder to a fresh device's state",
     {},
     InRecording::No,
     [](const Arguments& arguments) { return erase_device(arguments.root, platform_programs()); }},
    {"snapshot",
     device_group,
     "keep the stopped device's files and display under a name (save), put them back in place "
     "of the device's (load; the next start boots from them), list or delete them",
     {{"ACTION", "what to do", OptionKind::Text, true, {"save", "load", "list", "delete"}},
      {"NAME", "the snapshot's name: letters, digits, '.', '-' and '_' (save, load, delete)",
       OptionKind::Text}},
     InRecording::No,
     run_snapshot},
    {"install",
     files_group,
     "hand a CAB archive (or a package folder) to the device's installer; prints its pid and "
     "returns once it has started (devsim wait exit PID waits for it)",
     {required_text("PACKAGE", "the host path of the .cab archive or the package folder")},
     InRecording::Input,
     [](const Arguments& arguments) {
         return install_package(arguments.root, arguments.text("PACKAGE"));
     }},
    {"uninstall",
     files_group,
     "ask the device's installer to remove an installed application; prints its pid and returns "
     "once it has started",
     {required_text("NAME", "the application's name, as devsim apps lists it")},
     InRecording::Input,
     [](const Arguments& arguments) {
         return uninstall_application(arguments.root, arguments.text("NAME"));
     }},
    {"apps",
     files_group,
     "the installed applications with their folders and files, from the installer's records",
     {json_option("the applications")},
     InRecording::No,
     [](const Arguments& arguments) {
         return show_apps(arguments.root, arguments.flag("--json"));
     }},
    {"ls",
     files_group,
     "list a device folder (or one file): each entry's attributes as the device reports them "
     "(d folder, r read-only, h hidden, s system, a archive), size and name",
     {required_text("DEVICE-PATH", "the device folder or file; \\ is the whole file system"),
      json_option("the entries, with their attributes as a number")},
     InRecording::No,
     [](const Arguments& arguments) {
         return list_device_files(arguments.root, arguments.text("DEVICE-PATH"),
                                  arguments.flag("--json"));
     }},
    {"push",
     files_group,
     "copy a host file or folder onto the device, without the installer",
     {required_text("HOST-PATH", "the host file or folder"),
      required_text("DEVICE-PATH", "the device folder it goes into, or the file it becomes")},
     InRecording::Input,
     [](const Arguments& arguments) {
         return push_files(arguments.root, arguments.text("HOST-PATH"),
                           arguments.text("DEVICE-PATH"));
     }},
    {"pull",
     files_group,
     "copy a file or folder off the device",
     {required_text("DEVICE-PATH", "the device file or folder"),
      required_text("HOST-PATH", "the host folder it goes into, or the file it becomes; - writes "
                                 "a file to standard output")},
     InRecording::No,
     [](const Arguments& arguments) {
         return pull(arguments.root, arguments.text("DEVICE-PATH"), arguments.text("HOST-PATH"));
     }},
    {"run",
     files_group,
     "start a device program as the user would; prints its pid. Every word after PATH is the "
     "program's, so global options go before run",
     {required_text("PATH", "the program's device path, such as '\\Windows\\tmail.exe'"),
      {"WORDS",
       "the program's command line: each word arrives whole, quoted as device programs "
       "read quotes",
       OptionKind::Rest}},
     InRecording::Input,
     [](const Arguments& arguments) {
         // WORDS is not filled by the parser: split_rest takes the words off before parsing and
         // they are put in afterwards. That is why `run PATH --help` hands --help to the program.
         // With nothing after PATH the list is empty.
         return run_program(arguments.root, arguments.text("PATH"), arguments.words("WORDS"));
     }},
    {"deploy",
     files_group,
     "copy a device program built on this host into a device folder, with the client library "
     "it finds beside it, and start it; prints its pid",
     {required_text("PROGRAM", "the host program file, such as build/Hello.exe"),
      required_text("DEVICE-FOLDER", "the device folder it goes into, such as '\\Program "
                                     "Files\\Hello'")},
     InRecording::No,
     [](const Arguments& arguments) {
         return deploy_program(arguments.root, arguments.text("PROGRAM"),
                               arguments.text("DEVICE-FOLDER"));
     }},
    {"kill",
     files_group,
     "end a device process at once, as TerminateProcess does: no messages, its windows destroyed",
     {required_text("PROCESS", "the process: its pid, or the device path of the one program "
                               "running from it (as a recording names it)"),
      {"--exit-code",
       "the exit code it ends with",
       OptionKind::Number,
       false,
       {},
       -0x80000000LL,
       0x7fffffff,
       "1"}},
     InRecording::Input,
     [](const Arguments& arguments) {
         // The option's range is exactly that of a 32-bit int, -0x80000000 to 0x7fffffff, so the
         // cast keeps every accepted value. The fallback makes it 1 when the option is not given.
         return kill_process(arguments.root, arguments.text("PROCESS"),
                             static_cast<int>(arguments.number("--exit-code")));
     }},
    {"debug",
     files_group,
     "start the host's gdb attached to a device program, with its symbols: device programs are "
     "host processes of the same pid (attaching needs root, or kernel.yama.ptrace_scope 0)",
     {required_text("PROCESS", "the process: its pid, or the device path of the one program "
                               "running from it")},
     InRecording::No,
     [](const Arguments& arguments) {
         return debug_process(arguments.root, arguments.text("PROCESS"));
     }},
    {"tap",
     input_group,
     "put the stylus down and lift it at a screen point",
     {coordinate("X", "pixels from the screen's left edge"),
      coordinate("Y", "pixels from the screen's top edge")},
     InRecording::Input,
     [](const Arguments& arguments) { return run_point(arguments, 1); }},
    {"dbltap",
     input_group,
     "tap twice at a screen point: a double tap",
     {coordinate("X", "pixels from the screen's left edge"),
      coordinate("Y", "pixels from the screen's top edge")},
     InRecording::Input,
     [](const Arguments& arguments) { return run_point(arguments, 2); }},
    {"hold",
     input_group,
     "hold the stylus down at a screen point",
     {coordinate("X", "pixels from the screen's left edge"),
      coordinate("Y", "pixels from the screen's top edge"),
      {"--ms",
       "how long, in milliseconds",
       OptionKind::Number,
       false,
       {},
       0,
       longest_hold_ms,
       "1000"}},
     InRecording::Input,
     [](const Arguments& arguments) {
         // --ms is at most longest_hold_ms, 600000, which fits an int easily. Without the option
         // its fallback gives a hold of 1000 ms.
         return hold(arguments.root, static_cast<int>(arguments.number("X")),
                     static_cast<int>(arguments.number("Y")),
                     static_cast<int>(arguments.number("--ms")));
     }},
    {"stylus",
     input_group,
     "one stylus action at a screen point",
     {required_word("ACTION", "put down, moved or lifted", stylus_words),
      coordinate("X", "pixels from the screen's left edge"),
      coordinate("Y", "pixels from the screen's top edge")},
     InRecording::Input,
     [](const Arguments& arguments) {
         // The word itself is passed on, not its value in stylus_words; the map serves here only
         // to give the choices. key, rotate, shell and fault look the value up instead.
         return stylus(arguments.root, arguments.text("ACTION"),
                       static_cast<int>(arguments.number("X")),
                       static_cast<int>(arguments.number("Y")));
     }},
    {"key",
     input_group,
     "press a hardware key",
     {required_word("KEY", "the key", key_words)},
     InRecording::Input,
     [](const Arguments& arguments) {
         // at() throws for an unknown word, but none gets here from the command line: the choices
         // of KEY are made from this same map.
         return press_key(arguments.root, key_words.at(arguments.text("KEY")));
     }},
    {"type",
     input_group,
     "type text into the focused control, a character at a time",
     {required_text("TEXT", "the text, in UTF-8")},
     InRecording::Input,
     [](const Arguments& arguments) { return type_text(arguments.root, arguments.text("TEXT")); }},
    {"click",
     input_group,
     "tap the middle of a control of the top-level window with that text; refused when the "
     "point is covered or off the screen",
     {window_text_option(), control_id_option()},
     InRecording::Input,
     [](const Arguments& arguments) {
         // CONTROL-ID goes on as text, so a malformed number is for click_control to deal with,
         // not the parser.
         return click_control(arguments.root, arguments.text("WINDOW-TEXT"),
                              arguments.text("CONTROL-ID"));
     }},
    {"select",
     input_group,
     "tap the item with that text in a list box of the top-level window with that text, "
     "scrolled into view first",
     {window_text_option(),
      control_id_option(),
      required_text("ITEM-TEXT", "the item's whole text"),
      {"--double", "double-tap the item", OptionKind::Flag}},
     InRecording::Input,
     [](const Arguments& arguments) {
         return select_item(arguments.root, arguments.text("WINDOW-TEXT"),
                            arguments.text("CONTROL-ID"), arguments.text("ITEM-TEXT"),
                            arguments.flag("--double"));
     }},
    {"menu",
     input_group,
     "tap the front menu bar's soft key with the first label, then the popup items with the next "
     "ones, in order",
     {{"LABEL", "the soft key's label, then each popup item's", OptionKind::Words, true}},
     InRecording::No,
     [](const Arguments& arguments) {
         // LABEL takes one or more words, and their order matters: the first is the soft key, the
         // rest lead through the popups. A label with a space in it must be quoted in the shell to
         // arrive as one word.
         return choose_menu(arguments.root, arguments.words("LABEL"));
     }},
    {"answer",
     input_group,
     "answer the open message box",
     {required_word("ANSWER", "the button", answer_words)},
     InRecording::Input,
     [](const Arguments& arguments) { return answer(arguments.root, arguments.text("ANSWER")); }},
    {"close",
     input_group,
     "send WM_CLOSE to the top-level window with that text",
     {window_text_option()},
     InRecording::No,
     [](const Arguments& arguments) {
         return close_window(arguments.root, arguments.text("WINDOW-TEXT"));
     }},
    {"rotate",
     input_group,
     "turn the screen: full-screen dialogs are resized to the new space",
     {required_word("ORIENTATION", "the way the screen stands", orientation_words)},
     InRecording::Input,
     [](const Arguments& arguments) {
         return rotate_screen(arguments.root, orientation_words.at(arguments.text("ORIENTATION")));
     }},
    {"record",
     recording_group,
     "record the device's input into FILE as devsim commands, until Ctrl-C, SIGTERM or record "
     "--stop",
     {{"FILE", "the recording to write", OptionKind::Text},
      {"--stop", "end the device's running recording", OptionKind::Flag}},
     InRecording::No,
     run_record},
    {"mark",
     recording_group,
     "while recording: the screen as it is now becomes the recording's golden picture NAME for "
     "the device's display (beside it, in STEM.screens/DISPLAY/NAME.png), and the recording "
     "checks it there with expect screen NAME",
     {required_text("NAME", "the screen's name: letters, digits, '.', '-' and '_'")},
     InRecording::No,
     [](const Arguments& arguments) {
         return mark_screen(arguments.root, arguments.text("NAME"));
     }},
    {"replay",
     recording_group,
     "give a recording's commands with their pauses; stops at the first command refused or "
     "check failed, said as FILE:LINE",
     {required_text("FILE", "the recording"),
      {"--fast",
       "leave out the pauses, except while the stylus is down, and wait for the device to be "
       "idle before each command instead",
       OptionKind::Flag},
      {"--results",
       "the folder where a screen check that fails leaves the golden picture, the screen and "
       "the difference (default: beside the golden picture)",
       OptionKind::Text},
      {"--update", "screen checks write the screen as their golden picture instead",
       OptionKind::Flag}},
     InRecording::No,
     [](const Arguments& arguments) {
         // These fill the replay options by position: fast, results folder, update. Two of them
         // are flags, so swapping them would still compile. An empty folder text means that none
         // was given.
         return replay(
             arguments.root, arguments.text("FILE"),
             {arguments.flag("--fast"), arguments.text("--results"), arguments.flag("--update")});
     }},
    {"expect",
     recording_group,
     "check the device, in a recording or on its own; fails, saying what differs, unless: "
     "window TEXT-OR-CLASS shows (a message box by its caption too); control WINDOW ID FIELD VALUE "
     "has that text, checked "
     "(checked, unchecked, indeterminate), selection (the selected item's text) or enabled "
     "(true, false); file DEVICE-PATH holds --text T, has --sha256 H or is --missing; log EVENT "
     "FIELD=VALUE... was logged (in a recording: since its replay began); screen NAME is the "
     "golden picture (in a recording: NAME for the device's display, beside it; on its own: the "
     "PNG file NAME)",
     {{"WHAT",
       "what to check",
       OptionKind::Text,
       true,
       {"window", "control", "file", "log", "screen"}},
      {"SUBJECT", "the words of the check, as above", OptionKind::Words, true},
      {"--text", "file: the text it holds (UTF-16 files as text)", OptionKind::Text},
      {"--sha256", "file: the SHA-256 of its bytes, in hexadecimal", OptionKind::Text},
      {"--missing", "file: there is no such file", OptionKind::Flag},
      {"--tolerance",
       "screen: how far each colour channel of a pixel may differ, for a drawing with a reason "
       "to vary",
       OptionKind::Number,
       false,
       {},
       0,
       255,
       "0"}},
     InRecording::Check,
     [](const Arguments& arguments) {
         // The default CheckPlace is what makes this the command-line form. Its golden folder is
         // empty, so a screen's NAME is used as a file path; its log position is 0 and it does not
         // update the golden picture.
         auto failure = run_check(arguments.root, arguments, CheckPlace{});
         if (failure) {
             report(*failure);
         }
         // A failed check exits with 1, which keeps it apart from the 2 of a command line that
         // does not parse. Wrong words that only the check itself notices, such as `expect file`
         // with two paths, are reported as a failure and so exit with 1 too.
         return failure ? 1 : 0;
     }},
    {"test",
     recording_group,
     "run recordings as tests, each on a fresh device of its own (replay --fast), several at "
     "once; prints each result and a summary, exits with 0 only when all pass",
     {{"PATH", "a recording, or a folder: every .txt file under it", OptionKind::Words, true},
      {"--jobs",
       "how many at once (default: the machine's processors)",
       OptionKind::Number,
       false,
       {},
       1,
       256},
      {"--display",
       "the display forms each recording runs in, separated by commas; NAME-landscape turns one",
       OptionKind::Text,
       false,
       {},
       0,
       0,
       "qvga"},
      {"--landscape", "every display form turned to landscape", OptionKind::Flag},
      {"--snapshot", "each device starts from this snapshot of the --root device, not erased",
       OptionKind::Text},
      {"--junit", "write the results as JUnit XML to this file", OptionKind::Text},
      {"--results",
       "keep in this folder, for each failed test, its output, log, last screen, video and a "
       "differing screen's golden, actual and difference pictures",
       OptionKind::Text},
      {"--update", "screen checks write their golden pictures from the screen", OptionKind::Flag},
      {"--shard",
       "run only share I of N (I from 1 to N); without it GTEST_SHARD_INDEX (from 0) and "
       "GTEST_TOTAL_SHARDS choose it",
       OptionKind::Text}},
     InRecording::No,
     [](const Arguments& arguments) {
         TestOptions options;
         options.paths = arguments.words("PATH");
         // With --snapshot this is the device whose snapshot the tests start from; the tests run
         // on devices of their own.
         options.root = arguments.root;
         options.snapshot = arguments.text("--snapshot");
         // --jobs has no fallback, so without it number() gives 0. The option's own range is 1 to
         // 256, so 0 cannot have been typed and can stand for "not given".
         options.jobs = static_cast<unsigned>(arguments.number("--jobs"));
         // Still one text with its commas, "qvga" by default. The parser does not check the names
         // in it. The zeros before the fallback in the entry only fill the range fields, which are
         // not used for a text option.
         options.displays = arguments.text("--display");
         options.landscape = arguments.flag("--landscape");
         options.junit = arguments.text("--junit");
         options.results = arguments.text("--results");
         options.update = arguments.flag("--update");
         options.shard = arguments.text("--shard");
         return run_tests(options);
     }},
    {"ps",
     looking_group,
     "the device's processes: pid, state, exit code, parent, path and command line",
     {json_option("the processes")},
     InRecording::No,
     [](const Arguments& arguments) { return query(arguments, protocol::QueryTopic::Processes); }},
    {"objects",
     looking_group,
     "the device's named kernel objects and their handles",
     {json_option("the objects")},
     InRecording::No,
     [](const Arguments& arguments) { return query(arguments, protocol::QueryTopic::Objects); }},
    {"windows",
     looking_group,
     "the window tree, top-level windows first in z-order",
     {json_option("the tree")},
     InRecording::No,
     [](const Arguments& arguments) { return query(arguments, protocol::QueryTopic::Windows); }},
    {"log",
     looking_group,
     "the event log, from its file: on a stopped device too",
     {json_option("each entry"),
      {"--follow", "keep showing new entries as they come, until the device stops",
       OptionKind::Flag},
      {"--after",
       "only entries after this sequence number",
       OptionKind::Number,
       false,
       {},
       0,
       0x7fffffffffffffffLL,
       "0"},
      {"--event", "only entries of this event", OptionKind::Text},
      {"--pid", "only entries of this process", OptionKind::Number, false, {}, 0, 0x7fffffff, "0"},
      {"--since",
       "only entries from this sequence number on, or of the last DURATION of the device's time "
       "(500ms, 10s, 5m, 1h)",
       OptionKind::Text},
      {"--field", "only entries whose field KEY has the value VALUE, as KEY=VALUE; repeatable",
       OptionKind::Repeated}},
     InRecording::No,
     run_log},
    {"screenshot",
     looking_group,
     "write the screen as a PNG picture",
     {required_text("FILE", "the picture's host path, ending in .png"),
      {"--scale", "each device pixel as N x N pixels", OptionKind::Number, false, {}, 1, 8, "1"}},
     InRecording::No,
     [](const Arguments& arguments) {
         const std::string& file = arguments.text("FILE");
         // The comparison is exact: "shot.PNG" is refused, and so is a file named just ".png",
         // because a leading dot does not begin an extension. It comes before draw is called, so a
         // wrong name starts no drawing.
         if (std::filesystem::path(file).extension() != ".png") {
             report("screenshot writes PNG pictures: give a FILE ending in .png, not " + file);
             return 2;
         }
         // The scale is handed on as text, since draw takes words. It has passed the range check
         // by now, or is the fallback "1", so it is never empty.
         return draw({"screenshot", arguments.root.string(), file, arguments.text("--scale")});
     }},
    {"screenrecord",
     looking_group,
     "record the screen as it changes into an animated WebP picture, until Ctrl-C, SIGTERM, "
     "--max-seconds or the device's end",
     {required_text("FILE", "the picture's host path, ending in .webp"),
      {"--scale", "each device pixel as N x N pixels", OptionKind::Number, false, {}, 1, 8, "1"},
      {"--max-seconds",
       "stop after this long; 0 records until stopped",
       OptionKind::Decimal,
       false,
       {},
       0,
       86400,
       "0"}},
     InRecording::No,
     [](const Arguments& arguments) {
         const std::string& file = arguments.text("FILE");
         // The same exact comparison as for screenshot, made before a recording starts rather than
         // at its end, when the recorded time would be lost.
         if (std::filesystem::path(file).extension() != ".webp") {
             report("screenrecord writes animated WebP pictures: give a FILE ending in .webp, "
                    "not " +
                    file);
             return 2;
         }
         // The words are positional, so their order must stay as it is. "--max-seconds" is "0"
         // when not given, so the last word is present in either case.
         return draw({"screenrecord", arguments.root.string(), file, arguments.text("--scale"),
                      arguments.text("--max-seconds")});
     }},
    {"view",
     looking_group,
     "serve the live screen to a browser on 127.0.0.1 until the device stops",
     {{"--port", "the port; 0 takes a free one", OptionKind::Number, false, {}, 0, 65535, "0"}},
     InRecording::No,
     [](const Arguments& arguments) {
         // "0" when not given, which asks for a free port.
         return draw({"view", arguments.root.string(), arguments.text("--port")});
     }},
    {"wait",
     looking_group,
     "block until a process ends (exit PID), a window shows (window CLASS-OR-TEXT), an event is "
     "logged (log EVENT), a named object exists (object NAME) or every device program waits for "
     "input with nothing to do (idle); prints it as JSON",
     {{"WHAT",
       "what to wait for",
       OptionKind::Text,
       true,
       {"exit", "window", "log", "object", "idle"}},
      {"SUBJECT",
       "the pid, the window's class or text, the event (* for any) or the object's name; "
       "nothing for idle",
       OptionKind::Text},
      {"--timeout", "seconds before it gives up", OptionKind::Decimal, false, {}, 0, 86400, "10"},
      {"--field", "log, object: KEY=VALUE the event or object must carry", OptionKind::Text},
      {"--after",
       "log: only events after this sequence number",
       OptionKind::Number,
       false,
       {},
       0,
       0x7fffffffffffffffLL,
       "0"}},
     InRecording::Pacing,
     run_wait},
    {"send",
     testing_group,
     "send a message to a window from outside; prints the result",
     {required_text("HWND", "the window's handle, as windows lists it"),
      required_text("MSG", "the message's number, or its name (WM_CLOSE)"),
      required_text("WPARAM", "a number, in decimal or 0x hexadecimal"),
      required_text("LPARAM", "a number, in decimal or 0x hexadecimal")},
     InRecording::No,
     [](const Arguments& arguments) {
         // All four go on as typed. MSG may be a name instead of a number, and the others may be
         // hexadecimal, so none of them is a Number option with a range.
         return send_message(arguments.root, arguments.text("HWND"), arguments.text("MSG"),
                             arguments.text("WPARAM"), arguments.text("LPARAM"));
     }},
    {"signal",
     testing_group,
     "set a named event, as EventModify with EVENT_SET",
     {required_text("NAME", "the event's name")},
     InRecording::No,
     [](const Arguments& arguments) {
         return signal_event(arguments.root, arguments.text("NAME"));
     }},
    {"shell",
     testing_group,
     "stop or start the shell, or make it re-create its taskbar",
     {required_word("COMMAND", "what the shell does", shell_words)},
     InRecording::No,
     [](const Arguments& arguments) {
         // The choices of COMMAND come from shell_words, so at() finds every word that the parser
         // accepted.
         return shell_command(arguments.root, shell_words.at(arguments.text("COMMAND")));
     }},
    {"fault",
     testing_group,
     "make the device fail on purpose: the next menu bars cannot be made (menu-bar), files opened "
     "for writing cannot be created (read-only), find the storage full (disk-full) or stop for "
     "good at their first write (stall-write)",
     {required_word("WHAT", "the failure", fault_words),
      {"--count",
       "how many times; 0 ends it",
       OptionKind::Number,
       false,
       {},
       0,
       0xffffffffLL,
       "1"}},
     InRecording::No,
     [](const Arguments& arguments) {
         // The range ends at 0xffffffff, the largest value of a 32-bit unsigned, so the cast loses
         // nothing. Not given, the count is 1, so the fault happens once; an explicit 0 takes it
         // back.
         return inject_fault(arguments.root, fault_words.at(arguments.text("WHAT")),
                             static_cast<unsigned>(arguments.number("--count")));
     }},
};

// Lives as long as the program, so that words() can return a reference even for an option that was
// not given.
const std::vector<std::string> no_words;

// The fewest insertions, deletions, substitutions and swaps of two neighbouring letters that turn
// one word into the other: a swap is one slip of the fingers ("lgo" for "log").
std::size_t edit_distance(std::string_view from, std::string_view to) {
    // rows[line][column] is the distance between the first `line` letters of `from` and the first
    // `column` letters of `to`. The extra row and column stand for the empty beginnings, so two
    // empty words need no special case and give 0.
    std::vector<std::vector<std::size_t>> rows(from.size() + 1,
                                               std::vector<std::size_t>(to.size() + 1));
    // Turning nothing into `column` letters takes that many insertions. Column 0 is filled in the
    // same way with deletions, at the start of each row below.
    for (std::size_t column = 0; column <= to.size(); ++column) {
        rows[0][column] = column;
    }
    for (std::size_t line = 1; line <= from.size(); ++line) {
        rows[line][0] = line;
        for (std::size_t column = 1; column <= to.size(); ++column) {
            std::size_t& here = rows[line][column];
            // The three ways to end: drop the last letter of `from`, insert the last letter of
            // `to`, or put one in place of the other, which is free when they are equal. The
            // letters are one behind the table, so row `line` belongs to from[line - 1].
            here =
                std::min({rows[line - 1][column] + 1, rows[line][column - 1] + 1,
                          rows[line - 1][column - 1] + (from[line - 1] == to[column - 1] ? 0 : 1)});
            if (line > 1 && column > 1 && from[line - 1] == to[column - 2] &&
                from[line - 2] == to[column - 1]) {
                here = std::min(here, rows[line - 2][column - 2] + 1);
            }
        }
    }
    return rows[from.size()][to.size()];
}

} // namespace

// Gives an empty text for an option not given and for a flag, which is stored with an empty list.
// An option with several values gives its first. The reference points into these arguments or to
// the static empty string, so it must not be kept longer than the arguments.
const std::string& Arguments::text(std::string_view name) const {
    static const std::string empty;
    auto found = values.find(name);
    return found == values.end() || found->second.empty() ? empty : found->second.front();
}

// A missing option or a text that is no number gives 0, so a caller cannot tell these from a typed
// 0. Number options have passed the range check before; where 0 must mean "not given", the
// option's range has to leave it out.
long long Arguments::number(std::string_view name) const {
    auto value = parse_number(text(name));
    return value.value_or(0);
}

// strtod gives 0 for an empty text and ignores whatever follows the number. For "10s" it would
// give 10, but the range check has already refused a Decimal option whose text is not a number to
// its end.
double Arguments::decimal(std::string_view name) const {
    return std::strtod(text(name).c_str(), nullptr);
}

// The key alone counts, because a given flag is stored with an empty list of values. It is meant
// for Flag options: one with a fallback is stored even when it was not typed, so this would be
// true for it every time.
bool Arguments::flag(std::string_view name) const {
    return values.contains(name);
}

// All the values of a repeatable option or a list of words, in the order given. The empty result
// is the same for an option not given and for a flag, so flag() is the one to ask whether
// something is there.
const std::vector<std::string>& Arguments::words(std::string_view name) const {
    auto found = values.find(name);
    return found == values.end() ? no_words : found->second;
}

// The span looks at the table itself and copies nothing. Its entries have the same addresses as
// those from find_command, which run_command_line relies on when it compares the two to find the
// chosen command.
std::span<const Command> command_table() {
    return commands;
}

// The name must match in full and in case: neither "Log" nor "lo" finds log. Null means there is
// no such command, and the caller must test for it. The pointer leads into the table and stays
// valid.
const Command* find_command(std::string_view name) {
    for (const auto& command : commands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

std::vector<std::string> command_groups() {
    std::vector<std::string> groups;
    for (const auto& command : commands) {
        // Only the last group is compared, which is enough while each group's commands stand
        // together. A group split in two would be listed twice, and reference_markdown would then
        // print all of its commands under both headings.
        if (groups.empty() || groups.back() != command.group) {
            groups.push_back(command.group);
        }
    }
    return groups;
}

const Command* nearest_command(std::string_view typed) {
    const Command* nearest = nullptr;
    // Starting at 3 with a strict comparison admits distances 0 to 2. When nothing comes that
    // near, the result is null and the caller suggests nothing.
    std::size_t best = 3; // more than two edits away is no likely slip
    for (const auto& command : commands) {
        std::size_t distance = edit_distance(typed, command.name);
        // On a tie the command earlier in the table stays. Very short words are near to any short
        // name: "x" is two edits from both ls and ps, and ls is suggested because it stands first.
        if (distance < best) {
            best = distance;
            nearest = &command;
        }
    }
    return nearest;
}

// Builds the one help text that both the parser's help and the reference use, so they cannot
// differ. The entry's own help should therefore not repeat its choices, range or fallback. The
// snapshot's ACTION becomes "what to do: save, load, list, delete".
std::string full_help(const OptionSpec& option) {
    std::string help = option.help;
    if (!option.choices.empty()) {
        help += ": ";
        for (std::size_t index = 0; index < option.choices.size(); ++index) {
            help += (index == 0 ? "" : ", ") + option.choices[index];
        }
    }
    // Numbers show their range even without a fallback: --scale ends in "(1 to 8, default 1)", and
    // --jobs in "(1 to 256)".
    if (option.kind == OptionKind::Number || option.kind == OptionKind::Decimal) {
        help += " (" + std::to_string(option.lowest) + " to " + std::to_string(option.highest);
        // Closes the parenthesis opened by the line before, with or without a default inside it.
        help += option.fallback.empty() ? ")" : ", default " + option.fallback + ")";
    } else if (!option.fallback.empty()) {
        // A text option has no range, so only the default is shown: the --display of test ends in
        // "(default qvga)".
        help += " (default " + option.fallback + ")";
    }
    return help;
}

// A positional's name already stands for its value, and a flag takes none, so both give an empty
// text. The parser's help uses this too.
std::string placeholder_of(const OptionSpec& option) {
    if (option.positional() || option.kind == OptionKind::Flag) {
        return "";
    }
    // Decimal is shown as SECONDS because the table's two decimal options, --max-seconds and
    // --timeout, are times. A decimal option for anything else would need another word here.
    return option.kind == OptionKind::Number    ? "N"
           : option.kind == OptionKind::Decimal ? "SECONDS"
                                                : "VALUE";
}

// One line in the usual notation, with optional parts in brackets. For wait it gives "wait WHAT
// [SUBJECT] [--timeout SECONDS] [--field VALUE] [--after N]", and for run "run PATH [WORDS...]".
std::string usage_of(const Command& command) {
    std::string usage = command.name;
    for (const auto& option : command.options) {
        std::string word = option.name;
        // These kinds are tested first, so a list of words gets the dots. Of the rest, only a
        // named option that takes a value gets a placeholder after it.
        if (option.kind == OptionKind::Words || option.kind == OptionKind::Rest) {
            word += "...";
        } else if (!option.positional() && option.kind != OptionKind::Flag) {
            word += " " + placeholder_of(option);
        }
        // The brackets go around the finished word, so an option and its placeholder stay inside
        // one pair.
        usage += " " + (option.required ? word : "[" + word + "]");
    }
    return usage;
}

// Makes the commands' reference from the table in Markdown: a heading for each group, an item for
// each command and an indented item for each option. It shares full_help and usage_of with the
// rest of this code, so a changed entry changes the text too.
std::string reference_markdown() {
    std::string text;
    for (const auto& group : command_groups()) {
        text += "### " + group + "\n\n";
        for (const auto& command : commands) {
            // Every group goes through the whole table and picks out its own commands, which keeps
            // them in table order under their heading.
            if (command.group != group) {
                continue;
            }
            text += "- `" + usage_of(command) + "`: " + command.help + "\n";
            for (const auto& option : command.options) {
                text += "  - `" + option.name + "`: " + full_help(option) + "\n";
            }
        }
        text += "\n";
    }
    return text;
}

std::filesystem::path platform_programs() {
    // The variable goes before the folder worked out below, so a device can run with programs from
    // elsewhere.
    if (const char* from_environment = std::getenv("DEVSIM_PROGRAMS")) {
        return from_environment;
    }
    std::error_code error;
    // On Linux this link names the running executable, whatever the current folder or the way it
    // was started. With an error code passed, a failed read gives an empty path instead of
    // throwing, and the result is then the relative "device-programs".
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    // The programs are expected beside the folder that holds the tool: /work/bin/devsim gives
    // /work/device-programs. The first parent_path takes off the file name, the second its folder.
    return self.parent_path().parent_path() / "device-programs";
}

} // namespace devsim

// The device's protocol as a peer speaks it: requests sent as raw frames on a connection of the
// test's own, and what the server does with those it must refuse.
#include "device_fixture.h"
#include "raw_connection.h"

#include "common/frame_io.h"
#include "common/unique_fd.h"
#include "protocol/protocol.h"
#include "server/core/message_description.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>

namespace tapdock::testing {
namespace {

namespace protocol = device::protocol;
namespace wire = device::wire;

std::string file_text(const std::filesystem::path& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The file once it holds `needle`: a reply is traced when it is sent, which may come after the
// event a test waited for. Gives what the file holds after 10 seconds without it.
std::string file_text_with(const std::filesystem::path& path, const std::string& needle) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string text = file_text(path);
    while (text.find(needle) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        text = file_text(path);
    }
    return text;
}

using ProtocolTest = DeviceTest;

// The dispatcher checks who sends a request before its handler runs: CreateWindow from the tool
// would otherwise be answered (with "no such class").
TEST_F(ProtocolTest, RequestsFromTheWrongKindOfPeerAreRefused) {
    RawConnection tool(root_);
    ASSERT_TRUE(tool.connected());
    ASSERT_TRUE(tool.greet());
    protocol::CreateWindowRequest create;
    create.class_name = u"Dialog";
    EXPECT_FALSE(tool.ask(create)) << "the server answered a program's request from the tool";

    install_package();
    int probe = run(probe_path, "tool-request");
    EXPECT_EQ(wait_exit(probe), 1) << "the server answered a tool's request from a program";

    std::string server_log = file_text(root_ / "run" / "server.log");
    EXPECT_NE(server_log.find("refused CreateWindow from the device tool: only a device program "
                              "sends it"),
              std::string::npos)
        << server_log;
    EXPECT_NE(server_log.find("refused Query from pid " + std::to_string(probe) +
                              " program: only the device tool sends it"),
              std::string::npos)
        << server_log;
    EXPECT_EQ(devsim({"status"}).exit_code, 0);
}

// A program built with a client library that knows one request more than the device speaks
// another protocol version: the device refuses its greeting, the server's log names both
// versions, and the program ends before its WinMain runs.
TEST_F(ProtocolTest, AProgramOfAnotherProtocolVersionIsRefusedAtItsGreeting) {
    install_package();
    int pid = run("\\Program Files\\Tapdock\\other_protocol.exe");
    EXPECT_NE(wait_exit(pid), 0);

    std::string server_log = file_text(root_ / "run" / "server.log");
    std::string refusal = "refused Hello from pid " + std::to_string(pid) +
                          " program: the peer speaks protocol version ";
    auto at = server_log.find(refusal);
    ASSERT_NE(at, std::string::npos) << server_log;
    std::string rest = server_log.substr(at + refusal.size());
    std::string peers = rest.substr(0, rest.find(','));
    char ours[16];
    std::snprintf(ours, sizeof ours, "0x%x", protocol::protocol_version());
    EXPECT_TRUE(peers.starts_with("0x")) << peers;
    EXPECT_NE(peers, ours);
    EXPECT_EQ(rest.substr(0, rest.find('\n')),
              peers + ", the device speaks version " + std::string(ours))
        << server_log;
    for (const auto& entry : log()) {
        EXPECT_NE(entry["event"], "other-protocol-greeted");
    }
    EXPECT_EQ(devsim({"status"}).exit_code, 0);
}

// An enum's value outside the protocol's list does not decode: the dispatcher refuses the
// request. The body is made by hand: the topic's byte, then the 64-bit sequence number.
TEST_F(ProtocolTest, EnumValuesOutsideTheirListAreRefused) {
    struct Case {
        std::uint8_t topic;
        bool answered;
    } cases[] = {{1, true}, {5, true}, {0, false}, {6, false}, {0xFF, false}};
    for (const auto& entry : cases) {
        RawConnection tool(root_);
        ASSERT_TRUE(tool.connected());
        ASSERT_TRUE(tool.greet());
        wire::Bytes body(1 + sizeof(std::uint64_t), std::byte{0});
        body[0] = std::byte{entry.topic};
        EXPECT_EQ(tool.ask(protocol::RequestId::Query, body).has_value(), entry.answered)
            << "topic " << int(entry.topic);
    }
    std::string server_log = file_text(root_ / "run" / "server.log");
    EXPECT_NE(server_log.find("refused Query from the device tool: its body does not decode"),
              std::string::npos)
        << server_log;
    EXPECT_EQ(devsim({"status"}).exit_code, 0);
}

// A body nested far deeper than any menu (items within items, sent before the hello) is refused
// as a body that does not decode; the server neither recurses through it nor goes down.
TEST_F(ProtocolTest, DeeplyNestedBodiesAreRefusedBeforeTheHello) {
    auto append_word = [](wire::Bytes& bytes, std::uint32_t word) {
        const auto* first = reinterpret_cast<const std::byte*>(&word);
        bytes.insert(bytes.end(), first, first + sizeof word);
    };
    constexpr std::uint32_t depth = 500'000;
    wire::Bytes body(sizeof(std::uint64_t) + sizeof(std::uint32_t), std::byte{0}); // owner, flags
    append_word(body, 1); // one top-level item
    for (std::uint32_t level = 0; level < depth; ++level) {
        append_word(body, level);                     // id
        append_word(body, 0);                         // no text
        append_word(body, 0);                         // flags
        append_word(body, level + 1 < depth ? 1 : 0); // one item inside, the last none
    }
    append_word(body, 0); // no soft keys
    ASSERT_LT(body.size(), wire::maximum_frame_size);

    RawConnection peer(root_);
    ASSERT_TRUE(peer.connected());
    EXPECT_FALSE(peer.ask(protocol::RequestId::CreateMenuBar, body));
    EXPECT_EQ(devsim({"status"}).exit_code, 0);
    std::string server_log = file_text(root_ / "run" / "server.log");
    EXPECT_NE(server_log.find("its body does not decode"), std::string::npos) << server_log;
}

// What a trace line shows of a message: fields by name, texts quoted with escapes and cut,
// lists cut, absent values as none, large unsigned numbers in hexadecimal.
TEST(DescribedMessages, ShowFieldsByNameAndStayShort) {
    protocol::FindWindowRequest unnamed;
    unnamed.text = u"say \"hi\"\n";
    protocol::FindWindowRequest long_text;
    long_text.class_name = std::u16string(200, u'x');
    protocol::WaitRequest many_handles;
    many_handles.handles = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    many_handles.timeout_ms = 0xFFFFFFFF;
    struct Case {
        std::string described;
        std::string expected;
    } cases[] = {
        {device::server::describe(unnamed), "{class_name=none, text=\"say \\\"hi\\\"\\x0a\"}"},
        {device::server::describe(long_text),
         "{class_name=\"" + std::string(80, 'x') + "...\", text=none}"},
        {device::server::describe(many_handles),
         "{handles=[1, 2, 3, 4, 5, 6, 7, 8, ...], "
         "timeout_ms=0xffffffff, watch_queue=false, wake_mask=0, "
         "flags=0}"},
        {device::server::describe(protocol::ScreenInfoRequest{}), "{}"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(entry.described, entry.expected);
    }
}

class TracedDeviceTest : public DeviceTest {
  protected:
    std::vector<std::string> start_options() const override { return {"--trace"}; }
};

std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// The shell's CreateWindow for its taskbar and the reply with the taskbar's handle, each by name
// and field; and a refusal, with its reason.
TEST_F(TracedDeviceTest, TraceShowsRequestsAndRepliesByName) {
    RawConnection tool(root_);
    ASSERT_TRUE(tool.greet());
    protocol::ExitProcessRequest exit_request;
    exit_request.exit_code = 3;
    EXPECT_FALSE(tool.ask(exit_request));

    std::string shell = "pid " + std::to_string(shell_pid()) + " program: ";
    std::string created = shell + "CreateWindow -> {window=" + hex(taskbar()) + ", error=0}\n";
    std::string trace = file_text_with(root_ / "run" / "trace.log", created);
    EXPECT_NE(trace.find(shell + "CreateWindow{ex_style=0, class_name=\"HHTaskBar\", text=\"\", "),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find(created), std::string::npos) << trace;
    EXPECT_NE(trace.find("the device tool: Hello{version=" + hex(protocol::protocol_version()) +
                         ", role=2}\n"),
              std::string::npos)
        << trace;
    EXPECT_NE(trace.find("the device tool: ExitProcess refused: only a device program sends it\n"),
              std::string::npos)
        << trace;
}

// The lines of a trace, each with its indent (leading spaces) apart.
struct TraceLine {
    std::size_t indent;
    std::string text;
};
std::vector<TraceLine> trace_lines(const std::string& trace) {
    std::vector<TraceLine> lines;
    std::istringstream stream(trace);
    for (std::string line; std::getline(stream, line);) {
        auto indent = line.find_first_not_of(' ');
        lines.push_back({indent, line.substr(indent)});
    }
    return lines;
}

// A tap on the hooked taskbar: the server calls the launcher's procedure with WM_LBUTTONDOWN
// (513), the launcher passes it on to the shell's (CallProcedure), and the server calls the
// shell's. The trace shows each call with its result, and what the launcher's call led to
// standing under it, one level in.
TEST_F(TracedDeviceTest, TraceNestsTheCallsOfAHookedTapUnderTheirMessage) {
    install_package();
    int launcher = run_launcher();
    ASSERT_EQ(taskbar_procedure_owner(), launcher);
    std::uint64_t before = last_sequence();
    devsim_ok({"tap", "10", "10"});
    wait_log("window-shown", "class=StartMenu", before);

    std::string to_launcher = "pid " + std::to_string(launcher) + " program: ";
    std::string to_shell = "pid " + std::to_string(shell_pid()) + " program: ";
    std::string taskbar_window = "window=" + hex(taskbar()) + ", message=513,";
    auto lines = trace_lines(file_text(root_ / "run" / "trace.log"));
    auto is_call = [&](const TraceLine& line, const std::string& peer) {
        return line.text.starts_with(peer + "Call{") &&
               line.text.find(taskbar_window) != std::string::npos;
    };
    auto call = std::find_if(lines.begin(), lines.end(),
                             [&](const TraceLine& line) { return is_call(line, to_launcher); });
    ASSERT_NE(call, lines.end()) << file_text(root_ / "run" / "trace.log");
    auto result = std::find_if(call + 1, lines.end(),
                               [&](const TraceLine& line) { return line.indent == call->indent; });
    ASSERT_NE(result, lines.end());
    EXPECT_TRUE(result->text.starts_with(to_launcher + "Call -> {result=")) << result->text;

    // Under the launcher's call: its CallProcedure, the shell's call with its result, and the
    // CallProcedure's reply, each one level in.
    std::vector<std::string> under;
    for (auto line = call + 1; line != result; ++line) {
        EXPECT_GE(line->indent, call->indent + 2) << line->text;
        if (line->indent == call->indent + 2) {
            under.push_back(line->text);
        }
    }
    auto position = [&](auto matches) {
        return std::find_if(under.begin(), under.end(), matches) - under.begin();
    };
    auto passes_on = position(
        [&](const std::string& text) { return text.starts_with(to_launcher + "CallProcedure{"); });
    auto shell_call = position([&](const std::string& text) {
        return is_call({0, text}, to_shell);
    });
    auto shell_result =
        position([&](const std::string& text) { return text.starts_with(to_shell + "Call -> {"); });
    auto passed = position([&](const std::string& text) {
        return text.starts_with(to_launcher + "CallProcedure -> {");
    });
    auto count = static_cast<std::ptrdiff_t>(under.size());
    ASSERT_LT(passed, count) << ::testing::PrintToString(under);
    EXPECT_LT(passes_on, shell_call);
    EXPECT_LT(shell_call, shell_result);
    EXPECT_LT(shell_result, passed);
}

// DEVSIM_TRACE turns the trace on for `devsim start` without --trace; empty or 0 leaves it off.
TEST(TraceFromEnvironment, DevsimTraceStartsATracedDevice) {
    struct Case {
        const char* value;
        bool traced;
    } cases[] = {{"1", true}, {"0", false}, {"", false}};
    for (const auto& entry : cases) {
        TemporaryFolder folder("tapdock-trace");
        auto devsim = [&](std::vector<std::string> arguments) {
            arguments.insert(arguments.begin(),
                             {devsim_path().string(), "--root", folder.path().string()});
            return run_command(arguments);
        };
        setenv("DEVSIM_TRACE", entry.value, 1);
        auto started = devsim({"start", "--no-shell"});
        unsetenv("DEVSIM_TRACE");
        ASSERT_EQ(started.exit_code, 0) << started.err;
        EXPECT_EQ(devsim({"status"}).exit_code, 0);
        EXPECT_EQ(devsim({"stop"}).exit_code, 0);
        std::string trace = file_text(folder.path() / "run" / "trace.log");
        EXPECT_EQ(trace.find("the device tool: Query{what=1, after_sequence=0}\n") !=
                      std::string::npos,
                  entry.traced)
            << "DEVSIM_TRACE=" << entry.value << ": " << trace;
    }
}

} // namespace
} // namespace tapdock::testing

// Messages sent to the taskbar from a third process, per second: with the taskbar's own
// procedure, and with the launcher's hook in front of it; beside them, in the same run, a bare
// round trip over a Unix socket pair, the unit every cross-process message is paid in, and a
// round trip through a bare relay, what a message through a server costs with nothing done on
// the way. And a device's start and stop beside a bare start of a trivial host process.
//
// A device program: run it on a device with Tapdock.exe beside it
// (benchmarks/run-taskbar-benchmark), which runs it on an empty device, beside 200 device
// processes, and with a long event log and a pending waiter. Its command line holds Google
// Benchmark's options, and at most one of its own:
//   --idle            waits for messages until the device stops (one of the 200 processes)
//   --fill-log=N      sends N messages that the taskbar logs, then ends
//   --devsim=PATH     the device tool, for the start and stop benchmark
#include "control_event.h"

#include "command_words.h"

#include <benchmark/benchmark.h>

#include <windows.h>

#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The taskbar logs each message of the application range that it receives.
constexpr UINT logged_message = 0x8000;

std::string DevsimPath; // from --devsim=PATH

// Runs a host program to its end; false when it could not start or did not succeed.
bool RunHostProgram(std::vector<std::string> Words) {
    std::vector<char*> Arguments;
    for (auto& Word : Words) {
        Arguments.push_back(Word.data());
    }
    Arguments.push_back(nullptr);
    pid_t Child = 0;
    if (posix_spawn(&Child, Arguments[0], nullptr, nullptr, Arguments.data(), environ) != 0) {
        return false;
    }
    int Status = 0;
    return waitpid(Child, &Status, 0) == Child && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

// The floor of a device's start: a trivial host program started and collected.
void BareProcessStart(benchmark::State& state) {
    for (auto _ : state) {
        if (!RunHostProgram({"/bin/true"})) {
            state.SkipWithError("/bin/true did not run");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// `devsim start` of a fresh device, shell included, and `devsim stop`, on a root of its own.
void DeviceStartAndStop(benchmark::State& state) {
    if (DevsimPath.empty()) {
        state.SkipWithError("no --devsim=PATH");
        return;
    }
    std::filesystem::path Root =
        std::filesystem::temp_directory_path() / ("start-stop-" + std::to_string(getpid()));
    for (auto _ : state) {
        if (!RunHostProgram({DevsimPath, "--root", Root.string(), "start"}) ||
            !RunHostProgram({DevsimPath, "--root", Root.string(), "stop"})) {
            state.SkipWithError("the device did not start and stop");
            break;
        }
    }
    std::filesystem::remove_all(Root);
    state.SetItemsProcessed(state.iterations());
}

// Answers each message on `Peer` with itself until the other end closes.
void Echo(int Peer) {
    char Message[32];
    while (read(Peer, Message, sizeof Message) == static_cast<ssize_t>(sizeof Message)) {
        if (write(Peer, Message, sizeof Message) != static_cast<ssize_t>(sizeof Message)) {
            break;
        }
    }
}

// Sends a message on `Socket` and reads its answer, once an iteration.
void TimeRoundTrips(benchmark::State& state, int Socket) {
    char Message[32] = {};
    for (auto _ : state) {
        if (write(Socket, Message, sizeof Message) != static_cast<ssize_t>(sizeof Message) ||
            read(Socket, Message, sizeof Message) != static_cast<ssize_t>(sizeof Message)) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BareSocketRoundTrip(benchmark::State& state) {
    int Pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, Pair) != 0) {
        state.SkipWithError("socketpair failed");
        return;
    }
    std::thread Echoing(Echo, Pair[1]);
    TimeRoundTrips(state, Pair[0]);
    shutdown(Pair[0], SHUT_RDWR);
    Echoing.join();
    close(Pair[0]);
    close(Pair[1]);
}

// Passes what comes on either socket to the other, waiting in epoll as the device server does,
// until one of them closes; then closes the other's way.
void Relay(int First, int Second) {
    int Readiness = epoll_create1(EPOLL_CLOEXEC);
    epoll_event Watch{EPOLLIN, {.u32 = 0}};
    epoll_ctl(Readiness, EPOLL_CTL_ADD, First, &Watch);
    Watch.data.u32 = 1;
    epoll_ctl(Readiness, EPOLL_CTL_ADD, Second, &Watch);
    char Buffer[4096];
    for (bool Open = Readiness >= 0; Open;) {
        epoll_event Ready[2];
        int Count = epoll_wait(Readiness, Ready, 2, -1);
        for (int Index = 0; Index < Count && Open; ++Index) {
            int From = Ready[Index].data.u32 == 0 ? First : Second;
            int To = From == First ? Second : First;
            ssize_t Got = recv(From, Buffer, sizeof Buffer, MSG_DONTWAIT);
            Open = Got > 0 && send(To, Buffer, static_cast<std::size_t>(Got), MSG_NOSIGNAL) == Got;
        }
    }
    close(Readiness);
    shutdown(Second, SHUT_RDWR);
}

// The floor of a message that goes through a server to another program and back: a round trip
// through a relay thread to an echoing thread, two bare round trips and a relay's work.
void BareRelayRoundTrip(benchmark::State& state) {
    int Caller[2], Callee[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, Caller) != 0) {
        state.SkipWithError("socketpair failed");
        return;
    }
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, Callee) != 0) {
        close(Caller[0]);
        close(Caller[1]);
        state.SkipWithError("socketpair failed");
        return;
    }
    std::thread Echoing(Echo, Callee[1]);
    std::thread Relaying(Relay, Caller[1], Callee[0]);
    TimeRoundTrips(state, Caller[0]);
    shutdown(Caller[0], SHUT_RDWR);
    Relaying.join();
    Echoing.join();
    for (int Socket : {Caller[0], Caller[1], Callee[0], Callee[1]}) {
        close(Socket);
    }
}

// Starts the launcher and waits until its hook is in front of the taskbar's procedure, or stops
// it and waits until it has gone. False when that does not happen within five seconds.
bool SetLauncherRunning(HWND Taskbar, bool Running) {
    if (Running == IsLauncherRunning()) {
        return true;
    }
    LONG Before = GetWindowLongW(Taskbar, GWL_WNDPROC);
    if (Running) {
        SpawnLauncher(NULL);
    } else {
        StopLauncher();
    }
    for (int Look = 0; Look < 500; ++Look) {
        bool Hooked = GetWindowLongW(Taskbar, GWL_WNDPROC) != Before;
        if (IsLauncherRunning() == Running && (!Running || Hooked)) {
            return true;
        }
        Sleep(10);
    }
    return false;
}

void SendToTaskbar(benchmark::State& state, bool hooked) {
    HWND Taskbar = FindWindowW(TEXT("HHTaskBar"), NULL);
    if (Taskbar == NULL) {
        state.SkipWithError("no taskbar");
        return;
    }
    // Outside the timed loop: the runs may come in any order.
    if (!SetLauncherRunning(Taskbar, hooked)) {
        state.SkipWithError(hooked ? "the launcher did not start" : "the launcher did not stop");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(SendMessageW(Taskbar, WM_NULL, 0, 0));
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BareSocketRoundTrip)->UseRealTime();
BENCHMARK(BareRelayRoundTrip)->UseRealTime();
BENCHMARK(BareProcessStart)->UseRealTime();
BENCHMARK(DeviceStartAndStop)->UseRealTime();
BENCHMARK_CAPTURE(SendToTaskbar, unhooked, false)->UseRealTime();
BENCHMARK_CAPTURE(SendToTaskbar, hooked, true)->UseRealTime();

// One of the device's many processes: it waits for messages, as a program at rest does, until
// the device stops.
int WaitForMessages(void) {
    MSG Message;
    while (GetMessageW(&Message, NULL, 0, 0) > 0) {
        DispatchMessageW(&Message);
    }
    return 0;
}

int FillLog(long Count) {
    HWND Taskbar = FindWindowW(TEXT("HHTaskBar"), NULL);
    if (Taskbar == NULL) {
        return 1;
    }
    for (long Sent = 0; Sent < Count; ++Sent) {
        SendMessageW(Taskbar, logged_message, 0, 0);
    }
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR CommandLine, int) {
    std::vector<std::string> Words = CommandWords("taskbar_messages_benchmark", CommandLine);
    std::vector<char*> Arguments;
    for (auto& Entry : Words) {
        if (Entry == "--idle") {
            return WaitForMessages();
        }
        if (Entry.starts_with("--fill-log=")) {
            return FillLog(std::stol(Entry.substr(11)));
        }
        if (Entry.starts_with("--devsim=")) {
            DevsimPath = Entry.substr(9);
            continue;
        }
        Arguments.push_back(Entry.data());
    }
    int Count = static_cast<int>(Arguments.size());
    benchmark::Initialize(&Count, Arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopLauncher();
    return 0;
}

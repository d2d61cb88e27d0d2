// Messages sent to the taskbar from a third process, per second: with the taskbar's own
// procedure, and with the launcher's hook in front of it; beside them, in the same run, a bare
// round trip over a Unix socket pair, the unit every cross-process message is paid in, and a
// round trip through a bare relay, what a message through a server costs with nothing done on
// the way. The floors come twice: with threads that sleep in their waits, and as processes that
// look for their answer for 40 microseconds before they sleep, as the device's processes do.
// Each benchmark also counts the processor time an item costs (`cpu_us`): for a message, that
// of the server and of every device process together. And a device's start and stop beside a
// bare start of a trivial host process, and the creation of top-level windows: 10,000 of them,
// and one more beside 10 or 10,000; FindWindowW beside 10 or 10,000 windows.
//
// A device program: run it on a device with Tapdock.exe beside it
// (benchmarks/run-taskbar-benchmark), which runs it on an empty device, beside 200 device
// processes, and with a long event log and a pending waiter. Its command line holds Google
// Benchmark's options, and at most one of its own:
//   --idle            waits for messages until the device stops (one of the 200 processes)
//   --fill-log=N      sends N messages that the taskbar logs, then ends
//   --devsim=PATH     the device tool, for the start and stop benchmark
//   --create=N        how many top-level windows the creation benchmark makes (10,000)
//   --root=PATH       the device's root, for the creation benchmark's pending window wait
#include "control_event.h"

#include "command_words.h"
#include "spawned_program.h"

#include <benchmark/benchmark.h>

#include <windows.h>

#include <chrono>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The taskbar logs each message of the application range that it receives.
constexpr UINT logged_message = 0x8000;

std::string DevsimPath;       // from --devsim=PATH
long CreatedWindows = 10'000; // from --create=N
std::string DeviceRoot;       // from --root=PATH

// How long the spinning floors look for their answer before they sleep.
constexpr auto floor_spin = std::chrono::microseconds(40);

// The processor time a process (0: this one) has used, in nanoseconds; 0 once it has gone.
std::int64_t ProcessorNanoseconds(pid_t Process) {
    clockid_t Clock = CLOCK_PROCESS_CPUTIME_ID;
    if (Process != 0 && clock_getcpuclockid(Process, &Clock) != 0) {
        return 0;
    }
    timespec Used{};
    if (clock_gettime(Clock, &Used) != 0) {
        return 0;
    }
    return static_cast<std::int64_t>(Used.tv_sec) * 1'000'000'000 + Used.tv_nsec;
}

std::int64_t ProcessorNanoseconds(const std::vector<pid_t>& Processes) {
    std::int64_t Total = 0;
    for (pid_t Process : Processes) {
        Total += ProcessorNanoseconds(Process);
    }
    return Total;
}

// The device's server (this program's parent, which started it) and every device process.
std::vector<pid_t> DeviceProcesses() {
    pid_t Server = getppid();
    std::vector<pid_t> Processes = {Server};
    std::ifstream Children("/proc/" + std::to_string(Server) + "/task/" + std::to_string(Server) +
                           "/children");
    for (pid_t Child = 0; Children >> Child;) {
        Processes.push_back(Child);
    }
    return Processes;
}

// Counts the processor time `Processes` use from now until Report, per item.
class ProcessorTime {
  public:
    explicit ProcessorTime(std::vector<pid_t> Processes)
        : Processes_(std::move(Processes)), Start_(ProcessorNanoseconds(Processes_)) {}
    void Report(benchmark::State& state) const {
        double Used = static_cast<double>(ProcessorNanoseconds(Processes_) - Start_) / 1000.0;
        state.counters["cpu_us"] = benchmark::Counter(Used, benchmark::Counter::kAvgIterations);
    }

  private:
    std::vector<pid_t> Processes_;
    std::int64_t Start_;
};

// Runs a host program to its end; false when it could not start or did not succeed.
bool RunHostProgram(const std::vector<std::string>& Words) {
    tapdock::testing::SpawnedProgram Program(Words);
    return Program.started() && Program.wait() == 0;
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

// Waits until `Socket` has something to read, as a device process waits for its answer: it
// looks for floor_spin first, and only then sleeps in poll.
bool WaitToRead(int Socket, bool Spinning) {
    pollfd Readable{Socket, POLLIN, 0};
    if (Spinning) {
        auto Until = std::chrono::steady_clock::now() + floor_spin;
        while (std::chrono::steady_clock::now() < Until) {
            if (poll(&Readable, 1, 0) != 0) {
                return true;
            }
        }
    }
    int Ready = 0;
    do {
        Ready = poll(&Readable, 1, -1);
    } while (Ready < 0 && errno == EINTR);
    return Ready > 0;
}

// Answers each message on `Peer` with itself until the other end closes.
void Echo(int Peer, bool Spinning) {
    char Message[32];
    while (WaitToRead(Peer, Spinning) &&
           read(Peer, Message, sizeof Message) == static_cast<ssize_t>(sizeof Message)) {
        if (write(Peer, Message, sizeof Message) != static_cast<ssize_t>(sizeof Message)) {
            break;
        }
    }
}

// Sends a message on `Socket` and reads its answer, once an iteration; the processor time of
// `Processes` is counted.
void TimeRoundTrips(benchmark::State& state, int Socket, bool Spinning,
                    std::vector<pid_t> Processes) {
    char Message[32] = {};
    ProcessorTime Used(std::move(Processes));
    for (auto _ : state) {
        if (write(Socket, Message, sizeof Message) != static_cast<ssize_t>(sizeof Message) ||
            !WaitToRead(Socket, Spinning) ||
            read(Socket, Message, sizeof Message) != static_cast<ssize_t>(sizeof Message)) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    Used.Report(state);
    state.SetItemsProcessed(state.iterations());
}

void BareSocketRoundTrip(benchmark::State& state) {
    int Pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, Pair) != 0) {
        state.SkipWithError("socketpair failed");
        return;
    }
    std::thread Echoing(Echo, Pair[1], false);
    TimeRoundTrips(state, Pair[0], false, {0});
    shutdown(Pair[0], SHUT_RDWR);
    Echoing.join();
    close(Pair[0]);
    close(Pair[1]);
}

// Runs `Work` in a child process of its own; -1 when it could not start.
template <typename Work> pid_t RunInChild(Work work) {
    pid_t Child = fork();
    if (Child == 0) {
        work();
        _exit(0);
    }
    return Child;
}

void Collect(std::initializer_list<pid_t> Children) {
    for (pid_t Child : Children) {
        if (Child > 0) {
            waitpid(Child, nullptr, 0);
        }
    }
}

// The floor of a message between two device processes: a round trip to an echoing process,
// each side looking for its answer before it sleeps.
void SpinningRoundTrip(benchmark::State& state) {
    int Pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Pair) != 0) {
        state.SkipWithError("socketpair failed");
        return;
    }
    pid_t Echoing = RunInChild([&] {
        close(Pair[0]);
        Echo(Pair[1], true);
    });
    close(Pair[1]);
    if (Echoing < 0) {
        state.SkipWithError("fork failed");
    } else {
        TimeRoundTrips(state, Pair[0], true, {0, Echoing});
    }
    shutdown(Pair[0], SHUT_RDWR);
    close(Pair[0]);
    Collect({Echoing});
}

// Passes what comes on either socket to the other, waiting in epoll as the device server does,
// until one of them closes; then closes the other's way.
void Relay(int First, int Second, bool Spinning) {
    int Readiness = epoll_create1(EPOLL_CLOEXEC);
    epoll_event Watch{EPOLLIN, {.u32 = 0}};
    epoll_ctl(Readiness, EPOLL_CTL_ADD, First, &Watch);
    Watch.data.u32 = 1;
    epoll_ctl(Readiness, EPOLL_CTL_ADD, Second, &Watch);
    char Buffer[4096];
    for (bool Open = Readiness >= 0; Open;) {
        epoll_event Ready[2];
        int Count = 0;
        auto Until = std::chrono::steady_clock::now() + floor_spin;
        while (Spinning && Count == 0 && std::chrono::steady_clock::now() < Until) {
            Count = epoll_wait(Readiness, Ready, 2, 0);
        }
        if (Count == 0) {
            Count = epoll_wait(Readiness, Ready, 2, -1);
        }
        Open = Count >= 0 || errno == EINTR;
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
    std::thread Echoing(Echo, Callee[1], false);
    std::thread Relaying(Relay, Caller[1], Callee[0], false);
    TimeRoundTrips(state, Caller[0], false, {0});
    shutdown(Caller[0], SHUT_RDWR);
    Relaying.join();
    Echoing.join();
    for (int Socket : {Caller[0], Caller[1], Callee[0], Callee[1]}) {
        close(Socket);
    }
}

// The floor of a message through the server to another device process and back: a round trip
// through a relaying process to an echoing one, three processes that each look for their
// answer before they sleep.
void SpinningRelay(benchmark::State& state) {
    int Caller[2], Callee[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Caller) != 0) {
        state.SkipWithError("socketpair failed");
        return;
    }
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Callee) != 0) {
        close(Caller[0]);
        close(Caller[1]);
        state.SkipWithError("socketpair failed");
        return;
    }
    pid_t Echoing = RunInChild([&] {
        close(Caller[0]);
        close(Caller[1]);
        close(Callee[0]);
        Echo(Callee[1], true);
    });
    pid_t Relaying = RunInChild([&] {
        close(Caller[0]);
        close(Callee[1]);
        Relay(Caller[1], Callee[0], true);
    });
    for (int Socket : {Caller[1], Callee[0], Callee[1]}) {
        close(Socket);
    }
    if (Echoing < 0 || Relaying < 0) {
        state.SkipWithError("fork failed");
    } else {
        TimeRoundTrips(state, Caller[0], true, {0, Relaying, Echoing});
    }
    shutdown(Caller[0], SHUT_RDWR);
    close(Caller[0]);
    Collect({Relaying, Echoing});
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

LRESULT CALLBACK PlainWindowProcedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    return DefWindowProcW(Window, Message, WParam, LParam);
}

const WCHAR PlainClass[] = TEXT("BenchmarkPlainWindow");

bool RegisterPlainClass() {
    WNDCLASSW Class = {};
    Class.lpfnWndProc = PlainWindowProcedure;
    Class.hInstance = GetModuleHandleW(NULL);
    Class.lpszClassName = PlainClass;
    return RegisterClassW(&Class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Makes `Count` top-level windows; false when one could not be made.
bool MakeWindows(long Count, std::vector<HWND>& Made) {
    for (long Index = 0; Index < Count; ++Index) {
        HWND Window = CreateWindowExW(0, PlainClass, TEXT("plain"), WS_VISIBLE, 0, 26, 240, 200,
                                      NULL, NULL, GetModuleHandleW(NULL), NULL);
        if (Window == NULL) {
            return false;
        }
        Made.push_back(Window);
    }
    return true;
}

void DestroyWindows(const std::vector<HWND>& Made) {
    for (HWND Window : Made) {
        DestroyWindow(Window);
    }
}

// Messages to the taskbar while this program holds state.range(0) top-level windows of its own,
// made and destroyed outside the timed loop, so that a device holding them and one holding none
// are measured side by side in one run.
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
    std::vector<HWND> Held;
    if (!RegisterPlainClass() || !MakeWindows(state.range(0), Held)) {
        DestroyWindows(Held);
        state.SkipWithError("the windows could not be made");
        return;
    }
    ProcessorTime Used(DeviceProcesses());
    for (auto _ : state) {
        benchmark::DoNotOptimize(SendMessageW(Taskbar, WM_NULL, 0, 0));
    }
    Used.Report(state);
    state.SetItemsProcessed(state.iterations());
    DestroyWindows(Held);
}

// A `devsim wait window` for a window that never comes, pending from its start to its end.
class PendingWindowWait {
  public:
    PendingWindowWait()
        : Waiter_({DevsimPath, "--root", DeviceRoot, "wait", "window", "never-matches", "--timeout",
                   "3600"}) {
        // Time to connect and ask: a benchmark's setup, not a test's condition.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    bool Started() const { return Waiter_.started(); }

  private:
    tapdock::testing::SpawnedProgram Waiter_;
};

// Creates CreatedWindows top-level windows an iteration, with a pending window wait when
// state.range(0) is 1; they are destroyed untimed.
void CreateTopLevelWindows(benchmark::State& state) {
    if (!RegisterPlainClass()) {
        state.SkipWithError("the class could not be registered");
        return;
    }
    std::optional<PendingWindowWait> Waiting;
    if (state.range(0) == 1) {
        if (DevsimPath.empty() || DeviceRoot.empty() || !Waiting.emplace().Started()) {
            state.SkipWithError("no pending window wait (--devsim, --root)");
            return;
        }
    }
    ProcessorTime Used(DeviceProcesses());
    for (auto _ : state) {
        std::vector<HWND> Made;
        bool Complete = MakeWindows(CreatedWindows, Made);
        state.PauseTiming();
        DestroyWindows(Made);
        state.ResumeTiming();
        if (!Complete) {
            state.SkipWithError("a window could not be made");
            break;
        }
    }
    Used.Report(state);
    state.SetItemsProcessed(state.iterations() * CreatedWindows);
}

// The creation of one more visible top-level window, the state.range(0)th of this program's:
// the others are made outside the timed loop, and each one made is destroyed untimed.
void CreateOneMoreWindow(benchmark::State& state) {
    std::vector<HWND> Held;
    if (!RegisterPlainClass() || !MakeWindows(state.range(0) - 1, Held)) {
        DestroyWindows(Held);
        state.SkipWithError("the windows could not be made");
        return;
    }
    for (auto _ : state) {
        HWND Window = CreateWindowExW(0, PlainClass, TEXT("plain"), WS_VISIBLE, 0, 26, 240, 200,
                                      NULL, NULL, GetModuleHandleW(NULL), NULL);
        state.PauseTiming();
        if (Window == NULL) {
            state.SkipWithError("a window could not be made");
            break;
        }
        DestroyWindow(Window);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
    DestroyWindows(Held);
}

// FindWindowW by class and by a title that no window has, the search that looks at the most
// windows, while this program holds state.range(0) windows of that class.
void FindWindowAmongHeld(benchmark::State& state) {
    std::vector<HWND> Held;
    if (!RegisterPlainClass() || !MakeWindows(state.range(0), Held)) {
        DestroyWindows(Held);
        state.SkipWithError("the windows could not be made");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindWindowW(PlainClass, TEXT("no window has this title")));
    }
    state.SetItemsProcessed(state.iterations());
    DestroyWindows(Held);
}

BENCHMARK(BareSocketRoundTrip)->UseRealTime();
BENCHMARK(BareRelayRoundTrip)->UseRealTime();
BENCHMARK(SpinningRoundTrip)->UseRealTime();
BENCHMARK(SpinningRelay)->UseRealTime();
BENCHMARK(BareProcessStart)->UseRealTime();
BENCHMARK(DeviceStartAndStop)->UseRealTime();
BENCHMARK_CAPTURE(SendToTaskbar, unhooked, false)->Arg(0)->Arg(10'000)->UseRealTime();
BENCHMARK_CAPTURE(SendToTaskbar, hooked, true)->Arg(0)->Arg(10'000)->UseRealTime();
BENCHMARK(CreateTopLevelWindows)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime();
BENCHMARK(CreateOneMoreWindow)->Arg(10)->Arg(10'000)->UseRealTime();
BENCHMARK(FindWindowAmongHeld)->Arg(10)->Arg(10'000)->UseRealTime();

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
        if (Entry.starts_with("--root=")) {
            DeviceRoot = Entry.substr(7);
            continue;
        }
        if (Entry.starts_with("--create=")) {
            CreatedWindows = std::stol(Entry.substr(9));
            continue;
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

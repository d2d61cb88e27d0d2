// Messages sent to the taskbar from a third process, per second: with the taskbar's own
// procedure, and with the launcher's hook in front of it; beside them, in the same run, a bare
// round trip over a Unix socket pair, the unit every cross-process message is paid in.
//
// A device program: run it on a device with Tapdock.exe beside it
// (benchmarks/run-taskbar-benchmark). Its command line holds Google Benchmark's options.
#include "control_event.h"

#include <benchmark/benchmark.h>

#include <windows.h>

#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void BareSocketRoundTrip(benchmark::State& state) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        state.SkipWithError("socketpair failed");
        return;
    }
    std::thread echo([peer = pair[1]] {
        char message[32];
        while (read(peer, message, sizeof message) == static_cast<ssize_t>(sizeof message)) {
            if (write(peer, message, sizeof message) != static_cast<ssize_t>(sizeof message)) {
                break;
            }
        }
    });
    char message[32] = {};
    for (auto _ : state) {
        if (write(pair[0], message, sizeof message) != static_cast<ssize_t>(sizeof message) ||
            read(pair[0], message, sizeof message) != static_cast<ssize_t>(sizeof message)) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    shutdown(pair[0], SHUT_RDWR);
    close(pair[0]);
    echo.join();
    close(pair[1]);
    state.SetItemsProcessed(state.iterations());
}

void SendToTaskbar(benchmark::State& state, bool hooked) {
    HWND Taskbar = FindWindowW(TEXT("HHTaskBar"), NULL);
    if (Taskbar == NULL) {
        state.SkipWithError("no taskbar");
        return;
    }
    // The launcher, once started for the hooked runs, stays until the benchmarks are done:
    // the library calls this function several times per benchmark.
    if (hooked && !IsLauncherRunning()) {
        LONG Unhooked = GetWindowLongW(Taskbar, GWL_WNDPROC);
        SpawnLauncher(NULL);
        for (int Look = 0; Look < 500 && GetWindowLongW(Taskbar, GWL_WNDPROC) == Unhooked; ++Look) {
            Sleep(10);
        }
    }
    if (hooked != IsLauncherRunning()) {
        state.SkipWithError(hooked ? "the launcher did not start" : "a launcher runs");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(SendMessageW(Taskbar, WM_NULL, 0, 0));
    }
    state.SetItemsProcessed(state.iterations());
}

// In this order: the hooked runs come last and leave the launcher running until the end.
BENCHMARK(BareSocketRoundTrip)->UseRealTime();
BENCHMARK_CAPTURE(SendToTaskbar, unhooked, false)->UseRealTime();
BENCHMARK_CAPTURE(SendToTaskbar, hooked, true)->UseRealTime();

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR CommandLine, int) {
    std::vector<std::string> Words = {"taskbar_messages_benchmark"};
    std::string Word;
    for (const WCHAR* Cursor = CommandLine;; ++Cursor) {
        if (*Cursor == 0 || *Cursor == u' ') {
            if (!Word.empty()) {
                Words.push_back(Word);
                Word.clear();
            }
            if (*Cursor == 0) {
                break;
            }
        } else {
            Word.push_back(static_cast<char>(*Cursor));
        }
    }
    std::vector<char*> Arguments;
    for (auto& Entry : Words) {
        Arguments.push_back(Entry.data());
    }
    int Count = static_cast<int>(Arguments.size());
    benchmark::Initialize(&Count, Arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StopLauncher();
    return 0;
}

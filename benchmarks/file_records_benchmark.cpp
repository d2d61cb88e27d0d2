// What the device's file attribute records cost a query as they grow: GetFileAttributesW of a
// file without a record, a listing of a folder of three files and a file's creation and deletion,
// each with 10 and with 10,000 records on the device, side by side in one run.
// A device program: benchmarks/run-scale-benchmark runs it on a fresh device. Its command line
// holds Google Benchmark's options and --root=PATH, the device's root, whose records
// (ROOT/attributes) each benchmark writes in their form before it runs.
#include "command_words.h"

#include <benchmark/benchmark.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::string DeviceRoot; // from --root=PATH

// Gives the device `Count` records, of files that need not exist, then changes one through
// the device so that the records are in the form a device writes.
bool PlantRecords(long Count) {
    {
        std::ofstream Records(DeviceRoot + "/attributes", std::ios::trunc);
        Records << "device file attributes 2\n";
        for (long Index = 0; Index < Count - 1; ++Index) {
            Records << "2 \\records\\entry " << Index << ".txt\n";
        }
        if (!Records) {
            return false;
        }
    }
    return SetFileAttributesW(TEXT("\\Bench\\marked.txt"), FILE_ATTRIBUTE_HIDDEN) != 0;
}

bool MakeFile(const WCHAR* Path) {
    HANDLE File = CreateFileW(Path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    return File != INVALID_HANDLE_VALUE && CloseHandle(File);
}

bool MakeFolders() {
    CreateDirectoryW(TEXT("\\Bench"), NULL);
    CreateDirectoryW(TEXT("\\Bench\\Three"), NULL);
    return MakeFile(TEXT("\\Bench\\plain.txt")) && MakeFile(TEXT("\\Bench\\marked.txt")) &&
           MakeFile(TEXT("\\Bench\\Three\\a.txt")) && MakeFile(TEXT("\\Bench\\Three\\b.txt")) &&
           MakeFile(TEXT("\\Bench\\Three\\c.txt"));
}

void GetAttributes(benchmark::State& state) {
    if (!PlantRecords(state.range(0))) {
        state.SkipWithError("the records could not be written");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetFileAttributesW(TEXT("\\Bench\\plain.txt")));
    }
    state.SetItemsProcessed(state.iterations());
}

void ListThreeFiles(benchmark::State& state) {
    if (!PlantRecords(state.range(0))) {
        state.SkipWithError("the records could not be written");
        return;
    }
    for (auto _ : state) {
        WIN32_FIND_DATAW Found;
        HANDLE Search = FindFirstFileW(TEXT("\\Bench\\Three\\*"), &Found);
        if (Search == INVALID_HANDLE_VALUE) {
            state.SkipWithError("the folder could not be listed");
            break;
        }
        while (FindNextFileW(Search, &Found)) {
        }
        FindClose(Search);
    }
    state.SetItemsProcessed(state.iterations());
}

void CreateAndDeleteFile(benchmark::State& state) {
    if (!PlantRecords(state.range(0))) {
        state.SkipWithError("the records could not be written");
        return;
    }
    for (auto _ : state) {
        if (!MakeFile(TEXT("\\Bench\\made.txt")) || !DeleteFileW(TEXT("\\Bench\\made.txt"))) {
            state.SkipWithError("the file could not be made and deleted");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(GetAttributes)->Arg(10)->Arg(10'000)->UseRealTime();
BENCHMARK(ListThreeFiles)->Arg(10)->Arg(10'000)->UseRealTime();
BENCHMARK(CreateAndDeleteFile)->Arg(10)->Arg(10'000)->UseRealTime();

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR CommandLine, int) {
    std::vector<std::string> Words = CommandWords("file_records_benchmark", CommandLine);
    std::vector<char*> Arguments;
    for (auto& Entry : Words) {
        if (Entry.starts_with("--root=")) {
            DeviceRoot = Entry.substr(7);
            continue;
        }
        Arguments.push_back(Entry.data());
    }
    if (DeviceRoot.empty() || !MakeFolders()) {
        return 1;
    }
    int Count = static_cast<int>(Arguments.size());
    benchmark::Initialize(&Count, Arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A list box filled by a program, against floors measured in the same run:
//   - 10,000 LB_ADDSTRING with a message to another control after each, against the same
//     additions in a row followed by the same 10,000 messages (the batched time);
//   - 100,000 texts in random order added to a sorted list, against sorting the same texts
//     once on the host: each folded once, then sorted by the folded texts.
// A device program: benchmarks/run-list-box-benchmark runs it on a fresh device. Its command line
// holds Google Benchmark's options and --report=PATH, the host file the console report and the
// ratios are written to.
#include "../platform/common/text.h"

#include "command_words.h"

#include <benchmark/benchmark.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <utility>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int interleaved_count = 10000;
constexpr int sorted_count = 100000;

#define BENCHMARK_CLASS TEXT("ListBoxBenchmark")

HWND Frame;      // the benchmark's window, parent of the controls
HWND PlainList;  // an unsorted list
HWND SortedList; // an LBS_SORT list
HWND Label;      // the other control that the calls between additions go to

// Texts of 6 to 14 letters and digits, both cases, the same in every run.
std::vector<std::u16string> RandomTexts(int Count) {
    static constexpr char16_t Characters[] =
        u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._ ";
    std::mt19937 Generator(20261225);
    std::uniform_int_distribution<int> Length(6, 14);
    std::uniform_int_distribution<int> Pick(0, static_cast<int>(std::size(Characters)) - 2);
    std::vector<std::u16string> Texts;
    Texts.reserve(static_cast<std::size_t>(Count));
    for (int Index = 0; Index < Count; ++Index) {
        std::u16string Text;
        for (int Letter = Length(Generator); Letter > 0; --Letter) {
            Text.push_back(Characters[Pick(Generator)]);
        }
        Texts.push_back(std::move(Text));
    }
    return Texts;
}

const std::vector<std::u16string>& InterleavedTexts() {
    static const std::vector<std::u16string> Texts = RandomTexts(interleaved_count);
    return Texts;
}

const std::vector<std::u16string>& SortedTexts() {
    static const std::vector<std::u16string> Texts = RandomTexts(sorted_count);
    return Texts;
}

LPARAM TextParameter(const std::u16string& Text) {
    return reinterpret_cast<LPARAM>(Text.c_str());
}

bool ListHolds(benchmark::State& state, HWND List, int Count) {
    if (SendMessageW(List, LB_GETCOUNT, 0, 0) != Count) {
        state.SkipWithError("the list does not hold every text added");
        return false;
    }
    return true;
}

void AddsInARowThenCalls(benchmark::State& state) {
    for (auto _ : state) {
        SendMessageW(PlainList, LB_RESETCONTENT, 0, 0);
        for (const auto& Text : InterleavedTexts()) {
            SendMessageW(PlainList, LB_ADDSTRING, 0, TextParameter(Text));
        }
        for (int Call = 0; Call < interleaved_count; ++Call) {
            SendMessageW(Label, WM_GETTEXTLENGTH, 0, 0);
        }
        if (!ListHolds(state, PlainList, interleaved_count)) {
            return;
        }
    }
}

void AddsWithACallBetween(benchmark::State& state) {
    for (auto _ : state) {
        SendMessageW(PlainList, LB_RESETCONTENT, 0, 0);
        for (const auto& Text : InterleavedTexts()) {
            SendMessageW(PlainList, LB_ADDSTRING, 0, TextParameter(Text));
            SendMessageW(Label, WM_GETTEXTLENGTH, 0, 0);
        }
        if (!ListHolds(state, PlainList, interleaved_count)) {
            return;
        }
    }
}

void SortedRandomAdds(benchmark::State& state) {
    for (auto _ : state) {
        SendMessageW(SortedList, LB_RESETCONTENT, 0, 0);
        for (const auto& Text : SortedTexts()) {
            SendMessageW(SortedList, LB_ADDSTRING, 0, TextParameter(Text));
        }
        if (!ListHolds(state, SortedList, sorted_count)) {
            return;
        }
    }
}

void HostSortOnce(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::pair<std::u16string, const std::u16string*>> Keyed;
        Keyed.reserve(SortedTexts().size());
        for (const auto& Text : SortedTexts()) {
            Keyed.emplace_back(device::fold_case(Text), &Text);
        }
        std::stable_sort(Keyed.begin(), Keyed.end(), [](const auto& Left, const auto& Right) {
            return Left.first < Right.first;
        });
        benchmark::DoNotOptimize(Keyed.data());
    }
}

BENCHMARK(AddsInARowThenCalls)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AddsWithACallBetween)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SortedRandomAdds)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HostSortOnce)->UseRealTime()->Unit(benchmark::kMillisecond);

// The console's report, then each case against its floor.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    RatioReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // A case's one run, or with repetitions their median.
        for (const Run& run : runs) {
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type == Run::RT_Iteration || median) && !run.error_occurred) {
                Times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        Ratio("10,000 additions with a call between / in a row", "AddsWithACallBetween",
              "AddsInARowThenCalls", 2);
        Ratio("100,000 sorted random additions / host sort once", "SortedRandomAdds",
              "HostSortOnce", 5);
    }

  private:
    void Ratio(const char* Name, const char* Measured, const char* Floor, int Goal) {
        auto Found = Times.find(Measured);
        auto Base = Times.find(Floor);
        if (Found != Times.end() && Base != Times.end() && Base->second > 0) {
            GetOutputStream() << Name << ": " << Found->second / Base->second
                              << " (goal <= " << Goal << ")\n";
        }
    }

    std::map<std::string, double> Times;
};

bool CreateWindows() {
    WNDCLASSW Class = {};
    Class.lpfnWndProc = DefWindowProcW;
    Class.lpszClassName = BENCHMARK_CLASS;
    if (RegisterClassW(&Class) == 0) {
        return false;
    }
    Frame = CreateWindowExW(0, BENCHMARK_CLASS, TEXT("List Box Benchmark"), WS_VISIBLE, 0, 26, 240,
                            268, NULL, NULL, NULL, NULL);
    PlainList = CreateWindowExW(0, TEXT("ListBox"), TEXT(""), WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0,
                                0, 240, 100, Frame, (HMENU)1, NULL, NULL);
    SortedList =
        CreateWindowExW(0, TEXT("ListBox"), TEXT(""), WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_SORT,
                        0, 100, 240, 100, Frame, (HMENU)2, NULL, NULL);
    Label = CreateWindowExW(0, TEXT("Static"), TEXT("files"), WS_CHILD | WS_VISIBLE, 0, 200, 240,
                            20, Frame, (HMENU)3, NULL, NULL);
    return Frame != NULL && PlainList != NULL && SortedList != NULL && Label != NULL;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR CommandLine, int) {
    std::vector<std::string> Words = CommandWords("list_box_benchmark", CommandLine);
    std::string ReportPath;
    std::vector<char*> Arguments;
    for (auto& Entry : Words) {
        if (Entry.starts_with("--report=")) {
            ReportPath = Entry.substr(9);
            continue;
        }
        Arguments.push_back(Entry.data());
    }
    std::ofstream Report(ReportPath);
    if (ReportPath.empty() || !Report || !CreateWindows()) {
        return 1;
    }
    int Count = static_cast<int>(Arguments.size());
    benchmark::Initialize(&Count, Arguments.data());
    RatioReporter Reporter;
    Reporter.SetOutputStream(&Report);
    Reporter.SetErrorStream(&Report);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    return 0;
}

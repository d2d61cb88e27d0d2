// Opening the file chooser on a folder of 10,000 files, from the browse command (devsim click)
// to the list filled, against `ls -f | sort` on the same folder, in the same run. A host
// program: it starts a device of its own in a temporary folder and stops it at the end.
//
//     build/bin/file_chooser_benchmark [Google Benchmark options]
#include "spawned_program.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int file_count = 10000;
constexpr const char* folder_name = "Big";

// Runs a program and waits for it; its output goes to `output` (a host path) when given.
int run(const std::vector<std::string>& arguments, const char* output = "/dev/null") {
    tapdock::testing::SpawnedProgram program(arguments, tapdock::testing::WrittenTo{output});
    return program.started() ? program.wait() : -1;
}

// A device with the settings program open on a folder of 10,000 files, each opening of the
// chooser starting in that folder; stopped when the program ends.
class ChooserDevice {
  public:
    ChooserDevice() {
        char pattern[] = "/tmp/tapdock-chooser-benchmark-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return;
        }
        folder_ = pattern;
        root_ = folder_ / "device";
        ready_ = prepare();
    }
    ~ChooserDevice() {
        if (!folder_.empty()) {
            devsim({"stop"});
            std::error_code ignored;
            fs::remove_all(folder_, ignored);
        }
    }
    ChooserDevice(const ChooserDevice&) = delete;
    ChooserDevice& operator=(const ChooserDevice&) = delete;

    bool ready() const { return ready_; }
    fs::path big_folder() const { return root_ / "fs" / folder_name; }
    int devsim(std::vector<std::string> arguments, const char* output = "/dev/null") const {
        arguments.insert(arguments.begin(), {TAPDOCK_DEVSIM, "--root", root_.string()});
        return run(arguments, output);
    }
    // The number of items the chooser's list holds, or nothing when no chooser is open.
    std::optional<std::size_t> chooser_items() const {
        fs::path out = folder_ / "windows.json";
        if (devsim({"windows", "--json"}, out.c_str()) != 0) {
            return std::nullopt;
        }
        auto windows = nlohmann::json::parse(std::ifstream(out), nullptr, false);
        for (const auto& window : windows) {
            if (window["text"] != "Choose file" || !window["visible"].get<bool>()) {
                continue;
            }
            for (const auto& child : window["children"]) {
                if (child.contains("items")) {
                    return child["items"].size();
                }
            }
        }
        return std::nullopt;
    }
    // A pick in the big folder closes the chooser; the next opening lists that folder again.
    bool pick_in_big_folder() const {
        return devsim({"select", "Choose file", "1019", "file00001.txt", "--double"}) == 0;
    }
    bool open_chooser() const { return devsim({"click", "Tapdock", "1032"}) == 0; }
    // Until every device program waits for input with nothing to do: a click or a look at the
    // windows before then may come before the window it is meant for is ready.
    bool settle() const { return devsim({"wait", "idle"}) == 0; }

  private:
    bool prepare() {
        if (devsim({"start"}) != 0 ||
            devsim({"push", TAPDOCK_PACKAGE, "\\Program Files\\Tapdock"}) != 0) {
            return false;
        }
        fs::create_directories(big_folder());
        for (int index = 1; index <= file_count; ++index) {
            char name[32];
            std::snprintf(name, sizeof name, "file%05d.txt", index);
            std::ofstream(big_folder() / name);
        }
        // The tap-and-hold action on, so that its browse button is enabled.
        std::ofstream(root_ / "fs" / "Program Files" / "Tapdock" / "settings.ini")
            << "1\n0\n0\n0\n54\n25\n\n\n\n\n";
        if (devsim({"run", "\\Program Files\\Tapdock\\TapdockSettings.exe"}) != 0 ||
            devsim({"wait", "window", "Tapdock"}) != 0 || !settle() || !open_chooser() ||
            !settle() ||
            devsim({"select", "Choose file", "1019", std::string("\\") + folder_name,
                    "--double"}) != 0 ||
            !settle()) {
            return false;
        }
        return pick_in_big_folder() && settle();
    }

    fs::path folder_;
    fs::path root_;
    bool ready_ = false;
};

ChooserDevice& device() {
    static ChooserDevice device;
    return device;
}

void OpenChooserOnTenThousandFiles(benchmark::State& state) {
    if (!device().ready()) {
        state.SkipWithError("the device could not be prepared");
        return;
    }
    for (auto _ : state) {
        if (!device().open_chooser()) {
            state.SkipWithError("the chooser did not open");
            return;
        }
        state.PauseTiming();
        if (!device().settle()) {
            state.SkipWithError("the device did not come to rest");
            return;
        }
        auto items = device().chooser_items();
        if (items != static_cast<std::size_t>(file_count + 1)) {
            state.SkipWithError("the list does not hold the folder's files and \"..\"");
            return;
        }
        if (!device().pick_in_big_folder() || !device().settle()) {
            state.SkipWithError("the pick did not close the chooser");
            return;
        }
        state.ResumeTiming();
    }
}

void ListAndSortTheSameFolder(benchmark::State& state) {
    if (!device().ready()) {
        state.SkipWithError("the device could not be prepared");
        return;
    }
    std::string command = "ls -f '" + device().big_folder().string() + "' | sort";
    for (auto _ : state) {
        if (run({"/bin/sh", "-c", command}) != 0) {
            state.SkipWithError("ls | sort failed");
            return;
        }
    }
}

BENCHMARK(OpenChooserOnTenThousandFiles)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ListAndSortTheSameFolder)->UseRealTime()->Unit(benchmark::kMillisecond);

// The console's report, and then how many times the ls | sort run the chooser's opening takes.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // A case's one run, or with repetitions their median.
        for (const Run& run : runs) {
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type == Run::RT_Iteration || median) && !run.error_occurred) {
                times_[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto chooser = times_.find("OpenChooserOnTenThousandFiles");
        auto listing = times_.find("ListAndSortTheSameFolder");
        if (chooser != times_.end() && listing != times_.end() && listing->second > 0) {
            std::cout << "chooser / ls | sort: " << chooser->second / listing->second << "\n";
        }
    }

  private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

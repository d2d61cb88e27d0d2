// Device libraries: a program loads one by its device path or by its name alone, finds it by its
// name, calls its exports by name and by ordinal, and frees it; the library's entry point hears of
// the first load and the last free only, and its own module handle finds its device path and its
// own resources.
#include "package_test.h"

namespace {

using namespace tapdock::testing;

constexpr const char* library_probe = "\\Program Files\\Tapdock\\library_probe.exe";

class DeviceLibraries : public PackageTest {
  protected:
    // The events the probe and its library logged, in order, without their pid and times.
    std::vector<Json> probe_events(std::uint64_t after) const {
        std::vector<Json> events;
        for (auto entry : log()) {
            std::string event = entry["event"];
            if (entry["seq"].get<std::uint64_t>() > after && event.starts_with("library-")) {
                entry.erase("seq");
                entry.erase("time_ms");
                entry.erase("pid");
                events.push_back(entry);
            }
        }
        return events;
    }
};

TEST_F(DeviceLibraries, LoadsCallsAndFreesALibraryAsTheDeviceDoes) {
    for (const char* name : {"\\Program Files\\Tapdock\\probe_library.dll",
                             "\\PROGRAM FILES\\tapdock\\Probe_Library.DLL", "probe_library.dll"}) {
        std::uint64_t before = last_sequence();
        EXPECT_EQ(wait_exit(run(library_probe, std::string(name))), 0) << name;
        Json report = {{"event", "library-report"},
                       {"module_path", "\\Program Files\\Tapdock\\probe_library.dll"},
                       {"string", "The library's own string"},
                       {"program_has_string", false}};
        // ProbeReport reports once found by its name, once by its ordinal.
        std::vector<Json> expected = {
            {{"event", "library-entry"}, {"reason", 1}},
            report,
            report,
            {{"event", "library-probe-step"}, {"step", "freed once"}},
            {{"event", "library-entry"}, {"reason", 0}},
            {{"event", "library-probe"},
             {"loaded", true},
             {"same_handle", true},
             {"report", 42},
             {"missing_found", false},
             {"missing_error", 127},
             {"ordinal_report", 42},
             {"missing_ordinal_found", false},
             {"missing_ordinal_error", 127},
             {"handle_by_name", {1, 1, 0}},
             {"frees", {1, 1, 0}},
             {"freed_error", 126}},
        };
        EXPECT_EQ(probe_events(before), expected) << name;
    }
}

TEST_F(DeviceLibraries, WhatIsNoLibraryDoesNotLoad) {
    write_device_file("\\Temp\\notes.dll", "not a shared object");
    struct Case {
        const char* path;
        int error;
    } cases[] = {
        {"\\Temp\\missing.dll", 126},      {"missing.dll", 126},
        {"\\Temp\\notes.dll", 193},        {"\\Temp", 126},
        {"\\..\\..\\lib\\libc.so.6", 126},
    };
    for (const auto& entry : cases) {
        std::uint64_t before = last_sequence();
        EXPECT_EQ(wait_exit(run(library_probe, std::string(entry.path))), 1) << entry.path;
        std::vector<Json> expected = {
            {{"event", "library-probe"}, {"loaded", false}, {"error", entry.error}}};
        EXPECT_EQ(probe_events(before), expected) << entry.path;
    }
}

} // namespace

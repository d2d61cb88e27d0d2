// A fresh device in a temporary folder for each test, driven through devsim as a person or a
// script would, and stopped with every process it started when the test ends, pass or fail.
#pragma once

#include "folder_reaper.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tapdock::testing {

using Json = nlohmann::ordered_json;

struct CommandResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Runs a host program with arguments, no shell, and collects what it printed.
CommandResult run_command(const std::vector<std::string>& arguments);

// A host process that runs: neither gone nor ended and waiting to be collected.
bool process_exists(int pid);
// The host processes that run with exactly this command line.
std::vector<int> processes_running(const std::vector<std::string>& command_line);
// Waits up to `seconds` until none of the host processes runs; true when none does.
bool wait_until_ended(const std::vector<int>& pids, double seconds);
// Waits up to `seconds` until nothing is at the host path; true once nothing is.
bool wait_until_gone(const std::filesystem::path& path, double seconds);

std::filesystem::path build_folder();
std::filesystem::path devsim_path();
std::filesystem::path package_folder();
std::filesystem::path test_programs_folder();

// A temporary folder, removed when the object goes, and with the devices in it stopped by its
// reaper should the test process end without removing it.
class TemporaryFolder {
  public:
    explicit TemporaryFolder(const std::string& prefix = "tapdock-test");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::optional<FolderReaper> reaper_;
};

class DeviceTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Options for `devsim start`, for tests that need another device.
    virtual std::vector<std::string> start_options() const { return {}; }

    CommandResult devsim(std::vector<std::string> arguments) const;
    // Runs devsim and expects success; returns its output.
    std::string devsim_ok(std::vector<std::string> arguments) const;
    Json query(const std::string& what) const; // status, ps, objects, windows
    std::vector<Json> log() const;

    // Copies the package's files and the test programs into \Program Files\Tapdock, as a
    // desktop sync tool would: no installer runs, no setup library is called.
    void install_package() const;
    // Writes a device file (text given in UTF-8, written as is).
    void write_device_file(const std::string& device_path, const std::string& contents) const;
    std::filesystem::path host_path(const std::string& device_path) const;

    int run(const std::string& device_path,
            const std::optional<std::string>& parameters = std::nullopt) const;
    int run_launcher() const;
    // Starts the settings program and waits until its dialog shows, which is after its
    // initialisation; gives its pid.
    int open_settings() const;
    // Waits for the process to end and gives its exit code.
    int wait_exit(int pid, double seconds = 10) const;
    Json wait_log(const std::string& event, const std::string& field = "", std::uint64_t after = 0,
                  double seconds = 10) const;
    void wait_window(const std::string& class_or_text, double seconds = 10) const;
    // Waits until a named object exists (and carries the field, such as "handles=2").
    Json wait_object(const std::string& name, const std::string& field = "",
                     double seconds = 10) const;
    std::uint64_t last_sequence() const;

    Json process(int pid) const;
    std::optional<Json> top_level_window(const std::string& class_name) const;
    std::optional<Json> named_event(const std::string& name) const;
    std::uint64_t taskbar() const;
    // The pid whose procedure the taskbar runs now.
    Json taskbar_procedure_owner() const;
    int shell_pid() const;

    static constexpr const char* install_folder = "\\Program Files\\Tapdock";
    static constexpr const char* launcher_path = "\\Program Files\\Tapdock\\Tapdock.exe";
    static constexpr const char* settings_program = "\\Program Files\\Tapdock\\TapdockSettings.exe";
    static constexpr const char* probe_path = "\\Program Files\\Tapdock\\probe.exe";

    std::optional<TemporaryFolder> folder_;
    std::filesystem::path root_;
};

} // namespace tapdock::testing

// Snapshots of a stopped device's stored state, kept under its root by name.
#pragma once

#include <filesystem>
#include <string>

namespace devsim {

int save_snapshot(const std::filesystem::path& root, const std::string& name);
// Puts a snapshot's state back in place of the device's; the next start boots from it.
int load_snapshot(const std::filesystem::path& root, const std::string& name);
int list_snapshots(const std::filesystem::path& root);
int delete_snapshot(const std::filesystem::path& root, const std::string& name);

} // namespace devsim

// Trees of files and folders copied and removed relative to open folders, never through a link:
// every name is opened without following one, a link inside a tree is copied or removed as the
// link it is, and a file's holes stay holes in its copy.
#pragma once

#include "../../../platform/common/unique_fd.h"

#include <string>
#include <vector>

namespace devsim {

// The folder `name` in `folder` (AT_FDCWD for a path), opened only when it is a folder itself
// and no link to one.
device::UniqueFd open_folder_at(int folder, const std::string& name);
// Whether `folder` holds an entry of that name, of whatever kind, a link included.
bool exists_at(int folder, const std::string& name);
bool is_folder_at(int folder, const std::string& name);
// The names in an open folder, "." and ".." left out.
std::vector<std::string> names_in(int folder);

// Copies the entry `name` of `from` to `to_name` in `to`, which must not exist yet: a file with
// its mode, a folder with its whole tree, a link as a link. Reports on stderr and gives false
// when it cannot.
bool copy_tree_at(int from, const std::string& name, int to, const std::string& to_name);
// Removes the entry and, for a folder, everything in it; true when it is gone or never was.
bool remove_tree_at(int folder, const std::string& name);

} // namespace devsim

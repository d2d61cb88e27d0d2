// The files the device and its tools keep under a device's root (ROOT/attributes, ROOT/display)
// opened only as what they should be: a regular file, never through a link at the last name, and
// never waiting on a FIFO or a device node that someone put in a file's place. A reading stops at
// a stated size, so that no file makes a lookup read without end.
#pragma once

#include "unique_fd.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace device {

// The file opened with `flags` (O_RDONLY or O_RDWR, and O_CREAT to make it when it is missing,
// mode 0600), or an invalid descriptor with errno saying why: ENOENT for none, ELOOP for a
// link, EINVAL for a file of another kind.
UniqueFd open_regular_file(const std::filesystem::path& path, int flags);

// The whole file from its start, or nothing when it holds more than `limit` bytes or cannot be
// read.
std::optional<std::string> read_at_most(int fd, std::size_t limit);

} // namespace device

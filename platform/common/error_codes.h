// The device's error numbers, as GetLastError reports them.
#pragma once

#include <cstdint>

namespace device::errors {

// Names the error numbers as typed 32-bit compile-time constants. The values are the Windows
// system error codes of the same meaning, so each is fixed by that numbering and cannot be chosen
// freely.
constexpr std::uint32_t file_not_found = 2;
constexpr std::uint32_t path_not_found = 3;
constexpr std::uint32_t access_denied = 5;
constexpr std::uint32_t invalid_handle = 6;
constexpr std::uint32_t not_enough_memory = 8;
constexpr std::uint32_t bad_format = 11;
constexpr std::uint32_t invalid_parameter = 87;
constexpr std::uint32_t invalid_name = 123;
constexpr std::uint32_t already_exists = 183;
constexpr std::uint32_t no_association = 1155;
constexpr std::uint32_t invalid_window_handle = 1400;
constexpr std::uint32_t cannot_find_class = 1407;
constexpr std::uint32_t class_already_exists = 1410;
constexpr std::uint32_t resource_name_not_found = 1814;

} // namespace device::errors

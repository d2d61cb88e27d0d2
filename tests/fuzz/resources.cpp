// A program's resources as its module carries them: the resource file itself, and each dialog
// template, menu and menu-bar data resource in it read as the platform reads them when a
// program asks. The first byte chooses whether the rest is a whole resource file, a dialog
// template or a menu.
#include "common/dialog_template.h"
#include "common/menu_resources.h"
#include "common/resource_file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

namespace {

constexpr std::uint16_t menu_type = 4;
constexpr std::uint16_t dialog_type = 5;
constexpr std::uint16_t rcdata_type = 10;

void read_resource_file(std::span<const std::byte> bytes) {
    auto entries = device::parse_resource_file(bytes);
    if (!entries) {
        return;
    }
    for (const auto& entry : *entries) {
        const auto* type = std::get_if<std::uint16_t>(&entry.type);
        const auto* number = std::get_if<std::uint16_t>(&entry.name);
        if (type == nullptr) {
            continue;
        }
        if (*type == dialog_type) {
            (void)device::parse_dialog_template(entry.data);
        } else if (*type == menu_type) {
            (void)device::parse_menu(entry.data);
        } else if (*type == rcdata_type && number != nullptr) {
            (void)device::load_menu_bar(*entries, *number);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    auto bytes = std::as_bytes(std::span(data + 1, size - 1));
    switch (data[0] % 3) {
        case 0:
            read_resource_file(bytes);
            break;
        case 1:
            (void)device::parse_dialog_template(bytes);
            break;
        default:
            (void)device::parse_menu(bytes);
            break;
    }
    return 0;
}

// The names of the window messages the device's headers define, one name a number: what a tool
// takes in place of a message's number and what a test prints for one.
#pragma once

#include "../include/device_constants.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace device {

struct NamedMessage {
    std::uint32_t message;
    std::string_view name;
};

#define DEVICE_NAMED_MESSAGE(message)                                                              \
    NamedMessage {                                                                                 \
        message, #message                                                                          \
    }
inline constexpr NamedMessage named_messages[] = {
    DEVICE_NAMED_MESSAGE(WM_NULL),          DEVICE_NAMED_MESSAGE(WM_CREATE),
    DEVICE_NAMED_MESSAGE(WM_DESTROY),       DEVICE_NAMED_MESSAGE(WM_MOVE),
    DEVICE_NAMED_MESSAGE(WM_SIZE),          DEVICE_NAMED_MESSAGE(WM_ACTIVATE),
    DEVICE_NAMED_MESSAGE(WM_SETFOCUS),      DEVICE_NAMED_MESSAGE(WM_KILLFOCUS),
    DEVICE_NAMED_MESSAGE(WM_ENABLE),        DEVICE_NAMED_MESSAGE(WM_SETTEXT),
    DEVICE_NAMED_MESSAGE(WM_GETTEXT),       DEVICE_NAMED_MESSAGE(WM_GETTEXTLENGTH),
    DEVICE_NAMED_MESSAGE(WM_PAINT),         DEVICE_NAMED_MESSAGE(WM_CLOSE),
    DEVICE_NAMED_MESSAGE(WM_QUIT),          DEVICE_NAMED_MESSAGE(WM_SHOWWINDOW),
    DEVICE_NAMED_MESSAGE(WM_SETTINGCHANGE), DEVICE_NAMED_MESSAGE(WM_SETFONT),
    DEVICE_NAMED_MESSAGE(WM_NCDESTROY),     DEVICE_NAMED_MESSAGE(WM_NCACTIVATE),
    DEVICE_NAMED_MESSAGE(WM_KEYDOWN),       DEVICE_NAMED_MESSAGE(WM_KEYUP),
    DEVICE_NAMED_MESSAGE(WM_CHAR),          DEVICE_NAMED_MESSAGE(WM_INITDIALOG),
    DEVICE_NAMED_MESSAGE(WM_COMMAND),       DEVICE_NAMED_MESSAGE(WM_TIMER),
    DEVICE_NAMED_MESSAGE(WM_VSCROLL),       DEVICE_NAMED_MESSAGE(WM_INITMENUPOPUP),
    DEVICE_NAMED_MESSAGE(WM_MOUSEMOVE),     DEVICE_NAMED_MESSAGE(WM_LBUTTONDOWN),
    DEVICE_NAMED_MESSAGE(WM_LBUTTONUP),     DEVICE_NAMED_MESSAGE(WM_HOTKEY),
};
#undef DEVICE_NAMED_MESSAGE

constexpr std::optional<std::uint32_t> message_named(std::string_view name) {
    for (const NamedMessage& named : named_messages) {
        if (named.name == name) {
            return named.message;
        }
    }
    return std::nullopt;
}

constexpr std::optional<std::string_view> name_of_message(std::uint32_t message) {
    for (const NamedMessage& named : named_messages) {
        if (named.message == message) {
            return named.name;
        }
    }
    return std::nullopt;
}

} // namespace device

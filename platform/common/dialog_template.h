// The binary dialog template of a DIALOG (DLGTEMPLATE) or DIALOGEX (DLGTEMPLATEEX) resource,
// read into the value that travels to the device server.
#pragma once

#include "../protocol/protocol.h"

#include <cstddef>
#include <optional>
#include <span>

namespace device {

// Nothing when the bytes are not a well-formed template. The bytes must start at the template;
// reading stops where the template says it ends, so `bytes` may run on past it.
std::optional<protocol::DialogTemplate> parse_dialog_template(std::span<const std::byte> bytes);

} // namespace device

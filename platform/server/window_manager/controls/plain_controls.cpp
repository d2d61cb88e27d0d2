// The class programs may create that does nothing of its own yet: static text. Its windows run
// the default procedure.
#include "builtin_controls.h"
#include "controls.h"

namespace device::server {

const ControlDescriptor static_control{.kind = protocol::WindowKind::Static,
                                       .class_name = u"Static",
                                       .registered = true,
                                       .atom = 0x0082,
                                       .procedure = run_default_procedure};

} // namespace device::server

// The class programs may create that does nothing of its own yet: static text. Its windows run
// the default procedure.
#include "controls.h"

namespace device::server {

const ControlDescriptor static_control{protocol::WindowKind::Static, u"Static", true, 0x0082,
                                       run_default_procedure,        nullptr};

} // namespace device::server

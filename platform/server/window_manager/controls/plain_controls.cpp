// The classes programs may create that do nothing of their own yet: static text and the scroll
// bar control. Their windows run the default procedure.
#include "controls.h"

namespace device::server {

const ControlDescriptor static_control{u"Static", true, 0x0082, run_default_procedure, nullptr};
const ControlDescriptor scroll_bar_control{u"ScrollBar", true, 0x0084, run_default_procedure,
                                           nullptr};

} // namespace device::server

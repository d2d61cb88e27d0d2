// A modal dialog's loop, as a wait of the thread that opened it. While the dialog is open the
// wait runs the thread's posted messages (input among them) by sending each to its window, one
// at a time; sent messages reach the thread as calls, as in any wait, so nested dialogs and
// message boxes work. The wait is answered with EndDialog's value once the dialog is gone.
#pragma once

#include "../core/answers.h"

namespace device::server {

Answer<protocol::DialogBoxRequest::Reply>
run_modal_loop(Device& device, Client& client, WindowHandle dialog, std::int64_t init_param);

} // namespace device::server

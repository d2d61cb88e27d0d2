// A run of LB_ADDSTRING to a list box of the program's own, answered in the program: the client
// library keeps a copy of the list's items, answers each addition's index from it as the list
// box would, and sends the texts on in one request before the program's next request of any
// other kind (or before a procedure's result goes back), so that the server always sees them in
// the program's order. That request goes without waiting: its answer is read before the next
// request's. The copy outlives the requests that cannot change the list (those that do not name
// it, and the messages that only read it; not the waits, during which other programs run), so
// additions with other calls between them fetch the list once; the server counts the list's
// changes, and a batch that finds the list changed by anyone else (another program) makes the
// client fetch it again. A list box that a procedure of the program's runs in front of, or one of
// another program's, gets its messages one at a time. While the copy is kept, the program's
// SendDlgItemMessageW finds the list by the dialog and id it was found by before.
#pragma once

#include "../common/list_order.h"

#include <cstdint>
#include <string>
#include <vector>

namespace device::client {

struct ListBoxBatch {
    std::uint64_t window = 0; // the list the copy is of; 0 for none
    // The dialog and control id the list was found by (SendDlgItemMessageW), which find it
    // again without asking the server while the copy is kept.
    std::uint64_t dialog = 0;
    std::int32_t id = 0;
    bool sorted = false;
    std::uint64_t room = 0;     // the characters the list may still take
    std::uint64_t revision = 0; // the server's count of the list's changes the copy is at
    ListItems copy;
    std::vector<std::u16string> pending; // added here, not yet sent
    std::size_t pending_characters = 0;
    std::uint64_t unbatchable_window = 0; // the last list found that cannot be batched
    std::size_t unanswered = 0;           // batches sent whose answers have not been read
    bool stale = false;                   // a batch found the list changed: fetch it again
};

// The messages to a list box that change neither its items nor its style.
bool leaves_list_box_items(std::uint32_t message);

} // namespace device::client

// Steps run one after another, each handed a continuation to call when it is done: at once, or
// later, when a program has answered a call. A step that is done at once does not run the next
// step inside itself: the sequence's own loop goes on, so a long run of steps the server answers
// itself (its built-in controls, windows of a program that has gone) takes the stack of one.
#pragma once

#include <cstddef>
#include <functional>

namespace device::server {

using SequenceStep = std::function<void(std::size_t index, std::function<void()> next)>;

// Runs step(0) to step(count - 1) in order, then `done`.
void run_in_sequence(std::size_t count, SequenceStep step, std::function<void()> done);

} // namespace device::server

#include "run_in_sequence.h"

#include <memory>

namespace device::server {

namespace {

struct Sequence {
    std::size_t count = 0;
    SequenceStep step;
    std::function<void()> done;
    std::size_t next = 0;
    bool looping = false;       // drive() is on the stack
    bool step_finished = false; // the step drive() started has called its continuation
};

void drive(const std::shared_ptr<Sequence>& sequence) {
    sequence->looping = true;
    while (sequence->next < sequence->count) {
        std::size_t index = sequence->next++;
        sequence->step_finished = false;
        sequence->step(index, [sequence] {
            if (sequence->looping) {
                sequence->step_finished = true; // the loop below goes on with the next step
            } else {
                drive(sequence);
            }
        });
        if (!sequence->step_finished) {
            sequence->looping = false; // the continuation, when it comes, drives on
            return;
        }
    }
    sequence->looping = false;
    auto done = std::move(sequence->done);
    done();
}

} // namespace

void run_in_sequence(std::size_t count, SequenceStep step, std::function<void()> done) {
    auto sequence = std::make_shared<Sequence>();
    sequence->count = count;
    sequence->step = std::move(step);
    sequence->done = std::move(done);
    drive(sequence);
}

} // namespace device::server

// The stylus as the server tracks it, for hit-testing and for telling a tap from a hold.
#pragma once

#include "clock.h"

#include <cstdint>

namespace device::server {

struct Stylus {
    bool down = false;
    std::int32_t x = 0, y = 0;           // where it is now, in screen pixels
    std::int32_t down_x = 0, down_y = 0; // where it went down
    TimePoint down_time{};
    std::uint64_t press = 0; // counts stylus-downs, so a wait knows whether its press goes on
    bool moved_away = false; // left the hold tolerance since it went down
};

class Input {
  public:
    // A stylus that moves further than this from where it went down is no longer a hold.
    static constexpr std::int32_t hold_tolerance = 5;
    // How long it must stay down for a tap-and-hold, with and without the long-delay setting.
    static constexpr Milliseconds hold_delay{400};
    static constexpr Milliseconds long_hold_delay{800};

    void stylus_down(std::int32_t x, std::int32_t y, TimePoint now);
    void stylus_move(std::int32_t x, std::int32_t y);
    void stylus_up(std::int32_t x, std::int32_t y);
    const Stylus& stylus() const { return stylus_; }

    // The window that took the stylus-down: the move and up messages of that press go to it too.
    std::uint64_t target_window = 0;
    // The press a program waits on to tell a tap from a tap-and-hold (SHRecognizeGesture), or
    // 0: the screen shows the tap-and-hold animation meanwhile.
    std::uint64_t recognised_press = 0;

  private:
    Stylus stylus_;
};

} // namespace device::server

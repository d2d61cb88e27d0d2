// Kernel objects and the handles processes hold to them. A named object exists while any
// process holds a handle to it; a process's handles go when the process ends.
#pragma once

#include "../../common/result.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace device::server {

struct Event {
    std::optional<std::u16string> name;
    bool manual_reset = false;
    bool signaled = false;
    int handle_count = 0;
};

struct CreatedEvent {
    std::uint64_t handle = 0;
    bool already_existed = false;
};

class ObjectTable {
  public:
    CreatedEvent create_event(pid_t owner, bool manual_reset, bool initial_state,
                              const std::optional<std::u16string>& name);
    std::shared_ptr<Event> find(pid_t owner, std::uint64_t handle) const;
    std::shared_ptr<Event> find_named(const std::u16string& name) const;
    bool close(pid_t owner, std::uint64_t handle);
    void release_process(pid_t owner);

    // A wait on the object is satisfied: an auto-reset event resets itself.
    static bool try_acquire(Event& event);

    std::vector<std::shared_ptr<Event>> named_events() const;

  private:
    std::uint64_t add_handle(pid_t owner, std::shared_ptr<Event> event);

    std::map<pid_t, std::map<std::uint64_t, std::shared_ptr<Event>>> handles_;
    std::map<pid_t, std::uint64_t> next_handle_;
    std::map<std::u16string, std::weak_ptr<Event>> named_;
};

} // namespace device::server

// Window procedures as the server knows them: a procedure of a device process (the process and
// its address there) or one of the platform's own, which runs in the server.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <sys/types.h>
#include <utility>

namespace device::server {

using ProcedureId = std::uint64_t;

struct ControlDescriptor;

struct Procedure {
    ProcedureId id = 0;
    pid_t pid = 0;                              // 0 for the platform's own procedures
    std::uint64_t address = 0;                  // in that process
    const ControlDescriptor* builtin = nullptr; // the platform's own: the control it runs
    bool alive = true;
};

class ProcedureRegistry {
  public:
    ProcedureId of_process(pid_t pid, std::uint64_t address);
    ProcedureId of_builtin(const ControlDescriptor& builtin);
    const Procedure* find(ProcedureId id) const;
    void end_process(pid_t pid);

  private:
    ProcedureId next_id_ = 1;
    std::map<ProcedureId, Procedure> procedures_;
    std::map<std::pair<pid_t, std::uint64_t>, ProcedureId> by_address_;
    std::map<const ControlDescriptor*, ProcedureId> builtins_;
};

} // namespace device::server

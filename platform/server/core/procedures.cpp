/*
 * Gives each window procedure one id, whether it is known by process and address or by control
 * descriptor, and keeps the record after its process has ended.
 */
#include "procedures.h"

namespace device::server {

ProcedureId ProcedureRegistry::of_process(pid_t pid, std::uint64_t address) {
    auto key = std::make_pair(pid, address);
    if (auto found = by_address_.find(key); found != by_address_.end()) {
        return found->second;
    }
    // Ids start at 1 and both kinds draw on the same counter, so 0 never names a procedure.
    ProcedureId id = next_id_++;
    procedures_[id] = Procedure{id, pid, address, nullptr, true};
    by_address_[key] = id;
    return id;
}

ProcedureId ProcedureRegistry::of_builtin(const ControlDescriptor& builtin) {
    if (auto found = builtins_.find(&builtin); found != builtins_.end()) {
        return found->second;
    }
    ProcedureId id = next_id_++;
    procedures_[id] = Procedure{id, 0, 0, &builtin, true};
    builtins_[&builtin] = id;
    return id;
}

const Procedure* ProcedureRegistry::find(ProcedureId id) const {
    auto found = procedures_.find(id);
    return found == procedures_.end() ? nullptr : &found->second;
}

void ProcedureRegistry::end_process(pid_t pid) {
    for (auto& [id, procedure] : procedures_) {
        if (procedure.pid == pid) {
            procedure.alive = false;
        }
    }
    // The address keys go while the records stay, so old ids still resolve, but a new process with
    // the same pid gets fresh ids.
    for (auto entry = by_address_.begin(); entry != by_address_.end();) {
        entry = entry->first.first == pid ? by_address_.erase(entry) : std::next(entry);
    }
}

} // namespace device::server

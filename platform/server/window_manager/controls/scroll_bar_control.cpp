// The ScrollBar class: a bar of its own that a program places, answering the SBM_ messages as
// desktop Win32's scroll bar control does. It starts with an empty range (0 .. 0, page 0,
// position 0) and keeps its values by the rules of a window's own bar (scroll_bar_rules.h); it
// never hides itself. SetScrollInfo and GetScrollInfo with SB_CTL reach it as SBM_SETSCROLLINFO and
// SBM_GETSCROLLINFO.
#include "builtin_controls.h"
#include "controls.h"

#include "../services/scroll_bar_rules.h"

#include "../../../include/device_constants.h"
#include "../../../include/device_types.h"
#include "../../../protocol/scroll_info.h"

#include <cstring>

namespace device::server {

namespace {

struct ScrollBarControlState {
    ScrollBarState bar;
};

constexpr std::uint32_t all_values = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

ScrollBarState& bar_of(Window& window) {
    return ensure_state<ScrollBarControlState>(window).bar;
}

protocol::ScrollInfo change_of(std::uint32_t mask, std::int32_t minimum, std::int32_t maximum,
                               std::uint32_t page, std::int32_t position) {
    return protocol::ScrollInfo{mask, minimum, maximum, page, position, 0};
}

std::int32_t apply(ScrollBarState& bar, const protocol::ScrollInfo& change) {
    bar = apply_scroll_info(bar, change);
    return bar.info.position;
}

// A SCROLLINFO as the message's data holds it, as the device lays it out; none when its cbSize
// is neither the whole struct nor the struct without nTrackPos, which desktop Win32 refuses.
std::optional<SCROLLINFO> scroll_info_in(const protocol::MessageData& data) {
    if (data.bytes.size() < sizeof(SCROLLINFO)) {
        return std::nullopt;
    }
    SCROLLINFO info;
    std::memcpy(&info, data.bytes.data(), sizeof info);
    if (info.cbSize != sizeof(SCROLLINFO) &&
        info.cbSize != sizeof(SCROLLINFO) - sizeof(info.nTrackPos)) {
        return std::nullopt;
    }
    return info;
}

// SBM_GETSCROLLINFO: the values the mask asks for, the others as the caller left them; FALSE
// when it asks for none.
protocol::ProcedureResult read_info(const ScrollBarState& bar, const protocol::MessageData& data) {
    auto info = scroll_info_in(data);
    if (!info || (info->fMask & all_values) == 0) {
        return answer_with(FALSE);
    }
    protocol::fill_scroll_info(*info, bar.info);
    protocol::MessageData filled;
    filled.bytes.resize(sizeof(SCROLLINFO));
    std::memcpy(filled.bytes.data(), &*info, sizeof(SCROLLINFO));
    return answer_with(TRUE, std::move(filled));
}

void run_scroll_bar_procedure(Device& device, WindowHandle handle, std::uint32_t message,
                              std::uint64_t wparam, std::int64_t lparam, protocol::MessageData data,
                              CallCompletion done) {
    Window* window = device.windows.find(handle);
    if (window == nullptr) {
        done(std::nullopt);
        return;
    }
    ScrollBarState& bar = bar_of(*window);
    switch (message) {
        case SBM_SETPOS: {
            // The position before, whatever the new one became.
            std::int32_t before = bar.info.position;
            apply(bar, change_of(SIF_POS, 0, 0, 0, static_cast<std::int32_t>(wparam)));
            done(answer_with(before));
            return;
        }
        case SBM_GETPOS:
            done(answer_with(bar.info.position));
            return;
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW: {
            // The position before when the new range moved it, else 0.
            std::int32_t before = bar.info.position;
            std::int32_t after = apply(bar, change_of(SIF_RANGE, static_cast<std::int32_t>(wparam),
                                                      static_cast<std::int32_t>(lparam), 0, 0));
            done(answer_with(after != before ? before : 0));
            return;
        }
        case SBM_GETRANGE: {
            protocol::MessageData range;
            range.words = {static_cast<std::uint32_t>(bar.info.minimum),
                           static_cast<std::uint32_t>(bar.info.maximum)};
            done(answer_with(0, std::move(range)));
            return;
        }
        case SBM_SETSCROLLINFO: {
            auto info = scroll_info_in(data);
            if (!info) {
                done(answer_with(0));
                return;
            }
            done(answer_with(apply(
                bar, change_of(info->fMask, info->nMin, info->nMax, info->nPage, info->nPos))));
            return;
        }
        case SBM_GETSCROLLINFO:
            done(read_info(bar, data));
            return;
        default:
            run_default_procedure(device, handle, message, wparam, lparam, std::move(data),
                                  std::move(done));
    }
}

} // namespace

const ControlDescriptor scroll_bar_control{.kind = protocol::WindowKind::ScrollBar,
                                           .class_name = u"ScrollBar",
                                           .registered = true,
                                           .atom = 0x0084,
                                           .procedure = run_scroll_bar_procedure};

} // namespace device::server

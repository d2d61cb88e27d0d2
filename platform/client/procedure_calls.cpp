#include "procedure_calls.h"

#include "../protocol/message_data.h"

#include <algorithm>
#include <string>

namespace device::client {

using protocol::DataKind;

protocol::ProcedureResult run_local_procedure(std::uint64_t address, std::uint64_t window,
                                              std::uint32_t message, std::uint64_t wparam,
                                              std::int64_t lparam,
                                              const protocol::MessageData& data) {
    auto procedure = reinterpret_cast<WNDPROC>(static_cast<std::uintptr_t>(address));
    protocol::ProcedureResult result;
    switch (protocol::data_kind_of(message)) {
        case DataKind::TextIn: {
            std::u16string text = data.text.value_or(u"");
            result.result = procedure(window_of(window), message, wparam,
                                      reinterpret_cast<LPARAM>(text.c_str()));
            break;
        }
        case DataKind::TextOut: {
            std::u16string buffer(
                std::min<std::uint64_t>(wparam, protocol::maximum_text_buffer) + 1, u'\0');
            result.result =
                procedure(window_of(window), message,
                          std::min<std::uint64_t>(wparam, protocol::maximum_text_buffer),
                          reinterpret_cast<LPARAM>(buffer.data()));
            buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
            result.data.text = std::move(buffer);
            break;
        }
        case DataKind::None:
            result.result = procedure(window_of(window), message, wparam, lparam);
            break;
    }
    return result;
}

protocol::MessageData data_of_message(UINT message, WPARAM, LPARAM lParam) {
    protocol::MessageData data;
    if (protocol::data_kind_of(message) == DataKind::TextIn && lParam != 0) {
        data.text = std::u16string(reinterpret_cast<const char16_t*>(lParam));
    }
    return data;
}

void deliver_message_data(UINT message, WPARAM wParam, LPARAM lParam,
                          const protocol::MessageData& data) {
    if (protocol::data_kind_of(message) != DataKind::TextOut || lParam == 0 || wParam == 0) {
        return;
    }
    auto* buffer = reinterpret_cast<char16_t*>(lParam);
    const std::u16string& text = data.text ? *data.text : std::u16string();
    std::size_t count = std::min<std::size_t>(text.size(), wParam - 1);
    std::copy_n(text.data(), count, buffer);
    buffer[count] = u'\0';
}

LRESULT finish_procedure_request(const protocol::ProcedureOutcome& outcome, HWND window,
                                 UINT message, WPARAM wParam, LPARAM lParam) {
    if (outcome.run_locally) {
        auto procedure =
            reinterpret_cast<WNDPROC>(static_cast<std::uintptr_t>(*outcome.run_locally));
        return procedure(window, message, wParam, lParam);
    }
    if (outcome.error != 0) {
        SetLastError(outcome.error);
    }
    deliver_message_data(message, wParam, lParam, outcome.data);
    return outcome.result;
}

} // namespace device::client

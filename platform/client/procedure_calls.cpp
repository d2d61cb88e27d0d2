/*
 * Carries the data behind message pointers between processes, guided by the rule that data_rule_of
 * gives for the message. On the calling side, data_of_message copies the input out before a
 * request, and finish_procedure_request puts the answer back through deliver_message_data. On the
 * side that owns the procedure, run_local_procedure gives it local buffers and collects what it
 * wrote. Both sides look up the same rule, so a new kind of data needs a case in each direction.
 */
#include "procedure_calls.h"

#include "../protocol/message_data.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace device::client {

using protocol::DataKind;

namespace {

std::vector<std::uint8_t> struct_bytes(const void* pointer, std::uint32_t size) {
    const auto* first = static_cast<const std::uint8_t*>(pointer);
    return {first, first + size};
}

// Copies a struct's bytes into `size` bytes at `pointer`, a short answer padded with zeros.
void fill_struct(void* pointer, std::uint32_t size, const std::vector<std::uint8_t>& bytes) {
    auto* target = static_cast<std::uint8_t*>(pointer);
    // With size 8 and 5 bytes given, 5 are copied and 3 zeroed; with 12 given, the last 4 are
    // dropped.
    std::size_t count = std::min<std::size_t>(size, bytes.size());
    std::copy_n(bytes.data(), count, target);
    std::fill(target + count, target + size, std::uint8_t{0});
}

void fill_word(WPARAM pointer, const std::vector<std::uint32_t>& words, std::size_t index) {
    // A null pointer means the caller does not want this word, and a short answer leaves the
    // caller's value as it was.
    if (pointer != 0 && index < words.size()) {
        *reinterpret_cast<DWORD*>(pointer) = words[index];
    }
}

} // namespace

protocol::ProcedureResult run_local_procedure(std::uint64_t address, std::uint64_t window,
                                              std::uint32_t message, std::uint64_t wparam,
                                              std::int64_t lparam,
                                              const protocol::MessageData& data) {
    auto procedure = reinterpret_cast<WNDPROC>(static_cast<std::uintptr_t>(address));
    HWND target = window_of(window);
    protocol::ProcedureResult result;
    auto rule = protocol::data_rule_of(message);
    switch (rule.kind) {
        case DataKind::TextIn: {
            // A local copy that lives only until the procedure returns. Absent text becomes an
            // empty string, so the procedure gets a valid pointer.
            std::u16string text = data.text.value_or(u"");
            result.result =
                procedure(target, message, wparam, reinterpret_cast<LPARAM>(text.c_str()));
            break;
        }
        case DataKind::TextOut:
        case DataKind::TextOutUnsized: {
            // wparam is the caller's buffer size and comes from outside, so it is capped before it
            // decides an allocation. The unsized kind has no such count and gets a fixed size.
            std::uint64_t size =
                rule.kind == DataKind::TextOut
                    ? std::min<std::uint64_t>(wparam, protocol::maximum_text_buffer)
                    : protocol::unsized_text_buffer;
            std::u16string buffer(size + 1, u'\0');
            // The procedure is told the capped size, not the one asked for, so that it stays
            // within the buffer. For the unsized kind wparam is passed on unchanged.
            result.result =
                procedure(target, message, rule.kind == DataKind::TextOut ? size : wparam,
                          reinterpret_cast<LPARAM>(buffer.data()));
            // Cuts the text at its first null, so the unused rest of the buffer is not sent back.
            // A procedure that writes nothing gives an empty text, as the buffer starts zeroed.
            buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
            result.data.text = std::move(buffer);
            break;
        }
        case DataKind::StructIn:
        case DataKind::StructOut:
        case DataKind::StructInOut: {
            // Starts zeroed, so for a StructOut message the procedure sees zeros and not the
            // caller's contents.
            std::vector<std::uint8_t> bytes(rule.size, 0);
            if (protocol::reads_struct(rule.kind)) {
                fill_struct(bytes.data(), rule.size, data.bytes);
            }
            result.result =
                procedure(target, message, wparam, reinterpret_cast<LPARAM>(bytes.data()));
            if (protocol::writes_struct(rule.kind)) {
                result.data.bytes = std::move(bytes);
            }
            break;
        }
        case DataKind::TwoWordsOut: {
            DWORD first = 0, second = 0;
            // The incoming wparam and lparam are addresses in the sender's process, so two local
            // words take their place.
            result.result = procedure(target, message, reinterpret_cast<WPARAM>(&first),
                                      reinterpret_cast<LPARAM>(&second));
            result.data.words = {first, second};
            break;
        }
        case DataKind::None:
            result.result = procedure(target, message, wparam, lparam);
            break;
    }
    return result;
}

protocol::MessageData data_of_message(UINT message, WPARAM, LPARAM lParam) {
    protocol::MessageData data;
    auto rule = protocol::data_rule_of(message);
    // A null pointer sends no data, whatever the message's kind.
    if (lParam == 0) {
        return data;
    }
    if (rule.kind == DataKind::TextIn) {
        data.text = std::u16string(reinterpret_cast<const char16_t*>(lParam));
    } else if (protocol::reads_struct(rule.kind)) {
        data.bytes = struct_bytes(reinterpret_cast<const void*>(lParam), rule.size);
    }
    return data;
}

void deliver_message_data(UINT message, WPARAM wParam, LPARAM lParam,
                          const protocol::MessageData& data) {
    auto rule = protocol::data_rule_of(message);
    switch (rule.kind) {
        case DataKind::TextOut: {
            if (lParam == 0 || wParam == 0) {
                return;
            }
            auto* buffer = reinterpret_cast<char16_t*>(lParam);
            const std::u16string& text = data.text ? *data.text : std::u16string();
            // One place is kept for the terminator: with wParam 5 and a text of 9, 4 characters
            // are copied and the null goes to index 4.
            std::size_t count = std::min<std::size_t>(text.size(), wParam - 1);
            std::copy_n(text.data(), count, buffer);
            buffer[count] = u'\0';
            return;
        }
        case DataKind::TextOutUnsized: {
            // The caller sized its buffer for this text, as the message requires.
            if (lParam == 0 || !data.text) {
                return;
            }
            auto* buffer = reinterpret_cast<char16_t*>(lParam);
            std::copy_n(data.text->data(), data.text->size(), buffer);
            buffer[data.text->size()] = u'\0';
            return;
        }
        case DataKind::StructOut:
        case DataKind::StructInOut:
            // Without bytes in the answer the caller's struct stays as it was; fill_struct would
            // have zeroed it.
            if (lParam != 0 && !data.bytes.empty()) {
                fill_struct(reinterpret_cast<void*>(lParam), rule.size, data.bytes);
            }
            return;
        case DataKind::TwoWordsOut:
            fill_word(wParam, data.words, 0);
            fill_word(static_cast<WPARAM>(lParam), data.words, 1);
            return;
        case DataKind::TextIn:
        case DataKind::StructIn:
        case DataKind::None:
            return;
    }
}

LRESULT finish_procedure_request(const protocol::ProcedureOutcome& outcome, HWND window,
                                 UINT message, WPARAM wParam, LPARAM lParam) {
    if (outcome.run_locally) {
        auto procedure =
            reinterpret_cast<WNDPROC>(static_cast<std::uintptr_t>(*outcome.run_locally));
        // The caller's own pointers are valid in this process, so they go straight to the
        // procedure and nothing has to be delivered afterwards.
        return procedure(window, message, wParam, lParam);
    }
    if (outcome.error != 0) {
        SetLastError(outcome.error);
    }
    deliver_message_data(message, wParam, lParam, outcome.data);
    return outcome.result;
}

} // namespace device::client

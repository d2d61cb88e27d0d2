// Reading little structures out of resource bytes: numbers, zero-terminated UTF-16 text and
// the name-or-ordinal fields of dialog templates, each checked against the end of the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace device {

// A field that holds either a 16-bit ordinal (written as 0xFFFF then the number) or text.
using NameOrOrdinal = std::variant<std::uint16_t, std::u16string>;

class ByteReader {
  public:
    explicit ByteReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

    template <typename T> std::optional<T> number() {
        T value{};
        if (sizeof value > remaining()) {
            failed_ = true;
            return std::nullopt;
        }
        std::memcpy(&value, bytes_.data() + offset_, sizeof value);
        offset_ += sizeof value;
        return value;
    }

    std::optional<std::u16string> text() {
        std::u16string result;
        for (;;) {
            auto unit = number<std::uint16_t>();
            if (!unit) {
                return std::nullopt;
            }
            if (*unit == 0) {
                return result;
            }
            result.push_back(static_cast<char16_t>(*unit));
        }
    }

    // An empty field (a single 0) reads as empty text.
    std::optional<NameOrOrdinal> name_or_ordinal() {
        auto first = number<std::uint16_t>();
        if (!first) {
            return std::nullopt;
        }
        if (*first == 0xFFFF) {
            auto ordinal = number<std::uint16_t>();
            if (!ordinal) {
                return std::nullopt;
            }
            return NameOrOrdinal{*ordinal};
        }
        if (*first == 0) {
            return NameOrOrdinal{std::u16string()};
        }
        offset_ -= 2;
        auto rest = text();
        if (!rest) {
            return std::nullopt;
        }
        return NameOrOrdinal{std::move(*rest)};
    }

    bool skip(std::size_t count) {
        if (count > remaining()) {
            failed_ = true;
            return false;
        }
        offset_ += count;
        return true;
    }

    // Moves on to the next multiple of `alignment` bytes from the start.
    bool align(std::size_t alignment) {
        std::size_t padding = (alignment - offset_ % alignment) % alignment;
        return skip(padding);
    }

    std::size_t offset() const { return offset_; }
    std::size_t remaining() const { return bytes_.size() - offset_; }
    bool failed() const { return failed_; }

  private:
    std::span<const std::byte> bytes_;
    std::size_t offset_ = 0;
    bool failed_ = false;
};

} // namespace device

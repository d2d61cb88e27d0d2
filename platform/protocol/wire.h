// The byte form of every frame between a device program and the device server. A message is a
// struct that lists its fields once with DEVICE_FIELDS; encode and decode walk that list, so no
// request has byte handling of its own. Both ends are the same host, so numbers travel in the
// host's own byte order.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

// Lists a struct's fields once: fields() ties them in order for encoding and decoding, and
// field_names() gives their names in the same order, for showing a message to a person. The list
// must name as many fields as the struct has, so a field left out of it does not build (rather
// than silently not travel).
#define DEVICE_FIELDS(...)                                                                         \
    auto fields() {                                                                                \
        static_assert(::device::wire::member_count<std::remove_cvref_t<decltype(*this)>>() ==      \
                          ::device::wire::count_names(#__VA_ARGS__),                               \
                      "a struct's DEVICE_FIELDS lists every one of its fields");                   \
        return std::tie(__VA_ARGS__);                                                              \
    }                                                                                              \
    auto fields() const {                                                                          \
        return std::tie(__VA_ARGS__);                                                              \
    }                                                                                              \
    static constexpr auto field_names() {                                                          \
        return ::device::wire::split_names<::device::wire::count_names(#__VA_ARGS__)>(             \
            #__VA_ARGS__);                                                                         \
    }

// An enum travels when the protocol gives its lowest and highest values with
// DEVICE_ENUM_BOUNDS; its values must be the ones between them. A value outside does not decode.
#define DEVICE_ENUM_BOUNDS(Enum, lowest, highest)                                                  \
    constexpr ::device::wire::EnumBounds<Enum> enum_bounds(Enum) {                                 \
        return {Enum::lowest, Enum::highest};                                                      \
    }

namespace device::wire {

using Bytes = std::vector<std::byte>;

// Converts to the type of any field: an aggregate initialised from N of them has at least N
// fields.
struct AnyField {
    template <typename T> operator T() const;
};

// The number of fields of an aggregate: the most AnyFields it can be initialised from.
template <typename T, typename... Fields> constexpr std::size_t member_count() {
    if constexpr (requires { T{Fields{}..., AnyField{}}; }) {
        return member_count<T, Fields..., AnyField>();
    } else {
        return sizeof...(Fields);
    }
}

// The names of a DEVICE_FIELDS list, split at its commas.
constexpr std::size_t count_names(std::string_view list) {
    if (list.empty()) {
        return 0;
    }
    std::size_t count = 1;
    for (char character : list) {
        count += character == ',' ? 1 : 0;
    }
    return count;
}

template <std::size_t Count>
constexpr std::array<std::string_view, Count> split_names(std::string_view list) {
    std::array<std::string_view, Count> names{};
    for (auto& name : names) {
        auto comma = list.find(',');
        auto item = list.substr(0, comma);
        while (!item.empty() && item.front() == ' ') {
            item.remove_prefix(1);
        }
        name = item;
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return names;
}

template <typename Enum> struct EnumBounds {
    Enum lowest;
    Enum highest;
};

enum class FrameKind : std::uint8_t {
    Request = 1,    // program to server: a platform call
    Reply = 2,      // server to program: the answer to the program's innermost request
    Call = 3,       // server to program: run one of your window procedures
    CallResult = 4, // program to server: what that procedure returned
    ReplyPart = 5   // server to the device tool: a piece of a reply too large for one frame,
                    // more of which follows; the Reply frame carries the last piece
};

struct FrameHeader {
    std::uint32_t size = 0; // bytes of body after the header
    FrameKind kind = FrameKind::Request;
    std::uint8_t reserved = 0;
    std::uint16_t message = 0; // the request's number for requests and replies
};
static_assert(sizeof(FrameHeader) == 8);

// Frames larger than this are refused: a peer that sends one is broken.
constexpr std::uint32_t maximum_frame_size = 16u << 20;
// The largest reply the device tool takes in parts: the device's whole state shown at once.
constexpr std::size_t maximum_reply_size = std::size_t{1} << 30;
// How deep structs may nest in a body: far more than any request needs (a menu's items go at
// most 8 deep), far less than would exhaust the reader's stack.
constexpr std::size_t maximum_nesting = 32;
// How deep the replies the device tool reads may nest: the window tree they carry goes as deep as
// windows may nest (64 levels), with a few levels of a window's own fields below the deepest.
constexpr std::size_t maximum_reply_nesting = 80;

template <typename T>
concept HasFields = requires(T value) {
    value.fields();
};

template <typename T>
concept HasBounds = requires(T value) {
    enum_bounds(value);
};

template <typename T> struct IsVector : std::false_type {};
template <typename T> struct IsVector<std::vector<T>> : std::true_type {};
template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T> struct IsString : std::false_type {};
template <typename C> struct IsString<std::basic_string<C>> : std::true_type {};

class Writer {
  public:
    template <typename T> void write(const T& value) {
        if constexpr (std::is_arithmetic_v<T>) {
            append(&value, sizeof value);
        } else if constexpr (std::is_enum_v<T>) {
            static_assert(HasBounds<T>, "an enum travels with DEVICE_ENUM_BOUNDS");
            append(&value, sizeof value);
        } else if constexpr (IsString<T>::value) {
            write(static_cast<std::uint32_t>(value.size()));
            append(value.data(), value.size() * sizeof(typename T::value_type));
        } else if constexpr (IsVector<T>::value) {
            write(static_cast<std::uint32_t>(value.size()));
            for (const auto& element : value) {
                write(element);
            }
        } else if constexpr (IsOptional<T>::value) {
            write(value.has_value());
            if (value) {
                write(*value);
            }
        } else if constexpr (HasFields<T>) {
            std::apply([&](const auto&... field) { (write(field), ...); }, value.fields());
        } else {
            static_assert(sizeof(T) == 0, "type cannot travel in a frame");
        }
    }

    Bytes take() { return std::move(bytes_); }

  private:
    void append(const void* data, std::size_t size) {
        const auto* begin = static_cast<const std::byte*>(data);
        bytes_.insert(bytes_.end(), begin, begin + size);
    }
    Bytes bytes_;
};

// Reads what Writer wrote. A short or inconsistent body makes ok() false; the values read
// after that are left at their defaults.
class Reader {
  public:
    explicit Reader(std::span<const std::byte> bytes, std::size_t deepest = maximum_nesting)
        : bytes_(bytes), deepest_(deepest) {}

    template <typename T> void read(T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            std::uint8_t raw = 0;
            take(&raw, 1);
            value = raw != 0;
        } else if constexpr (std::is_arithmetic_v<T>) {
            take(&value, sizeof value);
        } else if constexpr (std::is_enum_v<T>) {
            static_assert(HasBounds<T>, "an enum travels with DEVICE_ENUM_BOUNDS");
            std::underlying_type_t<T> raw{};
            take(&raw, sizeof raw);
            constexpr auto bounds = enum_bounds(T{});
            auto number = static_cast<std::int64_t>(raw);
            if (number < static_cast<std::int64_t>(bounds.lowest) ||
                number > static_cast<std::int64_t>(bounds.highest)) {
                ok_ = false;
                return;
            }
            value = static_cast<T>(raw);
        } else if constexpr (IsString<T>::value) {
            std::uint32_t count = 0;
            read(count);
            using Char = typename T::value_type;
            if (!ok_ || count > remaining() / sizeof(Char)) {
                ok_ = false;
                return;
            }
            value.resize(count);
            take(value.data(), count * sizeof(Char));
        } else if constexpr (IsVector<T>::value) {
            std::uint32_t count = 0;
            read(count);
            if (!ok_ || count > remaining()) {
                ok_ = false;
                return;
            }
            value.clear();
            for (std::uint32_t index = 0; index < count && ok_; ++index) {
                read(value.emplace_back());
            }
        } else if constexpr (IsOptional<T>::value) {
            bool present = false;
            read(present);
            if (present && ok_) {
                read(value.emplace());
            } else {
                value.reset();
            }
        } else if constexpr (HasFields<T>) {
            // A peer chooses how deep nested structs go (menu items within items): past
            // the deepest nesting the body is refused rather than followed down the stack.
            if (!ok_ || depth_ == deepest_) {
                ok_ = false;
                return;
            }
            ++depth_;
            std::apply([&](auto&... field) { (read(field), ...); }, value.fields());
            --depth_;
        } else {
            static_assert(sizeof(T) == 0, "type cannot travel in a frame");
        }
    }

    bool ok() const { return ok_; }
    bool finished() const { return ok_ && offset_ == bytes_.size(); }

  private:
    std::size_t remaining() const { return bytes_.size() - offset_; }
    void take(void* target, std::size_t size) {
        if (!ok_ || size > remaining()) {
            ok_ = false;
            return;
        }
        if (size != 0) {
            std::memcpy(target, bytes_.data() + offset_, size);
        }
        offset_ += size;
    }
    std::span<const std::byte> bytes_;
    std::size_t offset_ = 0;
    std::size_t deepest_;
    std::size_t depth_ = 0;
    bool ok_ = true;
};

template <typename T> Bytes encode(const T& value) {
    Writer writer;
    writer.write(value);
    return writer.take();
}

// The whole body must be exactly one T, nested at most `deepest` structs deep.
template <typename T>
std::optional<T> decode(std::span<const std::byte> bytes, std::size_t deepest = maximum_nesting) {
    T value{};
    Reader reader(bytes, deepest);
    reader.read(value);
    if (!reader.finished()) {
        return std::nullopt;
    }
    return value;
}

} // namespace device::wire

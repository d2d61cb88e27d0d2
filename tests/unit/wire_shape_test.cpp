// The shape hash the protocol's version is made of: a struct's shape is its fields' names in
// order and their types, so every change a peer could disagree on changes it, and nothing else
// does (the struct's own name is not part of it).
#include "protocol/wire_shape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using device::wire::hash_shape;
using device::wire::shape_seed;

// Has the same enumerators as MoreColours, Blue included; the two differ in the bounds declared
// for them, which is what the enum case below is about.
enum class Colour : std::uint8_t { Red, Green, Blue };
// The upper bound stops at Green on purpose, one short of the last enumerator.
DEVICE_ENUM_BOUNDS(Colour, Red, Green)
enum class MoreColours : std::uint8_t { Red, Green, Blue };
DEVICE_ENUM_BOUNDS(MoreColours, Red, Blue)

struct Inner {
    std::int32_t x = 0;
    DEVICE_FIELDS(x)
};
// Differs from Inner in its field's name alone. InnerChanged reaches it as the element of a
// vector, so the hash has to go through the container into the nested struct to tell them apart.
struct OtherInner {
    std::int32_t y = 0;
    DEVICE_FIELDS(y)
};

// The shape the others are measured against. Each struct below departs from it in one respect, so
// a failure points at the one property the hash missed; a field added here has to be added to all
// of them.
struct Base {
    std::uint32_t count = 0;
    std::u16string text;
    std::vector<Inner> inners;
    Colour colour = Colour::Red;
    DEVICE_FIELDS(count, text, inners, colour)
};
struct SameShape {
    std::uint32_t count = 0;
    std::u16string text;
    std::vector<Inner> inners;
    Colour colour = Colour::Red;
    DEVICE_FIELDS(count, text, inners, colour)
};
struct FieldRenamed {
    std::uint32_t number = 0;
    std::u16string text;
    std::vector<Inner> inners;
    Colour colour = Colour::Red;
    DEVICE_FIELDS(number, text, inners, colour)
};
// Keeps the width at 32 bits and changes the sign only, so a hash that took just a field's size
// would miss it.
struct FieldSigned {
    std::int32_t count = 0;
    std::u16string text;
    std::vector<Inner> inners;
    Colour colour = Colour::Red;
    DEVICE_FIELDS(count, text, inners, colour)
};
struct FieldWidened {
    std::uint64_t count = 0;
    std::u16string text;
    std::vector<Inner> inners;
    Colour colour = Colour::Red;
    DEVICE_FIELDS(count, text, inners, colour)
};
struct NarrowText {
    std::uint32_t count = 0;
    std::string text;
    std::vector<Inner> inners;
    Colour colour = Colour::Red;
    DEVICE_FIELDS(count, text, inners, colour)
};
// The order changes in the member list as well as in DEVICE_FIELDS; names and types stay the same,
// so a sum of the fields that ignored order would not see it.
struct FieldsSwapped {
    std::u16string text;
    std::uint32_t count = 0;
    std::vector<Inner> inners;
    Colour colour = Colour::Red;
    DEVICE_FIELDS(text, count, inners, colour)
};
struct OptionalText {
    std::uint32_t count = 0;
    std::optional<std::u16string> text;
    std::vector<Inner> inners;
    Colour colour = Colour::Red;
    DEVICE_FIELDS(count, text, inners, colour)
};
struct InnerChanged {
    std::uint32_t count = 0;
    std::u16string text;
    std::vector<OtherInner> inners;
    Colour colour = Colour::Red;
    DEVICE_FIELDS(count, text, inners, colour)
};
struct EnumWidened {
    std::uint32_t count = 0;
    std::u16string text;
    std::vector<Inner> inners;
    MoreColours colour = MoreColours::Red;
    DEVICE_FIELDS(count, text, inners, colour)
};
struct FieldAdded {
    std::uint32_t count = 0;
    std::u16string text;
    std::vector<Inner> inners;
    Colour colour = Colour::Red;
    bool flag = false;
    DEVICE_FIELDS(count, text, inners, colour, flag)
};

// Each shape starts from the same seed, without which two values could not be compared.
template <typename T> constexpr std::uint64_t shape = hash_shape<T>(shape_seed);

TEST(WireShape, AStructOfTheSameFieldsUnderAnotherNameHasTheSameShape) {
    EXPECT_EQ(shape<Base>, shape<SameShape>);
}

TEST(WireShape, EveryChangeOfAFieldGivesAnotherShape) {
    struct Case {
        const char* change;
        std::uint64_t shape;
    } cases[] = {
        {"a field renamed", shape<FieldRenamed>},
        {"a field made signed", shape<FieldSigned>},
        {"a field widened", shape<FieldWidened>},
        {"a text of 8-bit characters", shape<NarrowText>},
        {"two fields swapped", shape<FieldsSwapped>},
        {"a field made optional", shape<OptionalText>},
        {"a nested struct's field renamed", shape<InnerChanged>},
        {"an enum's bounds widened", shape<EnumWidened>},
        {"a field added", shape<FieldAdded>},
    };
    // Starting from Base's shape, each insertion fails if the value is already there. So the nine
    // variants must differ from one another too, not just from Base.
    std::set<std::uint64_t> seen{shape<Base>};
    for (const auto& entry : cases) {
        EXPECT_TRUE(seen.insert(entry.shape).second) << entry.change;
    }
}

} // namespace

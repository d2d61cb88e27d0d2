// Tapdock.exe's version resource, read back from the built program file.
#include "common/resource_file.h"
#include "device_fixture.h"
#include "elf_section.h"

#include <cstring>
#include <map>

namespace tapdock::testing {
namespace {

// One block of a version resource: a key, a value, and the blocks inside it.
struct VersionBlock {
    std::u16string key;
    // Decides the unit of the block's value length: 16-bit characters for text, bytes for binary.
    bool text = false;
    std::vector<std::byte> value;
    std::vector<VersionBlock> children;
};

// Copies the bytes because the offset need not be aligned for a 16-bit read. It checks no bounds,
// so callers make sure that two bytes are there.
std::uint16_t word_at(std::span<const std::byte> bytes, std::size_t offset) {
    std::uint16_t word = 0;
    std::memcpy(&word, bytes.data() + offset, 2);
    return word;
}

// Rounds up to a multiple of four: 38 becomes 40, and 40 stays 40. Each child starts at such an
// offset in its parent, so counting from the child's own start gives the same padding.
std::size_t aligned(std::size_t offset) {
    return (offset + 3) & ~std::size_t{3};
}

// Blocks are: length, value length, type (1 text, 0 binary), key, padding, value, padding,
// children, all within the length.
std::optional<VersionBlock> parse_block(std::span<const std::byte> bytes) {
    if (bytes.size() < 6) {
        return std::nullopt;
    }
    std::size_t length = word_at(bytes, 0), value_length = word_at(bytes, 2);
    // A block must hold at least its own header and end inside the bytes it was given, which for a
    // child are what is left of its parent.
    if (length < 6 || length > bytes.size()) {
        return std::nullopt;
    }
    VersionBlock block;
    block.text = word_at(bytes, 4) == 1;
    std::size_t offset = 6;
    // The key has no stored length and runs to its zero character. If none comes before the block
    // ends, the offset below lands past the length and the block is refused.
    for (; offset + 2 <= length && word_at(bytes, offset) != 0; offset += 2) {
        block.key.push_back(static_cast<char16_t>(word_at(bytes, offset)));
    }
    offset = aligned(offset + 2);
    // For the root, the 15 characters of VS_VERSION_INFO and their terminator end at 6 + 32 = 38,
    // so its 52-byte value runs from 40 to 92.
    std::size_t value_bytes = block.text ? value_length * 2 : value_length;
    if (offset + value_bytes > length) {
        return std::nullopt;
    }
    block.value.assign(bytes.begin() + offset, bytes.begin() + offset + value_bytes);
    offset = aligned(offset + value_bytes);
    // Padding after the last child can carry the offset past the length, which also ends the loop.
    while (offset < length) {
        auto child = parse_block(bytes.subspan(offset, length - offset));
        if (!child) {
            return std::nullopt;
        }
        // The child's length was found to be at least 6 when it was parsed, so the offset moves
        // forward each time.
        offset = aligned(offset + word_at(bytes, offset));
        block.children.push_back(std::move(*child));
    }
    return block;
}

// Drops the terminators counted in the value, so that the text compares equal to a plain literal.
std::u16string text_of(const std::vector<std::byte>& value) {
    std::u16string text(value.size() / 2, u'\0');
    std::memcpy(text.data(), value.data(), text.size() * 2);
    while (!text.empty() && text.back() == u'\0') {
        text.pop_back();
    }
    return text;
}

// Returns the first child with exactly this key, or null. The pointer leads into the block and is
// good only while the block lives unchanged.
const VersionBlock* child(const VersionBlock& block, std::u16string_view key) {
    for (const auto& entry : block.children) {
        if (entry.key == key) {
            return &entry;
        }
    }
    return nullptr;
}

TEST(VersionResource, TapdockCarriesItsVersionAndNothingElse) {
    auto bytes = device_program_resources(package_folder() / "Tapdock.exe");
    ASSERT_TRUE(bytes) << "no resources linked into Tapdock.exe";
    auto entries = device::parse_resource_file(*bytes);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u) << "the version resource and no other";
    const auto& entry = entries->front();
    // Type 16 is RT_VERSION. Both the type and the name are numbers here, not strings.
    EXPECT_TRUE(device::same_resource_name(entry.type, device::ResourceName{std::uint16_t{16}}));
    EXPECT_TRUE(device::same_resource_name(entry.name, device::ResourceName{std::uint16_t{1}}));

    auto root = parse_block(entry.data);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->key, u"VS_VERSION_INFO");
    // 52 bytes are the 13 32-bit words of VS_FIXEDFILEINFO. Stopping on any other size keeps the
    // copy below within the value.
    ASSERT_EQ(root->value.size(), 52u);
    std::uint32_t fixed[13];
    std::memcpy(fixed, root->value.data(), sizeof fixed);
    EXPECT_EQ(fixed[0], 0xFEEF04BDu);
    // The major number is in the high half and the minor in the low half: 0x0002 and 0x0005 give
    // 2.5.
    EXPECT_EQ(fixed[2], 0x00020005u) << "file version 2.5";
    EXPECT_EQ(fixed[3], 0x00000000u) << "file version .0.0";
    EXPECT_EQ(fixed[4], 0x00020005u) << "product version 2.5";
    EXPECT_EQ(fixed[5], 0x00000000u) << "product version .0.0";
    EXPECT_EQ(fixed[9], 1u) << "an application";

    const VersionBlock* strings = child(*root, u"StringFileInfo");
    ASSERT_NE(strings, nullptr);
    ASSERT_EQ(strings->children.size(), 1u);
    const VersionBlock& table = strings->children.front();
    // The key is the language and the code page in hexadecimal: 0000 and 04b0, which is 1200, the
    // same pair as in the Translation value below.
    EXPECT_EQ(table.key, u"000004b0");
    std::map<std::u16string, std::u16string> values;
    for (const auto& string : table.children) {
        EXPECT_TRUE(string.text) << std::string(string.key.begin(), string.key.end());
        values[string.key] = text_of(string.value);
    }
    const std::map<std::u16string, std::u16string> expected = {
        {u"FileDescription", u"Tap-and-Hold Start button"},
        {u"FileVersion", u"2, 5, 0, 0"},
        {u"InternalName", u"Tapdock"},
        {u"OriginalFilename", u"Tapdock.exe"},
        {u"ProductName", u"Tapdock"},
        {u"ProductVersion", u"2, 5, 0, 0"},
    };
    for (const auto& [key, value] : expected) {
        // Indexing adds an empty text for a key that is missing, so a missing string fails as a
        // mismatch.
        EXPECT_EQ(values[key], value) << std::string(key.begin(), key.end());
    }
    // These two need only be present; their texts are not compared.
    EXPECT_TRUE(values.contains(u"CompanyName"));
    EXPECT_TRUE(values.contains(u"LegalCopyright"));

    const VersionBlock* variables = child(*root, u"VarFileInfo");
    ASSERT_NE(variables, nullptr);
    const VersionBlock* translation = child(*variables, u"Translation");
    ASSERT_NE(translation, nullptr);
    // Four bytes hold exactly one pair of language and code page.
    ASSERT_EQ(translation->value.size(), 4u);
    EXPECT_EQ(word_at(translation->value, 0), 0) << "language neutral";
    EXPECT_EQ(word_at(translation->value, 2), 1200) << "Unicode";
}

} // namespace
} // namespace tapdock::testing

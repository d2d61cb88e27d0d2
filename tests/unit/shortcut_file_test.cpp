// The device's shortcut files: what each spelling of the line reads as, in ANSI and UTF-16, and
// what the installer writes reads back the same.
#include "common/shortcut_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts the low byte of each unit first, so the bytes are little-endian UTF-16 whatever the host's
// own order: u"6" becomes 36 00. The mark, when asked for, is the same character in that order, FF
// FE.
std::string utf16_bytes(std::u16string_view text, bool byte_order_mark) {
    std::string bytes = byte_order_mark ? std::string("\xFF\xFE", 2) : std::string();
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// One spelling and what it must read as; an empty `expected` means the reader has to refuse the
// bytes.
struct Case {
    const char* name;
    std::string bytes;
    std::optional<device::Shortcut> expected;
};

TEST(ShortcutFile, EachSpellingReadsAsTheDeviceReadsIt) {
    using device::Shortcut;
    // The count takes in the quotes: the path has 34 characters, and its two quotes make 36.
    const std::u16string quoted = u"36#\"\\Program Files\\Tapdock\\Tapdock.exe\"";
    Case cases[] = {
        {"quoted path", "36#\"\\Program Files\\Tapdock\\Tapdock.exe\"",
         Shortcut{u"\\Program Files\\Tapdock\\Tapdock.exe", u""}},
        {"quoted path with parameters", "40#\"\\Windows\\tmail.exe\" -service \"SMS\"\r\n",
         Shortcut{u"\\Windows\\tmail.exe", u"-service \"SMS\""}},
        {"plain path with parameters", "22#\\Windows\\tmail.exe -x",
         Shortcut{u"\\Windows\\tmail.exe", u"-x"}},
        {"a count that is wrong", "3#\"\\Windows\\tmail.exe\"",
         Shortcut{u"\\Windows\\tmail.exe", u""}},
        {"UTF-16 with its mark", utf16_bytes(quoted, true),
         Shortcut{u"\\Program Files\\Tapdock\\Tapdock.exe", u""}},
        {"UTF-16 without a mark", utf16_bytes(quoted + u"\r\n", false),
         Shortcut{u"\\Program Files\\Tapdock\\Tapdock.exe", u""}},
        {"ANSI beyond ASCII", "20#\"\\Windows\\Caf\xC3\xA9.exe\"",
         Shortcut{u"\\Windows\\Caf\u00E9.exe", u""}},
        {"no count", "#\"\\Windows\\tmail.exe\"", std::nullopt},
        {"no hash", "22\"\\Windows\\tmail.exe\"", std::nullopt},
        {"an unclosed quote", "22#\"\\Windows\\tmail.exe", std::nullopt},
        {"no target", "2#\"\"", std::nullopt},
        {"empty", "", std::nullopt},
        {"too large", "9#" + std::string(device::maximum_shortcut_size, 'a'), std::nullopt},
    };
    for (const auto& entry : cases) {
        auto read = device::read_shortcut(entry.bytes);
        // An ASSERT, because `expected` is dereferenced below whenever `read` holds a value; the
        // two must agree on that first, and a mismatch ends the test here.
        ASSERT_EQ(read.has_value(), entry.expected.has_value()) << entry.name;
        if (read) {
            EXPECT_EQ(read->target, entry.expected->target) << entry.name;
            EXPECT_EQ(read->parameters, entry.expected->parameters) << entry.name;
        }
    }
}

// The count in the expected line covers everything after the hash: 42 characters of path, 2
// quotes, 1 space and 6 of parameters make 51. Reading goes through the bytes just written, so
// writer and reader are held to one format.
TEST(ShortcutFile, WhatIsWrittenCountsItsCharactersAndReadsBack) {
    device::Shortcut written{u"\\Program Files\\Tapdock\\TapdockSettings.exe", u"-x \"y\""};
    std::string bytes = device::write_shortcut(written);
    EXPECT_EQ(bytes, "51#\"\\Program Files\\Tapdock\\TapdockSettings.exe\" -x \"y\"");
    auto read = device::read_shortcut(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->target, written.target);
    EXPECT_EQ(read->parameters, written.parameters);
}

} // namespace

/*
 * Converts text between UTF-16 and UTF-8 and compares it without regard to case. Both conversions
 * go through single code points: one loop decodes and validates, and an append helper encodes the
 * result. Input that cannot be decoded turns into a replacement character, so a conversion has no
 * failure result. Folding decodes surrogate pairs the same way but keeps lone surrogates, and it
 * reaches into ICU only for code points beyond ASCII.
 */
#include "text.h"

#include <unicode/uchar.h>
#include <unicode/uvernum.h>

#include <cstdint>
#include <cstdio>
#include <dlfcn.h>

namespace device {

namespace {

#define DEVICE_NAME_TEXT(name) #name
// The extra step lets the argument expand before it becomes text. ICU's headers normally define
// u_foldCase as a macro for a name with a version suffix, and dlsym needs that suffixed name.
#define DEVICE_SYMBOL_TEXT(name) DEVICE_NAME_TEXT(name)

using FoldFunction = UChar32 (*)(UChar32, uint32_t);

// Folds ASCII letters only: all that folding does to ASCII, and what is left for the rest when
// ICU cannot be loaded.
UChar32 fold_ascii(UChar32 code, uint32_t) {
    return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
}

// ICU's case folding, loaded the first time a character beyond ASCII is folded rather than when
// the process starts: most processes fold ASCII names only (window classes, program paths), and
// loading ICU costs about half as much as starting the process itself.
FoldFunction icu_fold() {
    // A static local is initialized once, even with several threads calling, so a failed load is
    // also remembered: the message appears once and later calls get fold_ascii.
    static const FoldFunction fold = [] {
        // The version comes from the ICU headers used in the build, so the library name and the
        // suffixed symbol name agree.
        void* library = dlopen("libicuuc.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
        void* found = library != nullptr ? dlsym(library, DEVICE_SYMBOL_TEXT(u_foldCase)) : nullptr;
        if (found == nullptr) {
            std::fprintf(stderr,
                         "cannot load ICU (libicuuc.so.%s): letters beyond ASCII keep "
                         "their case in comparisons\n",
                         U_ICU_VERSION_SHORT);
            return &fold_ascii;
        }
        return reinterpret_cast<FoldFunction>(found);
    }();
    return fold;
}

// Unicode's simple case folding of one code point; ASCII without ICU.
char32_t fold_code_point(char32_t code) {
    // Answering ASCII here is what keeps icu_fold, and with it the loading of ICU, from running
    // for plain names.
    if (code < 0x80) {
        return static_cast<char32_t>(fold_ascii(static_cast<UChar32>(code), U_FOLD_CASE_DEFAULT));
    }
    return static_cast<char32_t>(icu_fold()(static_cast<UChar32>(code), U_FOLD_CASE_DEFAULT));
}

// The caller must pass no surrogate, as none is checked for here. U+20AC takes the three-byte
// branch and becomes E2 82 AC.
void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

void append_utf16(std::u16string& out, char32_t code) {
    if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
    } else {
        // The 20 bits left after the subtraction split into two halves of ten: U+1F600 leaves
        // 0xF600, giving D83D DE00.
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
}

constexpr char32_t replacement = 0xFFFD;

} // namespace

std::string to_utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        char32_t unit = text[index];
        if (unit >= 0xD800 && unit <= 0xDBFF && index + 1 < text.size() &&
            text[index + 1] >= 0xDC00 && text[index + 1] <= 0xDFFF) {
            // The increment consumes the low surrogate, so the loop does not meet it again as an
            // unpaired one.
            char32_t low = text[++index];
            append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            append_utf8(out, replacement);
        } else {
            append_utf8(out, unit);
        }
    }
    return out;
}

std::u16string to_utf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t index = 0;
    while (index < text.size()) {
        auto lead = static_cast<std::uint8_t>(text[index]);
        int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
        // Covers a stray continuation byte and a sequence cut off by the end of the text; the
        // length check also keeps the inner loop within bounds.
        if (length == 0 || index + length > text.size()) {
            append_utf16(out, replacement);
            ++index;
            continue;
        }
        // The shift leaves just the payload bits of the lead byte: for length 3 the mask is 0x0F,
        // so E2 gives 2.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (int offset = 1; offset < length; ++offset) {
            auto next = static_cast<std::uint8_t>(text[index + offset]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by length, this rejects overlong forms: C0 80 decodes to 0, below the 0x80 that
        // two bytes must reach.
        constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!valid || code < smallest[length] || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            append_utf16(out, replacement);
            // Only the lead byte is skipped, so a good character behind it survives: C3 41 gives
            // U+FFFD and then A.
            ++index;
            continue;
        }
        append_utf16(out, code);
        index += length;
    }
    return out;
}

// A genuine U+FFFD in the input, EF BF BD, comes back unchanged and so counts as well-formed.
bool is_utf8(std::string_view text) {
    // Well-formed text comes back from UTF-16 byte for byte; a malformed sequence comes back as
    // U+FFFD.
    return to_utf8(to_utf16(text)) == text;
}

std::u16string fold_case(std::u16string_view text) {
    std::u16string folded;
    folded.reserve(text.size());
    std::size_t index = 0;
    while (index < text.size()) {
        char32_t code = text[index];
        std::size_t length = 1;
        if (code >= 0xD800 && code <= 0xDBFF && index + 1 < text.size() &&
            text[index + 1] >= 0xDC00 && text[index + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[index + 1] - 0xDC00);
            length = 2;
        }
        if (length == 1 && code >= 0xD800 && code <= 0xDFFF) {
            folded.push_back(static_cast<char16_t>(code)); // an unpaired surrogate stays itself
        } else {
            append_utf16(folded, fold_code_point(code));
        }
        // Advances by the units read, not by those written.
        index += length;
    }
    return folded;
}

char16_t fold_case(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        return unit;
    }
    char32_t folded = fold_code_point(unit);
    // The result has to fit one unit, so a folding beyond U+FFFF would leave the unit as it was.
    return folded < 0x10000 ? static_cast<char16_t>(folded) : unit;
}

bool equal_ignoring_case(std::u16string_view left, std::u16string_view right) {
    return fold_case(left) == fold_case(right);
}

} // namespace device

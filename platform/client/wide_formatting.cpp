// wsprintfW and wvsprintfW: the window manager's own small formatting, as desktop Win32 has it.
// A field is %[-][#][0][width][.precision][size]type: types c, C, d, i, u, x, X, s, S and p;
// sizes h (narrow text for s and c; a number stays as it was passed), l and w (wide text), I64
// (a 64-bit number). In the wide function %s and %c are wide and %S and %C narrow. No floating
// point; a null string reads "(null)"; another character after % is copied. The output stops at
// 1024 characters, the terminator among them; the answer is the characters written before it, or
// 1024 when the output was cut short there.
#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace {

constexpr std::size_t output_limit = 1024; // characters, the terminator among them

struct Field {
    bool left = false;
    bool prefix = false;
    bool zeros = false;
    std::size_t width = 0;
    std::optional<std::size_t> precision;
    bool narrow = false; // h
    bool wide = false;   // l or w
    bool big = false;    // I64
    char16_t type = 0;
};

std::size_t read_number(const char16_t*& cursor) {
    std::size_t number = 0;
    while (*cursor >= u'0' && *cursor <= u'9') {
        number = std::min<std::size_t>(number * 10 + (*cursor++ - u'0'), output_limit);
    }
    return number;
}

Field read_field(const char16_t*& cursor) {
    Field field;
    for (;; ++cursor) {
        if (*cursor == u'-') {
            field.left = true;
        } else if (*cursor == u'#') {
            field.prefix = true;
        } else if (*cursor == u'0') {
            field.zeros = true;
        } else {
            break;
        }
    }
    field.width = read_number(cursor);
    if (*cursor == u'.') {
        ++cursor;
        field.precision = read_number(cursor);
    }
    if (*cursor == u'h') {
        field.narrow = true;
        ++cursor;
    } else if (*cursor == u'l' || *cursor == u'w') {
        field.wide = true;
        ++cursor;
    } else if (cursor[0] == u'I' && cursor[1] == u'6' && cursor[2] == u'4') {
        field.big = true;
        cursor += 3;
    }
    field.type = *cursor;
    if (*cursor != 0) {
        ++cursor;
    }
    return field;
}

std::u16string narrow_text(const char* text, std::optional<std::size_t> precision) {
    std::u16string result;
    for (; *text != 0 && (!precision || result.size() < *precision); ++text) {
        result.push_back(static_cast<unsigned char>(*text));
    }
    return result;
}

std::u16string wide_text(const char16_t* text, std::optional<std::size_t> precision) {
    std::u16string result;
    for (; *text != 0 && (!precision || result.size() < *precision); ++text) {
        result.push_back(*text);
    }
    return result;
}

std::u16string digits_of(std::uint64_t value, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::u16string result;
    do {
        result.insert(result.begin(), static_cast<char16_t>(digits[value % base]));
        value /= base;
    } while (value != 0);
    return result;
}

// A number's sign or prefix and its digits, the precision's zeros between them.
std::pair<std::u16string, std::u16string> number_of(const Field& field, va_list& arguments) {
    bool is_signed = field.type == u'd' || field.type == u'i';
    bool hex = field.type == u'x' || field.type == u'X' || field.type == u'p';
    std::uint64_t magnitude = 0;
    std::u16string sign;
    if (field.type == u'p') {
        magnitude = reinterpret_cast<std::uintptr_t>(va_arg(arguments, void*));
    } else if (field.big) {
        magnitude = va_arg(arguments, std::uint64_t);
    } else {
        magnitude = va_arg(arguments, unsigned int);
    }
    if (is_signed) {
        std::int64_t value =
            field.big ? static_cast<std::int64_t>(magnitude) : static_cast<std::int32_t>(magnitude);
        if (value < 0) {
            sign = u"-";
            magnitude = 0 - static_cast<std::uint64_t>(value);
        }
    }
    std::u16string digits = digits_of(magnitude, hex ? 16 : 10, field.type != u'x');
    if (field.type == u'p') {
        digits.insert(0, sizeof(void*) * 2 - std::min(digits.size(), sizeof(void*) * 2), u'0');
    }
    if (field.prefix && hex && field.type != u'p') {
        sign = field.type == u'x' ? u"0x" : u"0X";
    }
    if (field.precision && digits.size() < *field.precision) {
        digits.insert(0, *field.precision - digits.size(), u'0');
    }
    return {sign, digits};
}

} // namespace

int WINAPI wvsprintfW(LPWSTR output, LPCWSTR format, va_list arguments) {
    std::u16string written;
    va_list remaining;
    va_copy(remaining, arguments);
    const char16_t* cursor = format;
    while (*cursor != 0 && written.size() < output_limit - 1) {
        if (*cursor != u'%') {
            written.push_back(*cursor++);
            continue;
        }
        ++cursor;
        Field field = read_field(cursor);
        std::u16string lead;
        std::u16string body;
        switch (field.type) {
            case u'c':
            case u'C': {
                bool narrow = field.narrow || (field.type == u'C' && !field.wide);
                unsigned value = va_arg(remaining, unsigned int);
                body.push_back(static_cast<char16_t>(narrow ? value & 0xFF : value & 0xFFFF));
                break;
            }
            case u's':
            case u'S': {
                bool narrow = field.narrow || (field.type == u'S' && !field.wide);
                const void* text = va_arg(remaining, const void*);
                body = text == nullptr ? wide_text(u"(null)", field.precision)
                       : narrow ? narrow_text(static_cast<const char*>(text), field.precision)
                                : wide_text(static_cast<const char16_t*>(text), field.precision);
                break;
            }
            case u'd':
            case u'i':
            case u'u':
            case u'x':
            case u'X':
            case u'p':
                std::tie(lead, body) = number_of(field, remaining);
                break;
            case 0:
                break;
            default:
                body.push_back(field.type); // "%%" and any other character: the character
                field.width = 0;
                break;
        }
        std::size_t length = lead.size() + body.size();
        std::size_t padding = field.width > length ? field.width - length : 0;
        bool numeric = std::u16string_view(u"diuxXp").find(field.type) != std::u16string_view::npos;
        if (field.left) {
            written += lead + body + std::u16string(padding, u' ');
        } else if (field.zeros && numeric) {
            written += lead + std::u16string(padding, u'0') + body;
        } else {
            written += std::u16string(padding, u' ') + lead + body;
        }
    }
    va_end(remaining);
    bool cut_short =
        written.size() > output_limit - 1 || (written.size() == output_limit - 1 && *cursor != 0);
    written.resize(std::min(written.size(), output_limit - 1));
    std::copy(written.begin(), written.end(), output);
    output[written.size()] = 0;
    return cut_short ? static_cast<int>(output_limit) : static_cast<int>(written.size());
}

int WINAPIV wsprintfW(LPWSTR output, LPCWSTR format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int written = wvsprintfW(output, format, arguments);
    va_end(arguments);
    return written;
}

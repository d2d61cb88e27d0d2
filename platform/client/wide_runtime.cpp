// The C runtime's wide-character string functions, for the device's UTF-16 text.
#include <windows.h>

#include <climits>
#include <cstdint>

// Counts UTF-16 units, so a character stored as a surrogate pair counts as two.
size_t wcslen(const WCHAR* text) {
    size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return length;
}

WCHAR* wcscpy(WCHAR* target, const WCHAR* source) {
    WCHAR* cursor = target;
    // The value tested is the unit just copied, so the terminator is written before the loop
    // stops.
    while ((*cursor++ = *source++) != 0) {
    }
    return target;
}

// Always writes exactly count units. With a count of 4, "ab" becomes a, b, 0, 0, while "abcd"
// fills the target and leaves no terminator, so the caller must add one.
WCHAR* wcsncpy(WCHAR* target, const WCHAR* source, size_t count) {
    size_t index = 0;
    for (; index < count && source[index] != 0; ++index) {
        target[index] = source[index];
    }
    for (; index < count; ++index) {
        target[index] = 0;
    }
    return target;
}

WCHAR* wcscat(WCHAR* target, const WCHAR* source) {
    wcscpy(target + wcslen(target), source);
    return target;
}

int wcscmp(const WCHAR* left, const WCHAR* right) {
    // Testing the left end is enough: if the right string ends first, the units differ and the
    // loop stops.
    while (*left != 0 && *left == *right) {
        ++left;
        ++right;
    }
    return *left < *right ? -1 : *left > *right ? 1 : 0;
}

// Folds only A to Z; accented and other letters compare by their exact value in _wcsicmp.
static WCHAR fold(WCHAR character) {
    return (character >= u'A' && character <= u'Z') ? static_cast<WCHAR>(character + 0x20)
                                                    : character;
}

int _wcsicmp(const WCHAR* left, const WCHAR* right) {
    while (*left != 0 && fold(*left) == fold(*right)) {
        ++left;
        ++right;
    }
    WCHAR a = fold(*left);
    WCHAR b = fold(*right);
    return a < b ? -1 : a > b ? 1 : 0;
}

const WCHAR* wcsrchr(const WCHAR* text, WCHAR character) {
    const WCHAR* found = nullptr;
    for (;; ++text) {
        // Compared before the end test, so a search for 0 finds the terminator itself.
        if (*text == character) {
            found = text;
        }
        if (*text == 0) {
            return found;
        }
    }
}

WCHAR* wcsrchr(WCHAR* text, WCHAR character) {
    // The cast selects the const overload; without it this function would call itself forever.
    return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(text), character));
}

const WCHAR* wcschr(const WCHAR* text, WCHAR character) {
    for (;; ++text) {
        if (*text == character) {
            return text;
        }
        if (*text == 0) {
            return nullptr;
        }
    }
}

WCHAR* wcschr(WCHAR* text, WCHAR character) {
    return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(text), character));
}

// The device's long is 32 bits: a number beyond its range gives the nearest end of the range,
// as the device's runtime does.
long _wtol(const WCHAR* text) {
    while (*text == u' ' || (*text >= u'\t' && *text <= u'\r')) {
        ++text;
    }
    bool negative = false;
    if (*text == u'-' || *text == u'+') {
        negative = *text == u'-';
        ++text;
    }
    std::int64_t magnitude = 0;
    // One more than INT32_MAX, so that "-2147483648" can be reached exactly; the positive
    // "2147483648" is brought down to 2147483647 after the sign is applied.
    constexpr std::int64_t limit = std::int64_t{INT32_MAX} + 1;
    for (; *text >= u'0' && *text <= u'9'; ++text) {
        magnitude = magnitude * 10 + (*text - u'0');
        // Held at the limit on every digit, so the next multiplication by ten stays far inside 64
        // bits however long the number is.
        if (magnitude > limit) {
            magnitude = limit;
        }
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) {
        value = INT32_MAX;
    }
    return static_cast<long>(value);
}

int _wtoi(const WCHAR* text) {
    return static_cast<int>(_wtol(text));
}

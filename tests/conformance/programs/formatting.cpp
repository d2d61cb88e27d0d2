// wsprintfW: each kind of field, its flags, width and precision, and what it answers.
#include "report.h"

static void ReportFormat(LPCWSTR key, LPCWSTR text, int written) {
    WCHAR name[64];
    wcscpy(name, key);
    wcscat(name, TEXT(".text"));
    ReportText(name, text);
    wcscpy(name, key);
    wcscat(name, TEXT(".written"));
    ReportNumber(name, written);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    WCHAR out[1100];
    WCHAR longText[1100];
    int written;
    if (!OpenReport(commandLine)) {
        return 1;
    }
#define FORMAT(key, ...)                                                                           \
    written = wsprintfW(out, __VA_ARGS__);                                                         \
    ReportFormat(TEXT(key), out, written)
    FORMAT("format.signed", TEXT("[%d]"), -5);
    FORMAT("format.integer", TEXT("[%i]"), 12);
    FORMAT("format.width", TEXT("[%5d]"), 42);
    FORMAT("format.left", TEXT("[%-5d]"), 42);
    FORMAT("format.zeros", TEXT("[%05d]"), -42);
    FORMAT("format.precision", TEXT("[%.3d]"), 7);
    FORMAT("format.unsigned", TEXT("[%u]"), -1);
    FORMAT("format.long", TEXT("[%ld]"), -123456L);
    FORMAT("format.short", TEXT("[%hd]"), 70000);
    FORMAT("format.hex", TEXT("[%x]"), 255);
    FORMAT("format.hex_upper", TEXT("[%X]"), 0xBEEF);
    FORMAT("format.hex_prefix", TEXT("[%#x]"), 255);
    FORMAT("format.hex_width", TEXT("[%08X]"), 0xABC);
    FORMAT("format.big", TEXT("[%I64d]"), (long long)-9000000000LL);
    FORMAT("format.big_unsigned", TEXT("[%I64u]"), (unsigned long long)18000000000ULL);
    FORMAT("format.wide", TEXT("[%s]"), TEXT("wide"));
    FORMAT("format.wide_long", TEXT("[%ls]"), TEXT("wide"));
    FORMAT("format.narrow", TEXT("[%hs]"), "narrow");
    FORMAT("format.narrow_upper", TEXT("[%S]"), "narrow");
    FORMAT("format.string_width", TEXT("[%8s]"), TEXT("abc"));
    FORMAT("format.string_left", TEXT("[%-8s]"), TEXT("abc"));
    FORMAT("format.string_precision", TEXT("[%.2s]"), TEXT("abcdef"));
    FORMAT("format.string_zeros", TEXT("[%05s]"), TEXT("ab"));
    FORMAT("format.null_string", TEXT("[%s]"), (LPCWSTR)NULL);
    FORMAT("format.character", TEXT("[%c]"), (int)TEXT('A'));
    FORMAT("format.narrow_character", TEXT("[%C]"), (int)'B');
    FORMAT("format.percent", TEXT("[%%]"));
    FORMAT("format.unknown", TEXT("[%y]"));
    FORMAT("format.several", TEXT("%s=%d (%x)"), TEXT("count"), 10, 10);
    for (int index = 0; index < 1099; ++index) {
        longText[index] = TEXT('z');
    }
    longText[1099] = 0;
    written = wsprintfW(out, TEXT("%s"), longText);
    ReportNumber(TEXT("format.long_output.written"), written);
    ReportNumber(TEXT("format.long_output.length"), (LONG)wcslen(out));
#undef FORMAT
    CloseReport();
    return 0;
}

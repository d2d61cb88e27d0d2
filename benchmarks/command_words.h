// A benchmark device program's command line as the words Google Benchmark reads, after the
// program's name: split at blanks, each character taken as one byte (the options are ASCII).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

inline std::vector<std::string> CommandWords(const char* Program, const WCHAR* CommandLine) {
    std::vector<std::string> Words = {Program};
    std::string Word;
    for (const WCHAR* Cursor = CommandLine;; ++Cursor) {
        if (*Cursor == 0 || *Cursor == u' ') {
            if (!Word.empty()) {
                Words.push_back(Word);
                Word.clear();
            }
            if (*Cursor == 0) {
                break;
            }
        } else {
            Word.push_back(static_cast<char>(*Cursor));
        }
    }
    return Words;
}

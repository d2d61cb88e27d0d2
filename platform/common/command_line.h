// A program's command line and its words, by the rules device programs read it with: words are
// separated by spaces or tabs; double quotes group a word that holds them; a backslash stands for
// itself except before a quote, where each pair of backslashes stands for one and an odd one
// makes the quote a character of the word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace device {

template <typename Char>
std::vector<std::basic_string<Char>> command_line_words(std::basic_string_view<Char> line) {
    std::vector<std::basic_string<Char>> words;
    std::size_t index = 0;
    auto is_blank = [](Char c) { return c == Char(' ') || c == Char('\t'); };
    while (index < line.size()) {
        while (index < line.size() && is_blank(line[index])) {
            ++index;
        }
        if (index == line.size()) {
            break;
        }
        std::basic_string<Char> word;
        bool quoted = false;
        while (index < line.size() && (quoted || !is_blank(line[index]))) {
            std::size_t backslashes = 0;
            while (index < line.size() && line[index] == Char('\\')) {
                ++backslashes;
                ++index;
            }
            if (index < line.size() && line[index] == Char('"')) {
                word.append(backslashes / 2, Char('\\'));
                if (backslashes % 2 == 1) {
                    word += Char('"');
                } else {
                    quoted = !quoted;
                }
                ++index;
            } else {
                word.append(backslashes, Char('\\'));
                if (index < line.size() && (quoted || !is_blank(line[index]))) {
                    word += line[index++];
                }
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

// The word as a command line holds it: as it is, or in quotes when it is empty or holds a blank
// or a quote.
template <typename Char>
std::basic_string<Char> command_line_word(std::basic_string_view<Char> word) {
    bool plain = !word.empty();
    for (Char c : word) {
        plain = plain && c != Char(' ') && c != Char('\t') && c != Char('"');
    }
    if (plain) {
        return std::basic_string<Char>(word);
    }
    std::basic_string<Char> quoted(1, Char('"'));
    std::size_t backslashes = 0;
    for (Char c : word) {
        if (c == Char('\\')) {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote, the word's own or the closing one, are doubled.
        quoted.append(c == Char('"') ? 2 * backslashes + 1 : backslashes, Char('\\'));
        quoted += c;
        backslashes = 0;
    }
    quoted.append(2 * backslashes, Char('\\'));
    quoted += Char('"');
    return quoted;
}

template <typename Char>
std::basic_string<Char> command_line_of(const std::vector<std::basic_string<Char>>& words) {
    std::basic_string<Char> line;
    for (const auto& word : words) {
        if (!line.empty()) {
            line += Char(' ');
        }
        line += command_line_word(std::basic_string_view<Char>(word));
    }
    return line;
}

} // namespace device

/*
 * Turns a finished run into one XML document and writes it over whatever the file held. The
 * failures are counted first, because the totals stand in the opening tags, ahead of the
 * testcases. Text from outside passes through one escaping function, and durations through one
 * formatter. Stream errors are left to gather and are looked at once, after the close.
 */
#include "junit_report.h"

#include <fstream>

namespace devsim {

namespace {

// Serves attribute values and element text alike. A line break becomes a character reference
// because XML parsers turn a raw one in an attribute into a space: a<b followed by a line break
// gives a&lt;b&#10;.
std::string escaped(const std::string& text) {
    std::string out;
    for (char character : text) {
        // Where char is signed, the bytes of UTF-8 text beyond ASCII are negative; compared
        // without this cast they would fail the 0x20 test and be dropped.
        auto byte = static_cast<unsigned char>(character);
        switch (character) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\n':
                out += "&#10;";
                break;
            default:
                // No other control character may stand in XML 1.0.
                if (byte >= 0x20 || character == '\t') {
                    out += character;
                }
        }
    }
    return out;
}

std::string seconds_text(double seconds) {
    return std::to_string(static_cast<long long>(seconds * 1000) / 1000.0);
}

} // namespace

bool write_junit(const std::filesystem::path& file, const std::vector<FinishedTest>& tests,
                 double seconds) {
    std::size_t failures = 0;
    for (const auto& finished : tests) {
        failures += finished.result.passed ? 0 : 1;
    }
    std::ofstream out(file, std::ios::trunc);
    // Both the outer and the inner element carry these same totals, as the report has a single
    // suite.
    std::string counts = " tests=\"" + std::to_string(tests.size()) + "\" failures=\"" +
                         std::to_string(failures) + "\" errors=\"0\" time=\"" +
                         seconds_text(seconds) + "\"";
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<testsuites" << counts << ">\n"
        << "  <testsuite name=\"devsim test\"" << counts << ">\n";
    for (const auto& [test, result] : tests) {
        std::string display = test.display.name + (test.display.landscape ? "-landscape" : "");
        out << "    <testcase classname=\"" << escaped(test.recording.string()) << "\" name=\""
            << escaped(display) << "\" time=\"" << seconds_text(result.seconds) << "\"";
        if (result.passed) {
            out << "/>\n";
            continue;
        }
        out << ">\n      <failure message=\"" << escaped(result.message) << "\">"
            << escaped(result.message) << "</failure>\n    </testcase>\n";
    }
    out << "  </testsuite>\n</testsuites>\n";
    // Closing flushes the buffer, so a write that fails only then still shows in the returned
    // state. A file that could not be opened also ends as false.
    out.close();
    return static_cast<bool>(out);
}

} // namespace devsim

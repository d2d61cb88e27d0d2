/*
 * Works out which tests a run consists of: it finds the recordings, parses the display list and
 * picks one shard's part of the tests. Wrong input comes back as a Failure whose message names the
 * option or path at fault, so nothing is printed here. The steps share no state, but share_of
 * relies on shard_of for a count of at least 1, without which its loop would not advance.
 */
#include "test_plan.h"

#include "../commands/input.h"

#include "../../../platform/server/server.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace devsim {

namespace fs = std::filesystem;

std::string TestCase::name() const {
    return recording.string() + " [" + display.name + (display.landscape ? "-landscape" : "") + "]";
}

// A file named directly is taken whatever its extension; the .txt filter applies only inside
// folders. A folder with no recordings gives an empty list, not a failure.
device::Result<std::vector<fs::path>> recordings_in(const fs::path& path) {
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        return std::vector<fs::path>{path};
    }
    if (!fs::is_directory(path, error)) {
        return device::Failure{0, "no recording or folder of recordings " + path.string()};
    }
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator entry(path, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->is_regular_file(error) && entry->path().extension() == ".txt") {
            found.push_back(entry->path());
        }
    }
    if (error) {
        return device::Failure{0, "cannot read the folder " + path.string()};
    }
    // Directory iteration has no set order, and shards agree on their shares only if each run
    // lists the tests alike.
    std::sort(found.begin(), found.end());
    return found;
}

device::Result<std::vector<DisplayProfile>> display_forms(const std::string& list, bool landscape) {
    std::vector<DisplayProfile> forms;
    std::istringstream words(list);
    for (std::string word; std::getline(words, word, ',');) {
        DisplayProfile form;
        constexpr std::string_view turned = "-landscape";
        form.landscape = landscape || word.ends_with(turned);
        // "vga-landscape" becomes the name "vga" with landscape set, so the lookup below sees the
        // bare name.
        form.name = word.ends_with(turned) ? word.substr(0, word.size() - turned.size()) : word;
        if (!device::server::display_named(form.name, false)) {
            return device::Failure{0, "\"" + word +
                                          "\" is no display (qvga, vga, wqvga, wvga, "
                                          "each also NAME-landscape)"};
        }
        // With `landscape` set, "vga,vga-landscape" names one form twice; it is kept once, at its
        // first place.
        if (std::find(forms.begin(), forms.end(), form) == forms.end()) {
            forms.push_back(form);
        }
    }
    if (forms.empty()) {
        return device::Failure{0, "--display names no display"};
    }
    return forms;
}

device::Result<Shard> shard_of(const std::string& option) {
    std::string index_text, count_text;
    bool from_option = !option.empty();
    if (from_option) {
        auto slash = option.find('/');
        index_text = slash == std::string::npos ? "" : option.substr(0, slash);
        count_text = slash == std::string::npos ? "" : option.substr(slash + 1);
    } else {
        const char* index = std::getenv("GTEST_SHARD_INDEX");
        const char* count = std::getenv("GTEST_TOTAL_SHARDS");
        if (index == nullptr || count == nullptr) {
            return Shard{};
        }
        index_text = index;
        count_text = count;
    }
    auto index = parse_number(index_text);
    auto count = parse_number(count_text);
    // --shard counts from 1, as a person numbers the machines; the variables from 0.
    long long first = from_option ? 1 : 0;
    // "3/3" passes as 3 < 3 + 1 and becomes index 2 of 3; "0/3" and "4/3" are refused.
    if (!index || !count || *count < 1 || *index < first || *index >= *count + first) {
        return device::Failure{0, from_option
                                      ? "--shard takes I/N with I from 1 to N, not " + option
                                      : "GTEST_SHARD_INDEX " + index_text +
                                            " is not below GTEST_TOTAL_SHARDS " + count_text};
    }
    return Shard{static_cast<std::size_t>(*index - first), static_cast<std::size_t>(*count)};
}

std::vector<TestCase> share_of(const std::vector<TestCase>& tests, const Shard& shard) {
    std::vector<TestCase> share;
    // Seven tests with index 1 of 3 give tests 1 and 4. An index past the last test gives an empty
    // share.
    for (std::size_t index = shard.index; index < tests.size(); index += shard.count) {
        share.push_back(tests[index]);
    }
    return share;
}

} // namespace devsim

// expect log: an entry of the device's event log, read from its file as `devsim log` reads it.
#include "checks.h"

#include "../../device/event_log_reader.h"

#include "../../../../platform/common/device_files.h"

#include <nlohmann/json.hpp>

namespace devsim {

namespace {

using Json = nlohmann::json;

// A field as `devsim log --field` matches it: a text as it is, anything else as JSON.
bool has_field(const Json& entry, const std::string& key, const std::string& value) {
    auto found = entry.find(key);
    return found != entry.end() &&
           (found->is_string() ? found->get<std::string>() : found->dump()) == value;
}

} // namespace

CheckFailure check_log(const std::filesystem::path& root, const CheckWords& words,
                       std::uint64_t after) {
    if (words.empty()) {
        return "expect log takes EVENT and FIELD=VALUE words";
    }
    std::vector<std::pair<std::string, std::string>> fields;
    for (auto word = words.begin() + 1; word != words.end(); ++word) {
        auto equals = word->find('=');
        if (equals == std::string::npos || equals == 0) {
            return "expect log takes FIELD=VALUE, not " + *word;
        }
        fields.emplace_back(word->substr(0, equals), word->substr(equals + 1));
    }
    auto reader = EventLogReader::open(device::DeviceLayout{root}.event_log(), after);
    if (!reader) {
        return reader.failure().message;
    }
    bool found = false;
    reader->for_each_line([&](std::string_view line) {
        auto entry = Json::parse(line, nullptr, false);
        if (found || !entry.is_object() || !has_field(entry, "event", words[0])) {
            return;
        }
        found = std::all_of(fields.begin(), fields.end(), [&entry](const auto& field) {
            return has_field(entry, field.first, field.second);
        });
    });
    if (found) {
        return std::nullopt;
    }
    std::string wanted = words[0];
    for (auto word = words.begin() + 1; word != words.end(); ++word) {
        wanted += " " + *word;
    }
    return "the log has no entry " + wanted + " after " + std::to_string(after);
}

} // namespace devsim

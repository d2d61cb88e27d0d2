/*
 * Rewrites device JSON so that two runs of the same session can be compared directly. The walk
 * recurses through arrays and objects and chooses by a field's key alone, so a handle standing
 * bare in an array stays as it is. Windows and processes are numbered from two separate lists that
 * grow for as long as the normaliser lives, so the numbers depend on the order in which values are
 * passed in.
 */
#include "normalised_state.h"

#include <algorithm>
#include <string_view>

namespace tapdock::testing {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view window_fields[] = {"hwnd", "owner", "target", "open_popup"};
constexpr std::string_view process_fields[] = {"pid", "parent", "by_pid", "proc_pid", "shell_pid"};
constexpr std::string_view dropped_fields[] = {"seq", "time_ms"};

bool is_one_of(std::string_view key, const auto& names) {
    return std::find(std::begin(names), std::end(names), key) != std::end(names);
}

// Handles 0x20, 0x10 and 0x20 again give "window 1", "window 2" and "window 1".
Json numbered(std::vector<Json>& seen, const Json& value, const char* kind) {
    if (!value.is_number() || value == 0) {
        return value; // null, or 0 for no window
    }
    auto found = std::find(seen.begin(), seen.end(), value);
    if (found == seen.end()) {
        seen.push_back(value);
        // push_back may move the elements, so the old iterator cannot be used.
        found = seen.end() - 1;
    }
    return std::string(kind) + " " + std::to_string(found - seen.begin() + 1);
}

} // namespace

Json StateNormaliser::normalised(const Json& value) {
    if (value.is_array()) {
        Json list = Json::array();
        for (const auto& element : value) {
            list.push_back(normalised(element));
        }
        return list;
    }
    if (!value.is_object()) {
        return value;
    }
    Json object = Json::object();
    for (const auto& [key, field] : value.items()) {
        if (is_one_of(key, dropped_fields)) {
            continue;
        }
        // A value under a window or process key is not walked further: a text, array or object
        // there comes back unchanged.
        object[key] = is_one_of(key, window_fields)    ? numbered(windows_, field, "window")
                      : is_one_of(key, process_fields) ? numbered(processes_, field, "process")
                                                       : normalised(field);
    }
    return object;
}

std::vector<Json> StateNormaliser::normalised(const std::vector<Json>& values) {
    std::vector<Json> list;
    for (const auto& value : values) {
        list.push_back(normalised(value));
    }
    return list;
}

} // namespace tapdock::testing

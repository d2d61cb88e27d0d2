// The words devsim's command line takes for the device's sub-commands, and the values of the
// protocol they stand for. The parser accepts exactly these words (an unknown one is a usage
// error).
#pragma once

#include "../../../platform/protocol/protocol.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace devsim {

inline const std::map<std::string, device::protocol::QueryTopic> query_words{
    {"status", device::protocol::QueryTopic::Status},
    {"ps", device::protocol::QueryTopic::Processes},
    {"objects", device::protocol::QueryTopic::Objects},
    {"windows", device::protocol::QueryTopic::Windows}};

inline const std::map<std::string, device::protocol::ShellCommand> shell_words{
    {"stop", device::protocol::ShellCommand::Stop},
    {"start", device::protocol::ShellCommand::Start},
    {"restart-taskbar", device::protocol::ShellCommand::RestartTaskbar}};

inline const std::map<std::string, device::protocol::Fault> fault_words{
    {"menu-bar", device::protocol::Fault::MenuBar},
    {"read-only", device::protocol::Fault::ReadOnly},
    {"disk-full", device::protocol::Fault::DiskFull},
    {"stall-write", device::protocol::Fault::StallWrite}};

inline const std::map<std::string, device::protocol::HardwareKey> key_words{
    {"back", device::protocol::HardwareKey::Back},
    {"left-soft", device::protocol::HardwareKey::LeftSoft},
    {"right-soft", device::protocol::HardwareKey::RightSoft},
    {"enter", device::protocol::HardwareKey::Enter},
    {"up", device::protocol::HardwareKey::Up},
    {"down", device::protocol::HardwareKey::Down},
    {"page-up", device::protocol::HardwareKey::PageUp},
    {"page-down", device::protocol::HardwareKey::PageDown},
    {"home", device::protocol::HardwareKey::Home},
    {"end", device::protocol::HardwareKey::End}};

inline const std::map<std::string, bool> orientation_words{{"portrait", false},
                                                           {"landscape", true}};

inline const std::map<std::string, device::protocol::StylusAction> stylus_words{
    {"down", device::protocol::StylusAction::Down},
    {"move", device::protocol::StylusAction::Move},
    {"up", device::protocol::StylusAction::Up}};

// The message box's answers and the numbers of the buttons they press (IDOK, IDCANCEL, IDYES,
// IDNO).
inline const std::map<std::string, int> answer_words{
    {"ok", 1}, {"cancel", 2}, {"yes", 6}, {"no", 7}};

// The word a table gives this value, or nothing.
template <typename Value>
std::optional<std::string> word_for(const std::map<std::string, Value>& table, Value value) {
    for (const auto& [word, entry] : table) {
        if (entry == value) {
            return word;
        }
    }
    return std::nullopt;
}

// The words of a table, for the parser's check.
template <typename Value>
std::vector<std::string> words_of(const std::map<std::string, Value>& table) {
    std::vector<std::string> words;
    for (const auto& [word, value] : table) {
        words.push_back(word);
    }
    return words;
}

} // namespace devsim

// The server's event log: every entry in its file, in order, while memory keeps only the newest;
// reads from any sequence number, whether the entry is still in memory or only in the file.
#include "../../platform/server/core/event_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace device::server {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t entry_count = 3000; // several index blocks, far more than memory keeps

class EventLogFile : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("event-log-test-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        log_.emplace(Clock::now(), folder_ / "run" / "events.jsonl", 8);
        for (std::uint64_t count = 1; count <= entry_count; ++count) {
            log_->record("tap", Json{{"x", count}});
        }
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
    std::optional<EventLog> log_;
};

TEST_F(EventLogFile, FileHoldsEveryEntryInOrder) {
    std::ifstream file(folder_ / "run" / "events.jsonl");
    std::uint64_t expected = 1;
    for (std::string line; std::getline(file, line); ++expected) {
        Json entry = Json::parse(line);
        ASSERT_EQ(entry["seq"], expected);
        EXPECT_EQ(entry["event"], "tap");
        EXPECT_EQ(entry["x"], expected);
        EXPECT_TRUE(entry.contains("time_ms"));
    }
    EXPECT_EQ(expected, entry_count + 1);
    EXPECT_EQ(log_->last_sequence(), entry_count);
}

TEST_F(EventLogFile, ReadsFromAnySequenceNumberEachEntryOnce) {
    // From the start, inside the first index block, across a block's end, just before the
    // entries memory keeps, inside them, and at the end.
    for (std::uint64_t after : {0ull, 5ull, 1023ull, 1024ull, 2991ull, 2992ull, 2995ull, 3000ull}) {
        std::vector<std::uint64_t> seen;
        log_->for_each_after(after, [&seen](const Json& entry) {
            seen.push_back(entry["seq"].get<std::uint64_t>());
            return true;
        });
        ASSERT_EQ(seen.size(), entry_count - after) << "after " << after;
        for (std::size_t index = 0; index < seen.size(); ++index) {
            ASSERT_EQ(seen[index], after + 1 + index) << "after " << after;
        }
    }
}

TEST_F(EventLogFile, StopsWhereTheVisitorSays) {
    for (std::uint64_t after : {10ull, 2995ull}) { // in the file, in memory
        std::vector<std::uint64_t> seen;
        log_->for_each_after(after, [&seen](const Json& entry) {
            seen.push_back(entry["seq"].get<std::uint64_t>());
            return seen.size() < 3;
        });
        EXPECT_EQ(seen, (std::vector<std::uint64_t>{after + 1, after + 2, after + 3}));
    }
}

// The server's own texts are cut to their stated length at a character's start, nested ones
// too; a program's event, bounded whole when it is read, keeps its texts.
TEST_F(EventLogFile, CutsTheServersLongTextsAtACharacterButNotAProgramsEvent) {
    const std::string limit(maximum_device_field_text, 'x');
    struct Case {
        std::string text;
        std::string logged;
    } cases[] = {
        {limit, limit},
        {limit + "y", limit + "\u2026"},
        {limit.substr(1) + "\u00e9", limit.substr(1) + "\u2026"}, // the two bytes straddle the end
        {std::string(1 << 20, 'z'), std::string(maximum_device_field_text, 'z') + "\u2026"},
    };
    for (const auto& entry : cases) {
        log_->record("window-shown", Json{{"text", entry.text}, {"names", {entry.text}}});
        log_->for_each_after(log_->last_sequence() - 1, [&entry](const Json& logged) {
            EXPECT_EQ(logged["text"], entry.logged);
            EXPECT_EQ(logged["names"][0], entry.logged);
            return true;
        });
    }
    std::string program_text(60000, 'p');
    log_->record_program_event("large", Json{{"text", program_text}});
    log_->for_each_after(log_->last_sequence() - 1, [&program_text](const Json& logged) {
        EXPECT_EQ(logged["text"], program_text);
        return true;
    });
}

} // namespace
} // namespace device::server

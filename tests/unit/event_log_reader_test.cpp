// The device tool's reader of the event log file: from any sequence number it gives exactly the
// entries after it, in order, each once, also when it finds its start within a large file and
// when lines are still being written.
#include "../../tools/devsim/device/event_log_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string entry(std::uint64_t sequence) {
    // Lines of differing lengths, so that a start found by halving lands anywhere in a line.
    return "{\"seq\":" + std::to_string(sequence) + ",\"time_ms\":" + std::to_string(sequence) +
           ",\"event\":\"e\",\"text\":\"" + std::string(sequence % 97, 'x') + "\"}";
}

class EventLogReading : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = fs::temp_directory_path() / ("event-log-reader-" + std::to_string(getpid()));
        std::ofstream out(file_);
        for (std::uint64_t sequence = 1; sequence <= entries; ++sequence) {
            out << entry(sequence) << "\n";
        }
    }
    void TearDown() override { fs::remove(file_); }

    std::vector<std::string> read_after(std::uint64_t after) {
        auto reader = devsim::EventLogReader::open(file_, after);
        EXPECT_TRUE(reader);
        return reader ? reader->next_lines() : std::vector<std::string>{};
    }

    static constexpr std::uint64_t entries = 30000; // far more than one block of the file
    fs::path file_;
};

TEST_F(EventLogReading, GivesExactlyTheEntriesAfterAnySequenceNumber) {
    for (std::uint64_t after :
         {0ull, 1ull, 2ull, 777ull, 15000ull, 29998ull, 29999ull, 30000ull, 40000ull}) {
        auto lines = read_after(after);
        std::uint64_t expected = after >= entries ? 0 : entries - after;
        ASSERT_EQ(lines.size(), expected) << "after " << after;
        if (!lines.empty()) {
            EXPECT_EQ(lines.front(), entry(after + 1)) << "after " << after;
            EXPECT_EQ(lines.back(), entry(entries));
        }
    }
}

TEST_F(EventLogReading, ALineStillBeingWrittenWaitsForItsEnd) {
    auto reader = devsim::EventLogReader::open(file_, entries - 1);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->next_lines().size(), 1u);
    std::string next = entry(entries + 1);
    std::ofstream(file_, std::ios::app) << next.substr(0, 10);
    EXPECT_TRUE(reader->next_lines().empty());
    std::ofstream(file_, std::ios::app) << next.substr(10) << "\n";
    EXPECT_EQ(reader->next_lines(), std::vector<std::string>{next});
    EXPECT_EQ(reader->last_sequence(), entries + 1);
}

} // namespace

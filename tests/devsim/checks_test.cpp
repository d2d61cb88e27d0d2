// devsim's checks of a device (expect), its listing of device files (ls) and the screen pinned
// while recording (mark): each check passes on the device as it is and fails, saying what
// differs, when any part of it does not hold.
#include "background_program.h"
#include "device_fixture.h"

#include <fstream>
#include <sstream>

namespace tapdock::testing {
namespace {

namespace fs = std::filesystem;

// Each test starts from the base fixture's device with two small files added to \Temp. Their exact
// bytes matter, because the tests assert their sizes, text and digest.
class Checks : public DeviceTest {
  protected:
    // wide.txt is built with an explicit length because it holds zero bytes: FF FE, then 68 00 for
    // h and 69 00 for i, six in all. Without the 6, the string would end at the first zero and
    // hold three bytes.
    void SetUp() override {
        DeviceTest::SetUp();
        // No newline at the end: the listing expects size 5 and the SHA-256 case holds the digest
        // of exactly these five bytes.
        write_device_file("\\Temp\\note.txt", "hello");
        // UTF-16 with its byte-order mark, as device programs write Unicode text.
        write_device_file("\\Temp\\wide.txt", std::string("\xFF\xFEh\0i\0", 6));
    }
};

// One call of expect. The words follow "expect" on the command line, and holds decides between
// exit code 0 and 1.
struct CheckCase {
    std::vector<std::string> words;
    bool holds;
    // Left empty for passing checks: an empty string is found at position 0 of any output, so such
    // a case demands nothing of the error text.
    std::string said; // part of what a failing check says
};

TEST_F(Checks, EachCheckPassesOnlyWhenEveryPartOfItHolds) {
    install_package();
    open_settings();
    // The cases share one installed device and one open settings dialog. Near misses matter most:
    // "hell" must fail against "hello", so a prefix is not enough, while a path in other case and
    // a digest in capitals must pass. A check with a missing option or a malformed field counts as
    // failed too, with exit code 1.
    const CheckCase cases[] = {
        {{"window", "Tapdock"}, true, ""},
        {{"window", "HHTaskBar"}, true, ""},
        {{"window", "Choose file"}, false, "no window \"Choose file\" shows"},
        {{"control", "Tapdock", "1037", "checked", "unchecked"}, true, ""},
        {{"control", "Tapdock", "1037", "checked", "checked"}, false, "checked is \"unchecked\""},
        {{"control", "Tapdock", "1037", "enabled", "true"}, true, ""},
        {{"control", "Tapdock", "1037", "text", "Tap"}, true, ""},
        {{"control", "Tapdock", "9999", "text", "Tap"}, false, "has no control 9999"},
        {{"control", "Nowhere", "1037", "text", "Tap"}, false, "no top-level window"},
        {{"control", "Tapdock", "1037", "colour", "red"}, false, "has no field colour"},
        {{"file", "\\temp\\NOTE.txt", "--text", "hello"}, true, ""},
        {{"file", "\\Temp\\note.txt", "--text", "hell"}, false, "holds \"hello\", not \"hell\""},
        {{"file", "\\Temp\\wide.txt", "--text", "hi"}, true, ""},
        {{"file", "\\Temp\\note.txt", "--sha256",
          "2CF24DBA5FB0A30E26E83B2AC5B9E29E1B161E5C1FA7425E73043362938B9824"},
         true,
         ""},
        {{"file", "\\Temp\\note.txt", "--sha256", "00"}, false, "has the SHA-256 2cf24dba"},
        {{"file", "\\Temp\\gone.txt", "--missing"}, true, ""},
        {{"file", "\\Temp\\note.txt", "--missing"}, false, "is on the device"},
        {{"file", "\\Temp\\gone.txt", "--text", "x"}, false, "no file \\Temp\\gone.txt"},
        {{"file", "\\Temp\\note.txt"}, false, "one of --text T, --sha256 H, --missing"},
        {{"log", "window-shown", "class=Dialog", "text=Tapdock"}, true, ""},
        {{"log", "window-shown", "class=Dialog", "text=Choose file"}, false, "no entry"},
        {{"log", "window-shown", "class"}, false, "FIELD=VALUE"},
    };
    for (const auto& check : cases) {
        std::vector<std::string> words = {"expect"};
        words.insert(words.end(), check.words.begin(), check.words.end());
        auto result = devsim(words);
        std::string shown;
        for (const auto& word : check.words) {
            shown += word + " ";
        }
        EXPECT_EQ(result.exit_code, check.holds ? 0 : 1) << shown << result.err;
        EXPECT_NE(result.err.find(check.said), std::string::npos) << shown << result.err;
    }
}

// The negative check comes first, so that the later success can only come from the box the key
// opened.
TEST_F(Checks, AMessageBoxIsTheWindowOfItsCaption) {
    install_package();
    open_settings();
    EXPECT_EQ(devsim({"expect", "window", "Confirm"}).exit_code, 1);
    // Taken before the key press, so the wait accepts only a box logged after it.
    std::uint64_t before = last_sequence();
    devsim_ok({"key", "left-soft"});
    wait_log("message-box", "caption=Confirm", before);
    auto shown = devsim({"expect", "window", "Confirm"});
    EXPECT_EQ(shown.exit_code, 0) << shown.err;
}

TEST_F(Checks, ListingShowsNamesSizesAndTheAttributesTheDeviceKeeps) {
    auto listed = devsim_ok({"ls", "\\Temp"});
    EXPECT_NE(listed.find("----a          5 note.txt"), std::string::npos) << listed;
    auto json = Json::parse(devsim_ok({"ls", "\\Temp\\wide.txt", "--json"}));
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0]["name"], "wide.txt");
    EXPECT_EQ(json[0]["size"], 6);
    // 0x20 is FILE_ATTRIBUTE_ARCHIVE, the same flag the text listing shows as "a".
    EXPECT_EQ(json[0]["attributes"], 0x20);
    auto top = devsim_ok({"ls", "\\"});
    EXPECT_NE(top.find("d----          0 Windows"), std::string::npos) << top;
    EXPECT_EQ(devsim({"ls", "\\Temp\\none"}).exit_code, 1);
    // An empty folder is a success with a sentence of its own, unlike the path above that does not
    // exist, which exits with 1.
    fs::create_directories(host_path("\\Temp\\empty"));
    EXPECT_EQ(devsim_ok({"ls", "\\Temp\\empty"}), "no files or folders\n");
    EXPECT_EQ(devsim({"debug", "999999"}).exit_code, 1);
}

// A file that cannot be opened gives an empty string, so the caller's search fails with a message
// instead of throwing.
std::string text_of(const fs::path& file) {
    std::ifstream input(file);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

TEST_F(Checks, AMarkWhileRecordingPinsTheScreenThatTheReplayThenChecks) {
    auto recording = folder_->path() / "session.txt";
    EXPECT_EQ(devsim({"mark", "start-menu"}).exit_code, 1) << "no recording runs";
    {
        BackgroundProgram recorder(
            {devsim_path().string(), "--root", root_.string(), "record", recording.string()});
        // Waits until the recorder says it is recording; a tap sent earlier could be missing from
        // the session.
        ASSERT_NE(recorder.next_line().value_or("").find("recording"), std::string::npos);
        devsim_ok({"tap", "10", "10"});
        wait_window("StartMenu");
        devsim_ok({"mark", "start-menu"});
        // The mark's name becomes a file name in the screens folder, so one that climbs out of it
        // is refused as wrong use.
        EXPECT_EQ(devsim({"mark", "../elsewhere"}).exit_code, 2);
        devsim_ok({"record", "--stop"});
    }
    // The folder takes the recording's name with "screens" as its extension, then the display's
    // name: session.txt gives session.screens/qvga.
    auto golden = folder_->path() / "session.screens" / "qvga" / "start-menu.png";
    EXPECT_TRUE(fs::exists(golden));
    EXPECT_NE(text_of(recording).find("\nexpect screen start-menu\n"), std::string::npos)
        << text_of(recording);

    // On a new device the same input reaches the same screen.
    devsim_ok({"stop"});
    // The recording and its picture must survive the erase, since the replay reads them
    // afterwards.
    devsim_ok({"erase"});
    devsim_ok({"start"});
    auto replayed = devsim({"replay", recording.string(), "--fast"});
    EXPECT_EQ(replayed.exit_code, 0) << replayed.err;
}

} // namespace
} // namespace tapdock::testing

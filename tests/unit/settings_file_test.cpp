// Reading "settings.ini" into the launcher's SettingsRecord, in this process, on a device file
// system of its own (no device server is needed for files).
#include "launcher.h"

#include "client/connection.h"
#include "device_fixture.h"

#include <climits>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace tapdock::testing {
namespace {

namespace fs = std::filesystem;

// Exercises the reading of settings by writing exact bytes to a temporary device folder, calling
// LoadSettings and comparing the global SettingsRecord it fills. The file has no keys: a line's
// place decides its field, in the order hold flag, tap flag, area x, y, width and height, hold
// path and parameters, tap path and parameters. The record and the current connection are shared
// by the whole process, so the record is reset from this copy before each fixture test and again
// between cases. TrimLineEnd and BuildPathBeside are also tested directly.
const SETTINGS_RECORD BuiltInDefaults = SettingsRecord;

// Holds one device folder and one detached session for the whole suite; only the settings file and
// the record are renewed for each test.
class SettingsReading : public ::testing::Test {
  protected:
    // The session's module path and root together decide where LoadSettings looks: the device path
    // \Program Files\Tapdock lies under "fs" in the root. The folders must exist before
    // write_settings can create a file there.
    static void SetUpTestSuite() {
        folder_ = new TemporaryFolder("tapdock-settings");
        fs::create_directories(folder_->path() / "fs" / "Program Files" / "Tapdock");
        device::protocol::HelloRequest::Reply session;
        session.module_path = u"\\Program Files\\Tapdock\\Tapdock.exe";
        session.root = folder_->path().string();
        device::client::Connection::open_detached(session);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    // Removing a file that isn't there is no error, so this also works before the first test has
    // written one.
    void SetUp() override {
        fs::remove(settings_file());
        SettingsRecord = BuiltInDefaults;
    }
    // Must name the same folder as the session's module path, or LoadSettings would not see what
    // the tests write.
    static fs::path settings_file() {
        return folder_->path() / "fs" / "Program Files" / "Tapdock" / "settings.ini";
    }
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before LoadSettings opens it. Binary mode keeps "\n" and "\r\n" as given, and earlier
    // contents are replaced.
    static void write_settings(const std::string& contents) {
        std::ofstream(settings_file(), std::ios::binary) << contents;
    }
    // Copies up to the terminating zero, so that comparisons look at the characters and not at the
    // pointers.
    static std::u16string text(const WCHAR* field) { return std::u16string(field); }

    static TemporaryFolder* folder_;
};

TemporaryFolder* SettingsReading::folder_ = nullptr;

// Trimming works back from the end over spaces, "\r" and "\n" and stops at the first other
// character. A tab is such a character: "tab\t \n" loses its line end and space but keeps the tab.
TEST(TrimLineEnd, RemovesOnlyTrailingSpacesAndLineEnds) {
    struct Case {
        std::u16string input, expected;
    } cases[] = {
        {u"", u""},
        {u"   ", u""},
        {u"\r\n", u""},
        {u" \r \n ", u""},
        {u"abc  \r\n", u"abc"},
        {u"  a b  ", u"  a b"},
        {u"tab\t", u"tab\t"},
        {u"tab\t \n", u"tab\t"},
        {u"x\ty", u"x\ty"},
        {u"\nkeep", u"\nkeep"},
    };
    for (const auto& entry : cases) {
        // The function cuts in place, so it gets a writable copy of the case's input.
        std::u16string buffer = entry.input;
        LPWSTR result = TrimLineEnd(buffer.data());
        EXPECT_EQ(result, buffer.data());
        // The string is read again up to its new terminator, since buffer.size() still has the old
        // length.
        EXPECT_EQ(std::u16string(result), entry.expected);
    }
}

// SetUp has removed the file, so LoadSettings finds nothing to open.
TEST_F(SettingsReading, NoFileKeepsTheBuiltInDefaults) {
    LoadSettings();
    EXPECT_TRUE(SettingsRecord.HoldEnabled);
    EXPECT_FALSE(SettingsRecord.TapEnabled);
    EXPECT_EQ(SettingsRecord.AreaX, 0);
    EXPECT_EQ(SettingsRecord.AreaY, 0);
    EXPECT_EQ(SettingsRecord.AreaWidth, 54);
    EXPECT_EQ(SettingsRecord.AreaHeight, 25);
    for (const WCHAR* field : {SettingsRecord.HoldPath, SettingsRecord.HoldParameters,
                               SettingsRecord.TapPath, SettingsRecord.TapParameters}) {
        EXPECT_EQ(text(field), u"");
    }
}

// The file has nine lines, the last of them empty; TapParameters has no line and stays empty as in
// the defaults. The size of 108 by 51 differs from the built-in 54 by 25, which shows that the
// file was really read. Quotation marks in the parameters are kept as text.
TEST_F(SettingsReading, DefaultFileOfTheInstallerReadsAsWritten) {
    for (const char* line_end : {"\n", "\r\n"}) {
        SettingsRecord = BuiltInDefaults;
        std::string file;
        for (const char* line : {"1", "0", "0", "0", "108", "51", "\\windows\\tmail.exe",
                                 "-service \"SMS\" -to \"\" -body \"\"", ""}) {
            file += std::string(line) + line_end;
        }
        write_settings(file);
        LoadSettings();
        EXPECT_TRUE(SettingsRecord.HoldEnabled);
        EXPECT_FALSE(SettingsRecord.TapEnabled);
        EXPECT_EQ(SettingsRecord.AreaWidth, 108);
        EXPECT_EQ(SettingsRecord.AreaHeight, 51);
        EXPECT_EQ(text(SettingsRecord.HoldPath), u"\\windows\\tmail.exe");
        EXPECT_EQ(text(SettingsRecord.HoldParameters), u"-service \"SMS\" -to \"\" -body \"\"");
        EXPECT_EQ(text(SettingsRecord.TapPath), u"");
        EXPECT_EQ(text(SettingsRecord.TapParameters), u"");
    }
}

// Only the first character counts, so "10" is on and " 1" is off; unlike number lines, flag lines
// don't skip leading blanks.
TEST_F(SettingsReading, FlagLinesAreOnOnlyWhenTheyStartWithOne) {
    struct Case {
        std::string line;
        bool on;
    } cases[] = {{"1", true},  {"1 ", true}, {"10", true}, {"1abc", true}, {" 1", false},
                 {"0", false}, {"x", false}, {"", false},  {"\t1", false}};
    for (const auto& entry : cases) {
        SettingsRecord = BuiltInDefaults;
        // Hold is on and tap is off by default, so with the same line for both, a flag left unread
        // would fail in one of the two checks.
        write_settings(entry.line + "\n" + entry.line + "\n");
        LoadSettings();
        EXPECT_EQ(SettingsRecord.HoldEnabled != 0, entry.on) << "\"" << entry.line << "\"";
        EXPECT_EQ(SettingsRecord.TapEnabled != 0, entry.on) << "\"" << entry.line << "\"";
    }
}

// Blanks and tabs before the number are skipped, a sign is accepted, and reading stops at the
// first character that is no digit. A line without digits gives 0 and not the default: an empty
// width line reads as 0, not 54.
TEST_F(SettingsReading, NumberLinesReadTheirLeadingDigits) {
    struct Case {
        std::string line;
        INT value;
    } cases[] = {
        {"54", 54},
        {"  54  ", 54},
        {"54abc", 54},
        {"-5", -5},
        {"+7", 7},
        {"abc", 0},
        {"", 0},
        {"\t 12", 12},
        // Beyond 32 bits the value stops at the end of the range.
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999", INT_MIN},
    };
    for (const auto& entry : cases) {
        SettingsRecord = BuiltInDefaults;
        write_settings("1\n0\n" + entry.line + "\n" + entry.line + "\n" + entry.line + "\n" +
                       entry.line + "\n");
        LoadSettings();
        EXPECT_EQ(SettingsRecord.AreaX, entry.value) << "\"" << entry.line << "\"";
        EXPECT_EQ(SettingsRecord.AreaY, entry.value) << "\"" << entry.line << "\"";
        EXPECT_EQ(SettingsRecord.AreaWidth, entry.value) << "\"" << entry.line << "\"";
        EXPECT_EQ(SettingsRecord.AreaHeight, entry.value) << "\"" << entry.line << "\"";
    }
}

TEST_F(SettingsReading, TextLinesLoseOnlyTheirTrailingSpacesAndLineEnd) {
    // The eighth line ends in a tab and a space: the space goes, then the tab stops the trimming,
    // which also protects the space before it.
    write_settings("1\n0\n0\n0\n54\n25\n  \\My Documents\\a b.exe  \r\n\tx \t \n\nlast\n");
    LoadSettings();
    EXPECT_EQ(text(SettingsRecord.HoldPath), u"  \\My Documents\\a b.exe");
    EXPECT_EQ(text(SettingsRecord.HoldParameters), u"\tx \t");
    EXPECT_EQ(text(SettingsRecord.TapPath), u"");
    EXPECT_EQ(text(SettingsRecord.TapParameters), u"last");
}

// A character of two UTF-16 units that would straddle the buffer's end is left out of the value
// whole; the rest of its line is still dropped, so the later lines keep their fields.
TEST_F(SettingsReading, CutBeforeACharacterOfTwoUnitsKeepsLaterLinesInPlace) {
    // A field keeps up to 259 units. After 258 letters one unit is free, but the next character
    // needs two, so the value ends at 258. The character is followed by more text in the hold path
    // and directly by the line end in the tap path.
    std::string path(258, 'p');
    write_settings("1\n1\n0\n0\n54\n25\n" + path + "\xF0\x9F\x98\x80tail\nhold parameters\n" +
                   path + "\xF0\x9F\x98\x80\ntap parameters\n");
    LoadSettings();
    EXPECT_EQ(text(SettingsRecord.HoldPath), std::u16string(258, u'p'));
    EXPECT_EQ(text(SettingsRecord.HoldParameters), u"hold parameters");
    EXPECT_EQ(text(SettingsRecord.TapPath), std::u16string(258, u'p'));
    EXPECT_EQ(text(SettingsRecord.TapParameters), u"tap parameters");
}

// Something at the settings file's place that is no regular file (a FIFO nobody writes to, a
// folder) reads as no file at all: the defaults stand, and nothing waits for a writer.
TEST_F(SettingsReading, AnythingButARegularFileReadsAsNoFile) {
    // A regular file with other values is read first, to prove that this path is the one looked
    // at; otherwise the defaults found later could just mean a wrong path.
    write_settings("0\n1\n5\n5\n5\n5\n\\other.exe\n");
    LoadSettings();
    ASSERT_EQ(text(SettingsRecord.HoldPath), u"\\other.exe");
    for (bool fifo : {true, false}) {
        fs::remove(settings_file());
        if (fifo) {
            // mkfifo fails if the name is taken, hence the removal before it. Opening a FIFO to
            // read normally waits for a writer, so a loader that simply opened it would hang here.
            ASSERT_EQ(mkfifo(settings_file().c_str(), 0600), 0);
        } else {
            fs::create_directory(settings_file());
        }
        // Clears the values of the regular file loaded above, so that a difference below can only
        // come from this load.
        SettingsRecord = BuiltInDefaults;
        LoadSettings();
        EXPECT_EQ(SettingsRecord.HoldEnabled, BuiltInDefaults.HoldEnabled) << fifo;
        EXPECT_EQ(text(SettingsRecord.HoldPath), text(BuiltInDefaults.HoldPath)) << fifo;
        fs::remove(settings_file());
    }
}

// The empty seventh line is the hold path and is not skipped. Lines beyond the tenth go to the
// last field again, so "eleventh" replaces "tenth" and is trimmed like other text.
TEST_F(SettingsReading, BlankLinesCountAndTheLastOfALongerFileStands) {
    write_settings("1\n1\n1\n2\n3\n4\n\nhold parameters\ntap\ntenth\neleventh  \n");
    LoadSettings();
    EXPECT_EQ(text(SettingsRecord.HoldPath), u"");
    EXPECT_EQ(text(SettingsRecord.HoldParameters), u"hold parameters");
    EXPECT_EQ(text(SettingsRecord.TapPath), u"tap");
    EXPECT_EQ(text(SettingsRecord.TapParameters), u"eleventh");
}

TEST_F(SettingsReading, OverlongLineIsCutAndLaterLinesKeepTheirFields) {
    std::string longest(259, 'p');
    struct Case {
        std::size_t length;
        std::size_t kept;
    } cases[] = {{258, 258}, {259, 259}, {260, 259}, {5000, 259}};
    for (const auto& entry : cases) {
        SettingsRecord = BuiltInDefaults;
        std::string path(entry.length, 'p');
        write_settings("1\n1\n0\n0\n54\n25\n" + path + "\nhold parameters\n" + path + path +
                       "\ntap parameters\n");
        LoadSettings();
        EXPECT_EQ(text(SettingsRecord.HoldPath), std::u16string(entry.kept, u'p')) << entry.length;
        EXPECT_EQ(text(SettingsRecord.HoldParameters), u"hold parameters") << entry.length;
        // The tap path is written twice over, so even the shortest case has 516 characters and is
        // cut to 259.
        EXPECT_EQ(text(SettingsRecord.TapPath).size(), std::min<std::size_t>(2 * entry.length, 259))
            << entry.length;
        EXPECT_EQ(text(SettingsRecord.TapParameters), u"tap parameters") << entry.length;
    }
}

TEST_F(SettingsReading, TextBeyondAsciiSurvivesTheRoundTrip) {
    // The file holds UTF-8 and the fields UTF-16, so lengths change on the way: "Ä" goes from two
    // bytes to one unit, the emoji from four bytes to two units.
    write_settings("1\n0\n0\n0\n54\n25\n\\Programme\\Ärger.exe\n-to \"Zoë 😀\"\n");
    LoadSettings();
    EXPECT_EQ(text(SettingsRecord.HoldPath), u"\\Programme\\Ärger.exe");
    EXPECT_EQ(text(SettingsRecord.HoldParameters), u"-to \"Zoë 😀\"");
}

TEST_F(SettingsReading, PathsBesideTheProgram) {
    WCHAR Path[MODULE_PATH_SIZE];
    // The part of the module path after its last backslash is replaced by the given file name.
    BuildPathBeside(Path, MODULE_PATH_SIZE, SETTINGS_FILE_NAME);
    EXPECT_EQ(text(Path), u"\\Program Files\\Tapdock\\settings.ini");
    // A buffer too small for the file name after the folder leaves the path empty rather
    // than naming another file.
    WCHAR Small[30];
    // The folder with its backslash takes 23 units and "settings.ini" 12, so with the terminator
    // 36 are needed and 30 are given.
    BuildPathBeside(Small, 30, SETTINGS_FILE_NAME);
    EXPECT_EQ(text(Small), u"");

    // A module path without a backslash gives the file name alone.
    auto session = device::client::Connection::current().session();
    auto bare = session;
    bare.module_path = u"Tapdock.exe";
    // Opening another detached session replaces the current one, which is where the module path
    // comes from.
    device::client::Connection::open_detached(bare);
    BuildPathBeside(Path, MODULE_PATH_SIZE, SETTINGS_FILE_NAME);
    EXPECT_EQ(text(Path), u"settings.ini");

    // A module path longer than the buffer is cut inside its folders' names: the path is left
    // empty rather than naming a file of a parent folder.
    auto deep = session;
    // This path has 277 units. Cut within the long folder name, its last backslash would be the
    // one after "Program Files", and the result would wrongly be \Program Files\settings.ini.
    deep.module_path = u"\\Program Files\\" + std::u16string(250, u'a') + u"\\Tapdock.exe";
    device::client::Connection::open_detached(deep);
    BuildPathBeside(Path, MODULE_PATH_SIZE, SETTINGS_FILE_NAME);
    EXPECT_EQ(text(Path), u"");
    // The other tests of the suite need the first session again. The checks above are EXPECT, not
    // ASSERT, so a failure still reaches this line.
    device::client::Connection::open_detached(session);
}

} // namespace
} // namespace tapdock::testing

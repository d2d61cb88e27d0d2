// devsim test over a folder of recordings: the results, the exit code, the JUnit report and the
// pictures of a screen that differs, --update, and shards that together run each test once.
#include "device_fixture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace tapdock::testing {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string, so a report that was never written fails the
// searches made in it rather than throwing.
std::string file_text(const fs::path& file) {
    std::ifstream input(file);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

// Runs devsim test with its devices made in `folder`, whose reaper stops them should the test
// end before them.
CommandResult devsim_test(const TemporaryFolder& folder, std::vector<std::string> arguments,
                          std::vector<std::string> environment = {}) {
    // This test program may itself run as one shard of many, and the two variables it then
    // inherits would make the inner run skip tests. env takes its -u options first and its
    // assignments after them, so a caller that passes the same variables in `environment` still
    // sets them.
    std::vector<std::string> command = {"/usr/bin/env",       "-u",
                                        "GTEST_SHARD_INDEX",  "-u",
                                        "GTEST_TOTAL_SHARDS", "TMPDIR=" + folder.path().string()};
    // Assignments have to come before the program's name: env takes what follows that name as the
    // program's own arguments.
    command.insert(command.end(), environment.begin(), environment.end());
    command.insert(command.end(), {devsim_path().string(), "test"});
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_command(command);
}

// A golden picture as it was before a control moved: the band of rows from `top` to `bottom`
// drawn `shift` pixels to the right.
void shift_band(const fs::path& picture, int top, int bottom, int shift) {
    // The picture is read into memory whole, which is why the same path can be written at the end.
    // A failed ASSERT leaves only this helper, not the test that called it.
    cairo_surface_t* read = cairo_image_surface_create_from_png(picture.c_str());
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS) << picture;
    int width = cairo_image_surface_get_width(read);
    int height = cairo_image_surface_get_height(read);
    // A second surface, so that the band is drawn from unchanged pixels and not from ones already
    // moved.
    cairo_surface_t* moved = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* context = cairo_create(moved);
    cairo_set_source_surface(context, read, 0, 0);
    cairo_paint(context);
    // With the whole picture painted once, the clip limits the second paint to rows `top` up to
    // but not including `bottom`. For a shift of 2, column 2 takes the pixel of column 0, while
    // columns 0 and 1 keep those of the first paint, as the shifted source has nothing there.
    cairo_rectangle(context, 0, top, width, bottom - top);
    cairo_clip(context);
    cairo_set_source_surface(context, read, shift, 0);
    cairo_paint(context);
    cairo_destroy(context);
    cairo_surface_write_to_png(moved, picture.c_str());
    cairo_surface_destroy(moved);
    cairo_surface_destroy(read);
}

// Each test gets a fresh folder. Recordings go into its "suite" subfolder, while reports, results
// and the devices' files stay beside it, out of the folder that is run.
class Suite : public ::testing::Test {
  protected:
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(suite() / name) << text;
    }
    fs::path suite() const { return folder_.path() / "suite"; }
    void SetUp() override { fs::create_directories(suite()); }

    // The settings program, started on a device with the package copied onto it.
    std::string settings_opened() const {
        // The host path quoted, as a recording quotes a word: a checkout's path may hold blanks.
        return "push \"" + package_folder().string() +
               "\" \"\\\\Program Files\\\\Tapdock\"\n"
               "run \"\\\\Program Files\\\\Tapdock\\\\TapdockSettings.exe\"\n"
               "wait window Tapdock\n";
    }

    TemporaryFolder folder_{"tapdock-suite"};
};

TEST_F(Suite, FailuresAreNamedWithTheirLinesAndAMovedControlLeavesItsDifference) {
    write("passes.txt", settings_opened() + "expect window Tapdock\n"
                                            "expect control Tapdock 1037 checked unchecked\n"
                                            "expect file \"\\\\Temp\\\\none.txt\" --missing\n");
    write("wrong_file.txt", "expect window HHTaskBar\n"
                            "expect file \"\\\\Windows\\\\none.txt\" --text hello\n");
    write("moved.txt", settings_opened() + "expect screen settings\n");
    auto golden = suite() / "moved.screens" / "qvga" / "settings.png";

    ASSERT_EQ(devsim_test(folder_, {(suite() / "moved.txt").string(), "--update"}).exit_code, 0);
    ASSERT_TRUE(fs::exists(golden));
    // Rows 60 to 109 of the golden move by two pixels, so the unchanged program now differs from
    // its picture.
    shift_band(golden, 60, 110, 2);

    auto junit = folder_.path() / "junit.xml";
    auto results = folder_.path() / "results";
    auto run = devsim_test(folder_, {suite().string(), "--jobs", "3", "--junit", junit.string(),
                                     "--results", results.string()});
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("3 tests: 1 passed, 2 failed"), std::string::npos) << run.out;
    std::string report = file_text(junit);
    EXPECT_NE(report.find("tests=\"3\" failures=\"2\""), std::string::npos) << report;
    EXPECT_NE(report.find("wrong_file.txt:2: expect file"), std::string::npos) << report;
    EXPECT_NE(report.find("moved.txt:4: expect screen settings"), std::string::npos) << report;
    // With the colon, this looks for a failure's place, "file:line"; the bare name may well stand
    // in the report of a test that passed.
    EXPECT_EQ(report.find("passes.txt:"), std::string::npos) << report;
    // File names alone are gathered, from whatever depth, so the checks don't depend on how the
    // folders are named.
    std::set<std::string> kept;
    for (const auto& entry : fs::recursive_directory_iterator(results)) {
        kept.insert(entry.path().filename().string());
    }
    for (const char* picture : {"settings.difference.png", "settings.actual.png",
                                "settings.golden.png", "screen.png", "log.txt"}) {
        EXPECT_TRUE(kept.contains(picture)) << picture;
    }
    // The folder's name has to follow the way results are named, or its absence proves nothing.
    EXPECT_FALSE(fs::exists(results / "2-passes-qvga")) << "a test that passed keeps nothing";

    // Updating replaces the shifted golden, and the run after it, without --update, has to match.
    ASSERT_EQ(devsim_test(folder_, {(suite() / "moved.txt").string(), "--update"}).exit_code, 0);
    auto again = devsim_test(folder_, {(suite() / "moved.txt").string()});
    EXPECT_EQ(again.exit_code, 0) << again.out << again.err;
}

// The tests a run printed, by name.
std::multiset<std::string> tests_run(const std::string& output) {
    // A multiset keeps a name that was printed twice, which a set would hide.
    std::multiset<std::string> names;
    // The name runs up to the last "] (" of the line: "PASS x [y] (z)" gives "x [y]". What follows
    // is dropped so that two runs can be compared, and failed tests count as run too.
    std::regex result("^(PASS|FAIL) (.*\\]) \\(");
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch found;
        if (std::regex_search(line, found, result)) {
            names.insert(found[2]);
        }
    }
    return names;
}

TEST_F(Suite, ShardsTogetherRunEachTestOnceByOptionOrByTheGoogleTestVariables) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        write(name, "expect window HHTaskBar\n");
    }
    std::vector<std::string> whole = {suite().string(), "--display", "qvga,vga-landscape"};
    auto all = tests_run(devsim_test(folder_, whole).out);
    // Three recordings on two displays make six. Without this check, output that matched nothing
    // would leave empty sets that compare equal.
    ASSERT_EQ(all.size(), 6u);
    std::multiset<std::string> by_option, by_variables;
    // Six tests don't divide evenly by four, so the shares can't all be the same size.
    for (int shard = 0; shard < 4; ++shard) {
        auto arguments = whole;
        // The option counts shards from 1 and the variable from 0: shard 0 is "1/4" here and index
        // 0 below.
        arguments.insert(arguments.end(),
                         {"--shard", std::to_string(shard + 1) + "/4", "--jobs", "2"});
        auto share = tests_run(devsim_test(folder_, arguments).out);
        by_option.insert(share.begin(), share.end());
        auto from_variables = tests_run(
            devsim_test(folder_, whole,
                        {"GTEST_TOTAL_SHARDS=4", "GTEST_SHARD_INDEX=" + std::to_string(shard)})
                .out);
        EXPECT_EQ(from_variables, share) << "shard " << shard;
        by_variables.insert(from_variables.begin(), from_variables.end());
    }
    // Equal multisets mean that no test was left out and none ran in two shards.
    EXPECT_EQ(by_option, all);
    EXPECT_EQ(by_variables, all);
    // A shard past the total is a usage error, exit code 2, apart from the 1 of failed tests.
    EXPECT_EQ(devsim_test(folder_, {suite().string(), "--shard", "5/4"}).exit_code, 2);
}

} // namespace
} // namespace tapdock::testing

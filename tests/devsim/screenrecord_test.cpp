// devsim screenrecord: the animated picture it writes holds the screen's changes in their order,
// each frame exactly as the screen was drawn, and recording an idle device costs nothing.
#include "background_program.h"
#include "device_fixture.h"
#include "picture.h"
#include "processor_time.h"

#include <webp/demux.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>

namespace tapdock::testing {
namespace {

struct Frames {
    int width = 0, height = 0;
    std::vector<std::vector<std::uint32_t>> pixels; // 0xRRGGBB, row by row, a frame each
    std::vector<int> timestamps_ms;
};

// Every frame of an animated WebP file, as a player shows it, through libwebp's own decoder.
std::optional<Frames> decode_animation(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (decoder == nullptr) {
        return std::nullopt;
    }
    WebPAnimInfo info;
    WebPAnimDecoderGetInfo(decoder, &info);
    Frames frames{
        static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height), {}, {}};
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* rgba = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder, &rgba, &timestamp)) {
            break;
        }
        std::vector<std::uint32_t> frame;
        for (int pixel = 0; pixel < frames.width * frames.height; ++pixel) {
            const std::uint8_t* at = rgba + pixel * 4;
            frame.push_back(std::uint32_t{at[0]} << 16 | std::uint32_t{at[1]} << 8 | at[2]);
        }
        frames.pixels.push_back(std::move(frame));
        frames.timestamps_ms.push_back(timestamp);
    }
    WebPAnimDecoderDelete(decoder);
    return frames;
}

// The stylus's mark is magenta, which nothing else on the screen is.
bool near_stylus_magenta(std::uint32_t rgb) {
    int red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
    return red > 150 && green < 90 && blue > 150;
}

// Whether the frame shows the stylus's mark within a few pixels of (x, y).
bool shows_stylus_at(const Frames& frames, std::size_t frame, int x, int y) {
    for (int row = std::max(0, y - 6); row <= y + 6; ++row) {
        for (int column = std::max(0, x - 6); column <= x + 6; ++column) {
            if (near_stylus_magenta(frames.pixels[frame][row * frames.width + column])) {
                return true;
            }
        }
    }
    return false;
}

class ScreenRecord : public DeviceTest {
  protected:
    std::unique_ptr<BackgroundProgram> start_recording(const std::filesystem::path& file) {
        auto recorder = std::make_unique<BackgroundProgram>(std::vector<std::string>{
            devsim_path().string(), "--root", root_.string(), "screenrecord", file.string()});
        // It says so once it holds the screen's first frame.
        auto line = recorder->next_line();
        EXPECT_TRUE(line && line->find("recording the screen") != std::string::npos);
        return recorder;
    }
    std::optional<Picture> screenshot(const std::string& name) const {
        devsim_ok({"screenshot", (root_ / name).string()});
        return read_picture(root_ / name);
    }
};

TEST_F(ScreenRecord, TapOnStartGivesItsFramesInOrderEndingWithTheStartMenu) {
    auto file = root_ / "session.webp";
    auto before = screenshot("before.png");
    ASSERT_TRUE(before);
    auto recorder = start_recording(file);
    // The tap's two halves apart, the menu up between them: the stylus stays down long enough
    // for the recorder to see it, however busy the machine is.
    devsim_ok({"stylus", "down", "10", "10"});
    wait_window("StartMenu");
    screenshot("held.png");
    devsim_ok({"stylus", "up", "10", "10"});
    auto after = screenshot("after.png");
    ASSERT_TRUE(after);
    kill(recorder->pid(), SIGTERM);
    auto summary = recorder->next_line();
    ASSERT_EQ(recorder->wait_exit(), 0);

    auto frames = decode_animation(file);
    ASSERT_TRUE(frames);
    ASSERT_GE(frames->pixels.size(), 3u) << "the screen before, the stylus down, the menu";
    ASSERT_TRUE(summary);
    EXPECT_NE(summary->find(" " + std::to_string(frames->pixels.size()) + " frames over "),
              std::string::npos)
        << "it says how many frames the picture holds: " << *summary;
    EXPECT_EQ(frames->width, 240);
    EXPECT_EQ(frames->height, 320);
    EXPECT_EQ(frames->pixels.front(), before->pixels) << "the first frame is the screen before";
    EXPECT_EQ(frames->pixels.back(), after->pixels) << "the last frame shows the Start menu";
    std::size_t stylus_frame = 0;
    for (std::size_t frame = 1; frame + 1 < frames->pixels.size() && stylus_frame == 0; ++frame) {
        if (shows_stylus_at(*frames, frame, 10, 10)) {
            stylus_frame = frame;
        }
    }
    EXPECT_NE(stylus_frame, 0u) << "a frame between shows the stylus on the Start button";
    EXPECT_FALSE(shows_stylus_at(*frames, frames->pixels.size() - 1, 10, 10));
    for (std::size_t frame = 1; frame < frames->timestamps_ms.size(); ++frame) {
        EXPECT_GT(frames->timestamps_ms[frame], frames->timestamps_ms[frame - 1]);
    }
}

TEST_F(ScreenRecord, EndsWithTheDeviceAndKeepsWhatItRecorded) {
    auto file = root_ / "until-stop.webp";
    auto recorder = start_recording(file);
    devsim_ok({"tap", "10", "10"});
    wait_window("StartMenu");
    devsim_ok({"stop"});
    ASSERT_EQ(recorder->wait_exit(), 0);
    auto frames = decode_animation(file);
    ASSERT_TRUE(frames);
    EXPECT_GE(frames->pixels.size(), 2u);
}

TEST_F(ScreenRecord, RecordingAnIdleDeviceUsesNoProcessorTime) {
    auto recorder = start_recording(root_ / "idle.webp");
    int server = query("status")["server_pid"];
    // Nothing happens on the device meanwhile.
    EXPECT_TRUE(
        use_no_processor_time({{server, "the device server"}, {recorder->pid(), "the recorder"}},
                              std::chrono::seconds(3)));
}

TEST_F(ScreenRecord, RefusesAFileThatIsNotWebp) {
    auto result = devsim({"screenrecord", (root_ / "session.gif").string()});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_NE(result.err.find(".webp"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(root_ / "session.gif"));
}

} // namespace
} // namespace tapdock::testing

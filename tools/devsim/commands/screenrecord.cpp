// devsim screenrecord: the screen as it changes, as an animated WebP picture. A frame is added
// only when the screen has changed, at the device's own time of the change, so the picture plays
// the session at its real pace; while a tap-and-hold is being told apart, the ring's dots light up
// frame by frame as they do on the screen. Nothing is drawn while the device is idle: the tool
// waits on the device, on its stop signals and on its time limit at once.
#include "../device/liveness.h"
#include "../device/requests.h"
#include "screen.h"
#include "../device/stop_signals.h"

#include "../screen/screen_renderer.h"

#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <poll.h>
#include <sstream>

namespace devsim {

namespace {

namespace protocol = device::protocol;
using SteadyClock = std::chrono::steady_clock;

// The longest a wait on the device lasts before it is asked again; long enough that an idle
// device costs nothing.
constexpr std::uint32_t longest_wait_ms = 600000;

struct EncoderRelease {
    void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};

// The lit dots of the ring change at these points of a hold: the time, since the device started,
// at which the next one lights, if any does.
std::optional<std::int64_t> next_hold_change(const screen::Screen& screen) {
    if (!screen.gesture || screen.gesture->delay_ms == 0) {
        return std::nullopt;
    }
    const auto& hold = *screen.gesture;
    int lit = screen::lit_hold_dots(screen.time_ms - hold.down_time_ms, hold.delay_ms);
    if (lit >= screen::hold_dots) {
        return std::nullopt;
    }
    std::int64_t step = (static_cast<std::int64_t>(lit) + 1) * hold.delay_ms;
    return hold.down_time_ms + (step + screen::hold_dots - 1) / screen::hold_dots;
}

int lit_dots(const screen::Screen& screen) {
    return screen.gesture ? screen::lit_hold_dots(screen.time_ms - screen.gesture->down_time_ms,
                                                  screen.gesture->delay_ms)
                          : -1;
}

// A frame of another size (the screen turned) drawn as large as fits in the middle of the
// picture, on black.
// A length of time as the messages give it: "1 s", "2.5 s".
std::string format_seconds(double seconds) {
    std::ostringstream text;
    text << seconds << " s";
    return text.str();
}

screen::Frame fitted(const screen::Frame& frame, int width, int height) {
    if (frame.width == width && frame.height == height) {
        return frame;
    }
    screen::Frame canvas{width, height,
                         std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (std::size_t pixel = 3; pixel < canvas.rgba.size(); pixel += 4) {
        canvas.rgba[pixel] = 0xFF;
    }
    double scale = std::min(static_cast<double>(width) / frame.width,
                            static_cast<double>(height) / frame.height);
    int shown_width = static_cast<int>(frame.width * scale);
    int shown_height = static_cast<int>(frame.height * scale);
    int left = (width - shown_width) / 2;
    int top = (height - shown_height) / 2;
    for (int y = 0; y < shown_height; ++y) {
        int from_y = std::min(frame.height - 1, static_cast<int>(y / scale));
        for (int x = 0; x < shown_width; ++x) {
            int from_x = std::min(frame.width - 1, static_cast<int>(x / scale));
            std::memcpy(&canvas.rgba[(static_cast<std::size_t>(top + y) * width + left + x) * 4],
                        &frame.rgba[(static_cast<std::size_t>(from_y) * frame.width + from_x) * 4],
                        4);
        }
    }
    return canvas;
}

class ScreenVideo {
  public:
    static device::Result<ScreenVideo> start(int width, int height) {
        WebPAnimEncoderOptions options;
        if (!WebPAnimEncoderOptionsInit(&options)) {
            return device::Failure{1, "this libwebp does not match the one devsim was built with"};
        }
        options.allow_mixed = 0;
        ScreenVideo video;
        video.width_ = width;
        video.height_ = height;
        video.encoder_.reset(WebPAnimEncoderNew(width, height, &options));
        if (!video.encoder_ || !WebPConfigInit(&video.config_)) {
            return device::Failure{1, "cannot start a WebP animation"};
        }
        // Lossless, and quick: a screen is flat colours, which lossless packs well, and each
        // frame's pixels come back exactly as drawn.
        video.config_.lossless = 1;
        video.config_.method = 0;
        video.config_.quality = 20;
        return video;
    }

    bool add(const screen::Frame& frame, std::int64_t at_ms) {
        auto shown = fitted(frame, width_, height_);
        // Each frame shows for at least a millisecond: the encoder merges frames of no length.
        at_ms = frames_ == 0 ? 0 : std::max(at_ms, last_ms_ + 1);
        WebPPicture picture;
        if (!WebPPictureInit(&picture)) {
            return false;
        }
        picture.use_argb = 1;
        picture.width = shown.width;
        picture.height = shown.height;
        bool added =
            WebPPictureImportRGBA(&picture, shown.rgba.data(), shown.width * 4) &&
            WebPAnimEncoderAdd(encoder_.get(), &picture, static_cast<int>(at_ms), &config_);
        WebPPictureFree(&picture);
        if (added) {
            last_ms_ = at_ms;
            ++frames_;
        }
        return added;
    }

    // The whole animation, the last frame lasting until `end_ms`.
    device::Result<std::string> finish(std::int64_t end_ms) {
        end_ms = std::max(end_ms, last_ms_ + 1);
        WebPData data;
        WebPDataInit(&data);
        if (!WebPAnimEncoderAdd(encoder_.get(), nullptr, static_cast<int>(end_ms), nullptr) ||
            !WebPAnimEncoderAssemble(encoder_.get(), &data)) {
            WebPDataClear(&data);
            return device::Failure{1, std::string("cannot put the animation together: ") +
                                          WebPAnimEncoderGetError(encoder_.get())};
        }
        // The encoder joins a frame that looks as the one before it to that one: the picture's
        // own count is what a viewer plays.
        if (WebPDemuxer* demuxer = WebPDemux(&data)) {
            frames_ = static_cast<int>(WebPDemuxGetI(demuxer, WEBP_FF_FRAME_COUNT));
            WebPDemuxDelete(demuxer);
        }
        std::string bytes(reinterpret_cast<const char*>(data.bytes), data.size);
        WebPDataClear(&data);
        return bytes;
    }

    // The frames added, and once finished the frames of the picture.
    int frames() const { return frames_; }

  private:
    ScreenVideo() = default;

    std::unique_ptr<WebPAnimEncoder, EncoderRelease> encoder_;
    WebPConfig config_{};
    int width_ = 0, height_ = 0;
    int frames_ = 0;
    std::int64_t last_ms_ = 0;
};

bool write_whole(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::path part = file;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            report("cannot write " + part.string() + ": " + std::strerror(errno));
            std::filesystem::remove(part);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(part, file, error);
    if (error) {
        report("cannot write " + file.string() + ": " + error.message());
        std::filesystem::remove(part, error);
        return false;
    }
    return true;
}

} // namespace

int record_screen(const std::filesystem::path& root, const std::filesystem::path& file, int scale,
                  double max_seconds) {
    if (scale < 1 || scale > 8 || !(max_seconds >= 0)) {
        report("--scale must be between 1 and 8 and --max-seconds 0 or more");
        return 2;
    }
    device::UniqueFd signals = stop_signals();
    auto connection = connect_or_report(root);
    if (!connection) {
        return 1;
    }
    auto screen = ask_on(*connection, protocol::ScreenRequest{});
    if (!screen) {
        return 1;
    }
    auto first = screen::render_frame(*screen, scale);
    if (!first) {
        report(first.failure().message);
        return 1;
    }
    auto video = ScreenVideo::start(first->width, first->height);
    if (!video || !video->add(*first, 0)) {
        report(video ? "cannot add a frame to the animation" : video.failure().message);
        return 1;
    }
    auto started = SteadyClock::now();
    std::int64_t start_ms = screen->time_ms;
    std::optional<SteadyClock::time_point> deadline;
    if (max_seconds > 0) {
        deadline = started + std::chrono::duration_cast<SteadyClock::duration>(
                                 std::chrono::duration<double>(max_seconds));
    }
    std::cout << "screenrecord: recording the screen into " << file.string()
              << (max_seconds > 0
                      ? " for " + format_seconds(max_seconds) + " (Ctrl-C ends it sooner)"
                      : std::string(" until Ctrl-C"))
              << std::endl;

    protocol::ScreenRequest::Reply shown = std::move(*screen);
    bool device_ended = false;
    bool unanswered = false;
    while (true) {
        auto hold_change = next_hold_change(shown);
        std::uint32_t wait_ms = longest_wait_ms;
        if (hold_change) {
            wait_ms = static_cast<std::uint32_t>(
                std::clamp<std::int64_t>(*hold_change - shown.time_ms, 1, longest_wait_ms));
        }
        protocol::ScreenRequest request{shown.fingerprint, wait_ms};
        if (!connection->send(request)) {
            device_ended = true;
            break;
        }
        // Until the end of the recording or the answer's limit, whichever comes first.
        auto answer_by = SteadyClock::now() + answer_wait(request);
        auto until = deadline ? std::min(*deadline, answer_by) : answer_by;
        pollfd watched[] = {{connection->descriptor(), POLLIN, 0}, {signals.get(), POLLIN, 0}};
        auto left = std::chrono::ceil<std::chrono::milliseconds>(until - SteadyClock::now());
        int ready = poll(watched, 2, static_cast<int>(std::max<std::int64_t>(0, left.count())));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0 && SteadyClock::now() >= answer_by) {
            report(unanswering_message(root, unanswering_state(root)) +
                   "; the recording ends here");
            unanswered = true;
            break;
        }
        if (ready <= 0 || (watched[1].revents & POLLIN) != 0) {
            break; // the time limit, or a stop signal
        }
        auto next = connection->receive<protocol::ScreenRequest>();
        if (!next) {
            device_ended = true;
            break;
        }
        if (next->fingerprint == shown.fingerprint && lit_dots(*next) == lit_dots(shown)) {
            continue;
        }
        auto frame = screen::render_frame(*next, scale);
        if (!frame || !video->add(*frame, next->time_ms - start_ms)) {
            report("cannot add a frame to the animation; the recording ends here");
            break;
        }
        shown = std::move(*next);
    }

    auto end_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - started).count();
    auto bytes = video->finish(end_ms);
    if (!bytes) {
        report(bytes.failure().message);
        return 1;
    }
    if (!write_whole(file, *bytes)) {
        return 1;
    }
    std::cout << "screenrecord: " << video->frames()
              << (video->frames() == 1 ? " frame" : " frames") << " over "
              << format_seconds(end_ms / 1000.0) << " in " << file.string()
              << (device_ended ? " (the device stopped)" : "") << std::endl;
    return unanswered ? 1 : 0;
}

} // namespace devsim

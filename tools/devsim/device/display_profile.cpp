#include "display_profile.h"

#include "connection.h"

#include "../../../platform/common/regular_file.h"
#include "../../../platform/server/server.h"

#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace devsim {

namespace {

// "qvga portrait" and a line feed, with room to spare: a longer file is no profile.
constexpr std::size_t profile_limit = 256;

std::filesystem::path profile_file(const std::filesystem::path& root) {
    return root / "display";
}

} // namespace

std::optional<DisplayProfile> remembered_profile(const std::filesystem::path& root) {
    device::UniqueFd opened = device::open_regular_file(profile_file(root), O_RDONLY);
    auto text = opened.valid() ? device::read_at_most(opened.get(), profile_limit) : std::nullopt;
    if (!text) {
        return std::nullopt;
    }
    std::istringstream file(*text);
    std::string name, orientation, rest;
    if (!(file >> name >> orientation) || (file >> rest) ||
        (orientation != "portrait" && orientation != "landscape") ||
        !device::server::display_named(name, false)) {
        return std::nullopt;
    }
    return DisplayProfile{name, orientation == "landscape"};
}

bool remember_profile(const std::filesystem::path& root, const DisplayProfile& profile) {
    // Written only when it changes: replacing the file frees the old one's block, which a file
    // system that discards freed blocks waits for the disk to do.
    if (remembered_profile(root) == profile) {
        return true;
    }
    std::filesystem::path file = profile_file(root);
    std::filesystem::path written = root / ".display.part";
    // Made anew, so that no link or FIFO left under that name is written through.
    std::error_code error;
    std::filesystem::remove(written, error);
    device::UniqueFd out = device::open_regular_file(written, O_WRONLY | O_CREAT | O_EXCL);
    std::string text = profile_text(profile) + "\n";
    if (!out.valid() ||
        write(out.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        return false;
    }
    std::filesystem::rename(written, file, error);
    return !error;
}

std::optional<DisplayProfile> running_profile(const std::filesystem::path& root) {
    auto connection = DeviceConnection::open(root);
    if (!connection) {
        return std::nullopt;
    }
    auto status = connection->transact(
        device::protocol::QueryRequest{device::protocol::QueryTopic::Status, 0});
    if (!status || !status->status) {
        return std::nullopt;
    }
    const auto& display = status->status->display;
    return DisplayProfile{display.name, display.landscape};
}

std::string profile_text(const DisplayProfile& profile) {
    return profile.name + (profile.landscape ? " landscape" : " portrait");
}

} // namespace devsim

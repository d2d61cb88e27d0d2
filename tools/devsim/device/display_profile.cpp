#include "display_profile.h"

#include "connection.h"

#include "../../../platform/server/server.h"

#include <fstream>
#include <sstream>

namespace devsim {

namespace {

std::filesystem::path profile_file(const std::filesystem::path& root) {
    return root / "display";
}

} // namespace

std::optional<DisplayProfile> remembered_profile(const std::filesystem::path& root) {
    std::ifstream file(profile_file(root));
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
    {
        std::ofstream out(written, std::ios::trunc);
        out << profile_text(profile) << "\n";
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code error;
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

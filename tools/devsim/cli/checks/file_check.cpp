// expect file: a device file's text or SHA-256, or that it is not there. The file is read from
// the device's file system as `pull` reads it, looked up as every device path is.
#include "checks.h"

#include "../../../../platform/common/device_files.h"
#include "../../../../platform/common/text.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace devsim {

namespace {

namespace fs = std::filesystem;

// The checked file's bytes: a device file of a test is small.
constexpr std::size_t largest_checked_file = 64 << 20;

std::optional<std::string> read_whole(int file) {
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        ssize_t got = read(file, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 || bytes.size() + static_cast<std::size_t>(got) > largest_checked_file) {
            return std::nullopt;
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// A file's text: UTF-16 after its byte-order mark, as device programs write Unicode text, or
// the bytes as they are.
std::string text_of(const std::string& bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string units;
        for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
            units += static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                           static_cast<unsigned char>(bytes[at + 1]) << 8);
        }
        return device::to_utf8(units);
    }
    return bytes;
}

std::string sha256_of(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int index = 0; index < length; ++index) {
        text += digits[digest[index] >> 4];
        text += digits[digest[index] & 0xF];
    }
    return text;
}

std::string lowercase(std::string text) {
    for (auto& character : text) {
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    }
    return text;
}

} // namespace

CheckFailure check_file(const fs::path& root, const CheckWords& words, const Arguments& arguments) {
    bool missing = arguments.flag("--missing");
    int given = (arguments.values.contains("--text") ? 1 : 0) +
                (arguments.values.contains("--sha256") ? 1 : 0) + (missing ? 1 : 0);
    if (words.size() != 1 || given != 1) {
        return "expect file takes DEVICE-PATH and one of --text T, --sha256 H, --missing";
    }
    const std::string& device_path = words[0];
    auto entry = device::find_device_entry(device::DeviceLayout{root}.file_system(),
                                           device::to_utf16(device_path));
    // A path whose folders are not there names no file either.
    bool exists = entry && entry->exists;
    if (missing) {
        return exists ? std::optional<std::string>(device_path + " is on the device")
                      : std::nullopt;
    }
    if (!exists) {
        return "no file " + device_path + " on the device";
    }
    device::UniqueFd file(
        openat(entry->parent.get(), entry->host_name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!file.valid() || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return device_path + " is not a file";
    }
    auto bytes = read_whole(file.get());
    if (!bytes) {
        return "cannot read " + device_path;
    }
    if (arguments.values.contains("--text")) {
        auto text = text_of(*bytes);
        const std::string& expected = arguments.text("--text");
        return text == expected ? std::nullopt
                                : std::optional<std::string>(device_path + " holds \"" + text +
                                                             "\", not \"" + expected + "\"");
    }
    auto digest = sha256_of(*bytes);
    auto expected = lowercase(arguments.text("--sha256"));
    return digest == expected ? std::nullopt
                              : std::optional<std::string>(device_path + " has the SHA-256 " +
                                                           digest + ", not " + expected);
}

} // namespace devsim

// The settings file as the programs read it: any bytes at "settings.ini", read line by line
// through the device's text streams into the launcher's fixed buffer.
#include "settings_file.h"

#include "client/connection.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// One buffer and one device root serve the whole process: later inputs reuse them, and only the
// settings file's bytes change from one input to the next.
WCHAR LineBuffer[SETTINGS_TEXT_SIZE];
std::filesystem::path DeviceRoot;
std::filesystem::path SettingsFile;

void RemoveDevice() {
    std::error_code error;
    std::filesystem::remove_all(DeviceRoot, error);
}

// Called back for each line read. A number outside 1 to SETTINGS_LINE_COUNT, or text that fills
// the buffer, aborts, which the fuzzer reports as a crash.
void CheckLine(int LineNumber, LPWSTR Line) {
    if (LineNumber < 1 || LineNumber > SETTINGS_LINE_COUNT || wcslen(Line) >= SETTINGS_TEXT_SIZE) {
        std::abort();
    }
    TrimLineEnd(Line);
    (void)IsFlagLineOn(Line);
}

void OpenDevice() {
    char pattern[] = "/tmp/tapdock-fuzz-XXXXXX";
    // mkdtemp fills in the X's in place and returns that same array, so root is valid only inside
    // this function.
    const char* root = mkdtemp(pattern);
    if (root == nullptr) {
        std::abort();
    }
    DeviceRoot = root;
    // Registered after the global path was constructed, so it runs before that path is destroyed.
    std::atexit(RemoveDevice);
    std::filesystem::create_directories(DeviceRoot / "fs" / "Tapdock");
    SettingsFile = DeviceRoot / "fs" / "Tapdock" / "settings.ini";
    device::protocol::HelloRequest::Reply session;
    session.module_path = u"\\Tapdock\\Tapdock.exe";
    session.root = root;
    device::client::Connection::open_detached(session);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (SettingsFile.empty()) {
        OpenDevice();
    }
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before it is read.
    std::ofstream(SettingsFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ReadSettingsFile(u"\\Tapdock\\settings.ini", LineBuffer, SETTINGS_TEXT_SIZE, CheckLine);
    return 0;
}

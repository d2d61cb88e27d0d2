#include "installed_record.h"

#include "common/text.h"

#include "include/device_constants.h"
#include <pugixml.hpp>

#include <sstream>

namespace device::installer {

std::u16string record_folder(std::u16string_view application) {
    return u"\\Windows\\AppMgr\\" + std::u16string(application);
}

std::u16string record_path(std::u16string_view application) {
    return record_folder(application) + u"\\installed.xml";
}

std::string write_installed_record(const InstalledRecord& record) {
    pugi::xml_document document;
    auto installed = document.append_child("installed");
    installed.append_attribute("application") = to_utf8(record.application).c_str();
    installed.append_attribute("folder") = to_utf8(record.install_folder).c_str();
    installed.append_attribute("setup") = to_utf8(record.setup_library).c_str();
    if (record.removal_started) {
        installed.append_attribute("removal") = "started";
    }
    for (const auto& folder : record.folders) {
        installed.append_child("folder").append_attribute("path") = to_utf8(folder).c_str();
    }
    for (const auto& file : record.files) {
        installed.append_child("file").append_attribute("path") = to_utf8(file).c_str();
    }
    std::ostringstream text;
    document.save(text, "  ");
    return text.str();
}

Result<InstalledRecord> read_installed_record(std::string_view xml) {
    pugi::xml_document document;
    if (!document.load_buffer(xml.data(), xml.size())) {
        return Failure{ERROR_BAD_FORMAT, "the installed application's record is damaged"};
    }
    auto installed = document.child("installed");
    InstalledRecord record;
    record.application = to_utf16(installed.attribute("application").as_string());
    record.install_folder = to_utf16(installed.attribute("folder").as_string());
    record.setup_library = to_utf16(installed.attribute("setup").as_string());
    record.removal_started =
        std::string_view(installed.attribute("removal").as_string()) == "started";
    for (const auto& folder : installed.children("folder")) {
        record.folders.push_back(to_utf16(folder.attribute("path").as_string()));
    }
    for (const auto& file : installed.children("file")) {
        record.files.push_back(to_utf16(file.attribute("path").as_string()));
    }
    return record;
}

} // namespace device::installer

#include "package_contents.h"

#include "common/text.h"

#include "include/device_constants.h"
#include <libgcab.h>

#include <memory>

namespace device::installer {

namespace {

struct ObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GObjectPointer = std::unique_ptr<T, ObjectRelease>;

struct BytesRelease {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct ErrorRelease {
    void operator()(GError* error) const { g_error_free(error); }
};

Failure damaged(const std::string& what, GError* error) {
    std::unique_ptr<GError, ErrorRelease> owned(error);
    return Failure{ERROR_BAD_FORMAT, "the package is damaged: " + what +
                                         (owned ? std::string(": ") + owned->message : "")};
}

// Every file of every folder of the archive, in the archive's order.
std::vector<GCabFile*> files_of(GCabCabinet* cabinet) {
    std::vector<GCabFile*> files;
    GPtrArray* folders = gcab_cabinet_get_folders(cabinet);
    for (guint index = 0; folders != nullptr && index < folders->len; ++index) {
        GSList* list = gcab_folder_get_files(GCAB_FOLDER(g_ptr_array_index(folders, index)));
        for (GSList* item = list; item != nullptr; item = item->next) {
            files.push_back(GCAB_FILE(item->data));
        }
        g_slist_free(list);
    }
    return files;
}

// The most an archive of files of these sizes takes: stored blocks add a few bytes to each
// 32 KiB, headers and names a few hundred bytes a file.
std::size_t largest_archive_for(std::size_t unpacked, std::size_t files) {
    return unpacked + unpacked / 8 + files * 1024 + (64u << 10);
}

} // namespace

void PackageContents::add(const std::string& name, std::string bytes) {
    files_[fold_case(to_utf16(name))] = std::move(bytes);
}

const std::string* PackageContents::find(std::string_view name) const {
    auto found = files_.find(fold_case(to_utf16(name)));
    return found == files_.end() ? nullptr : &found->second;
}

Result<PackageContents> read_cabinet(const std::string& archive) {
    std::unique_ptr<GBytes, BytesRelease> bytes(g_bytes_new(archive.data(), archive.size()));
    GObjectPointer<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectPointer<GCabCabinet> cabinet(gcab_cabinet_new());
    GError* error = nullptr;
    if (!gcab_cabinet_load(cabinet.get(), stream.get(), nullptr, &error)) {
        return damaged("its archive cannot be read", error);
    }
    // What the archive says its files hold is checked before any of it is unpacked.
    std::size_t unpacked = 0;
    auto files = files_of(cabinet.get());
    for (GCabFile* file : files) {
        unpacked += gcab_file_get_size(file);
        if (unpacked > maximum_package_size) {
            return Failure{ERROR_BAD_FORMAT, "the package is too large"};
        }
    }
    // Unpacking costs in proportion to the archive's blocks, whatever they unpack to: an archive
    // much larger than the files it declares (blocks that unpack to nothing) is refused before
    // it costs anything.
    if (archive.size() > largest_archive_for(unpacked, files.size())) {
        return damaged("its archive is larger than the " + std::to_string(unpacked) +
                           " bytes of files it declares",
                       nullptr);
    }
    // Without a folder, the archive is unpacked into memory, each file's bytes kept on it.
    if (!gcab_cabinet_extract(cabinet.get(), nullptr, nullptr, nullptr, nullptr, nullptr, &error)) {
        return damaged("its files cannot be unpacked", error);
    }
    PackageContents contents;
    for (GCabFile* file : files_of(cabinet.get())) {
        GBytes* data = gcab_file_get_bytes(file);
        if (data == nullptr || g_bytes_get_size(data) != gcab_file_get_size(file)) {
            return damaged(std::string(gcab_file_get_name(file)) + " is cut short", nullptr);
        }
        gsize size = 0;
        const auto* begin = static_cast<const char*>(g_bytes_get_data(data, &size));
        contents.add(gcab_file_get_name(file), std::string(begin, size));
    }
    return contents;
}

Result<PackageContents> read_folder_package(const DeviceFiles& files, std::u16string_view folder) {
    auto names = files.files_in(folder);
    if (!names) {
        return names.failure();
    }
    PackageContents contents;
    std::size_t total = 0;
    for (const auto& name : *names) {
        auto bytes = files.read(std::u16string(folder) + u"\\" + to_utf16(name),
                                maximum_package_size - total);
        if (!bytes) {
            return bytes.failure();
        }
        total += bytes->size();
        contents.add(name, std::move(*bytes));
    }
    return contents;
}

} // namespace device::installer

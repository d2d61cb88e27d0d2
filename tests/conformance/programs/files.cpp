// Files and folders: the dispositions, access and sharing of CreateFileW, reading, writing and
// seeking through handles, the attributes (a read-only file refuses deletion and writing), the
// find data's sizes, renames and folders.
#include "report.h"

#include <stdio.h>

#define PATH_MAX_LENGTH 260

// Ends in a backslash once WinMain has set it up, so a bare name can be appended to it directly.
// Every path the steps below use starts with it.
static WCHAR WorkFolder[PATH_MAX_LENGTH]; // the scratch folder beside the report

// Builds the path in the caller's buffer and returns that buffer, so a call can stand inside
// another call's arguments. Two paths needed by one call must have two buffers, or the second
// would overwrite the first. The length is not checked: folder, name and terminator must fit in
// PATH_MAX_LENGTH characters.
static LPCWSTR PathOf(LPCWSTR name, LPWSTR path) {
    wcscpy(path, WorkFolder);
    wcscat(path, name);
    return path;
}

// Opens a file with one combination of access, sharing and disposition and closes it at once, so
// no handle is left to disturb the sharing of the next step. The last error starts as 1234, a
// marker that shows up in the report if the open leaves the error untouched.
static void ReportOpen(LPCWSTR key, LPCWSTR name, DWORD access, DWORD share, DWORD disposition) {
    WCHAR path[PATH_MAX_LENGTH];
    HANDLE file;
    SetLastError(1234);
    file = CreateFileW(PathOf(name, path), access, share, NULL, disposition, FILE_ATTRIBUTE_NORMAL,
                       NULL);
    // Reported before CloseHandle, which could change the last error. The error counts on success
    // too: opening an existing file with OPEN_ALWAYS or CREATE_ALWAYS succeeds and leaves
    // ERROR_ALREADY_EXISTS.
    ReportCallAndError(key, file != INVALID_HANDLE_VALUE);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
}

// Works through one handle to data.bin and leaves the file behind with its ten bytes; the
// dispositions, find data and renames reported later depend on it. CREATE_NEW needs the name to be
// free, which RemoveWork sees to beforehand.
static void ReportHandles(void) {
    WCHAR path[PATH_MAX_LENGTH];
    char buffer[16];
    DWORD done = 0;
    LONG high = 0;
    HANDLE file = CreateFileW(PathOf(TEXT("data.bin"), path), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    HANDLE second;
    ReportCall(TEXT("files.handle.create"), file != INVALID_HANDLE_VALUE);
    ReportCall(TEXT("files.handle.write"), WriteFile(file, "0123456789", 10, &done, NULL));
    ReportNumber(TEXT("files.handle.written"), (LONG)done);
    ReportNumber(TEXT("files.handle.size"), (LONG)GetFileSize(file, NULL));
    // Four back from the end of ten bytes is position 6. The move by 0 that follows changes
    // nothing and only asks for the position, so it should answer 6 as well.
    ReportNumber(TEXT("files.handle.seek_end"), (LONG)SetFilePointer(file, -4, NULL, FILE_END));
    ReportNumber(TEXT("files.handle.seek_current"),
                 (LONG)SetFilePointer(file, 0, NULL, FILE_CURRENT));
    // Sixteen bytes are asked for but only four remain after position 6, so a short read of "6789"
    // is a success, with '6' (54) first.
    ReportCall(TEXT("files.handle.read"), ReadFile(file, buffer, sizeof buffer, &done, NULL));
    ReportNumber(TEXT("files.handle.read_count"), (LONG)done);
    ReportNumber(TEXT("files.handle.read_first"), buffer[0]);
    // At the end of a file ReadFile succeeds with a count of 0, so the count tells the end apart
    // from a failure.
    ReportCall(TEXT("files.handle.read_at_end"),
               ReadFile(file, buffer, sizeof buffer, &done, NULL));
    ReportNumber(TEXT("files.handle.read_at_end_count"), (LONG)done);
    SetLastError(0);
    // A place before the start is refused with a DWORD of all ones, which ReportCall takes as -1
    // and so reports with its error.
    ReportCall(TEXT("files.handle.seek_negative"),
               (LONG)SetFilePointer(file, -1, NULL, FILE_BEGIN));
    // With a high word given, the distance is 64 bits wide: high is 0 going in, so the move is to
    // 3, and the high half of the new position comes back in the same variable.
    ReportNumber(TEXT("files.handle.seek_high_place"),
                 (LONG)SetFilePointer(file, 3, &high, FILE_BEGIN));
    ReportNumber(TEXT("files.handle.seek_high_word"), high);
    SetLastError(0);
    // The first handle shares reading only, so a second writer is refused whatever sharing it
    // offers itself.
    second = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                         OPEN_EXISTING, 0, NULL);
    ReportCall(TEXT("files.share.writer_refused"), second != INVALID_HANDLE_VALUE);
    // The reader must offer FILE_SHARE_WRITE, because the first handle already holds write access;
    // without it this open would be refused too.
    second = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                         OPEN_EXISTING, 0, NULL);
    ReportCall(TEXT("files.share.reader_allowed"), second != INVALID_HANDLE_VALUE);
    // This handle was opened for reading only, so the write should be refused and the file keep
    // its ten bytes.
    ReportCall(TEXT("files.share.write_without_access"), WriteFile(second, "x", 1, &done, NULL));
    ReportCall(TEXT("files.share.close_reader"), CloseHandle(second));
    ReportCall(TEXT("files.handle.close"), CloseHandle(file));
    SetLastError(0);
    // The closed handle is used on purpose. Nothing may be opened between the close and these two
    // calls, since the system can give the same handle value out again.
    ReportCall(TEXT("files.handle.read_closed"), ReadFile(file, buffer, 1, &done, NULL));
    ReportCall(TEXT("files.handle.size_closed"), (LONG)GetFileSize(file, NULL));
}

static void ReportDispositions(void) {
    ReportOpen(TEXT("files.open.create_new_existing"), TEXT("data.bin"), GENERIC_READ, 0,
               CREATE_NEW);
    ReportOpen(TEXT("files.open.open_existing"), TEXT("data.bin"), GENERIC_READ, 0, OPEN_EXISTING);
    ReportOpen(TEXT("files.open.open_always_existing"), TEXT("data.bin"), GENERIC_READ, 0,
               OPEN_ALWAYS);
    ReportOpen(TEXT("files.open.open_existing_missing"), TEXT("missing.bin"), GENERIC_READ, 0,
               OPEN_EXISTING);
    ReportOpen(TEXT("files.open.truncate_missing"), TEXT("missing.bin"), GENERIC_WRITE, 0,
               TRUNCATE_EXISTING);
    // Truncating needs GENERIC_WRITE, so this is refused and the contents stay.
    ReportOpen(TEXT("files.open.truncate_without_write"), TEXT("data.bin"), GENERIC_READ, 0,
               TRUNCATE_EXISTING);
    // Creates always.bin, which the next step then finds existing and replaces. It stays for the
    // find data and the renames.
    ReportOpen(TEXT("files.open.open_always_new"), TEXT("always.bin"), GENERIC_WRITE, 0,
               OPEN_ALWAYS);
    ReportOpen(TEXT("files.open.create_always_existing"), TEXT("always.bin"), GENERIC_WRITE, 0,
               CREATE_ALWAYS);
    ReportOpen(TEXT("files.open.missing_folder"), TEXT("Missing\\new.bin"), GENERIC_WRITE, 0,
               CREATE_NEW);
    ReportOpen(TEXT("files.open.folder"), TEXT("Folder"), GENERIC_READ, 0, OPEN_EXISTING);
    // The dispositions run from CREATE_NEW (1) to TRUNCATE_EXISTING (5), so 0 is none of them.
    ReportOpen(TEXT("files.open.bad_disposition"), TEXT("data.bin"), GENERIC_READ, 0, 0);
}

// Makes locked.txt read-only, tries each way of deleting, rewriting or replacing it, then checks
// that its text survived. The file is then moved, cleared and deleted, which leaves its first path
// free for the questions about a missing file.
static void ReportReadOnly(void) {
    WCHAR path[PATH_MAX_LENGTH];
    WCHAR other[PATH_MAX_LENGTH];
    FILE* stream;
    WCHAR line[16];
    PathOf(TEXT("locked.txt"), path);
    stream = _wfopen(path, TEXT("w"));
    fputws(TEXT("kept\n"), stream);
    fclose(stream);
    ReportNumber(TEXT("attributes.new_file"), (LONG)GetFileAttributesW(path));
    ReportCall(TEXT("attributes.set_normal"), SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL));
    ReportNumber(TEXT("attributes.after_normal"), (LONG)GetFileAttributesW(path));
    ReportCall(TEXT("attributes.set_read_only"), SetFileAttributesW(path, FILE_ATTRIBUTE_READONLY));
    ReportNumber(TEXT("attributes.after_read_only"), (LONG)GetFileAttributesW(path));
    SetLastError(0);
    ReportCall(TEXT("readonly.delete"), DeleteFileW(path));
    SetLastError(0);
    // Mode "w" empties a file as it opens it, so a wrongly allowed open here would show up in
    // readonly.contents as well.
    stream = _wfopen(path, TEXT("w"));
    ReportCall(TEXT("readonly.wfopen_write"), stream != NULL);
    if (stream != NULL) {
        fclose(stream);
    }
    SetLastError(0);
    stream = _wfopen(path, TEXT("a"));
    ReportCall(TEXT("readonly.wfopen_append"), stream != NULL);
    if (stream != NULL) {
        fclose(stream);
    }
    ReportOpen(TEXT("readonly.open_for_writing"), TEXT("locked.txt"), GENERIC_WRITE, 0,
               OPEN_EXISTING);
    ReportOpen(TEXT("readonly.create_always"), TEXT("locked.txt"), GENERIC_WRITE, 0, CREATE_ALWAYS);
    ReportOpen(TEXT("readonly.open_for_reading"), TEXT("locked.txt"), GENERIC_READ, FILE_SHARE_READ,
               OPEN_EXISTING);
    stream = _wfopen(path, TEXT("r"));
    // Starts empty so that a failed open or an empty file counts as "lost". Only the first letter
    // is compared.
    line[0] = 0;
    if (stream != NULL) {
        fgetws(line, 16, stream);
        fclose(stream);
    }
    ReportText(TEXT("readonly.contents"), line[0] == TEXT('k') ? TEXT("kept") : TEXT("lost"));
    SetLastError(0);
    // MoveFileW does not replace an existing file, so data.bin should stay where it is for the
    // later steps.
    ReportCall(TEXT("readonly.move_onto"), MoveFileW(PathOf(TEXT("data.bin"), other), path));
    // Reuses the buffer that held data.bin; from here on it names moved.txt, while path still
    // names locked.txt, which no longer exists after the move.
    ReportCall(TEXT("readonly.move_away"), MoveFileW(path, PathOf(TEXT("moved.txt"), other)));
    ReportNumber(TEXT("readonly.moved_attributes"), (LONG)GetFileAttributesW(other));
    // The attribute has to be cleared first, or the deletion would be refused as it was above.
    ReportCall(TEXT("readonly.clear"), SetFileAttributesW(other, FILE_ATTRIBUTE_NORMAL));
    ReportCall(TEXT("readonly.delete_cleared"), DeleteFileW(other));
    SetLastError(0);
    // A missing file answers with all ones, which ReportCall treats as the failure -1.
    ReportCall(TEXT("attributes.missing"), (LONG)GetFileAttributesW(path));
    ReportCall(TEXT("attributes.set_missing"), SetFileAttributesW(path, FILE_ATTRIBUTE_HIDDEN));
}

// Lists what the earlier steps left: data.bin, always.bin and Folder if they went as on the
// desktop. Each key contains the entry's name, so the order of the listing does not change which
// keys are compared.
static void ReportFindData(void) {
    WCHAR pattern[PATH_MAX_LENGTH];
    WCHAR key[PATH_MAX_LENGTH];
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(PathOf(TEXT("*"), pattern), &found);
    int dotEntries = 0;
    int entries = 0;
    if (search == INVALID_HANDLE_VALUE) {
        ReportNumber(TEXT("find.first"), 0);
        return;
    }
    do {
        if (found.cFileName[0] == TEXT('.')) {
            ++dotEntries;
            // In a do-while loop this jumps to the condition, so FindNextFileW still moves on to
            // the next entry.
            continue;
        }
        ++entries;
        wcscpy(key, TEXT("find."));
        wcscat(key, found.cFileName);
        wcscat(key, TEXT(".size"));
        ReportNumber(key, (LONG)found.nFileSizeLow);
        wcscpy(key, TEXT("find."));
        wcscat(key, found.cFileName);
        wcscat(key, TEXT(".attributes"));
        ReportNumber(key, (LONG)found.dwFileAttributes);
    } while (FindNextFileW(search, &found));
    // The error is read before anything else is reported, since writing the report could change
    // it. A listing that ran to its end leaves ERROR_NO_MORE_FILES.
    ReportNumber(TEXT("find.end_error"), (LONG)GetLastError());
    ReportNumber(TEXT("find.entries"), entries);
    ReportNumber(TEXT("find.dot_entries"), dotEntries);
    ReportCall(TEXT("find.close"), FindClose(search));
    ReportCall(TEXT("find.missing_folder"),
               FindFirstFileW(PathOf(TEXT("Missing\\*"), pattern), &found) != INVALID_HANDLE_VALUE);
}

// Starts from always.bin and data.bin. The buffers are refilled as it goes, so each step depends
// on which name the step before left in path and other.
static void ReportRenames(void) {
    WCHAR path[PATH_MAX_LENGTH];
    WCHAR other[PATH_MAX_LENGTH];
    WIN32_FIND_DATAW found;
    HANDLE search;
    ReportCall(TEXT("rename.case_only"),
               MoveFileW(PathOf(TEXT("always.bin"), path), PathOf(TEXT("ALWAYS.bin"), other)));
    // Asks in lower case and reports the name the system gives back, which shows whether the new
    // spelling was stored.
    search = FindFirstFileW(PathOf(TEXT("always.*"), path), &found);
    ReportText(TEXT("rename.case_only_name"),
               search != INVALID_HANDLE_VALUE ? found.cFileName : TEXT("none"));
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
    }
    ReportCall(TEXT("rename.same_name"), MoveFileW(other, other));
    ReportCall(TEXT("rename.onto_existing"), MoveFileW(other, PathOf(TEXT("data.bin"), path)));
    ReportCall(TEXT("rename.missing"), MoveFileW(PathOf(TEXT("missing.bin"), path), other));
    // path still names missing.bin from the rename before.
    ReportCall(TEXT("rename.delete_missing"), DeleteFileW(path));
}

// Takes the folder Box from creation to removal, with the refusals in between. The second creation
// spells it BOX, which is the same name to a system that ignores case.
static void ReportFolders(void) {
    WCHAR path[PATH_MAX_LENGTH];
    WCHAR inside[PATH_MAX_LENGTH];
    FILE* stream;
    ReportCall(TEXT("folders.create"), CreateDirectoryW(PathOf(TEXT("Box"), path), NULL));
    ReportNumber(TEXT("folders.attributes"), (LONG)GetFileAttributesW(path));
    ReportCall(TEXT("folders.create_again"), CreateDirectoryW(PathOf(TEXT("BOX"), path), NULL));
    ReportCall(TEXT("folders.create_missing_parent"),
               CreateDirectoryW(PathOf(TEXT("Missing\\Box"), path), NULL));
    stream = _wfopen(PathOf(TEXT("Box\\inside.txt"), inside), TEXT("w"));
    if (stream != NULL) {
        fclose(stream);
    }
    // Points path back at Box, where it stays until the end of the function; the file inside is
    // what makes this removal fail.
    ReportCall(TEXT("folders.remove_not_empty"), RemoveDirectoryW(PathOf(TEXT("Box"), path)));
    ReportCall(TEXT("folders.remove_file"), RemoveDirectoryW(inside));
    ReportCall(TEXT("folders.delete_folder"), DeleteFileW(path));
    // Box must be empty before the removal below can succeed.
    DeleteFileW(inside);
    ReportCall(TEXT("folders.remove"), RemoveDirectoryW(path));
    ReportCall(TEXT("folders.remove_missing"), RemoveDirectoryW(path));
}

// Runs before the steps, so that leftovers of an interrupted run cannot upset CREATE_NEW or the
// entry count, and again after them. Results are ignored because most names are usually absent.
static void RemoveWork(void) {
    WCHAR path[PATH_MAX_LENGTH];
    static LPCWSTR const Names[] = {TEXT("data.bin"),   TEXT("ALWAYS.bin"),
                                    TEXT("always.bin"), TEXT("locked.txt"),
                                    TEXT("moved.txt"),  TEXT("Box\\inside.txt")};
    for (int index = 0; index < (int)(sizeof Names / sizeof Names[0]); ++index) {
        // A read-only file would refuse deletion, so its attributes are reset first.
        SetFileAttributesW(PathOf(Names[index], path), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path);
    }
    // Folders go after the files, since only an empty one can be removed.
    RemoveDirectoryW(PathOf(TEXT("Box"), path));
    RemoveDirectoryW(PathOf(TEXT("Folder"), path));
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    WCHAR path[PATH_MAX_LENGTH];
    if (!OpenReport(commandLine)) {
        return 1;
    }
    wcscpy(WorkFolder, ReportFolder());
    wcscat(WorkFolder, TEXT("files-work"));
    // The result is ignored: the folder may be there from an earlier run.
    CreateDirectoryW(WorkFolder, NULL);
    wcscat(WorkFolder, TEXT("\\"));
    RemoveWork();
    // Must come after RemoveWork, which deletes this folder. The reports below build on each
    // other's files and have to keep this order.
    CreateDirectoryW(PathOf(TEXT("Folder"), path), NULL);
    ReportHandles();
    ReportDispositions();
    ReportReadOnly();
    ReportFindData();
    ReportRenames();
    ReportFolders();
    RemoveWork();
    CloseReport();
    return 0;
}

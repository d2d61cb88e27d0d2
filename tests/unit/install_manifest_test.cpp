// The installer's manifest reader, in-process: what a manifest installs where, and the
// manifests it refuses whole (paths leaving the install folder, operations it does not carry
// out, wrong counts).
#include "programs/installer/install_manifest.h"

#include "common/text.h"

#include <gtest/gtest.h>

namespace {

using device::installer::read_install_manifest;

// A manifest with these Install parms and this FileOperation body.
std::string manifest(const std::string& install, const std::string& operations) {
    // Both arguments go into the XML as they stand, with nothing escaped, so callers pass finished
    // elements built by the helpers below. The Install characteristic is written even when its
    // parms are empty or incomplete, which lets a case leave out a single parm and still have a
    // well-formed document.
    return "<?xml version=\"1.0\"?><wap-provisioningdoc><characteristic type=\"Install\">" +
           install + "</characteristic><characteristic type=\"FileOperation\">" + operations +
           "</characteristic></wap-provisioningdoc>";
}

// The value is not escaped either: backslashes and percent signs pass through, but a quote, an
// ampersand or a less-than sign in a test value would damage the document.
std::string parm(const std::string& name, const std::string& value) {
    return "<parm name=\"" + name + "\" value=\"" + value + "\"/>";
}

// The outer characteristic's type is the name the file gets on the device, and the Source parm is
// the name it is packed under. The two may differ, as with Tapdock.exe and TAPDOC~1.001 below.
std::string extract(const std::string& name, const std::string& source) {
    return "<characteristic type=\"" + name + "\"><characteristic type=\"Extract\">" +
           parm("Source", source) + "</characteristic></characteristic>";
}

// The characteristic's type is the folder's path, which may start with a %...% name. The body may
// be any run of MakeDir, extract and shortcut elements, so one folder can hold several operations.
std::string folder(const std::string& path, const std::string& body) {
    return "<characteristic type=\"" + path + "\" translation=\"install\">" + body +
           "</characteristic>";
}

// Built like extract, but here Source is the device path the shortcut points to, not the name of a
// packed file.
std::string shortcut(const std::string& name, const std::string& target) {
    return "<characteristic type=\"" + name + "\"><characteristic type=\"Shortcut\">" +
           parm("Source", target) + "</characteristic></characteristic>";
}

// The valid Install parms that most cases start from. The install folder they give resolves to
// \Program Files\Tapdock, which the expected paths below spell out.
const std::string app = parm("AppName", "Tapdock") + parm("InstallDir", "%CE1%\\Tapdock");

TEST(InstallManifest, TheFilesGoIntoTheInstallFolderAndItsSubfolders) {
    auto read = read_install_manifest(manifest(
        app + parm("SetupDLL", "TapdockSetup.dll") + parm("NumFiles", "2"),
        folder("%InstallDir%",
               "<characteristic type=\"MakeDir\"/>" + extract("Tapdock.exe", "TAPDOC~1.001")) +
            folder("%InstallDir%\\Help",
                   "<characteristic type=\"MakeDir\"/>" + extract("read me.txt", "README.002"))));
    // An ASSERT, because every line after it looks into the result, which holds a manifest only
    // when the reading succeeded.
    ASSERT_TRUE(read) << read.failure().message;
    EXPECT_EQ(read->application, u"Tapdock");
    EXPECT_EQ(read->install_folder, u"\\Program Files\\Tapdock");
    EXPECT_EQ(read->install_folder_argument, u"\\Program Files\\Tapdock");
    EXPECT_EQ(read->setup_library, "TapdockSetup.dll");
    // The folders come in the manifest's order, the install folder before its subfolder, so that a
    // parent stands ahead of what goes into it.
    EXPECT_EQ(read->folders, (std::vector<std::u16string>{u"\\Program Files\\Tapdock",
                                                          u"\\Program Files\\Tapdock\\Help"}));
    ASSERT_EQ(read->files.size(), 2u);
    EXPECT_EQ(read->files[0].target, u"\\Program Files\\Tapdock\\Tapdock.exe");
    // The source keeps its packed name unchanged as narrow text, while the target above is a full
    // device path in UTF-16.
    EXPECT_EQ(read->files[0].source, "TAPDOC~1.001");
    EXPECT_EQ(read->files[1].target, u"\\Program Files\\Tapdock\\Help\\read me.txt");
}

TEST(InstallManifest, ShortcutsGoIntoTheStartMenusAndStartUpFoldersToFilesOfTheInstallFolder) {
    // Both counts agree with the body, one file and three shortcuts; a count that differs is
    // refused, as the last test shows. The Games folder also carries a MakeDir, to show that even
    // this does not put it among the installation's folders.
    auto read = read_install_manifest(
        manifest(app + parm("NumFiles", "1") + parm("NumShortcuts", "3"),
                 folder("%InstallDir%", extract("a.exe", "a")) +
                     folder("%CE11%", shortcut("Tapdock.lnk", "%InstallDir%\\a.exe")) +
                     folder("%CE17%\\Games", "<characteristic type=\"MakeDir\"/>" +
                                                 shortcut("Game.lnk", "%InstallDir%\\a.exe")) +
                     folder("%CE4%", shortcut("Tapdock.lnk", "\\Program Files\\Tapdock\\a.exe"))));
    ASSERT_TRUE(read) << read.failure().message;
    // The install folder is listed although its characteristic has no MakeDir here.
    EXPECT_EQ(read->folders, std::vector<std::u16string>{u"\\Program Files\\Tapdock"})
        << "the device's folders are not the installation's";
    ASSERT_EQ(read->shortcuts.size(), 3u);
    // The folder names resolve as %CE11% to the Start menu's Programs, %CE17% to the Start Menu
    // folder itself and %CE4% to StartUp. Two of the shortcuts share the name Tapdock.lnk, which
    // is allowed since their folders differ.
    EXPECT_EQ(read->shortcuts[0].path, u"\\Windows\\Start Menu\\Programs\\Tapdock.lnk");
    EXPECT_EQ(read->shortcuts[1].path, u"\\Windows\\Start Menu\\Games\\Game.lnk");
    EXPECT_EQ(read->shortcuts[2].path, u"\\Windows\\StartUp\\Tapdock.lnk");
    for (const auto& made : read->shortcuts) {
        // Two targets were spelled with %InstallDir% and the third as a full path; all must
        // resolve to the same file.
        EXPECT_EQ(made.target, u"\\Program Files\\Tapdock\\a.exe");
    }
}

TEST(InstallManifest, TheInstallFolderKeepsItsTrailingBackslashForTheSetupLibraryOnly) {
    struct Case {
        // The InstallDir value as the manifest has it. The rows vary one thing at a time: a
        // trailing backslash, a doubled backslash inside the path and a folder name in lower case.
        std::string spelled;
        std::u16string folder;
        // Differs from the folder only in the second row, where the trailing backslash stays. The
        // doubled backslash in the third row is reduced to one in both.
        std::u16string argument;
    } cases[] = {
        {"%CE1%\\Tapdock", u"\\Program Files\\Tapdock", u"\\Program Files\\Tapdock"},
        {"%CE1%\\Tapdock\\", u"\\Program Files\\Tapdock", u"\\Program Files\\Tapdock\\"},
        {"\\Apps\\\\Tapdock", u"\\Apps\\Tapdock", u"\\Apps\\Tapdock"},
        {"%ce2%\\Tapdock", u"\\Windows\\Tapdock", u"\\Windows\\Tapdock"},
    };
    for (const auto& entry : cases) {
        auto read = read_install_manifest(
            manifest(parm("AppName", "Tapdock") + parm("InstallDir", entry.spelled),
                     folder("%InstallDir%", extract("a.exe", "a"))));
        ASSERT_TRUE(read) << entry.spelled << ": " << read.failure().message;
        EXPECT_EQ(read->install_folder, entry.folder) << entry.spelled;
        EXPECT_EQ(read->install_folder_argument, entry.argument) << entry.spelled;
        // Joined with exactly one backslash: if the folder kept its trailing one, the second row
        // would give \Program Files\Tapdock\\a.exe.
        EXPECT_EQ(read->files[0].target, entry.folder + u"\\a.exe") << entry.spelled;
    }
}

TEST(InstallManifest, HostileOrDamagedManifestsAreRefusedWhole) {
    // One valid file operation, so that a case about the Install parms or about a shortcut has
    // nothing else wrong with it and fails for its own reason.
    const std::string files = folder("%InstallDir%", extract("a.exe", "a"));
    // Paths are judged after the names in them are resolved. %CE1%\TapdockOther becomes \Program
    // Files\TapdockOther, which starts with the same characters as \Program Files\Tapdock, so
    // comparing plain prefixes would let it in; the match has to end at a folder boundary. Paths
    // with .. are refused as leaving, even where the result would be a full device path, as in
    // %CE1%\..\Windows.
    struct Case {
        const char* what;
        std::string text;
        // A part of the failure's message, not the whole, so the wording around it may change
        // freely.
        const char* reason;
    } cases[] = {
        {"not XML", "<wap-provisioningdoc><characteristic", "not well-formed"},
        {"no Install", "<wap-provisioningdoc/>", "no Install"},
        {"no name", manifest(parm("InstallDir", "\\A"), files), "application name"},
        {"a name with a path",
         manifest(parm("AppName", "..\\Windows") + parm("InstallDir", "\\A"), files),
         "application name"},
        {"no folder", manifest(parm("AppName", "A"), files), "install folder"},
        {"a relative folder", manifest(parm("AppName", "A") + parm("InstallDir", "Tapdock"), files),
         "not a full device path"},
        {"an unknown folder name",
         manifest(parm("AppName", "A") + parm("InstallDir", "%CE99%\\A"), files), "unknown folder"},
        {"a folder leaving upwards",
         manifest(parm("AppName", "A") + parm("InstallDir", "%CE1%\\..\\Windows"), files),
         "leaves"},
        {"the device's root", manifest(parm("AppName", "A") + parm("InstallDir", "\\"), files),
         "cannot hold"},
        {"a target folder outside", manifest(app, folder("%CE2%", extract("tmail.exe", "a"))),
         "outside the install folder"},
        {"a target folder climbing out",
         manifest(app, folder("%InstallDir%\\..\\..\\Windows", extract("tmail.exe", "a"))),
         "leaves"},
        {"a sibling folder sharing the prefix",
         manifest(app, folder("%CE1%\\TapdockOther", extract("a.exe", "a"))),
         "outside the install folder"},
        {"a file name climbing out",
         manifest(app, folder("%InstallDir%", extract("..\\..\\Windows\\tmail.exe", "a"))),
         "no plain file name"},
        {"a file name that is ..", manifest(app, folder("%InstallDir%", extract("..", "a"))),
         "no plain file name"},
        {"a drive in a file name", manifest(app, folder("%InstallDir%", extract("C:evil", "a"))),
         "no plain file name"},
        {"a setup library with a path", manifest(app + parm("SetupDLL", "..\\x.dll"), files),
         "setup library"},
        {"another operation",
         manifest(app, folder("%InstallDir%",
                              "<characteristic type=\"a.exe\"><characteristic type=\"Copy\"/>"
                              "</characteristic>")),
         "other than Extract"},
        {"a shortcut in the install folder",
         manifest(app, files + folder("%InstallDir%", shortcut("a.lnk", "%InstallDir%\\a.exe"))),
         "outside the Start menu"},
        {"a shortcut elsewhere",
         manifest(app, files + folder("%CE2%", shortcut("a.lnk", "%InstallDir%\\a.exe"))),
         "outside the install folder"},
        {"a shortcut to a file outside",
         manifest(app, files + folder("%CE11%", shortcut("a.lnk", "%CE2%\\tmail.exe"))),
         "outside the install folder"},
        {"a shortcut to the install folder itself",
         manifest(app, files + folder("%CE11%", shortcut("a.lnk", "%InstallDir%"))),
         "outside the install folder"},
        {"a shortcut climbing out",
         manifest(app, files + folder("%CE11%", shortcut("a.lnk", "%InstallDir%\\..\\x.exe"))),
         "leaves"},
        {"a shortcut that is no .lnk",
         manifest(app, files + folder("%CE11%", shortcut("a.exe", "%InstallDir%\\a.exe"))),
         "no NAME.lnk"},
        {"a file into the Start menu",
         manifest(app, files + folder("%CE11%", extract("b.exe", "a"))),
         "outside the install folder"},
        {"a wrong shortcut count",
         manifest(app + parm("NumShortcuts", "3"),
                  files + folder("%CE11%", shortcut("a.lnk", "%InstallDir%\\a.exe"))),
         "counts 3 shortcuts"},
        {"an Extract without a source",
         manifest(app, folder("%InstallDir%",
                              "<characteristic type=\"a.exe\"><characteristic type=\"Extract\"/>"
                              "</characteristic>")),
         "other than Extract"},
        {"a wrong file count", manifest(app + parm("NumFiles", "2"), files), "counts 2 files"},
        {"no files", manifest(app, folder("%InstallDir%", "<characteristic type=\"MakeDir\"/>")),
         "no files"},
    };
    for (const auto& entry : cases) {
        auto read = read_install_manifest(entry.text);
        // Stops at the first manifest that is accepted, since the next line needs a failure to
        // read the message from.
        ASSERT_FALSE(read) << entry.what;
        // Checking the reason as well as the refusal keeps a case from passing because some other
        // rule happened to turn its manifest down.
        EXPECT_NE(read.failure().message.find(entry.reason), std::string::npos)
            << entry.what << ": " << read.failure().message;
    }
}

} // namespace

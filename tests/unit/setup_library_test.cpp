// TapdockSetup.dll in this process, with no device: the calls that must not touch the platform.
// Any platform call here would end the process (there is no device to answer it), so a test
// that returns has shown that none was made.
#include <gtest/gtest.h>

#include <windows.h>
#include <ce_setup.h>

#include <dlfcn.h>

#include <string>

namespace {

class SetupLibraryAlone : public ::testing::Test {
  protected:
    void SetUp() override {
        library_ = dlopen(TAPDOCK_SETUP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
    }
    void TearDown() override {
        if (library_ != nullptr) {
            dlclose(library_);
        }
    }
    template <typename Function> Function hook(const char* name) const {
        return reinterpret_cast<Function>(dlsym(library_, name));
    }
    void* library_ = nullptr;
};

TEST_F(SetupLibraryAlone, InstallInitAndUninstallExitReadNoArgument) {
    auto install_init = hook<pfnINSTALL_INIT>("Install_Init");
    auto uninstall_exit = hook<pfnUNINSTALL_EXIT>("Uninstall_Exit");
    ASSERT_NE(install_init, nullptr);
    ASSERT_NE(uninstall_exit, nullptr);
    // A window handle no device has and no folder at all: neither is looked at.
    HWND nowhere = reinterpret_cast<HWND>(std::uintptr_t{0xDEAD0000});
    EXPECT_EQ(install_init(nowhere, FALSE, TRUE, nullptr), codeINSTALL_INIT_CONTINUE);
    EXPECT_EQ(uninstall_exit(nowhere), codeUNINSTALL_EXIT_DONE);
}

// An install folder that gives no path to write or start: the folder is empty, or too long for
// the folder, a backslash, "settings.ini" and the terminator to fit in 262 characters. Nothing
// is asked, written or started, and the installation stands.
TEST_F(SetupLibraryAlone, AnEmptyOrTooLongInstallFolderDoesNothing) {
    auto install_exit = hook<pfnINSTALL_EXIT>("Install_Exit");
    ASSERT_NE(install_exit, nullptr);
    struct Case {
        const char* what;
        std::u16string folder;
    } cases[] = {
        {"empty", u""},
        {"249 characters", u"\\" + std::u16string(248, u'a')},
        {"250 with its backslash", u"\\" + std::u16string(248, u'a') + u"\\"},
        {"far too long", u"\\" + std::u16string(5000, u'a')},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(install_exit(nullptr, entry.folder.c_str(), 0, 0, 0, 0, 0), codeINSTALL_EXIT_DONE)
            << entry.what;
    }
}

} // namespace

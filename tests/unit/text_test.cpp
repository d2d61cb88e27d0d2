// Case folding in-process: ASCII and text beyond it folded by Unicode's simple folding, ASCII
// folded as ICU folds it, and ICU loaded only once a character beyond ASCII is folded.
#include "../../platform/common/text.h"

#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/uvernum.h>

#include <cstdlib>
#include <dlfcn.h>

namespace device {
namespace {

#define TEXT_TEST_NAME(name) #name
#define TEXT_TEST_SYMBOL(name) TEXT_TEST_NAME(name)

constexpr const char* icu_library = "libicuuc.so." U_ICU_VERSION_SHORT;

bool icu_loaded() {
    void* library = dlopen(icu_library, RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) {
        return false;
    }
    dlclose(library);
    return true;
}

TEST(CaseFolding, FoldsTextsByUnicodesSimpleFolding) {
    struct Case {
        std::u16string text, folded;
    };
    const Case cases[] = {
        {u"", u""},
        {u"HHTaskBar", u"hhtaskbar"},
        {u"\\Windows\\TMAIL.EXE", u"\\windows\\tmail.exe"},
        {u"@[`{ AZaz09~\x7f", u"@[`{ azaz09~\x7f"},
        {u"\u00c4\u00d6\u00dc\u00df", u"\u00e4\u00f6\u00fc\u00df"},
        {u"\u03a3\u03c2\u03c3", u"\u03c3\u03c3\u03c3"}, // both small sigmas fold to one
        {u"\u212a", u"k"},                              // the Kelvin sign folds into ASCII
        {u"\u0130", u"\u0130"}, // dotted capital I has only a full (two-character) folding
        {u"\U00010400x", u"\U00010428x"}, // beyond the basic plane, paired
        {u"A\xd800"
         u"B",
         u"a\xd800"
         u"b"}, // an unpaired surrogate stays
        {u"Stra\u00dfe \u0421\u041f\u0418\u0421\u041e\u041a",
         u"stra\u00dfe \u0441\u043f\u0438\u0441\u043e\u043a"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(to_utf8(test.text));
        EXPECT_EQ(fold_case(test.text), test.folded);
    }
    EXPECT_TRUE(equal_ignoring_case(u"Program Files", u"PROGRAM FILES"));
    EXPECT_TRUE(equal_ignoring_case(u"\u00c9T\u00c9", u"\u00e9t\u00e9"));
    EXPECT_FALSE(equal_ignoring_case(u"file1", u"file2"));
}

TEST(CaseFolding, FoldsUnitsAsTexts) {
    for (char16_t unit : {u'A', u'z', u'_', u'\u00c4', u'\u03a3', u'\u212a', u'\u0130'}) {
        EXPECT_EQ(std::u16string(1, fold_case(unit)), fold_case(std::u16string(1, unit)));
    }
    EXPECT_EQ(fold_case(char16_t{0xd801}), char16_t{0xd801}); // a surrogate stays itself
}

TEST(CaseFolding, FoldsAsciiAsIcuDoes) {
    void* library = dlopen(icu_library, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto icu_fold = reinterpret_cast<UChar32 (*)(UChar32, uint32_t)>(
        dlsym(library, TEXT_TEST_SYMBOL(u_foldCase)));
    ASSERT_NE(icu_fold, nullptr);
    for (char16_t unit = 0; unit < 0x80; ++unit) {
        EXPECT_EQ(fold_case(unit), icu_fold(unit, U_FOLD_CASE_DEFAULT)) << int(unit);
    }
    dlclose(library);
}

// In a process of its own (the death test's, started afresh), where nothing has loaded ICU.
TEST(CaseFolding, LoadsIcuOnlyForTextBeyondAscii) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool before = icu_loaded();
            std::u16string folded = fold_case(std::u16string_view(u"\\Windows\\Start Menu"));
            bool after_ascii = icu_loaded();
            fold_case(u'Q');
            bool after_unit = icu_loaded();
            std::u16string beyond = fold_case(std::u16string_view(u"\u00c4"));
            bool after_beyond = icu_loaded();
            std::exit(!before && folded == u"\\windows\\start menu" && !after_ascii &&
                              !after_unit && beyond == u"\u00e4" && after_beyond
                          ? 0
                          : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace device

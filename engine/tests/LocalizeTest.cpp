// Localised texts: the callback, the language library and the own table.
#include <gtest/gtest.h>

#include "engine/TOstraLocalize.h"
#include "platform/rtl/Cp936.h"

using namespace vr;

namespace {
struct Restore {
  ~Restore() {
    OstraLocalize().OnTranslate = nullptr;
    OstraLocalize().FreeLanguageLibrary();
  }
};
}  // namespace

TEST(Localize, OwnTableIsCp936) {
  Restore r;
  ASSERT_FALSE(OstraLocalize().LanguageLibraryLoaded());
  EXPECT_EQ(LoadLocaleStr(55200), Utf8ToCp936("计算时发生错误"));
  EXPECT_EQ(LoadLocaleStr(55200), "\xBC\xC6\xCB\xE3\xCA\xB1\xB7\xA2\xC9\xFA\xB4\xED\xCE\xF3");
  EXPECT_EQ(LoadLocaleStr(-1), "");
}

TEST(Localize, TranslateCallbackComesFirst) {
  Restore r;
  OstraLocalize().OnTranslate = [](int id, AnsiString& text) {
    if (id == 55200) text = "translated";
  };
  EXPECT_EQ(LoadLocaleStr(55200), "translated");
  // An empty answer lets the table answer.
  EXPECT_EQ(LoadLocaleStr(55201), Utf8ToCp936("报表:"));
}

TEST(Localize, LanguageLibraryReplacesTheWholeTable) {
  Restore r;
  ASSERT_TRUE(OstraLocalize().LoadLanguageLibrary(TEST_LANG_LIBRARY));
  EXPECT_EQ(LoadLocaleStr(1), "Test language");
  EXPECT_EQ(LoadLocaleStr(55201), "Report (lang):");
  EXPECT_EQ(LoadLocaleStr(55200), "");  // missing there: empty, though the own table has it
  EXPECT_EQ(BuiltInLocaleStr(55200), Utf8ToCp936("计算时发生错误"));
  OstraLocalize().FreeLanguageLibrary();
  EXPECT_EQ(LoadLocaleStr(55200), Utf8ToCp936("计算时发生错误"));
}

TEST(Localize, LibraryIsLoadedOnlyByPath) {
  Restore r;
  // A bare name is taken from the program's own folder (where the build puts
  // the test library), never from the library search path.
  EXPECT_TRUE(OstraLocalize().LoadLanguageLibrary("libVessa_Lang_test.so"));
  OstraLocalize().FreeLanguageLibrary();
  EXPECT_FALSE(OstraLocalize().LoadLanguageLibrary("libVessa_Lang.so"));
  EXPECT_FALSE(OstraLocalize().LoadLanguageLibrary("/nonexistent/libVessa_Lang.so"));
  EXPECT_FALSE(OstraLocalize().LoadLanguageLibrary(""));
  EXPECT_FALSE(OstraLocalize().LanguageLibraryLoaded());
}

TEST(Localize, EveryIdStandsOnceInTheTable) {
  EXPECT_EQ(DuplicateLocaleIds(), std::vector<int>{});
}

TEST(Localize, EveryTextOfTheTableHasACp936Form) {
  EXPECT_EQ(UnconvertibleLocaleIds(), std::vector<int>{});
}

// The font chooser: the faces it lists, the recently used block at its top
// and the registry values that remember it between runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>

#include "output/forms/tests/FormsTestApp.h"
#include "output/forms/TvrFontComboBox.h"
#include "platform/rtl/TRegistry.h"

namespace vr {
namespace {

class FontCombo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::StartFormsTestApplication(); }
  // Each test gets a registry of its own.
  void SetUp() override {
    ASSERT_TRUE(testing::UseOwnSettingsFolder("fontcombo"));
  }
  // Chooses a face as a user does: selects it in the open list, closes it.
  static void Choose(TvrFontComboBox& combo, const char* face) {
    int i = combo.findText(QString::fromUtf8(face), Qt::MatchExactly);
    // A face of the block is chosen from below it, as the list shows it twice.
    for (int j = combo.count() - 1; j > combo.MRULast(); --j)
      if (combo.itemText(j) == QString::fromUtf8(face)) i = j;
    ASSERT_GE(i, 0) << face;
    combo.setCurrentIndex(i);
    combo.CloseUp();
  }
  static std::vector<AnsiString> Block(TvrFontComboBox& combo) {
    std::vector<AnsiString> out;
    for (int i = 0; i <= combo.MRULast(); ++i) out.push_back(combo.ItemName(i));
    return out;
  }
  static std::vector<AnsiString> Registry() {
    TRegistry reg;
    std::vector<AnsiString> out;
    if (!reg.OpenKey(kMRUFontKey, false)) return out;
    for (int i = 0; i < kMaxRecentFonts; ++i) out.push_back(reg.ReadString(AnsiString("Font") + char('0' + i)));
    return out;
  }
};

TEST_F(FontCombo, ListsTheTablesWindowsFacesAsThemselves) {
  TvrFontComboBox combo;
  combo.Loaded();
  EXPECT_EQ(combo.MRULast(), -1);
  for (const char* face : {"Arial", "Times New Roman", "Courier New", "Liberation Sans", "宋体"})
    EXPECT_GE(combo.findText(QString::fromUtf8(face), Qt::MatchExactly), 0) << face;
  const int arial = combo.findText("Arial", Qt::MatchExactly);
  EXPECT_EQ(combo.FontType(arial), kTrueTypeFontType);
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(combo.MRURegKey(), kMRUFontKey);
  combo.SetMRURegKey("\\Elsewhere");
  EXPECT_EQ(combo.MRURegKey(), kMRUFontKey);
}

TEST_F(FontCombo, TheLastFiveFacesChosenLeadTheList) {
  TvrFontComboBox combo;
  combo.Loaded();
  const int faces = combo.count();
  for (const char* face : {"Arial", "Courier New", "Times New Roman", "Liberation Sans", "Liberation Mono", "Liberation Serif"})
    Choose(combo, face);
  const std::vector<AnsiString> five{"Liberation Serif", "Liberation Mono", "Liberation Sans", "Times New Roman",
                                     "Courier New"};
  EXPECT_EQ(Block(combo), five);
  EXPECT_EQ(Registry(), five);
  EXPECT_EQ(combo.count(), faces + 5);

  // A face of the block moves to the top without a copy; the top one stays.
  Choose(combo, "Times New Roman");
  EXPECT_EQ(Block(combo), (std::vector<AnsiString>{"Times New Roman", "Liberation Serif", "Liberation Mono",
                                                   "Liberation Sans", "Courier New"}));
  combo.setCurrentIndex(0);
  combo.CloseUp();
  EXPECT_EQ(Block(combo)[0], "Times New Roman");
  EXPECT_EQ(combo.count(), faces + 5);

  // A rebuild (a new window, or a change of installed fonts) takes the
  // block back from the registry; a face no longer installed leaves it.
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kMRUFontKey, false));
    reg.WriteString("Font2", "No Such Face");
  }
  TvrFontComboBox again;
  again.Loaded();
  EXPECT_EQ(Block(again),
            (std::vector<AnsiString>{"Times New Roman", "Liberation Serif", "Liberation Sans", "Courier New"}));
  EXPECT_EQ(Registry()[2], "");
}

// The open list with its recently used block, written for a person to look at.
TEST_F(FontCombo, PictureOfTheOpenList) {
  TvrFontComboBox combo;
  combo.Loaded();
  for (const char* face : {"Courier New", "宋体", "Arial"}) Choose(combo, face);
  QListView view;
  view.setModel(combo.model());
  view.setItemDelegate(combo.itemDelegate());
  view.resize(220, 260);
  const QString path = QString(VESSA_BINARY_DIR) + "/font_combo.png";
  ASSERT_TRUE(view.grab().toImage().save(path));
}

}  // namespace
}  // namespace vr

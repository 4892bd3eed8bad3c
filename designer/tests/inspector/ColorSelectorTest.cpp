// The colour selector under a designer window and the inspector's popup
// list box.
#include <QApplication>
#include <QColorDialog>
#include <QListWidget>

#include "designer/tools/TColorSelector.h"
#include "designer/tools/TvrPopupListBox.h"
#include "designer/tests/DesignerTestStart.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/ui/QtText.h"

namespace vr::testing {
namespace {

// Drives the colour selector as a child of a plain window and records what it reports, then checks
// the popup list box by itself. A test picks a colour through Choose, which shows the selector and
// clicks a button by its tag; the selector stores the colour, hides itself and calls back, and the
// fixture adds the colour to a list. ShowColor goes the other way: it marks a given colour on the
// buttons without choosing or reporting it.
class ColorSelector : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartDesignerTests(); }
  void SetUp() override {
    designer.resize(400, 300);
    // Qt counts a child as visible only while its parent is shown, so without this the checks that
    // the selector has hidden itself would pass trivially.
    designer.show();
    selector = new TColorSelector(&designer);
    // Reads Color at the moment of the call, so the selector must store the new colour before it
    // fires.
    selector->OnColorSelected = [this](TColorSelector* s) { reported.push_back(s->Color); };
  }
  // Shows the selector and clicks the button of `tag`.
  void Choose(int tag) {
    selector->show();
    selector->Button(tag)->Click();
  }

  QWidget designer;
  TColorSelector* selector = nullptr;  // owned by the designer window
  std::vector<int32_t> reported;
};

TEST_F(ColorSelector, PaletteButtonsChooseTheTableColours) {
  EXPECT_EQ(selector->parentWidget(), &designer);
  EXPECT_EQ(selector->size(), QSize(96, 132));
  // Colours keep red in the lowest byte: 0x0000FF is red and 0xFF0000 is blue.
  const struct {
    int tag;
    int32_t color;
  } cases[] = {{0, 0xFFFFFF}, {1, 0}, {10, 0x0000FF}, {13, 0xFF0000}, {15, 0xFFFF00}};
  for (const auto& c : cases) {
    Choose(c.tag);
    EXPECT_EQ(selector->Color, c.color) << c.tag;
    EXPECT_FALSE(selector->isVisible());
  }
  EXPECT_EQ(reported.size(), std::size(cases));
  // Button placement: row r, column c at (c * 22 + 4, r * 22 + 4).
  EXPECT_EQ(selector->Button(6)->geometry(), QRect(2 * 22 + 4, 1 * 22 + 4, 22, 22));
  EXPECT_EQ(FromQString(QString::fromUtf8("透明")), selector->Button(kTransparentTag)->Caption());
  EXPECT_EQ(FromQString(QString::fromUtf8("其它...")), selector->OtherBtn->Caption());
}

TEST_F(ColorSelector, TransparentIsTheSameValueWhateverCameBefore) {
  for (int before : {10, 3}) {
    Choose(before);
    Choose(kTransparentTag);
    EXPECT_EQ(selector->Color, 0x1FFFFFFF);
  }
  // Each pass reports twice, the palette colour and then the transparent value: tag 10 gives 255,
  // tag 3 gives 0x008000.
  EXPECT_EQ(reported, (std::vector<int32_t>{255, 0x1FFFFFFF, 0x008000, 0x1FFFFFFF}));
}

TEST_F(ColorSelector, OtherColoursThroughTheColourDialog) {
  Choose(10);
  // Drops the report of the first choice, so that the list shows only what the dialog causes.
  reported.clear();
  WhenShown<QColorDialog>([](QColorDialog& d) { d.reject(); });
  Choose(kOtherColorTag);
  EXPECT_FALSE(selector->isVisible());
  EXPECT_TRUE(reported.empty()) << "cancelling fires nothing";
  EXPECT_EQ(selector->Color, 255);
  WhenShown<QColorDialog>([](QColorDialog& d) {
    EXPECT_EQ(d.currentColor(), QColor(255, 0, 0)) << "starts from the colour chosen last";
    d.setCurrentColor(QColor(0x10, 0x20, 0x30));
    d.accept();
  });
  Choose(kOtherColorTag);
  // Red 0x10 goes into the low byte and blue 0x30 into the high one, giving 0x302010.
  EXPECT_EQ(selector->Color, 0x302010);
  EXPECT_EQ(reported, (std::vector<int32_t>{0x302010}));
}

TEST_F(ColorSelector, ShowColorMarksThePalette) {
  selector->ShowColor(255);
  EXPECT_TRUE(selector->Button(10)->Down());
  EXPECT_TRUE(selector->OtherBtn->Glyph().isNull());
  selector->ShowColor(0x1FFFFFFF);
  EXPECT_TRUE(selector->Button(kTransparentTag)->Down());
  EXPECT_FALSE(selector->Button(10)->Down()) << "one button of the group is down";
  // Outside the palette: the colour is painted on the other-colours button
  // and the buttons stay as they were.
  selector->ShowColor(0x123456);
  const QImage glyph = selector->OtherBtn->Glyph();
  ASSERT_EQ(glyph.size(), QSize(12, 13));
  // 0x123456 unpacks from the low byte up: red 0x56, green 0x34, blue 0x12.
  EXPECT_EQ(glyph.pixelColor(5, 5), QColor(0x56, 0x34, 0x12));
  EXPECT_TRUE(selector->Button(kTransparentTag)->Down());
  EXPECT_EQ(selector->Color, 0) << "ShowColor does not choose";
  EXPECT_TRUE(reported.empty());
}

TEST_F(ColorSelector, Picture) {
  selector->ShowColor(0x123456);
  selector->show();
  QApplication::processEvents();
  Snapshot(*selector, "colour-selector");
}

TEST(PopupListBox, IsABorderlessPopupOfWholeItems) {
  StartDesignerTests();
  TvrPopupListBox popup;
  EXPECT_EQ(popup.windowType(), Qt::Popup);
  EXPECT_EQ(popup.size(), QSize(115, 63));
  const int frame = 2 * popup.ListBox->frameWidth();
  for (int items : {1, 3, 8}) {
    // Asks for one spare pixel per item and two more; the height returned must drop that slack and
    // hold exactly the given number of items inside the frame.
    const int h = popup.IntegralHeight((kPopupItemHeight + 1) * items + 2);
    EXPECT_EQ((h - frame) % kPopupItemHeight, 0);
    EXPECT_EQ((h - frame) / kPopupItemHeight, items);
  }
}

}  // namespace
}  // namespace vr::testing

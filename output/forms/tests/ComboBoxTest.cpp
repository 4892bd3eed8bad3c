// The flat combo box and the font preview: where the edit part, the picture
// area, the button and its arrow go, the drop-down list's height and side,
// the open list's frame, top row and row height, the preview's place
// beside the list, and pictures of the control's looks.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFrame>
#include <QStyleOptionViewItem>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "output/forms/TvrComboBox.h"
#include "output/forms/TvrFontComboBox.h"
#include "output/forms/TvrFontPreview.h"
#include "output/forms/tests/FormsTestApp.h"

namespace vr {
namespace {

class ComboBoxes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::StartFormsTestApplication(); }
};

TEST_F(ComboBoxes, PartsOfTheControl) {
  struct Case {
    int w, h, indent;
    QRect edit, picture, button;
    QPoint arrow;
  } cases[] = {
      {100, 21, 0, {3, 3, 82, 15}, {3, 3, 0, 15}, {87, 2, 11, 17}, {91, 9}},
      // The font combo's room for its TrueType picture.
      {150, 22, 16, {19, 3, 116, 16}, {3, 3, 16, 16}, {137, 2, 11, 18}, {141, 10}},
      // Halves round to the even neighbour: (23 - 4) / 2 = 9.5 gives 10,
      // (25 - 4) / 2 = 10.5 gives 10.
      {80, 23, 0, {3, 3, 62, 17}, {3, 3, 0, 17}, {67, 2, 11, 19}, {71, 11}},
      {80, 25, 0, {3, 3, 62, 19}, {3, 3, 0, 19}, {67, 2, 11, 21}, {71, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " indent " << c.indent);
    TvrComboBox combo;
    combo.resize(c.w, c.h);
    combo.SetEditIndent(c.indent);
    EXPECT_EQ(combo.EditRect(), c.edit);
    EXPECT_EQ(combo.lineEdit()->geometry(), c.edit);
    EXPECT_EQ(combo.PictureRect(), c.picture);
    EXPECT_EQ(combo.ButtonRect(), c.button);
    EXPECT_EQ(combo.ArrowOrigin(false), c.arrow);
    EXPECT_EQ(combo.ArrowOrigin(true), c.arrow + QPoint(1, 1));  // pressed
  }
}

TEST_F(ComboBoxes, TheListsHeightAndSide) {
  TvrComboBox combo;
  const int row = combo.ItemHeight();
  struct Case {
    int items, dropDownCount, height;
  } cases[] = {
      {0, 8, row + 4},       // empty: one row high
      {3, 8, 3 * row + 4},   // shorter than DropDownCount
      {20, 8, 8 * row + 4},  // longer: DropDownCount rows
      {20, 0, row + 4},
  };
  for (const auto& c : cases) {
    combo.clear();
    for (int i = 0; i < c.items; ++i) combo.addItem(QString::number(i));
    combo.DropDownCount = c.dropDownCount;
    EXPECT_EQ(combo.ListHeight(), c.height) << c.items << " items, " << c.dropDownCount;
  }
  combo.DropDownCount = 8;
  const QRect control(50, 100, 120, 21);
  const int h = combo.ListHeight();
  QRect list = combo.PlaceList(control, 768);
  EXPECT_FALSE(combo.ListAbove());
  EXPECT_EQ(list, QRect(50, 121, 119, h));
  // Near the bottom of the screen it opens above the control.
  const QRect low(50, 768 - 40, 120, 21);
  list = combo.PlaceList(low, 768);
  EXPECT_TRUE(combo.ListAbove());
  EXPECT_EQ(list, QRect(50, low.top() - h - 2, 119, h));
  // The bottom limit: the font's height, the list and 6 pixels below the top.
  EXPECT_FALSE((combo.PlaceList(QRect(0, 768 - row - h - 6, 120, 21), 768), combo.ListAbove()));
  EXPECT_TRUE((combo.PlaceList(QRect(0, 768 - row - h - 5, 120, 21), 768), combo.ListAbove()));
}

// The open list: a raised edge, outer and inner, round it; its top row stays
// the first item unless the selection lies past DropDownCount.
TEST_F(ComboBoxes, TheOpenListsFrameAndTopRow) {
  TvrComboBox combo;
  for (int i = 0; i < 20; ++i) combo.addItem(QString("item %1").arg(i));
  combo.DropDownCount = 8;
  combo.setMaxVisibleItems(8);
  combo.move(40, 40);
  combo.show();
  struct TCase {
    int Selected;
    bool TopIsFirst;
  } cases[] = {{3, true}, {8, true}, {15, false}};
  for (const TCase& c : cases) {
    combo.setCurrentIndex(c.Selected);
    combo.showPopup();
    QApplication::processEvents();
    QAbstractItemView* view = combo.view();
    EXPECT_EQ(view->indexAt(QPoint(4, 2)).row() == 0, c.TopIsFirst) << "selected " << c.Selected;
    combo.hidePopup();
  }
  combo.setCurrentIndex(0);
  combo.showPopup();
  QApplication::processEvents();
  auto* frame = qobject_cast<QFrame*>(combo.view()->window());
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->frameStyle(), QFrame::WinPanel | QFrame::Raised);
  const QImage list = frame->grab().toImage();
  ASSERT_TRUE(list.save(QString(VESSA_BINARY_DIR) + "/combo_list.png"));
  // Raised: light along the top and left, dark along the bottom and right.
  EXPECT_GT(qGray(list.pixel(0, 0)), qGray(list.pixel(list.width() - 1, list.height() - 1)));
  combo.hidePopup();
}

// A font combo's rows are as high as the TrueType mark and a pixel, unless
// its font is higher.
TEST_F(ComboBoxes, TheFontCombosRowsFitTheTrueTypeMark) {
  TvrFontComboBox combo;
  combo.addItem("Arial", kTrueTypeFontType);
  for (int pixels : {6, 30}) {
    QFont f = combo.font();
    f.setPixelSize(pixels);
    combo.setFont(f);
    const int font = combo.fontMetrics().height();
    const int want = font <= 12 ? 13 : font;
    EXPECT_EQ(combo.ItemHeight(), want) << pixels << " pixels";
    QStyleOptionViewItem option;
    option.font = f;
    EXPECT_EQ(combo.itemDelegate()->sizeHint(option, combo.model()->index(0, 0)).height(), want);
  }
}

TEST_F(ComboBoxes, ReadOnlyReachesTheEditAtOnce) {
  TvrComboBox combo;
  EXPECT_FALSE(combo.ReadOnly());
  EXPECT_TRUE(combo.isEditable());
  combo.SetReadOnly(true);
  EXPECT_TRUE(combo.lineEdit()->isReadOnly());
  combo.SetReadOnly(false);
  EXPECT_FALSE(combo.lineEdit()->isReadOnly());
}

TEST_F(ComboBoxes, ThePreviewGoesBesideTheList) {
  const QSize size(kFontPreviewWidth, kFontPreviewHeight);
  struct Case {
    const char* what;
    QRect control;
    bool above;
    QPoint at;
  } cases[] = {
      {"at the control's bottom right", {100, 100, 150, 22}, false, {250, 122}},
      {"left of the control near the screen's right edge", {900, 100, 150, 22}, false, {699, 122}},
      {"ending at the control's top when the list opens above", {100, 700, 150, 22}, true, {250, 650}},
  };
  for (const auto& c : cases) EXPECT_EQ(TvrFontPreview::PlaceBeside(c.control, size, 1024, c.above), c.at) << c.what;

  TvrFontPreview preview;
  EXPECT_EQ(preview.size(), size);
  EXPECT_TRUE(preview.isHidden());
  preview.ShowFace("Liberation Serif");
  EXPECT_EQ(preview.Face(), "Liberation Serif");
  EXPECT_EQ(preview.Panel()->font().family(), "Liberation Serif");
  EXPECT_EQ(preview.Panel()->font().pointSize(), kFontPreviewPointSize);
}

TEST_F(ComboBoxes, TheFontCombosPreviewShowsWhileItsListIsOpen) {
  ASSERT_TRUE(testing::UseOwnSettingsFolder("combo"));
  TvrFontComboBox combo;
  combo.move(40, 40);
  combo.show();
  combo.Loaded();
  combo.showPopup();
  ASSERT_TRUE(combo.Preview());
  EXPECT_TRUE(combo.Preview()->isVisible());
  const QRect control(combo.mapToGlobal(QPoint(0, 0)), combo.size());
  EXPECT_EQ(combo.Preview()->pos(), control.bottomRight() + QPoint(1, 1));
  EXPECT_EQ(combo.Preview()->Face(), combo.currentText());
  // The control with its TrueType mark and the preview, for a person to look at.
  combo.hidePopup();
  combo.setCurrentIndex(combo.findText("Arial", Qt::MatchExactly));
  combo.Preview()->ShowFace(combo.currentText());
  QImage shot(combo.width() + kFontPreviewWidth + 4, kFontPreviewHeight + combo.height() + 4, QImage::Format_RGB32);
  shot.fill(combo.palette().color(QPalette::Window));
  {
    QPainter p(&shot);
    p.drawPixmap(2, 2, combo.grab());
    p.drawPixmap(combo.width() + 2, combo.height() + 2, combo.Preview()->grab());
  }
  ASSERT_TRUE(shot.scaled(shot.size() * 2).save(QString(VESSA_BINARY_DIR) + "/font_combo_preview.png"));
  combo.showPopup();
  combo.hidePopup();
  EXPECT_FALSE(combo.Preview()->isVisible());
}

TEST_F(ComboBoxes, PictureOfTheLooks) {
  QWidget form;
  form.resize(360, 120);
  form.setAutoFillBackground(true);
  auto place = [&](int x, int y, const char* text) {
    auto* c = new TvrComboBox(&form);
    c->setGeometry(x, y, 150, 22);
    c->addItems({"Page width", "Whole page", "100%"});
    c->setEditText(text);
    return c;
  };
  TvrComboBox* flat = place(10, 10, "flat");
  TvrComboBox* hot = place(180, 10, "hot");
  TvrComboBox* disabled = place(10, 50, "disabled");
  disabled->setEnabled(false);
  TvrComboBox* indented = place(180, 50, "picture room");
  indented->SetEditIndent(16);
  form.show();
  QApplication::processEvents();
  // The focused edit makes its control hot: focus goes to the indented one.
  indented->lineEdit()->setFocus();
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(hot, &enter);
  QApplication::processEvents();
  EXPECT_TRUE(hot->Hot());
  EXPECT_FALSE(flat->Hot());
  const QImage flatLook = flat->grab().toImage(), hotLook = hot->grab().toImage();
  const QImage offLook = disabled->grab().toImage();
  auto rgb = [](const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; };
  auto colour = [](const QWidget* w, QPalette::ColorRole role) { return w->palette().color(role).rgb() & 0xFFFFFF; };
  // Flat: the outer ring in the face colour; hot: a sunken edge.
  EXPECT_EQ(rgb(flatLook, 0, 0), colour(flat, QPalette::Button));
  EXPECT_EQ(rgb(hotLook, 0, 0), colour(hot, QPalette::Dark));
  EXPECT_EQ(rgb(hotLook, 149, 21), colour(hot, QPalette::Light));
  // Disabled: the face with a window-coloured frame two pixels in.
  EXPECT_EQ(rgb(offLook, 0, 0), colour(disabled, QPalette::Button));
  EXPECT_EQ(rgb(offLook, 2, 10), colour(disabled, QPalette::Base));
  // The arrow: five black pixels over three over one.
  const QPoint a = flat->ArrowOrigin(false);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rgb(flatLook, a.x() + i, a.y()), 0u) << i;
  EXPECT_EQ(rgb(flatLook, a.x() + 2, a.y() + 2), 0u);
  EXPECT_NE(rgb(flatLook, a.x(), a.y() + 1), 0u);

  TvrFontPreview preview;
  preview.ShowFace("Liberation Serif");
  QImage shot(form.width(), form.height() + preview.height() + 10, QImage::Format_RGB32);
  shot.fill(form.palette().color(QPalette::Window));
  {
    QPainter p(&shot);
    p.drawPixmap(0, 0, form.grab());
    p.drawPixmap(10, form.height() + 5, preview.grab());
  }
  const QString path = QString(VESSA_BINARY_DIR) + "/combo_boxes.png";
  ASSERT_TRUE(shot.scaled(shot.size() * 2).save(path));
}

}  // namespace
}  // namespace vr

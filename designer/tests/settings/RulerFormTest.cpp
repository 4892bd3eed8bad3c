// The ruler settings dialog on its real samples: the colour grid and its
// palette, the four colour targets, the controls acting on the samples,
// the showing from the samples, OK and Cancel through EditRulers, and a
// picture of the dialog to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <set>

#include "designer/host/TOstraRulerForm.h"
#include "designer/host/TRulerSample.h"
#include "designer/tools/TvrColorGrid.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/ui/QtText.h"

namespace vr::testing {
namespace {

void Click(QWidget* w, Qt::MouseButton button = Qt::LeftButton, QPoint at = {}) {
  QTest::mouseClick(w, button, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
}

void ClickCell(TvrColorGrid* grid, int cell, Qt::MouseButton button) {
  Click(grid, button, grid->CellRect(cell).center());
}

class RulerForm : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = std::make_unique<TOstraRulerForm>();
    form_->RsRuler1->SetLook(TRulerLook{});
    form_->RsRulerCorner1->SetLook(TRulerLook{});
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }
  TRulerLook& Ruler() { return form_->RsRuler1->Look; }
  TRulerLook& Corner() { return form_->RsRulerCorner1->Look; }
  std::unique_ptr<TOstraRulerForm> form_;
};

TEST(ColorGrid, CellsTakeTheStockPaletteSkippingItsFourExtraShades) {
  struct {
    int cell, entry;
    TColor color;
  } cases[] = {
      {0, 0, clBlack}, {1, 1, clMaroon}, {7, 7, clSilver}, {8, 12, clGray},
      {9, 13, clRed},  {13, 17, clFuchsia}, {15, 19, clWhite},
  };
  TvrColorGrid grid;
  grid.resize(112, 96);
  for (const auto& c : cases) {
    EXPECT_EQ(TvrColorGrid::PaletteIndex(c.cell), c.entry) << c.cell;
    EXPECT_EQ(TvrColorGrid::CellColor(c.cell), c.color) << c.cell;
    // The cell under the mouse is the one marked.
    ClickCell(&grid, c.cell, Qt::LeftButton);
    EXPECT_EQ(grid.ForegroundIndex(), c.cell);
    EXPECT_EQ(grid.ForegroundColor(), c.color);
  }
  // The 16 cells are 16 different colours.
  std::set<TColor> colours;
  for (int i = 0; i < TvrColorGrid::kCells; ++i) colours.insert(TvrColorGrid::CellColor(i));
  EXPECT_EQ(colours.size(), 16u);
}

TEST(ColorGrid, TheRightButtonMarksTheBackgroundAndOutsideTheCellsNothing) {
  TvrColorGrid grid;
  grid.resize(114, 98);  // two pixels to spare beyond the cells
  std::vector<Qt::MouseButton> released;
  grid.OnChange = [&](Qt::MouseButton b) { released.push_back(b); };
  ClickCell(&grid, 6, Qt::RightButton);
  EXPECT_EQ(grid.BackgroundIndex(), 6);
  EXPECT_EQ(grid.ForegroundIndex(), 0);
  Click(&grid, Qt::LeftButton, QPoint(113, 97));  // beyond the last cell
  EXPECT_EQ(grid.ForegroundIndex(), 0);
  EXPECT_EQ(released, std::vector<Qt::MouseButton>{Qt::RightButton});
}

TEST_F(RulerForm, TheGridColoursOneOfFourTargetsOfBothSamples) {
  struct {
    Qt::MouseButton button;
    bool switchDown;
    int cell;
    TColor TRulerLook::*target;
  } cases[] = {
      {Qt::LeftButton, false, 9, &TRulerLook::FontColor},   // the numbers
      {Qt::RightButton, false, 14, &TRulerLook::ScaleColor},  // the scale strip
      {Qt::LeftButton, true, 4, &TRulerLook::TickColor},    // the ticks
      {Qt::RightButton, true, 8, &TRulerLook::Color},       // the ruler's background
  };
  for (const auto& c : cases) {
    form_->RsRuler1->SetLook(TRulerLook{});
    form_->RsRulerCorner1->SetLook(TRulerLook{});
    if (form_->ColorSwitchBtn->Down() != c.switchDown) Click(form_->ColorSwitchBtn);
    ASSERT_EQ(form_->ColorSwitchBtn->Down(), c.switchDown);
    ClickCell(form_->ColorGrid1, c.cell, c.button);
    const TColor colour = TvrColorGrid::CellColor(c.cell);
    TRulerLook expected;
    expected.*c.target = colour;
    EXPECT_EQ(Ruler(), expected) << c.cell;
    EXPECT_EQ(Corner(), expected) << c.cell;
  }
}

TEST_F(RulerForm, TheButtonsActOnTheSamplesAtOnce) {
  // Flat: the ruler only, the corner keeps its own look.
  ASSERT_TRUE(form_->SpeedButton9->Down());
  Click(form_->SpeedButton9);
  EXPECT_FALSE(Ruler().Flat);
  EXPECT_TRUE(Corner().Flat);
  // The hair-line pair: exactly one down.
  Click(form_->SpeedButton20);
  EXPECT_EQ(Ruler().HairLineStyle, kHairLineBlock);
  EXPECT_TRUE(form_->SpeedButton20->Down());
  EXPECT_FALSE(form_->SpeedButton19->Down());
  Click(form_->SpeedButton19);
  EXPECT_EQ(Ruler().HairLineStyle, kHairLineLine);
  EXPECT_FALSE(form_->SpeedButton20->Down());
  // Bold pressed and released again leaves both samples without bold.
  Click(form_->BoldBtn);
  EXPECT_TRUE(Ruler().Bold && Corner().Bold);
  Click(form_->ItalicBtn);
  EXPECT_TRUE(Ruler().Italic && Corner().Italic);
  Click(form_->BoldBtn);
  EXPECT_FALSE(Ruler().Bold || Corner().Bold);
  EXPECT_TRUE(Ruler().Italic && Corner().Italic);
  // The scale direction toggles on the ruler.
  Click(form_->SpeedButton10);
  EXPECT_EQ(Ruler().ScaleDir, kScaleReversed);
  Click(form_->SpeedButton10);
  EXPECT_EQ(Ruler().ScaleDir, kScaleNormal);
  EXPECT_EQ(Corner().ScaleDir, kScaleNormal);
}

TEST_F(RulerForm, AChosenFontOrSizeReachesBothSamplesATypedOneNeither) {
  ASSERT_GT(form_->FontBox->count(), 1);
  const int other = form_->FontBox->currentIndex() == 1 ? 2 : 1;
  form_->FontBox->setCurrentIndex(other);
  const AnsiString chosen = FromQString(form_->FontBox->itemText(other));
  EXPECT_EQ(Ruler().FontName, chosen);
  EXPECT_EQ(Corner().FontName, chosen);
  form_->SizeBox->setCurrentIndex(form_->SizeBox->findText("16"));
  EXPECT_EQ(Ruler().FontSize, 16);
  EXPECT_EQ(Corner().FontSize, 16);

  // Typing leaves no entry chosen anew: the samples keep what they have.
  form_->SizeBox->lineEdit()->selectAll();
  QTest::keyClicks(form_->SizeBox->lineEdit(), "13");
  EXPECT_EQ(form_->SizeBox->currentText(), "13");
  EXPECT_EQ(Ruler().FontSize, 16);
  form_->FontBox->lineEdit()->selectAll();
  QTest::keyClicks(form_->FontBox->lineEdit(), "NoSuchFace");
  EXPECT_EQ(Ruler().FontName, chosen);
  EXPECT_EQ(Corner().FontName, chosen);
}

TEST_F(RulerForm, ShowingTakesTheControlsFromTheSamples) {
  TRulerLook look;
  look.Flat = false;
  look.FontName = "No Such Ruler Face";
  look.FontSize = 14;
  look.Bold = true;
  look.HairLineStyle = kHairLineBlock;
  look.ScaleDir = kScaleReversed;
  form_->hide();
  form_->RsRuler1->SetLook(look);
  form_->show();
  // A face the list lacks: the first entry chosen, the ruler's own name shown.
  EXPECT_EQ(form_->FontBox->currentIndex(), 0);
  EXPECT_EQ(form_->FontBox->currentText(), "No Such Ruler Face");
  EXPECT_FALSE(form_->SpeedButton9->Down());
  EXPECT_FALSE(form_->SpeedButton19->Down());
  EXPECT_TRUE(form_->SpeedButton20->Down());
  EXPECT_EQ(form_->SizeBox->currentText(), "14");
  EXPECT_TRUE(form_->BoldBtn->Down());
  EXPECT_FALSE(form_->ItalicBtn->Down());
  EXPECT_TRUE(form_->SpeedButton10->Down());
  // Showing changes nothing on the samples.
  EXPECT_EQ(Ruler(), look);
  EXPECT_EQ(Corner(), TRulerLook{});

  // A face the list holds is chosen as its entry.
  form_->hide();
  look.FontName = FromQString(form_->FontBox->itemText(form_->FontBox->count() - 1));
  form_->RsRuler1->SetLook(look);
  form_->show();
  EXPECT_EQ(form_->FontBox->currentIndex(), form_->FontBox->count() - 1);
  EXPECT_EQ(Ruler(), look);
}

// Runs `answer` on the ruler dialog once it is up, modal.
void WhenShown(std::function<void(TOstraRulerForm&)> answer) {
  QTimer::singleShot(0, [answer] {
    auto* form = dynamic_cast<TOstraRulerForm*>(QApplication::activeModalWidget());
    if (!form) {
      ADD_FAILURE() << "the ruler dialog is not up";
      return;
    }
    answer(*form);
    if (form->isVisible()) form->reject();
  });
}

void ChangeEverything(TOstraRulerForm& f) {
  Click(f.SpeedButton9);
  Click(f.SpeedButton20);
  Click(f.BoldBtn);
  Click(f.SpeedButton10);
  ClickCell(f.ColorGrid1, 9, Qt::LeftButton);
  ClickCell(f.ColorGrid1, 10, Qt::RightButton);
  f.SizeBox->setCurrentIndex(f.SizeBox->findText("20"));
}

TEST(RulerDialog, OkWritesTheSamplesBackAndCancelLeavesTheRulers) {
  TRulerLook ruler, corner;
  ruler.FontColor = clGreen;
  corner.Flat = false;
  const TRulerLook ruler0 = ruler, corner0 = corner;

  WhenShown([](TOstraRulerForm& f) {
    ChangeEverything(f);
    Click(f.Button2);
  });
  EXPECT_FALSE(TOstraRulerForm::EditRulers(nullptr, ruler, corner));
  EXPECT_EQ(ruler, ruler0);
  EXPECT_EQ(corner, corner0);

  WhenShown([](TOstraRulerForm& f) {
    ChangeEverything(f);
    Click(f.Button1);
  });
  ASSERT_TRUE(TOstraRulerForm::EditRulers(nullptr, ruler, corner));
  EXPECT_FALSE(ruler.Flat);
  EXPECT_EQ(ruler.HairLineStyle, kHairLineBlock);
  EXPECT_TRUE(ruler.Bold);
  EXPECT_EQ(ruler.ScaleDir, kScaleReversed);
  EXPECT_EQ(ruler.FontColor, clRed);
  EXPECT_EQ(ruler.ScaleColor, clLime);
  EXPECT_EQ(ruler.FontSize, 20);
  // The corner: its own flat look, the shared font and colours.
  EXPECT_FALSE(corner.Flat);
  EXPECT_TRUE(corner.Bold);
  EXPECT_EQ(corner.FontColor, clRed);
  EXPECT_EQ(corner.ScaleColor, clLime);
  EXPECT_EQ(corner.FontSize, 20);
  EXPECT_EQ(corner.HairLineStyle, kHairLineLine);
  EXPECT_EQ(corner.ScaleDir, kScaleNormal);
}

TEST(RulerDialog, TextsComeFromTheStringTable) {
  TOstraRulerForm f;
  EXPECT_EQ(FromQString(f.windowTitle()), "\xB1\xEA\xB3\xDF\xCA\xF4\xD0\xD4\xC9\xE8\xD6\xC3");  // 标尺属性设置
  EXPECT_EQ(FromQString(f.Button1->text()), "\xC8\xB7\xB6\xA8");                              // 确定
  EXPECT_EQ(FromQString(f.Button2->text()), "\xC8\xA1\xCF\xFB");                              // 取消
  EXPECT_EQ(f.SpeedButton9->Caption(), "\xB8\xA1\xB6\xAF\xB1\xEA\xB3\xDF");                   // 浮动标尺
  EXPECT_EQ(f.BoldBtn->Caption(), "B");
  EXPECT_EQ(f.ItalicBtn->Caption(), "I ");
  EXPECT_EQ(f.SizeBox->count(), 15);
  EXPECT_EQ(f.SizeBox->currentText(), "8");
  EXPECT_TRUE(f.Button1->isDefault());
}

// A picture of the dialog with a changed look on its samples, for a person
// to look at: build/designer/ruler-dialog.png.
TEST(RulerDialog, APictureOfTheDialog) {
  TOstraRulerForm f;
  TRulerLook look;
  look.Flat = false;
  look.FontColor = clNavy;
  look.TickColor = clMaroon;
  look.ScaleColor = RGB(255, 255, 0);
  f.RsRuler1->SetLook(look);
  f.RsRulerCorner1->SetLook(look);
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  ClickCell(f.ColorGrid1, 4, Qt::LeftButton);
  ClickCell(f.ColorGrid1, 15, Qt::RightButton);
  const std::filesystem::path out = std::filesystem::path(VESSA_BINARY_DIR) / "designer" / "ruler-dialog.png";
  ASSERT_TRUE(f.grab().save(QString::fromStdString(out.string())));
  EXPECT_TRUE(std::filesystem::file_size(out) > 0);

  // The other look: ticks from below, a block hair line, bold numbers on a
  // coloured background (build/designer/ruler-dialog-reversed.png).
  Click(f.SpeedButton10);
  Click(f.SpeedButton20);
  Click(f.BoldBtn);
  Click(f.ColorSwitchBtn);
  ClickCell(f.ColorGrid1, 7, Qt::RightButton);  // silver background
  ClickCell(f.ColorGrid1, 9, Qt::LeftButton);   // red ticks
  // The mouse over the sample ruler (sent, since a pointer already resting
  // there moves no more).
  QMouseEvent move(QEvent::MouseMove, QPointF(150, 10), f.RsRuler1->mapToGlobal(QPointF(150, 10)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(f.RsRuler1, &move);
  const std::filesystem::path reversed = out.parent_path() / "ruler-dialog-reversed.png";
  ASSERT_TRUE(f.grab().save(QString::fromStdString(reversed.string())));
  EXPECT_EQ(f.RsRuler1->Look.ScaleDir, kScaleReversed);
  EXPECT_EQ(f.RsRuler1->HairLinePos, 150);
}

}  // namespace
}  // namespace vr::testing

// The designer window's chrome and settings in a shown window: the status
// box and the object panel, the tool-bar menu, the menus' glyphs, the ruler
// dialog's wiring, the options mapping, and the settings read at a run's
// start and written when the window goes. Pictures of the menus and the
// status box go under the build folder.
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include "designer/window/TDesignerMenuStyle.h"
#include "designer/window/TDesignerSettings.h"
#include "designer/host/TRsRuler.h"
#include "designer/tools/TvrSnrForm.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "designer/tools/TvrEditorForm.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrPictureView.h"
#include "platform/ui/QtText.h"
#include "output/forms/TvrDock.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Cp936.h"

namespace vr::testing {
namespace {

class DesignerMenus : public TDesignerWindowTest {};

QString Utf8(const char* s) { return QString::fromUtf8(s); }

TEST_F(DesignerMenus, StatusBoxPositionsAndSizes) {
  Open();
  TvrMemoView* a = Memo("Memo1", 36, 18, 72, 36);
  a->Memo.SetText("first line\r\nsecond");
  struct TCase {
    int Units;
    const char *Position, *Size;
  } cases[] = {{kUnitsPixels, "36;18", "72;36"},
               {kUnitsMillimetres, "10.00; 5.00", "20.00; 10.00"},
               {kUnitsInches, "0.39; 0.20", "0.79; 0.39"}};
  Select({a});
  form->SelectionChanged();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Position);
    form->SetUnits(c.Units);
    const auto t = form->StatusBoxTexts();
    EXPECT_EQ(t.Position, c.Position);
    EXPECT_EQ(t.Size, c.Size);
    EXPECT_TRUE(t.Scale.isEmpty());
    EXPECT_TRUE(t.SizeIcon);
  }
  EXPECT_EQ(form->StatusPanels[2]->text(), "Memo1: first line");
  form->SetUnits(kUnitsMillimetres);
  form->PBox1->grab().save(QString::fromStdString(ShotPath("status-box-millimetres")));
  // Nothing selected, the select tool: the drag frame's corner, no size.
  form->UnselectAll();
  form->PageView->DragFrame() = Rect(90, 54, 90, 54);
  const auto none = form->StatusBoxTexts();
  EXPECT_EQ(none.Position, "25.00; 15.00");
  EXPECT_TRUE(none.Size.isEmpty());
  EXPECT_FALSE(none.SizeIcon);
}

// Millimetres and inches are held to four significant digits with two
// decimals, and written in scientific form past 9999.
TEST_F(DesignerMenus, StatusBoxHoldsFourDigits) {
  Open();
  TvrMemoView* a = Memo("Memo1", 4501, 45000, 36000, 18);
  Select({a});
  form->SelectionChanged();
  struct TCase {
    int Units;
    const char *Position, *Size;
  } cases[] = {{kUnitsPixels, "4501;45000", "36000;18"},
               {kUnitsMillimetres, "1250.00; 1.25E4", "1E4; 5.00"},
               {kUnitsInches, "49.22; 492.10", "393.70; 0.20"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Position);
    form->SetUnits(c.Units);
    const auto t = form->StatusBoxTexts();
    EXPECT_EQ(t.Position, c.Position);
    EXPECT_EQ(t.Size, c.Size);
  }
  form->SetUnits(kUnitsMillimetres);
  form->PBox1->update();
  form->PBox1->grab().save(QString::fromStdString(ShotPath("status-box-large-millimetres")));
}

// The object panel: a band's name and kind, a text object's first line, an
// empty one's name, nothing for two.
TEST_F(DesignerMenus, StatusObjectPanel) {
  Open();
  TvrBandView* band = Band("MasterData1", btMasterData, 100, 40);
  TvrMemoView* empty = Memo("Memo2", 10, 10, 40, 20);
  TvrMemoView* other = Memo("Memo3", 100, 10, 40, 20);
  struct TCase {
    std::vector<TvrView*> Selected;
    QString Want;
  } cases[] = {{{band}, ToQString(AnsiString("MasterData1: ") + EngineGlobals().BandNames[btMasterData])},
               {{empty}, "Memo2"},
               {{empty, other}, ""}};
  for (const TCase& c : cases) {
    form->UnselectAll();
    for (TvrView* v : c.Selected) {
      v->SetSelected(true);
      ++form->FSelectedCount;
    }
    form->SelectionChanged();
    EXPECT_EQ(form->StatusPanels[2]->text(), c.Want);
  }
}

// A picture's scale against its picture; a group resize's against the frame
// at its start.
TEST_F(DesignerMenus, StatusBoxScales) {
  Open();
  auto pic = Make<TvrPictureView>(gtPicture);
  pic->SetPropertyValue("Name", Variant(AnsiString("Picture1")));
  pic->SetBounds(10, 10, 100, 40);
  pic->Picture.Assign(TBitmap(50, 40));
  TvrPictureView* p = page->AddObject(std::move(pic));
  Select({p});
  EXPECT_EQ(form->StatusBoxTexts().Scale, "% 200,100");
  form->PBox1->grab().save(QString::fromStdString(ShotPath("status-box-picture")));

  TvrMemoView* a = Memo("A", 40, 30, 20, 20);
  TvrMemoView* b = Memo("B", 80, 20, 20, 20);
  Select({a, b});
  form->PageView->MouseIsDown = true;
  form->PageView->Cursor = TvrCursor::SizeNWSE;
  form->PageView->GroupFrameValid() = true;
  form->PageView->StartFrame() = Rect(40, 20, 100, 50);
  struct TCase {
    TRect Drag;
    const char* Want;
  } cases[] = {{Rect(40, 20, 130, 35), "% 150,50"}, {Rect(40, 20, 41, 21), "% 2,3"}};
  for (const TCase& c : cases) {
    form->PageView->DragFrame() = c.Drag;
    const auto t = form->StatusBoxTexts();
    EXPECT_EQ(t.Scale, c.Want);
    EXPECT_EQ(t.Position, "40;20");
  }
  form->PageView->StartFrame() = Rect(40, 20, 40, 20);  // no width, no height
  EXPECT_EQ(form->StatusBoxTexts().Scale, "% 0,0");
  form->PageView->MouseIsDown = false;
  form->PageView->GroupFrameValid() = false;
}

// Opening the tool-bar menu checks the bars that show, floating ones too;
// an item shows or hides its bar.
TEST_F(DesignerMenus, ToolBarMenu) {
  Open();
  form->Panel3->SetShown(false);
  form->Panel5->FloatAt(300, 300);
  form->Panel5->SetShown(true);
  form->Panel1->FloatAt(200, 200);
  form->Panel1->SetShown(false);
  form->N37Click();
  struct TCase {
    QAction* Item;
    bool Checked;
  } cases[] = {{form->Pan1, false}, {form->Pan2, true},  {form->Pan3, false}, {form->Pan4, true},
               {form->Pan6, true},  {form->Pan5, form->IsInspectorVisible()},
               {form->Pan8, form->FieldsToolWindow() != nullptr}};
  for (const TCase& c : cases) EXPECT_EQ(c.Item->isChecked(), c.Checked) << c.Item->objectName().toStdString();
  EXPECT_EQ(form->Pan7->isChecked(), form->Panel6->IsShown());
  form->Pan3->trigger();
  EXPECT_TRUE(form->Panel3->IsShown());
  EXPECT_EQ(form->Panel3->Dock(), form->OstraDock1);
  form->Pan6->trigger();  // the floating alignment palette
  EXPECT_FALSE(form->Panel5->IsShown());
  EXPECT_TRUE(form->Panel5->IsFloat());
  form->Pan1->trigger();
  EXPECT_TRUE(form->Panel1->IsShown());
  // The insert-fields item opens and closes the insert-fields window.
  form->ShowFieldsTool(false);
  form->N37Click();
  EXPECT_FALSE(form->Pan8->isChecked());
  form->Pan8->trigger();
  ASSERT_NE(form->FieldsToolWindow(), nullptr);
  form->N37Click();
  EXPECT_TRUE(form->Pan8->isChecked());
  form->Pan8->trigger();
  EXPECT_EQ(form->FieldsToolWindow(), nullptr);
}

// Items paired with a button show its glyph, in its disabled look while the
// item is disabled; pictures of the menus.
TEST_F(DesignerMenus, MenuGlyphs) {
  Open();
  ASSERT_FALSE(form->UndoB->isEnabled());
  ASSERT_FALSE(form->N46->isEnabled());
  auto picture = [](TvrSpeedButton* b, bool enabled) {
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    b->DrawGlyph(p, 0, 0, enabled);
    return img;
  };
  const QImage disabledIcon =
      form->N46->icon().pixmap(16, 16, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(disabledIcon, picture(form->UndoB, false));
  EXPECT_NE(disabledIcon, picture(form->UndoB, true));
  for (auto [item, button] : {std::pair{form->N39, form->FileBtn4}, {form->N11, form->CutB}, {form->N32, form->ZB1},
                              {form->N44, form->PgB3}}) {
    SCOPED_TRACE(item->objectName().toStdString());
    EXPECT_FALSE(item->icon().isNull());
    EXPECT_EQ(item->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              picture(button, true));
  }
  // The fixed metrics: items 19 high, separators 10.
  form->EditMenu->popup(QPoint(0, 0));
  QApplication::processEvents();
  EXPECT_EQ(form->EditMenu->actionGeometry(form->N46).height(), 19);
  EXPECT_EQ(form->EditMenu->actionGeometry(form->EditMenu->actions()[2]).height(), 10);
  form->EditMenu->grab().save(QString::fromStdString(ShotPath("designer-edit-menu")));
  form->EditMenu->hide();
  form->N37->popup(QPoint(0, 0));
  form->N37Click();
  QApplication::processEvents();
  form->N37->grab().save(QString::fromStdString(ShotPath("designer-toolbars-menu")));
  form->N37->hide();
}

// Where a picture shows in an image: the offsets at which every opaque
// pixel of the glyph is black in the image.
int GlyphPlaces(const QImage& image, const QPixmap& glyph) {
  const QImage g = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
  const QImage img = image.convertToFormat(QImage::Format_RGB32);
  int places = 0;
  for (int y = 0; y + g.height() <= img.height(); ++y)
    for (int x = 0; x + g.width() <= img.width(); ++x) {
      bool all = true;
      for (int gy = 0; gy < g.height() && all; ++gy)
        for (int gx = 0; gx < g.width() && all; ++gx)
          if (qAlpha(g.pixel(gx, gy)) == 255 && (img.pixel(x + gx, y + gy) & 0xFFFFFF) != 0) all = false;
      places += all;
    }
  return places;
}

// A checked item shows the tick, in an exclusive group the dot, where other
// items show their buttons' glyphs; an unchecked item shows neither.
TEST_F(DesignerMenus, CheckedItemsShowTheCheckGlyphs) {
  Open();
  const QPixmap& tick = TDesignerMenuStyle::CheckGlyph(false);
  const QPixmap& dot = TDesignerMenuStyle::CheckGlyph(true);
  ASSERT_GT(GlyphPlaces(tick.toImage(), tick), 0);
  form->Panel3->SetShown(false);
  form->N37->popup(QPoint(0, 0));
  form->N37Click();
  QApplication::processEvents();
  ASSERT_TRUE(form->Pan2->isChecked());
  ASSERT_FALSE(form->Pan3->isChecked());
  const QImage menu = form->N37->grab().toImage();
  menu.save(QString::fromStdString(ShotPath("designer-toolbars-menu-checks")));
  EXPECT_EQ(GlyphPlaces(menu.copy(form->N37->actionGeometry(form->Pan2)), tick), 1);
  EXPECT_EQ(GlyphPlaces(menu.copy(form->N37->actionGeometry(form->Pan3)), tick), 0);
  form->N37->hide();
  // Items of an exclusive group, in a menu of the designer's style.
  QMenu units;
  units.setStyle(form->N37->style());
  QActionGroup group(&units);
  group.setExclusive(true);
  QAction* first = units.addAction("Pixels");
  QAction* second = units.addAction("Millimetres");
  for (QAction* a : {first, second}) {
    a->setCheckable(true);
    group.addAction(a);
  }
  second->setChecked(true);
  units.popup(QPoint(0, 0));
  QApplication::processEvents();
  const QImage radio = units.grab().toImage();
  radio.save(QString::fromStdString(ShotPath("designer-menu-radio")));
  EXPECT_EQ(GlyphPlaces(radio.copy(units.actionGeometry(second)), dot), 1);
  EXPECT_EQ(GlyphPlaces(radio.copy(units.actionGeometry(first)), dot), 0);
  units.hide();
}

// The ruler dialog from a ruler's double click: on OK the corner takes the
// corner's look, both rulers the top one's and its scale direction; Cancel
// leaves them.
TEST_F(DesignerMenus, RulerDialog) {
  Open();
  const TRulerLook before = form->RsRulerTop->Look;
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    form->RulerDialog = [ok](TRulerLook& ruler, TRulerLook& corner) {
      ruler.FontSize = 14;
      ruler.ScaleDir = kScaleReversed;
      ruler.HairLineStyle = kHairLineBlock;
      corner.Color = clRed;
      return ok;
    };
    form->RsRulerLeft->OnDblClick();
    if (!ok) {
      EXPECT_EQ(form->RsRulerTop->Look, before);
      EXPECT_EQ(form->RsRulerLeft->Look, before);
      continue;
    }
    EXPECT_EQ(form->RsRulerTop->Look.FontSize, 14);
    EXPECT_EQ(form->RsRulerLeft->Look.FontSize, 14);
    EXPECT_EQ(form->RsRulerLeft->Look.ScaleDir, kScaleReversed);
    EXPECT_EQ(form->RsRulerTop->HairLineStyle, kHairLineBlock);
    EXPECT_EQ(form->RsRulerCornerTop->Look.Color, clRed);
    EXPECT_EQ(form->RsRulerCornerTop->Look.ScaleDir, kScaleReversed);
    EXPECT_NE(form->RsRulerTop->Look.Color, clRed);
  }
  // What the dialog set reaches the registry when the window goes.
  form.reset();
  Engine().CurDesigner = nullptr;
  const TRulerLook stored = TDesignerSettings::ReadRulerSettings();
  EXPECT_EQ(stored.FontSize, 14);
  EXPECT_EQ(stored.ScaleDir, kScaleReversed);
  EXPECT_EQ(stored.HairLineStyle, kHairLineBlock);
}

// The options dialog's mapping: the window's values into the controls, and
// back on OK; the page position stays 3 whatever the buttons say; a grid
// other than 4, 8 or 18 presses no button and becomes 18 when confirmed.
TEST_F(DesignerMenus, OptionsMapping) {
  Open();
  form->SetUnits(kUnitsInches);
  form->SetGridSize(12);
  auto o = form->OptionsFromWindow();
  EXPECT_TRUE(o.RB10);  // page position 3
  EXPECT_FALSE(o.RB9 || o.RB11);
  EXPECT_FALSE(o.RB1 || o.RB2 || o.RB3);
  EXPECT_TRUE(o.RB8);
  EXPECT_EQ(o.CB3, !form->GrayButtons);
  int shown = 0;
  form->DesignerOptionsDialog = [&](TDesignerForm::TDesignerOptionValues& v) {
    ++shown;
    v.RB11 = true;
    v.RB10 = false;
    return true;
  };
  form->N14Click();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(form->GridStepX, 18);
  EXPECT_EQ(form->PagePosition, 3);
  EXPECT_EQ(form->Units, kUnitsInches);
  // Each control onto its field.
  form->DesignerOptionsDialog = [](TDesignerForm::TDesignerOptionValues& v) {
    v = {};
    v.CB1 = false, v.CB2 = false, v.CB3 = false, v.CB4 = true, v.CB5 = false, v.CB6 = true, v.CB7 = true;
    v.CB8 = true, v.CB9 = true, v.RB2 = true, v.RB7 = true;
    return true;
  };
  form->N14Click();
  EXPECT_FALSE(form->ShowGrid);
  EXPECT_FALSE(form->GridAlign);
  EXPECT_TRUE(form->GrayButtons);
  EXPECT_TRUE(form->EditAfterInsert);
  EXPECT_FALSE(Engine().ShowBandTitles);
  EXPECT_TRUE(form->ShowContentsWhileMoving);
  EXPECT_TRUE(OstraLocalize().LocalizedPropNames);
  EXPECT_TRUE(form->DisableUndo);
  EXPECT_TRUE(form->SyntaxHighlight);
  EXPECT_NE(dynamic_cast<TvrEditorForm*>(form->MemoEditor.get()), nullptr);
  EXPECT_EQ(form->GridStepX, 8);
  EXPECT_EQ(form->Units, kUnitsMillimetres);
  OstraLocalize().LocalizedPropNames = false;
  // Cancel changes nothing.
  form->DesignerOptionsDialog = [](TDesignerForm::TDesignerOptionValues& v) {
    v.RB1 = true;
    return false;
  };
  form->N14Click();
  EXPECT_EQ(form->GridStepX, 8);
}

// A fresh user's first run, and what a window writes when it goes; a window
// that never ran writes nothing.
TEST_F(DesignerMenus, SettingsReadAtARunAndWrittenAtTheEnd) {
  {
    TDesignerForm never(true);
  }
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(AnsiString(TDesignerSettings::kRoot) + "\\" + TDesignerSettings::kDesignerSection, false));
  form = std::make_unique<TDesignerForm>(true);
  Engine().CurDesigner = form.get();
  form->show();
  QApplication::processEvents();
  EXPECT_EQ(form->GridStepX, 4);
  EXPECT_TRUE(form->ShowGrid);
  EXPECT_TRUE(form->GridAlign);
  EXPECT_EQ(form->Units, kUnitsPixels);
  EXPECT_TRUE(form->EditAfterInsert);
  EXPECT_TRUE(form->ShowContentsWhileMoving);
  EXPECT_TRUE(form->SyntaxHighlight);
  EXPECT_EQ(form->PagePosition, 3);
  EXPECT_TRUE(Engine().ShowBandTitles);
  EXPECT_TRUE(form->RsRulerTop->Look.Flat);
  EXPECT_EQ(form->RsRulerTop->Look.FontName, "Arial");
  EXPECT_EQ(form->RsRulerTop->Look.FontSize, 10);
  EXPECT_EQ(form->RsRulerTop->Look.Color, clActiveBorder);
  form->SetUnits(kUnitsMillimetres);
  form->SetGridSize(18);
  form->SetShowGrid(false);
  form->DisableUndo = true;
  form.reset();
  Engine().CurDesigner = nullptr;
  const TDesignerState s = TDesignerSettings::ReadSettings();
  EXPECT_EQ(s.Units, kUnitsMillimetres);
  EXPECT_EQ(s.GridStepX, 18);
  EXPECT_FALSE(s.ShowGrid);
  EXPECT_TRUE(s.DisableUndo);
  EXPECT_EQ(s.InspectorSplitPos, kStoredSplitPosDefault);
}

}  // namespace
}  // namespace vr::testing

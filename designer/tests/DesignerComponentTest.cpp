// The designer component and the routines the window and its surface share:
// one component per process, the band order, the topmost selected object,
// colour glyphs.
#include <QImage>

#include "designer/host/TReportComp.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "output/TvrOLEExcelExport.h"
#include "platform/rtl/Exceptions.h"

namespace vr::testing {
namespace {

TEST(DesignerComponent, OneAtATime) {
  ASSERT_EQ(DesignerComponent(), nullptr);
  {
    TvrDesigner first;
    EXPECT_EQ(DesignerComponent(), &first);
    EXPECT_TRUE(first.CloseQuery);
    EXPECT_TRUE(first.HideDisabledButtons);
    try {
      TvrDesigner second;
      ADD_FAILURE() << "a second component was made";
    } catch (const EComponentError& e) {
      EXPECT_STREQ(e.what(), "You already have one TvrDesigner component");
    }
    EXPECT_EQ(DesignerComponent(), &first);  // the first stays registered
  }
  EXPECT_EQ(DesignerComponent(), nullptr);
  TComponent owner;
  auto* again = new TvrDesigner(&owner);  // freed by its owner
  EXPECT_EQ(DesignerComponent(), again);
  owner.DestroyComponents();
  EXPECT_EQ(DesignerComponent(), nullptr);
}

// The registrar's vrDesigner1 is the process's designer component. A
// window made for a report of no host saves through the component's
// OnSaveReport when it has one, else itself (no target).
TEST(DesignerComponent, TheRegistrarsComponentAndTheSaveTargetOfAReportOfNoHost) {
  ASSERT_EQ(DesignerComponent(), nullptr);
  TvrReport plain;
  EXPECT_FALSE(DesignerSaveTarget(&plain));
  {
    TReportComp registrar;
    ASSERT_TRUE(registrar.vrDesigner1);
    EXPECT_EQ(DesignerComponent(), registrar.vrDesigner1);
    EXPECT_EQ(registrar.vrDesigner1->Name(), "vrDesigner1");
    // The registrar's own event hands a save to the main window's bridge;
    // with no main window nothing is written.
    ASSERT_TRUE(registrar.vrDesigner1->OnSaveReport);
    {
      AnsiString name = "orders";
      bool saved = false;  // as the window starts a save
      const TSaveReportEvent target = DesignerSaveTarget(&plain);
      ASSERT_TRUE(target);
      target(&plain, name, false, saved);
      EXPECT_FALSE(saved);
    }
    AnsiString asked;
    registrar.vrDesigner1->OnSaveReport = [&](TvrReport* r, AnsiString& name, bool saveAs, bool& saved) {
      EXPECT_EQ(r, &plain);
      EXPECT_TRUE(saveAs);
      asked = name;
      saved = true;
    };
    const TSaveReportEvent target = DesignerSaveTarget(&plain);
    ASSERT_TRUE(target);
    AnsiString name = "orders";
    bool saved = false;
    target(&plain, name, true, saved);
    EXPECT_TRUE(saved);
    EXPECT_EQ(asked, "orders");
  }
  EXPECT_EQ(DesignerComponent(), nullptr);
}

// The registrar's workbook filter writes plain cells: every part of the
// cells' look is off.
TEST(DesignerComponent, TheRegistrarsWorkbookFilterHasTheCellLookOff) {
  TReportComp registrar;
  ASSERT_TRUE(registrar.vrOLEExcelExport1);
  const TExcelCellLook& look = registrar.vrOLEExcelExport1->CellsLook;
  EXPECT_FALSE(look.Align || look.FillColor || look.FontColor || look.FontName || look.FontSize || look.FontStyle);
  EXPECT_TRUE(TvrOLEExcelExport().CellsLook.FontName) << "a filter of its own keeps the look";
}

class DesignerRoutines : public TDesignerWindowTest {};

TEST_F(DesignerRoutines, OrderBandsPutsBandsBelowWithOverlayFirstAndCrossBandsOnTop) {
  Memo("Text1", 0, 0, 10, 10);
  Band("BandA", btMasterData, 100, 20);
  Memo("Text2", 0, 0, 10, 10);
  Band("Overlay", btOverlay, 0, 400);
  Band("Cross", btCrossHeaderBand, 200, 20);
  Band("BandB", btDetailData, 300, 20);
  Open();  // making the page current orders it
  std::vector<std::string> names;
  for (int i = 0; i < page->ObjectList.Count(); ++i) names.push_back(page->ObjectList[i]->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Overlay", "BandA", "BandB", "Cross", "Text1", "Text2"}));
}

TEST_F(DesignerRoutines, TopSelectedIndex) {
  std::vector<TvrView*> v;
  for (int i = 0; i < 7; ++i) v.push_back(Memo("M" + std::to_string(i), 10 * i, 0, 5, 5));
  Open();
  EXPECT_EQ(TopSelectedIndex(), 6);
  Select({v[2], v[5]});
  EXPECT_EQ(TopSelectedIndex(), 5);
  page->ClearObjects();
  EXPECT_EQ(TopSelectedIndex(), -1);
}

TEST_F(DesignerRoutines, SelectionRegionCoversTheWidenedSelection) {
  TvrMemoView* a = Memo("A", 100, 100, 50, 20);
  TvrMemoView* b = Memo("B", 300, 100, 50, 20);
  Memo("C", 500, 100, 50, 20);
  Open();
  Select({a, b});
  CaptureSelectionRegion();
  const TRegion& r = SelectionRegion();
  EXPECT_TRUE(r.Contains({95, 95}));
  EXPECT_TRUE(r.Contains({355, 125}));
  EXPECT_FALSE(r.Contains({520, 110}));
  EXPECT_FALSE(ChangePending());
}

TEST(ColorGlyph, NoneDrawsTheFaceBar) {
  QImage strip(64, 16, QImage::Format_RGB32);
  strip.fill(QColor(0, 0, 0));
  for (int x = 32; x < 64; ++x) strip.setPixel(x, 13, qRgb(255, 0, 0));  // cell 1's colour bar
  const QImage none = ColorGlyphImage(strip, clNone, 1);
  const QImage teal = ColorGlyphImage(strip, clTeal, 1);
  const QImage cell0 = ColorGlyphImage(strip, clNone, 0);
  const QRgb face = ToQColor(clBtnFace).rgb() & 0xFFFFFF;
  for (int x = 1; x <= 14; ++x) {
    EXPECT_EQ(none.pixel(x, 13) & 0xFFFFFF, face) << x;
    EXPECT_EQ(teal.pixel(x, 13) & 0xFFFFFF, 0x008080u) << x;  // red became the colour, no bar
  }
  EXPECT_EQ(none.pixel(0, 13) & 0xFFFFFF, 0xFFFFFFu & ToQColor(clNone).rgb());
  EXPECT_EQ(teal.pixel(20, 13) & 0xFFFFFF, 0x008080u);
  EXPECT_EQ(cell0.pixel(20, 13) & 0xFFFFFF, 0u);  // cell 0 is black there
}

}  // namespace
}  // namespace vr::testing

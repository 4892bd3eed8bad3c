// The page surface: handles, toggling, grid, margins and columns, the
// painting order and region, dialog pages. Checked on the surface's own
// buffer, drawn by the real objects through the engine's canvas.
#include <QImage>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>

#include "designer/tests/DesignerWindowTestStart.h"

namespace vr::testing {
namespace {

class PageSurface : public TDesignerWindowTest {};

struct THandleCase {
  const char* Name;
  int Selected;       // how many of the two objects
  int Width, Height;  // of the first object
  int Blobs;          // handle dots expected
  bool Teal;          // a teal corner handle expected
};

TEST_F(PageSurface, HandlesPerSelection) {
  const THandleCase cases[] = {
      {"one object of size", 1, 80, 40, 8, false},
      {"two objects: corners, one teal", 2, 80, 40, 8, true},
      {"zero width, alone", 1, 0, 40, 2, false},
      {"zero height, alone", 1, 80, 0, 2, false},
  };
  for (const THandleCase& c : cases) {
    SCOPED_TRACE(c.Name);
    page->ClearObjects();
    TvrMemoView* a = Memo("MemoA", 100, 100, c.Width, c.Height);
    TvrMemoView* b = Memo("MemoB", 300, 300, 60, 30);
    Open();
    const QImage before = Buffer();
    if (c.Selected == 1) Select({a});
    else Select({a, b});
    std::set<QRgb> colours;
    EXPECT_EQ(ChangedBlobs(before, Buffer(), &colours), c.Blobs);
    // White exclusive-or over the white page leaves black; teal leaves
    // its complement.
    EXPECT_TRUE(colours.count(0x000000));
    EXPECT_EQ(colours.count(0xFF7F7F) > 0, c.Teal);
    form.reset();
    Engine().CurDesigner = nullptr;
  }
}

TEST_F(PageSurface, ToggleTwiceLeavesTheBufferAsItWas) {
  TvrMemoView* a = Memo("MemoA", 40, 40, 120, 40);
  a->Memo.Add("Text");
  a->FrameTyp = frAll;
  TvrMemoView* b = Memo("MemoB", 150, 60, 80, 80);
  Open(true);
  Select({a, b});
  const QImage shown = Buffer();
  for (int mode : {1, 2}) {
    form->PageView->DrawSelectionMarks(mode);
    EXPECT_NE(Buffer(), shown) << mode;
    form->PageView->DrawSelectionMarks(mode);
    EXPECT_EQ(Buffer(), shown) << mode;
  }
  for (auto mark : {&TvrDesignerPage::XorFrame, &TvrDesignerPage::XorLine, &TvrDesignerPage::LinePreview}) {
    (form->PageView->*mark)(Rect(30, 30, 200, 90));
    EXPECT_NE(Buffer(), shown);
    (form->PageView->*mark)(Rect(30, 30, 200, 90));
    EXPECT_EQ(Buffer(), shown);
  }
}

TEST_F(PageSurface, GridPoints) {
  struct TGridCase {
    int Step;
  } cases[] = {{4}, {8}, {18}};
  for (const TGridCase& c : cases) {
    SCOPED_TRACE(c.Step);
    Open(true);
    form->SetGridSize(c.Step);
    const QImage img = Buffer();
    int wrong = 0;
    for (int y = 200; y < 300; ++y)
      for (int x = 200; x < 300; ++x) {
        const bool point = x % c.Step == 0 && y % c.Step == 0;
        const QRgb want = point ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        if ((img.pixel(x, y) & 0xFFFFFF) != (want & 0xFFFFFF)) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
    form.reset();
    Engine().CurDesigner = nullptr;
  }
}

TEST_F(PageSurface, ColumnWidthIsStoredAndGuidesDrawn) {
  page->UseMargins = 0xFFFF;
  page->pgMargins = {10, 10, page->PrnInfo.PageWidth - 610, 10};
  page->ColCount = 3;
  page->ColGap = 20;
  Open();
  EXPECT_EQ(page->LeftLimit(), 10);
  EXPECT_EQ(page->RightLimit(), 610);
  EXPECT_EQ(page->ColWidth, 186);
  // The margin frame and the guides are grey; the second column starts at
  // 10 + 186 + 20.
  const QImage img = Buffer();
  EXPECT_EQ(img.pixel(10, 300) & 0xFFFFFF, 0x808080u);
  bool guide = false;
  for (int y = 100; y < 140; ++y) guide = guide || (img.pixel(216, y) & 0xFFFFFF) == 0x808080u;
  EXPECT_TRUE(guide);
}

// A template may hold any count of page columns: the guides are drawn for
// the columns that start on the page, and the window opens at once.
TEST_F(PageSurface, APageOfABillionColumnsDrawsTheGuidesThePageShows) {
  page->UseMargins = 0xFFFF;
  page->pgMargins = {10, 10, page->PrnInfo.PageWidth - 610, 10};
  page->ColCount = 1000000000;
  page->ColGap = 20;
  const auto start = std::chrono::steady_clock::now();
  Open();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(page->ColCount, 1000000000);  // the template's value is kept as it is
  const QImage img = Buffer();
  EXPECT_EQ(img.pixel(10, 300) & 0xFFFFFF, 0x808080u);
}

// An object far larger than the page, with text far taller than it: its
// picture is made of what the page shows, not of the whole object (12,000
// pixels square, 576 MB), and no glyph picture is made of letters 2,000
// pixels high; the text is still drawn.
TEST_F(PageSurface, AnObjectAndTextFarLargerThanThePageTakeNoMoreThanThePage) {
  TvrMemoView* huge = Memo("Huge", 0, 0, 12000, 12000);
  huge->Memo.Add("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  huge->Font.Size = 1500;  // 2,000 pixels
  auto peakKb = [] {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
  };
  const long before = peakKb();
  const auto start = std::chrono::steady_clock::now();
  Open();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_LT(peakKb() - before, 300L * 1024);
  // The top of the "A" fills part of the page's top left.
  const QImage img = Buffer();
  int dark = 0;
  for (int y = 0; y < std::min(img.height(), 700); y += 4)
    for (int x = 0; x < std::min(img.width(), 700); x += 4) dark += (img.pixel(x, y) & 0xFFFFFF) == 0;
  EXPECT_GT(dark, 100);
}

TEST_F(PageSurface, PaintObjectsUpToAnIndexInsideARegion) {
  // Eight filled objects in a row, each overlapping the next by 10 pixels.
  std::vector<TvrMemoView*> views;
  for (int i = 0; i < 8; ++i) {
    TvrMemoView* v = Memo("Memo" + std::to_string(i + 1), 10 + 30 * i, 100, 40, 40);
    v->FillColor = RGB(0, 0, 200);
    views.push_back(v);
  }
  Open();
  for (TvrMemoView* v : views) v->FillColor = RGB(0, 200, 0);
  form->PageView->PaintObjects(5, TRegion(Rect(0, 0, 400, 400)));
  const QImage img = Buffer();
  auto at = [&](int x) { return img.pixel(x, 120) & 0xFFFFFF; };
  const QRgb oldBlue = 0x0000C8, newGreen = 0x00C800;  // as QRgb: 0xRRGGBB
  EXPECT_EQ(at(10 + 30 * 0 + 5), newGreen);   // object 0, repainted
  EXPECT_EQ(at(10 + 30 * 5 + 5), newGreen);   // object 5, repainted
  EXPECT_EQ(at(10 + 30 * 5 + 35), oldBlue);   // 5 under 6: 6 keeps its area
  EXPECT_EQ(at(10 + 30 * 6 + 15), oldBlue);   // object 6 not painted
  EXPECT_EQ(at(10 + 30 * 7 + 25), oldBlue);   // object 7 not painted
  // Outside the region nothing changes.
  for (TvrMemoView* v : views) v->FillColor = RGB(200, 0, 0);
  form->PageView->PaintObjects(kPaintAllObjects, TRegion(Rect(0, 0, 50, 400)));
  EXPECT_EQ(Buffer().pixel(15, 120) & 0xFFFFFF, 0xC80000u);
  EXPECT_EQ(Buffer().pixel(10 + 30 * 5 + 5, 120) & 0xFFFFFF, newGreen);
}

// Objects on a band keep their place above it through repaint after
// repaint, and a changed object is drawn anew.
TEST_F(PageSurface, RepaintsKeepObjectsAboveBandsAndFollowChanges) {
  Band("Data", btMasterData, 100, 40);
  TvrMemoView* m = Memo("Memo1", 60, 110, 200, 20);
  m->Memo.Add("Amount due");
  Open();
  auto inkIn = [](const QImage& img, QRect r) {
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (qGray(img.pixel(x, y)) < 100) ++ink;
    return ink;
  };
  const QRect text(62, 112, 196, 16);
  form->RedrawPage();
  const QImage once = Buffer();
  form->RedrawPage();
  EXPECT_EQ(Buffer(), once);
  EXPECT_GT(inkIn(once, text), 20);
  m->Memo.Clear();
  m->Memo.Add("-");
  form->RedrawPage();
  EXPECT_LT(inkIn(Buffer(), text), inkIn(once, text));
}

TEST_F(PageSurface, DialogPageHasItsColourAndNoMargins) {
  TvrPage& dialog = report->Pages.Add();
  dialog.PageType = ptDialogPage;
  dialog.Color = RGB(10, 120, 200);
  dialog.UseMargins = 0xFFFF;
  Open();
  form->SetCurPage(1);
  ASSERT_TRUE(form->DialogForm);
  EXPECT_EQ(form->PageView->parentWidget(), static_cast<QWidget*>(form->DialogForm));
  const QImage img = Buffer();
  const QRgb colour = qRgb(10, 120, 200) & 0xFFFFFF;
  int other = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) != colour) ++other;
  EXPECT_EQ(other, 0);
  // Back on the report page the form goes and the surface is white again.
  form->SetCurPage(0);
  EXPECT_FALSE(form->DialogForm);
  EXPECT_EQ(Buffer().pixel(300, 300) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(PageSurface, UnlimitedHeightIsThreePages) {
  Open();
  const int h = page->PrnInfo.PageHeight;
  EXPECT_EQ(form->PageView->height(), h);
  form->UnlimitedHeight = true;
  form->PageView->LayoutPage();
  EXPECT_EQ(form->PageView->height(), 3 * h);
  EXPECT_EQ(form->PageView->Buffer().height(), 3 * h);
}

TEST_F(PageSurface, ScriptAndHighlightMarks) {
  TvrMemoView* scripted = Memo("Scripted", 50, 50, 80, 40);
  scripted->Script.Add("begin end");
  TvrMemoView* highlighted = Memo("Highlighted", 250, 50, 80, 40);
  highlighted->HighlightStr = "Value > 0";
  TvrMemoView* plain = Memo("Plain", 450, 50, 80, 40);
  Open();
  const QImage img = Buffer();
  auto marked = [&](int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFFu; };
  EXPECT_TRUE(marked(50 + 1 + 4, 50 + 1 + 5));    // script mark at (Left + 1, Top + 1)
  EXPECT_FALSE(marked(250 + 1 + 4, 50 + 1 + 5));  // none without a script
  EXPECT_TRUE(marked(250 + 1 + 3, 50 + 10 + 3));  // highlight mark 10 below the top
  EXPECT_FALSE(marked(450 + 1 + 3, 50 + 10 + 3));
  (void)plain;
}

}  // namespace
}  // namespace vr::testing

// The grid of the table exports over real text and picture objects, its
// preparation's progress, and the page-range rule they share.
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>

#include "engine/TvrMemoView.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrProgress.h"
#include "objects/TOstraMoneyView.h"
#include "objects/TvrBarCodeView.h"
#include "output/TvrIEMatrix.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Exceptions.h"

namespace vr {
namespace {

struct IEMatrixTest : ::testing::Test {
  TvrMemoView& Memo(int x, int y, int w, int h, const AnsiString& text = "t", int frame = 0) {
    auto v = std::make_unique<TvrMemoView>();
    v->SetBounds(x, y, w, h);
    v->Memo.SetText(text);
    v->FrameTyp = static_cast<uint16_t>(frame);
    views.push_back(std::move(v));
    return static_cast<TvrMemoView&>(*views.back());
  }
  TvrPictureView& Picture(int x, int y, int w, int h) {
    auto v = std::make_unique<TvrPictureView>();
    v->SetBounds(x, y, w, h);
    views.push_back(std::move(v));
    return static_cast<TvrPictureView&>(*views.back());
  }
  // The objects shown, cell by cell, as one text per row ('.' for none).
  std::string Cells() const {
    std::string s;
    for (int y = 0; y + 1 < m.Height(); ++y) {
      for (int x = 0; x + 1 < m.Width(); ++x) {
        const int id = m.GetCell(x, y);
        s += id < 0 ? '.' : static_cast<char>('0' + id);
      }
      s += '|';
    }
    return s;
  }

  std::vector<std::unique_ptr<TvrView>> views;
  TvrIEMatrix m;
};

TEST_F(IEMatrixTest, SameRectangleTwiceShowsOnlyTheLaterObject) {
  m.AddObject(Memo(10, 10, 50, 20, "first"));
  m.AddObject(Memo(10, 10, 50, 20, "second"));
  m.Prepare();
  EXPECT_EQ(m.Width(), 2);
  EXPECT_EQ(m.Height(), 2);
  EXPECT_EQ(m.GetCell(0, 0), 1);
  EXPECT_EQ(m.GetCell(-1, 0), -1);
  EXPECT_EQ(m.GetCell(m.Width(), 0), -1);
  EXPECT_EQ(m.GetObjectById(2), nullptr);
}

TEST_F(IEMatrixTest, PartlyCoveredTextIsCutIntoPiecesKeepingItsOwnEdges) {
  // A framed text 0..100 x 0..30 with a picture over its middle third.
  m.AddObject(Memo(0, 0, 90, 30, "under", frAll));
  m.AddObject(Picture(30, 10, 30, 10));
  m.Prepare();
  // Columns 0,30,60,90; rows 0,10,20,30. Pieces, each as wide as the run it
  // starts and as tall as the rows below carry it: 2 (the top strip), 3 and
  // 4 (left and right of the picture, down to the bottom), 5 (under it).
  EXPECT_EQ(Cells(), "222|314|354|");
  TvrIEMObject* top = m.GetObjectById(2);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(Trim(top->Memo.Text()), "under");
  EXPECT_TRUE(m.GetObjectById(3)->Memo.Empty());
  EXPECT_TRUE(m.GetObjectById(5)->IsText);
  EXPECT_EQ(top->Style->FrameTyp, frTop | frLeft | frRight);
  EXPECT_EQ(m.GetObjectById(3)->Style->FrameTyp, frLeft | frBottom);
  EXPECT_EQ(m.GetObjectById(4)->Style->FrameTyp, frRight | frBottom);
  EXPECT_EQ(m.GetObjectById(5)->Style->FrameTyp, frBottom);
  int x, y, dx, dy;
  m.GetObjectPos(5, x, y, dx, dy);
  EXPECT_EQ((std::vector<int>{x, y, dx, dy}), (std::vector<int>{1, 2, 1, 1}));
  EXPECT_FALSE(m.GetObjectById(1)->IsText);
  ASSERT_NE(m.GetObjectById(1)->Image, nullptr);
  EXPECT_EQ(m.GetObjectById(1)->Image->Width(), 31);
}

TEST_F(IEMatrixTest, CloseEdgesMergeOntoTheLargerOneWithinTheTolerance) {
  // Right edges at 9 and 10 (one pixel apart), at tolerance 1 one boundary
  // at 10; at tolerance 0.5 and 0 two.
  struct Case {
    TvrIEMValue Inaccuracy;
    int Width;
  };
  for (const Case c : {Case{1.0L, 2}, Case{0.5L, 3}, Case{0.0L, 3}}) {
    TvrIEMatrix mm;
    mm.Inaccuracy = c.Inaccuracy;
    TvrMemoView a, b;
    a.SetBounds(0, 0, 10, 10);
    b.SetBounds(0, 20, 9, 10);
    mm.AddObject(a);
    mm.AddObject(b);
    mm.Prepare();
    ASSERT_EQ(mm.Width(), c.Width) << static_cast<double>(c.Inaccuracy);
    EXPECT_EQ(static_cast<double>(mm.GetXPosById(mm.Width() - 1)), 10.0);
    int x, y, dx, dy;
    mm.GetObjectPos(1, x, y, dx, dy);
    EXPECT_EQ(dx, c.Width == 2 ? 1 : 1);
  }
}

TEST_F(IEMatrixTest, EdgesMetOutOfOrderAndRunsOfCloseOnesGiveOrderedBoundaries) {
  // Rows 20 pixels apart, given from the top down or with two of them last
  // (the edges then end out of order), and right edges at 8, 9 and 10: a
  // run one pixel apart at tolerance 1 that collapses onto 10.
  for (const bool late : {false, true}) {
    TvrIEMatrix mm;
    mm.Inaccuracy = 1.0;
    std::vector<int> tops;
    for (int row = 0; row < 40; ++row) tops.push_back(row * 20);
    if (late) std::rotate(tops.begin() + 3, tops.begin() + 5, tops.end());
    for (int top : tops) mm.AddObject(Memo(0, top, 8 + top / 20 % 3, 20));
    mm.Prepare();
    ASSERT_EQ(mm.Height(), 41) << late;
    for (int y = 0; y < mm.Height(); ++y) ASSERT_EQ(static_cast<double>(mm.GetYPosById(y)), 20.0 * y) << late;
    ASSERT_EQ(mm.Width(), 2) << late;
    EXPECT_EQ(static_cast<double>(mm.GetXPosById(1)), 10.0);
    for (int id = 0; id < mm.ObjectsCount(); ++id) {
      int x, y, dx, dy;
      mm.GetObjectPos(id, x, y, dx, dy);
      EXPECT_EQ((std::vector<int>{x, y, dx, dy}), (std::vector<int>{0, tops[static_cast<size_t>(id)] / 20, 1, 1}));
    }
  }
}

TEST_F(IEMatrixTest, TallGapsAreSplitAtTheLargestCellHeight) {
  m.MaxCellHeight = 535.79L;
  m.AddObject(Memo(0, 0, 10, 1200));
  m.Prepare();
  ASSERT_EQ(m.Height(), 4);
  EXPECT_NEAR(static_cast<double>(m.GetYPosById(1)), 535.79, 1e-9);
  EXPECT_NEAR(static_cast<double>(m.GetYPosById(2)), 1071.58, 1e-9);
  int x, y, dx, dy;
  m.GetObjectPos(0, x, y, dx, dy);
  EXPECT_EQ(dy, 3);
}

TEST_F(IEMatrixTest, TransparentTextTakesTheFillOfWhatLiesBeneath) {
  TvrMemoView& back = Memo(0, 0, 100, 50, "");
  back.FillColor = 0x00FFFF;
  m.AddObject(back);
  m.AddObject(Memo(10, 10, 20, 10, "on"));
  m.AddObject(Memo(200, 0, 20, 10, "alone"));
  m.Prepare();
  EXPECT_EQ(m.GetObjectById(1)->Style->FillColor, 0x00FFFF);
  EXPECT_EQ(m.GetObjectById(2)->Style->FillColor, clNone);
}

TEST_F(IEMatrixTest, ZeroWidthPictureIsOnePixelAndZeroWidthTextHasNoCell) {
  m.AddObject(Picture(0, 0, 0, 10));
  m.AddObject(Memo(50, 0, 0, 10));
  m.Prepare();
  TvrIEMObject* pic = m.GetObjectById(0);
  EXPECT_EQ(static_cast<double>(pic->Width), 1.0);
  EXPECT_EQ(pic->Image->Width(), 2);
  int x, y, dx, dy;
  m.GetObjectPos(1, x, y, dx, dy);
  EXPECT_EQ(dx, 0);
  for (int cx = 0; cx < m.Width(); ++cx) EXPECT_NE(m.GetCell(cx, 0), 1);
}

// A barcode takes its symbol's length while it draws: its picture and its
// place in the grid are as wide as the drawn symbol, not its stored width.
TEST_F(IEMatrixTest, AnObjectThatSizesItselfWhileDrawingGetsAWholePicture) {
  auto bar = std::make_unique<TvrBarCodeView>();
  bar->SetBounds(0, 0, 40, 60);
  bar->BarType = bcCode128B;
  bar->Memo.SetText("ORD-00042");
  TvrBarCodeView measured;
  measured.SetBounds(0, 0, 40, 60);
  measured.BarType = bcCode128B;
  measured.Memo.SetText("ORD-00042");
  TBitmap scratch(1, 1);
  measured.Draw(scratch.Canvas());
  ASSERT_GT(measured.GetWidth(), 40);
  m.AddObject(*bar);
  TvrIEMObject* obj = m.GetObjectById(0);
  ASSERT_TRUE(obj && obj->Image);
  EXPECT_EQ(obj->Image->Width(), measured.GetWidth() + 1);
  EXPECT_EQ(static_cast<double>(obj->Width), measured.GetWidth());
  // The symbol's last bar is in the picture: dark pixels near its right edge.
  int dark = 0;
  for (int x = obj->Image->Width() - 12; x < obj->Image->Width(); ++x)
    for (int y = 0; y < 30; ++y) dark += obj->Image->Pixel(x, y) == clBlack ? 1 : 0;
  EXPECT_GT(dark, 0);
}

// A money grid is a text object drawn digit by digit into its cells: the
// grid takes it as its picture (its red line before the decimals and all),
// not as the text 1280, and styles it as a drawn object. A program that
// draws no pixels keeps its text instead, which would go with the picture.
TEST_F(IEMatrixTest, MoneyGridGoesOutAsItsPicture) {
  auto money = std::make_unique<TOstraMoneyView>();
  money->SetBounds(0, 0, 144, 24);
  money->Memo.SetText("1280");
  money->FrameTyp = frAll;
  m.AddObject(*money);
  m.AddObject(Memo(144, 0, 40, 24, "1280"));
  m.Prepare();
  TvrIEMObject* grid = m.GetObjectById(0);
  ASSERT_NE(grid, nullptr);
  EXPECT_FALSE(grid->IsText);
  EXPECT_TRUE(grid->Memo.Empty());
  EXPECT_EQ(grid->Style->FrameTyp, 0);
  ASSERT_NE(grid->Image, nullptr);
  EXPECT_EQ(grid->Image->Width(), 145);
  int red = 0;
  for (int x = 0; x < grid->Image->Width(); ++x)
    for (int y = 0; y < grid->Image->Height(); ++y) red += grid->Image->Pixel(x, y) == clRed ? 1 : 0;
  EXPECT_GT(red, 0);
  EXPECT_TRUE(m.GetObjectById(1)->IsText);  // a plain text object stays text

  TvrIEMatrix headless;
  const TBitmapCanvasFactory saved = InstallBitmapCanvasFactory(nullptr);
  headless.AddObject(*money);
  InstallBitmapCanvasFactory(saved);
  headless.Prepare();
  EXPECT_TRUE(headless.GetObjectById(0)->IsText);
  EXPECT_EQ(Trim(headless.GetObjectById(0)->Memo.Text()), "1280");
  EXPECT_EQ(headless.ObjectsNotDrawn, 0);
}

// A program that draws no pixels gives a drawn object no picture: its cell
// stays empty and it is counted, where a white picture would be written.
TEST_F(IEMatrixTest, WithoutADrawingBackendAPictureHasNoImage) {
  const TBitmapCanvasFactory saved = InstallBitmapCanvasFactory(nullptr);
  m.AddObject(Picture(0, 0, 40, 10));
  m.AddObject(Memo(50, 0, 20, 10));
  InstallBitmapCanvasFactory(saved);
  m.Prepare();
  EXPECT_EQ(m.ObjectsNotDrawn, 1);
  EXPECT_FALSE(m.GetObjectById(0)->IsText);
  EXPECT_EQ(m.GetObjectById(0)->Image, nullptr);
  EXPECT_EQ(m.GetCell(0, 0), 0);  // still placed: the grid keeps its layout
}

// Prepare counts its eleven steps in a progress window without a cancel
// button; with ShowProgress off it opens none.
TEST_F(IEMatrixTest, PrepareShowsItsStepsInAProgressWindow) {
  struct TRecorded {
    int Windows = 0, Total = 0, Position = 0;
    bool Cancel = true;
  };
  static TRecorded seen;
  struct TRecordingProgress : TvrProgress {
    ~TRecordingProgress() override { seen.Position = Position(); }
    void ShowWindow(bool showCancel, bool) override {
      ++seen.Windows;
      seen.Total = Maximum();
      seen.Cancel = showCancel;
    }
  };
  SetProgressFactory([] { return std::make_unique<TRecordingProgress>(); });
  for (bool show : {true, false}) {
    seen = TRecorded{};
    TvrIEMatrix matrix;
    matrix.ShowProgress = show;
    matrix.MaxCellHeight = 5;  // rows are split: every step has work
    matrix.AddObject(Memo(0, 0, 30, 20));
    matrix.Prepare();
    EXPECT_EQ(seen.Windows, show ? 1 : 0);
    if (show) {
      EXPECT_EQ(seen.Total, kIEPrepareSteps);
      EXPECT_EQ(seen.Position, kIEPrepareSteps);
      EXPECT_FALSE(seen.Cancel);
    }
  }
  SetProgressFactory(nullptr);
}

TEST_F(IEMatrixTest, PagesStackBelowEachOtherWithTheirMarks) {
  m.AddObject(Memo(0, 1080, 10, 20));
  m.AddPage();
  m.AddObject(Memo(0, 1030, 10, 20));
  m.AddPage();
  ASSERT_EQ(m.PagesCount(), 2);
  EXPECT_EQ(static_cast<double>(m.GetPageBreak(0)), 1100);
  EXPECT_EQ(static_cast<double>(m.GetPageBreak(1)), 2150);
  EXPECT_EQ(static_cast<double>(m.GetPageBreak(2)), 0);
  EXPECT_EQ(static_cast<double>(m.GetObjectById(1)->Top), 2130);
}

TEST_F(IEMatrixTest, EqualLooksShareOneStyleAndDoubledFramesAreDropped) {
  m.OptimizeFrames = true;
  m.AddObject(Memo(0, 0, 50, 20, "a", frAll));
  m.AddObject(Memo(0, 20, 50, 20, "b", frAll));
  m.AddObject(Memo(50, 0, 50, 20, "c", frAll));
  m.Prepare();
  EXPECT_EQ(m.GetObjectById(0)->Style->FrameTyp, frAll);
  EXPECT_EQ(m.GetObjectById(1)->Style->FrameTyp, frAll & ~frTop);
  EXPECT_EQ(m.GetObjectById(2)->Style->FrameTyp, frAll & ~frLeft);
  EXPECT_EQ(m.StylesCount(), 3);
}

TEST_F(IEMatrixTest, BackgroundFillsEveryCellNoOtherObjectCovers) {
  m.FillBackground = true;
  m.AddObject(Memo(10, 10, 20, 20));
  m.Prepare();
  // The background (id 0) is cut around the text into white pieces.
  EXPECT_EQ(Cells(), "22|31|");
  EXPECT_EQ(m.GetObjectById(2)->Style->FillColor, clWhite);
  EXPECT_EQ(m.GetObjectById(3)->Style->FillColor, clWhite);
}

TEST_F(IEMatrixTest, FlatGridDropsALineDoubledAcrossAPageEdge) {
  // A framed text ends page 1 where a framed text begins page 2: the lower
  // one's top line is the upper one's bottom line, once.
  m.Flat = true;
  m.OptimizeFrames = true;
  m.ShowProgress = false;
  m.PageBounds = TRect{0, 0, 100, 100};
  m.AddObject(Memo(0, 80, 50, 20, "end of page 1", frAll));
  m.AddPage();
  m.AddObject(Memo(0, 0, 50, 20, "top of page 2", frAll));
  m.AddPage();
  m.Prepare();
  std::vector<int> frames;
  for (int y = 0; y + 1 < m.Height(); ++y) {
    m.LoadRow(y);
    const int id = m.GetCell(0, y);
    if (id >= 0) frames.push_back(m.GetObjectById(id)->Style->FrameTyp);
  }
  EXPECT_EQ(frames, (std::vector<int>{frAll, frAll & ~frTop}));
}

// A report of several pages laid out whole and flat (a page at a time from
// its scratch file): the two grids, their styles in order and every cell's
// object are alike, whatever ties the pages.
struct FlatGridCase {
  const char* name;
  double inaccuracy;
  double maxCellHeight;
  bool optimizeFrames;
  bool fillBackground = false;
};
void PrintTo(const FlatGridCase& c, std::ostream* os) { *os << c.name; }

class FlatGridTest : public ::testing::TestWithParam<FlatGridCase> {
 protected:
  // A first page that holds nothing. Page 1: a coloured band with a framed
  // transparent text on it, and a framed text on the page's last row.
  // Page 2: a framed text on its first row (its top doubles the line
  // above), a framed text partly covered by a picture (its pieces get
  // styles of their own), edges 10 apart and a tall gap. Page 3 holds
  // nothing; page 4 a framed transparent text on a second colour (a style
  // the whole grid adds before those of page 2's pieces) and another on its
  // last row; objects follow the last page without a page of their own,
  // one with its top on that last row's bottom line.
  void Fill(TvrIEMatrix& m) {
    const FlatGridCase& c = GetParam();
    m.ShowProgress = false;
    m.Inaccuracy = c.inaccuracy;
    m.MaxCellHeight = c.maxCellHeight;
    m.OptimizeFrames = c.optimizeFrames;
    m.FillBackground = c.fillBackground;
    m.PageBounds = TRect{0, 0, 400, 600};
    std::vector<std::unique_ptr<TvrView>> views;
    auto memo = [&](int x, int y, int w, int h, const AnsiString& text, int frame = 0, TColor fill = clNone) {
      auto v = std::make_unique<TvrMemoView>();
      v->SetBounds(x, y, w, h);
      v->Memo.SetText(text);
      v->FrameTyp = static_cast<uint16_t>(frame);
      v->FillColor = fill;
      m.AddObject(*v);
      views.push_back(std::move(v));
    };
    auto picture = [&](int x, int y, int w, int h) {
      auto v = std::make_unique<TvrPictureView>();
      v->SetBounds(x, y, w, h);
      v->FillColor = 0x3366CC;
      m.AddObject(*v);
      views.push_back(std::move(v));
    };
    m.AddPage();
    memo(0, 0, 300, 40, "", 0, 0x00FFFF);
    memo(10, 10, 100, 20, "on yellow", frLeft);
    memo(0, 560, 200, 40, "last row", frAll);
    m.AddPage();
    memo(0, 0, 200, 30, "first row", frAll);
    memo(0, 50, 240, 60, "covered\r\ntwo lines", frAll);
    picture(60, 60, 50, 20);
    memo(250, 50, 40, 10, "a");
    memo(250, 60, 40, 10, "b");
    memo(300, 70, 40, 10, "near");
    memo(300, 80, 40, 10, "near2");
    memo(0, 150, 100, 400, "tall");
    m.AddPage();
    m.AddPage();
    memo(0, 0, 300, 100, "", 0, 0xCC00CC);
    memo(20, 20, 100, 20, "on purple", frBottom);
    memo(120, 20, 100, 21, "x");
    memo(150, 80, 100, 20, "purple foot", frBottom);
    m.AddPage();
    memo(0, 0, 100, 20, "after the pages", frTop | frBottom);
    memo(150, 0, 100, 20, "below the foot", frTop);
  }

  // Every row as the writers read it: each object at its first cell, by
  // its place, style, text and picture.
  static std::vector<std::string> Rows(TvrIEMatrix& m) {
    std::vector<std::string> rows;
    for (int y = 0; y < m.Height(); ++y) {
      m.LoadRow(y);
      rows.push_back(Row(m, m.LaidOut(), y));
    }
    return rows;
  }

  // The rows of a flat grid's pages laid out apart, the last page first,
  // one after another into the same page.
  static std::vector<std::string> RowsApart(TvrIEMatrix& m) {
    std::vector<std::string> rows(static_cast<size_t>(m.Height()));
    TvrIEMPage page;
    for (size_t i = m.LayoutPages(); i-- > 0;) {
      m.LayOutPage(i, page);
      for (int y = page.FirstRow(); y < page.FirstRow() + page.Rows(); ++y)
        rows[static_cast<size_t>(y)] = Row(m, page, y);
    }
    return rows;
  }

  static std::string Row(const TvrIEMatrix& m, const TvrIEMPage& page, int y) {
    std::string row = std::to_string(static_cast<double>(m.GetYPosById(y))) + ":";
      for (int x = 0; x < m.Width(); ++x) {
        const int id = page.GetCell(x, y);
        if (id < 0) {
          row += " .";
          continue;
        }
        TvrIEMObject& obj = *page.GetObjectById(id);
        int px, py, dx, dy;
        page.GetObjectPos(id, px, py, dx, dy);
        if (px != x || py != y) {
          row += " ^";
          continue;
        }
        row += " [" + std::to_string(dx) + "x" + std::to_string(dy) + " s" + std::to_string(obj.StyleIndex) + " " +
               std::to_string(obj.Left) + "+" + std::to_string(obj.Width) + " " +
               std::string(obj.Memo.Text()) + (obj.IsText ? "" : " picture") + "]";
        if (obj.Image) {
          row += " " + std::to_string(obj.Image->Width()) + "x" + std::to_string(obj.Image->Height());
          for (int i = 0; i < obj.Image->Width() * obj.Image->Height(); ++i)
            row += std::to_string(obj.Image->Bits()[i] % 7);
        }
      }
    return row;
  }

  static std::vector<std::string> Styles(const TvrIEMatrix& m) {
    std::vector<std::string> styles;
    for (int i = 0; i < m.StylesCount(); ++i) {
      const TvrIEMStyle& s = *m.GetStyleById(i);
      styles.push_back(std::to_string(s.FrameTyp) + "/" + std::to_string(s.FillColor) + "/" +
                       std::to_string(s.Alignment));
    }
    return styles;
  }
};

TEST_P(FlatGridTest, FlatGridIsTheWholeGrid) {
  TvrIEMatrix whole, flat;
  flat.Flat = true;
  Fill(whole);
  Fill(flat);
  whole.Prepare();
  flat.Prepare();
  // The flat grid holds no object until a row of it is read.
  EXPECT_EQ(flat.ObjectsCount(), 0);
  EXPECT_GT(whole.ObjectsCount(), 0);
  ASSERT_EQ(flat.Width(), whole.Width());
  ASSERT_EQ(flat.Height(), whole.Height());
  for (int x = 0; x < whole.Width(); ++x) EXPECT_EQ(flat.GetXPosById(x), whole.GetXPosById(x));
  EXPECT_EQ(flat.MaxWidth(), whole.MaxWidth());
  EXPECT_EQ(flat.MaxHeight(), whole.MaxHeight());
  ASSERT_EQ(flat.PagesCount(), whole.PagesCount());
  for (int i = 0; i < whole.PagesCount(); ++i) EXPECT_EQ(flat.GetPageBreak(i), whole.GetPageBreak(i));
  EXPECT_EQ(Styles(flat), Styles(whole));
  const auto tall = [](const TvrIEMObjectList& p) { return p.DY > 1 && p.Obj.IsText; };
  EXPECT_EQ(flat.AnyPlacement(tall), whole.AnyPlacement(tall));
  const std::vector<std::string> rows = Rows(whole);
  EXPECT_EQ(Rows(flat), rows);
  // The fixture reaches what ties the pages: a picture, a cut piece and a
  // line doubled across the page edge.
  const std::string all = [&] {
    std::string s;
    for (const std::string& r : rows) s += r + "\n";
    return s;
  }();
  EXPECT_NE(all.find("last row"), std::string::npos);
  EXPECT_NE(all.find("after the pages"), std::string::npos);
  // Read again from the top, the flat grid lays its pages out anew alike.
  EXPECT_EQ(Rows(flat), rows);
  // And so do its pages laid out apart, in any order (as writers lay them
  // out on several threads).
  EXPECT_EQ(RowsApart(flat), rows);
}

INSTANTIATE_TEST_SUITE_P(Options, FlatGridTest,
                         ::testing::Values(FlatGridCase{"Plain", 0, 0, false},
                                           FlatGridCase{"HtmlLike", 0.5, 0, true},
                                           FlatGridCase{"WorkbookLike", 0.5, 535.79, false},
                                           FlatGridCase{"CloseEdgesAndFrames", 10.5, 100, true},
                                           FlatGridCase{"RtfTableLike", 1.0, 0, false, true},
                                           FlatGridCase{"BackgroundAndFrames", 0.5, 0, true, true},
                                           FlatGridCase{"BackgroundCloseEdges", 10.5, 100, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A flat grid whose background no object covers (texts of no width or no
// height take no cell) keeps it whole across its pages, as the whole grid
// does: one cell from the top, of the background's own width.
TEST(FlatBackground, UncoveredBackgroundStaysWholeAcrossPages) {
  std::vector<std::unique_ptr<TvrView>> views;
  auto fill = [&](TvrIEMatrix& m) {
    m.ShowProgress = false;
    m.FillBackground = true;
    m.Inaccuracy = 1.0;
    for (int page = 0; page < 3; ++page) {
      for (const TRect& r : {TRect{10, 0, 10, 50}, TRect{0, 30, 100, 30}, TRect{0, 60, 120, 60}}) {
        auto v = std::make_unique<TvrMemoView>();
        v->SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        m.AddObject(*v);
        views.push_back(std::move(v));
      }
      m.AddPage();
    }
    m.Prepare();
  };
  TvrIEMatrix whole, flat;
  flat.Flat = true;
  fill(whole);
  fill(flat);
  ASSERT_EQ(flat.Height(), whole.Height());
  ASSERT_EQ(flat.Width(), whole.Width());
  ASSERT_GT(whole.Height(), 4);
  for (int y = 0; y < whole.Height(); ++y) {
    flat.LoadRow(y);
    for (int x = 0; x < whole.Width(); ++x) {
      const int w = whole.GetCell(x, y), f = flat.GetCell(x, y);
      ASSERT_EQ(w < 0, f < 0) << x << "," << y;
      if (w < 0) continue;
      int wx, wy, wdx, wdy, fx, fy, fdx, fdy;
      whole.GetObjectPos(w, wx, wy, wdx, wdy);
      flat.GetObjectPos(f, fx, fy, fdx, fdy);
      EXPECT_EQ(std::vector<int>({fx, fy, fdx, fdy}), std::vector<int>({wx, wy, wdx, wdy})) << x << "," << y;
      EXPECT_EQ(flat.GetObjectById(f)->Left + flat.GetObjectById(f)->Width,
                whole.GetObjectById(w)->Left + whole.GetObjectById(w)->Width);
      EXPECT_EQ(whole.GetObjectById(w)->Style->FillColor, clWhite);
    }
  }
  EXPECT_EQ(whole.GetCell(0, 0), 0);  // the background itself
}

TEST(PageRange, TextsSelectTheirPages) {
  struct Case {
    const char* Text;
    std::vector<int> Selected;  // of pages 1..6
  };
  const Case cases[] = {
      {"1-3,5", {1, 2, 3, 5}}, {"3-1", {}}, {"", {1, 2, 3, 4, 5, 6}}, {"5,1", {1, 5}}, {" 2 - 3 ", {2, 3}},
      {"1-2000000000", {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    const TvrPageList pages = ParsePageRange(c.Text);
    std::vector<int> got;
    for (int p = 1; p <= 6; ++p)
      if (PageSelected(pages, p)) got.push_back(p);
    EXPECT_EQ(got, c.Selected) << c.Text;
  }
  for (const char* bad : {"a", "1-", "1,,2", "1-2-3"}) EXPECT_THROW(ParsePageRange(bad), EConvertError) << bad;
}

}  // namespace
}  // namespace vr

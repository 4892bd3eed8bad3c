// TvrIEMatrix: lays the objects of prepared pages out on one grid of rows
// and columns, for the exports that write a report as a table (workbooks,
// HTML). It collects the distinct edges of all objects, merges edges closer
// than Inaccuracy, places each object on a rectangle of cells, cuts objects
// partly covered by later ones into visible pieces and keeps one list of
// distinct cell styles. Pages are stacked one below the other; a page mark
// records where each ended.
//
// Every object is cut at the edges of its page (PageBounds), so that a
// damaged size (an object INT_MAX pixels tall, far off to the left) cannot
// make the grid, its rows or its pictures larger than the pages.
//
// Flat: the objects go to a scratch file as they come, and only the edges,
// the styles and the page marks stay in memory. Prepare then lays the grid
// out a page at a time (a page's objects lie below the bottom of the pages
// before it, its bounds starting at 0, so its cells never touch theirs), and
// the writer reads the grid row by row, each row after LoadRow. The grid,
// its styles and their order are those of the whole report laid out at
// once. With FillBackground, the white background under every page is laid
// out with each page too; its pieces that run from one page into the next
// are found once by Prepare, which keeps their columns, first row and rows
// in all.
//
// Also here: the page-range rule of those exports ("1,3,5-12" selects pages
// 1, 3 and 5 to 12; an empty text selects every page).
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TFont.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/TStringList.h"

namespace vr {

class TvrView;

// Positions and sizes: page pixels, at least double precision.
using TvrIEMValue = long double;

// The look of a cell, shared by every object that looks alike.
struct TvrIEMStyle {
  TFont Font;
  int Alignment = 0;     // memo alignment bits: 1 right, 2 centre, 8 middle, 16 bottom
  int FrameTyp = 0;      // 1 right, 2 bottom, 4 left, 8 top
  float FrameWidth = 1;
  TColor FrameColor = 0;
  int FrameStyle = 0;
  TColor FillColor = 0x1FFFFFFF;  // clNone: transparent

  bool operator==(const TvrIEMStyle& o) const;
};

// The text lines of a grid object. A report holds hundreds of thousands of
// them, most of one short line: the first line is kept in place, any
// further ones apart.
class TvrIEMText {
 public:
  int Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  const AnsiString& operator[](int i) const { return i == 0 ? first_ : rest_->at(static_cast<size_t>(i - 1)); }
  void Assign(const TStringList& lines);
  // Split at line ends as a string list splits its text.
  void SetText(std::string_view text);
  void Clear();
  // Every line followed by CR LF, as a string list gives its text.
  AnsiString Text() const;
  void Add(const AnsiString& line);

 private:
  AnsiString first_;
  std::unique_ptr<std::vector<AnsiString>> rest_;
  int count_ = 0;
};

// One object as the grid sees it. Its place and size are whole page pixels
// or grid positions, which a double holds.
struct TvrIEMObject {
  TvrIEMText Memo;        // the text lines of a text object
  const TvrIEMStyle* Style = nullptr;  // the style at StyleIndex, owned by the matrix
  std::unique_ptr<TBitmap> Image;  // pictures only; none where the program draws no pixels
  double Left = 0, Top = 0, Width = 0, Height = 0;
  // The number or date-time behind a text object's text, where the build
  // knew it (ValueKind a TvrTypedValue kind; ValueFormat indexes the
  // matrix's value formats when the kind is a number or a date).
  double Value = 0;
  int ValueFormat = -1;
  uint8_t ValueKind = 0;
  int StyleIndex = 0;
  int Counter = 0;        // set by a writer once the object is written
  bool IsText = true;     // false: drawn as a picture (Image)
  bool IsRich = false;
};

// Where an object lies on the grid.
struct TvrIEMObjectList {
  TvrIEMObject Obj;
  int X = 0, Y = 0, DX = 1, DY = 1;
  bool Exist = false;     // found fully visible, or made as a visible piece
};

class TvrProgress;

// Whether the object is a money grid (the object kinds live above this
// layer, so they are known by class name): a text object that the table
// exports take as a picture, as it is drawn, not as its text.
bool IsMoneyGridView(const TvrView& view);

// The message of the exports' progress windows: "请等待 ...".
inline constexpr int kIEWaitText = 54843;
// The steps Prepare's progress window counts.
inline constexpr int kIEPrepareSteps = 11;

// The cells and objects of one page of a flat grid laid out (or of a whole
// grid): what the readers of a grid read after LoadRow. A writer may lay out
// pages of its own apart from the grid's (LayOutPage), several at once.
class TvrIEMPage {
 public:
  int GetCell(int x, int y) const {
    if (x < 0 || y < rowBase_ || x >= width_ || y >= rowBase_ + rowCount_) return -1;
    return cells_[static_cast<size_t>(x) + static_cast<size_t>(width_) * static_cast<size_t>(y - rowBase_)];
  }
  TvrIEMObject* GetObjectById(int id) const;
  // The placement's X, Y, DX and DY.
  void GetObjectPos(int id, int& x, int& y, int& dx, int& dy) const;
  // The grid rows this page holds: FirstRow() and the Rows() below it.
  int FirstRow() const { return rowBase_; }
  int Rows() const { return rowCount_; }

 private:
  friend class TvrIEMatrix;
  void SetCell(int x, int y, int id) {
    if (x < 0 || y < rowBase_ || x >= width_ || y >= rowBase_ + rowCount_) return;
    cells_[static_cast<size_t>(x) + static_cast<size_t>(width_) * static_cast<size_t>(y - rowBase_)] = id;
  }
  void Clear() {
    objects_.clear();
    cells_.clear();
  }

  // A deque: objects keep their place as more come, and no growing copies them.
  std::deque<TvrIEMObjectList> objects_;
  std::vector<int> cells_;  // width_ by rowCount_, from row rowBase_
  int width_ = 0, rowBase_ = 0, rowCount_ = 0;
  size_t band_ = SIZE_MAX;  // the page of a flat grid laid out here (SIZE_MAX: none)
  size_t nextCrossing_ = 0;  // the background piece the layout meets next at the page's bottom
  size_t lastStyle_ = 0;     // the style found last, for a page laid out apart
  bool apart_ = false;       // laid out apart (LayOutPage): finds styles, adds none
  // Laid out apart with OptimizeFrames: the style of each cell of the row
  // above its first, as the page before left it (-1: no object; empty: no
  // row above).
  std::vector<int> above_;
  std::string bytes_;        // the page read back last, its room kept
};

class TvrIEMatrix {
 public:
  TvrIEMatrix();
  ~TvrIEMatrix();
  TvrIEMatrix(const TvrIEMatrix&) = delete;
  TvrIEMatrix& operator=(const TvrIEMatrix&) = delete;

  // Options, set before the first object. ShowProgress: Prepare shows a
  // progress window of its eleven steps (no cancelling).
  bool ShowProgress = true;
  TvrIEMValue MaxCellHeight = 0;  // 0: no limit on a row's height
  TvrIEMValue Inaccuracy = 0;     // edges this close merge
  bool RichPlainText = true;
  bool ExportRichText = false;
  bool FillBackground = false;
  bool OptimizeFrames = false;
  // The page the next objects stand on, in page pixels: what lies beyond
  // its edges is cut off, and an object wholly outside it is left out.
  // Empty: the largest page a template may have.
  TRect PageBounds;
  // Lay out a page at a time (above).
  bool Flat = false;
  // Threads beside Prepare's that read a flat grid's pages back ahead of
  // their layout (0: none).
  int LayoutThreads = 0;
  // The threads a writer of a flat grid lays its pages out on beside its
  // own: every core the process may use but the writer's, at most a few
  // (the writer's own work bounds what more would give).
  static int OtherCoresForLayout();

  // Filling. AddObject answers the object's id, or -1 for an object that
  // lies wholly off its page and is left out.
  int AddObject(TvrView& view);
  void AddPage();
  void Prepare();
  // Frees everything but MaxWidth and MaxHeight.
  void Clear();

  // Reading, after Prepare.
  int Width() const { return width_; }
  int Height() const { return height_; }
  TvrIEMValue MaxWidth() const { return maxWidth_; }
  TvrIEMValue MaxHeight() const { return maxHeight_; }
  // Makes row y readable: in a flat grid, lays out the page it belongs to
  // (freeing the one before); the cells, objects and placements read are
  // then those of that page. Rows are read from the top down (a page's
  // frames follow those of the page above). A whole grid has every row at
  // hand.
  void LoadRow(int y);
  int GetCell(int x, int y) const { return page_.GetCell(x, y); }
  TvrIEMObject* GetObjectById(int id) const { return page_.GetObjectById(id); }
  // The placement's X, Y, DX and DY.
  void GetObjectPos(int id, int& x, int& y, int& dx, int& dy) const { page_.GetObjectPos(id, x, y, dx, dy); }
  // The page laid out now: in a flat grid the one LoadRow made readable, or
  // else the whole grid.
  const TvrIEMPage& LaidOut() const { return page_; }
  // The pages of a flat grid's layout after Prepare (none for a whole
  // grid), and the first grid row of each.
  size_t LayoutPages() const { return Spilling() ? bandRows_.size() : 0; }
  int LayoutPageRow(size_t i) const { return bandRows_.at(i); }
  // Lays page i of a flat grid out into `page`, apart from the grid's own.
  // After Prepare the grid is only read by it, so pages may be laid out so
  // on several threads at once, each into a page of its own. With
  // OptimizeFrames a page's frames follow the last row of the page above
  // as Prepare left it.
  void LayOutPage(size_t i, TvrIEMPage& page);
  TvrIEMValue GetXPosById(int i) const { return xPos_.at(static_cast<size_t>(i)); }
  TvrIEMValue GetYPosById(int i) const { return yPos_.at(static_cast<size_t>(i)); }
  const TvrIEMStyle* GetStyleById(int i) const;
  int StylesCount() const { return static_cast<int>(styles_.size()); }
  int ObjectsCount() const { return static_cast<int>(page_.objects_.size()); }
  int PagesCount() const { return static_cast<int>(pageMarks_.size()); }
  // A value format of the objects: the format word and format text their
  // texts were made with.
  const std::pair<int32_t, AnsiString>& GetValueFormat(int i) const { return valueFormats_.at(static_cast<size_t>(i)); }
  TvrIEMValue GetPageBreak(int i) const;
  // Visits every placement of the grid, page by page in a flat one, until
  // the visitor answers true; answers whether it did.
  bool AnyPlacement(const std::function<bool(const TvrIEMObjectList&)>& visitor);

  // Pictures and drawn objects added while no drawing backend was installed:
  // they get no picture (their cells stay empty).
  int ObjectsNotDrawn = 0;

 private:
  // Appends a style unless an equal one exists; answers its id.
  int AddStyle(const TvrIEMStyle& style);
  void SetStyle(TvrIEMObject& obj, int id) const;
  void AddPos(std::vector<TvrIEMValue>& list, TvrIEMValue v);
  void OrderBoundaries(std::vector<TvrIEMValue>& list, bool rows);
  // One step of Prepare's progress window, when it shows one.
  void Tick();
  // The steps of Prepare after the boundaries are ordered, over the
  // objects at hand: place them (step 1), fill the cells and let
  // transparent objects take the fill beneath (2), cut covered objects
  // (3), drop doubled frame lines (4), as far as `last`.
  // `page` is the grid's own, or (after Prepare) one laid out apart, for
  // which the grid is only read.
  // `place`: step 1 too (else Place placed the objects already).
  void Layout(int last, TvrIEMPage& page, bool place);
  // Step 1: the page's objects placed on the boundaries.
  void Place(TvrIEMPage& page) const;
  // The empty cells of the page's rows; a grid too large to hold ends the
  // export with an error.
  void MakeCells(TvrIEMPage& page) const;
  // AddStyle for a step of Layout; while a flat grid's styles are being
  // found, also notes which steps asked for the style. A page laid out
  // apart only finds the styles Prepare found.
  int LayoutStyle(const TvrIEMStyle& style, int step, TvrIEMPage& page);
  bool Apart(const TvrIEMPage& page) const { return page.apart_; }
  bool Spilling() const { return spill_ != nullptr; }
  // Whether objects go to the scratch file; opens it on first use.
  bool StartSpill();
  void SpillObject(const TvrIEMObject& obj);
  // Reads page `band` of a flat grid back into `page` and lays it out up
  // to `last`: ReadBand, which reads the page back and places its objects
  // (only reading the grid, so on any thread), then LayOutBand, the rest.
  void LoadBand(size_t band, int last, TvrIEMPage& page);
  void ReadBand(size_t band, TvrIEMPage& page) const;
  void LayOutBand(size_t band, int last, TvrIEMPage& page);
  // A white piece of a flat grid's background: its columns and rows from
  // (x, y), the rows below this page's included.
  TvrIEMObjectList BackgroundPiece(int x, int dx, int y, int dy);
  // The pieces of the background begun on the pages above that run into
  // the page laid out now take their cells, before its own are cut.
  void EnterBackgroundPieces(TvrIEMPage& page);

  TvrProgress* progress_ = nullptr;  // Prepare's window (ShowProgress), while it runs
  // The objects and cells: of the whole grid, or of the page of a flat one
  // laid out now.
  TvrIEMPage page_;
  std::vector<std::unique_ptr<TvrIEMStyle>> styles_;
  size_t lastStyle_ = 0;  // the style found last: the next object most often has it too
  std::vector<TvrIEMValue> xPos_, yPos_, pageMarks_;
  // At least the highest value each list has held (AddPos).
  TvrIEMValue xHighest_ = -std::numeric_limits<TvrIEMValue>::infinity();
  TvrIEMValue yHighest_ = -std::numeric_limits<TvrIEMValue>::infinity();
  int width_ = 0, height_ = 0;
  TvrIEMValue maxWidth_ = 0, maxHeight_ = 0, deltaY_ = 0;
  std::vector<std::pair<int32_t, AnsiString>> valueFormats_;

  // A flat grid: the scratch file, the number of objects written when
  // each page closed, each page's first row and where it starts in the
  // file; the style of each cell in the row just above the page laid out
  // now, as the page before left it (-1: none).
  std::FILE* spill_ = nullptr;
  size_t spilled_ = 0;
  std::vector<size_t> bandEnds_;
  std::vector<long> bandOffsets_;  // and the end of the last page after it
  std::string spillBuffer_;        // the object written last, its room kept
  std::vector<int> bandRows_;
  std::vector<int> rowAbove_;
  int rowAboveAt_ = -1;
  // With OptimizeFrames, the row above each page of a flat grid as Prepare
  // met it (the page's rowAbove_), for its pages laid out apart: runs of
  // cells of one style, (the column after the run, the style), from
  // aboveStart_[page] to aboveStart_[page + 1]; none where no row was above.
  std::vector<std::pair<int, int>> aboveRuns_;
  std::vector<size_t> aboveStart_;
  // While Prepare finds a flat grid's styles: those asked for by each step
  // of Layout (2 to 4), in the order first asked, and the steps that asked
  // for each style (bit `step`).
  std::vector<std::vector<int>> requested_;
  std::vector<uint8_t> requestedIn_;
  // A flat grid's background (FillBackground): its style (-1: none) and
  // place on the whole grid, laid out as the first object of each page;
  // the pieces of it that reach the bottom of a page with rows below, in
  // the order they are cut, with their rows in all; the first of those cut
  // on each page; the ones that enter each page from above (entering_,
  // from enteringStart_[band]). While Prepare walks the pages (walking_),
  // the pieces still open at the bottom of the page just laid out.
  struct TCrossing {
    int X = 0, DX = 0, Y = 0, DY = 0;
  };
  int backgroundStyle_ = -1;
  int backgroundX_ = 0, backgroundY_ = 0, backgroundDX_ = 1, backgroundDY_ = 1;
  std::vector<TCrossing> crossings_;
  std::vector<size_t> bandCrossings_;
  std::vector<size_t> entering_, enteringStart_;
  std::vector<size_t> open_;
  bool walking_ = false;
};

// The page-range rule: blanks are ignored; "a,b" selects pages a and b,
// "a-b" every page from a to b (none when a > b), in the text's order.
// Raises EConvertError for a part that is not a number. An empty text
// selects every page; "3-1" none. Ranges are kept as ranges, so a text such
// as "1-2000000000" costs nothing.
struct TvrPageList {
  bool All = true;
  std::vector<std::pair<int, int>> Ranges;
};
TvrPageList ParsePageRange(const AnsiString& text);
// Whether the page (numbered from 1) is exported under that list.
bool PageSelected(const TvrPageList& pages, int pageNo);

}  // namespace vr

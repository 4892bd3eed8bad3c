// TvrIEMatrix: the grid of the table exports and the page-range rule.
#include "output/TvrIEMatrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/TOstraLocalize.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrProgress.h"
#include "engine/TvrView.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {

// How far back a new boundary is compared with those already added.
constexpr size_t kBoundaryLookBack = 100;

int RoundedInt(TvrIEMValue v) { return RoundToEven(static_cast<double>(v)); }

// The largest side, in page pixels, that a template page may have: the
// bound of objects whose page is not known.
const int kLargestPageSide = static_cast<int>(std::lround(kMaxStoredPaperSide * kDesignPixelsPerInch / 254));

// A view drawn on a bitmap of its own with its top-left corner at (atX,
// atY) of the bitmap (at or left of and above its origin, when the view is
// cut at its page); the view is put back at (left, top), also when drawing
// fails.
void DrawViewOn(TvrView& view, TBitmap& bitmap, int left, int top, int atX = 0, int atY = 0) {
  view.SetLeft(atX);
  view.SetTop(atY);
  try {
    view.Draw(bitmap.Canvas());
  } catch (...) {
    view.SetLeft(left);
    view.SetTop(top);
    throw;
  }
  view.SetLeft(left);
  view.SetTop(top);
}

}  // namespace

bool IsMoneyGridView(const TvrView& view) {
  const std::string_view name = view.ClassName();
  return name == "TOstraMoneyBaseView" || name == "TOstraMoneyView";
}

bool TvrIEMStyle::operator==(const TvrIEMStyle& o) const {
  return Font.Color == o.Font.Color && Font.Name == o.Font.Name && Font.Size == o.Font.Size &&
         Font.Style == o.Font.Style && Alignment == o.Alignment && FrameTyp == o.FrameTyp &&
         FrameWidth == o.FrameWidth && FrameColor == o.FrameColor && FrameStyle == o.FrameStyle &&
         FillColor == o.FillColor;
}

void TvrIEMText::Add(const AnsiString& line) {
  if (count_ == 0)
    first_ = line;
  else {
    if (!rest_) rest_ = std::make_unique<std::vector<AnsiString>>();
    rest_->push_back(line);
  }
  ++count_;
}

void TvrIEMText::Assign(const TStringList& lines) {
  Clear();
  for (int i = 0; i < lines.Count(); ++i) Add(lines[i]);
}

void TvrIEMText::SetText(std::string_view text) {
  TStringList lines;
  lines.SetText(text);
  Assign(lines);
}

void TvrIEMText::Clear() {
  first_.clear();
  rest_.reset();
  count_ = 0;
}

AnsiString TvrIEMText::Text() const {
  AnsiString r;
  for (int i = 0; i < count_; ++i) {
    r += (*this)[i];
    r += "\r\n";
  }
  return r;
}

TvrIEMatrix::TvrIEMatrix() = default;
TvrIEMatrix::~TvrIEMatrix() = default;

int TvrIEMatrix::AddStyle(const TvrIEMStyle& style) {
  // The styles kept are all different, so at most one is equal: the one
  // found last is tried first.
  if (lastStyle_ < styles_.size() && *styles_[lastStyle_] == style) return static_cast<int>(lastStyle_);
  for (size_t i = 0; i < styles_.size(); ++i)
    if (*styles_[i] == style) {
      lastStyle_ = i;
      return static_cast<int>(i);
    }
  styles_.push_back(std::make_unique<TvrIEMStyle>(style));
  lastStyle_ = styles_.size() - 1;
  return static_cast<int>(lastStyle_);
}

void TvrIEMatrix::SetStyle(TvrIEMObject& obj, int id) {
  obj.StyleIndex = id;
  obj.Style = styles_[static_cast<size_t>(id)].get();
}

void TvrIEMatrix::AddPos(std::vector<TvrIEMValue>& list, TvrIEMValue v) {
  // A value above every one the list has held is new: no need to look back
  // (each row of a report brings such edges). The bound is only ever too
  // high, never too low, as the list loses entries only.
  TvrIEMValue& highest = &list == &yPos_ ? yHighest_ : xHighest_;
  if (v > highest) {
    highest = v;
    list.push_back(v);
    return;
  }
  const size_t n = list.size();
  for (size_t k = 0; k < std::min(n, kBoundaryLookBack); ++k)
    if (list[n - 1 - k] == v) return;
  list.push_back(v);
}

int TvrIEMatrix::AddObject(TvrView& view) {
  auto* memo = dynamic_cast<TvrMemoView*>(&view);
  // A money grid is a text object drawn digit by digit into its cells: it
  // goes out as its picture. Only a program that draws no pixels keeps its
  // text, which would otherwise be lost with the picture it cannot make.
  if (memo && IsMoneyGridView(view) && CanDrawIntoBitmaps()) memo = nullptr;
  // The object's rectangle, in 64 bits so that no sum of stored sizes
  // overflows. A picture of no width or height gets one pixel, and one of
  // negative size lies on the other side of its position.
  int64_t left = view.GetLeft(), top = view.GetTop(), width = view.GetWidth(), height = view.GetHeight();
  const int storedWidth = view.GetWidth(), storedHeight = view.GetHeight();
  bool picture = false;
  AnsiString richText;
  if (!memo) {
    picture = !((ExportRichText || !CanDrawIntoBitmaps()) &&
                view.RichExportText(ExportRichText ? RichPlainText : true, richText));
    if (picture) {
      if (RoundedInt(static_cast<double>(width)) == 0) width = 1;
      if (width < 0) {
        width = -width;
        left -= width;
      }
      if (RoundedInt(static_cast<double>(height)) == 0) height = 1;
      if (height < 0) {
        height = -height;
        top -= height;
      }
    }
  }
  // Cut at the page: an object wholly outside it is left out, one partly
  // outside keeps the part on the page.
  const TRect page = PageBounds.IsEmpty() ? TRect{0, 0, kLargestPageSide, kLargestPageSide} : PageBounds;
  const int64_t right = left + std::max<int64_t>(width, 0), bottom = top + std::max<int64_t>(height, 0);
  if (left >= page.Right || top >= page.Bottom || right < page.Left || bottom < page.Top) return -1;
  const int64_t cutLeft = std::max<int64_t>(left, page.Left), cutTop = std::max<int64_t>(top, page.Top);
  const int64_t cutWidth = std::min<int64_t>(right, page.Right) - cutLeft;
  const int64_t cutHeight = std::min<int64_t>(bottom, page.Bottom) - cutTop;
  const bool cut = cutLeft != left || cutTop != top || cutWidth != std::max<int64_t>(width, 0) ||
                   cutHeight != std::max<int64_t>(height, 0);

  TvrIEMObjectList placement;
  TvrIEMObject* obj = &placement.Obj;
  TvrIEMStyle style;
  if (memo) {
    style.Font = memo->Font;
    style.Alignment = memo->Alignment;
    style.FrameTyp = view.FrameTyp;
    style.FrameWidth = view.FrameWidth;
    style.FrameColor = view.FrameColor;
    style.FrameStyle = view.FrameStyle;
  } else {
    style.FrameTyp = 0;
    style.Font = TFont{};
    style.Font.Name = "Arial";
    style.Font.Size = 10;
    style.Font.Color = clBlack;
  }
  style.FillColor = view.FillColor;
  SetStyle(*obj, AddStyle(style));

  obj->Left = static_cast<double>(cutLeft);
  obj->Top = static_cast<double>(static_cast<TvrIEMValue>(cutTop) + deltaY_);
  // A text cut at the page keeps no negative size: it occupies no cell.
  obj->Width = static_cast<double>(std::max<int64_t>(cutWidth, 0));
  obj->Height = static_cast<double>(std::max<int64_t>(cutHeight, 0));
  if (memo) {
    obj->Memo.Assign(view.Memo);
    const TvrTypedValue& typed = memo->TypedValue;
    obj->ValueKind = typed.Kind;
    if (typed.Kind >= TvrTypedValue::tvNumber) {
      obj->Value = typed.Value;
      const std::pair<int32_t, AnsiString> format{typed.FormatCode, typed.FormatText};
      auto found = std::find(valueFormats_.begin(), valueFormats_.end(), format);
      if (found == valueFormats_.end()) found = valueFormats_.insert(valueFormats_.end(), format);
      obj->ValueFormat = static_cast<int>(found - valueFormats_.begin());
    }
  } else if (!picture) {
    // A rich-text object carried as text: plain, or its RTF source. A
    // program that draws no pixels carries it as plain text too, rather
    // than as a blank picture that would lose it.
    obj->IsRich = true;
    obj->Memo.SetText(richText);
  } else {
    obj->IsText = false;
    // A program that cannot draw pixels (no bitmap canvas installed) gives
    // the object no picture at all: its cell stays empty, where a white
    // picture would be written out for every such object of every page.
    if (CanDrawIntoBitmaps()) {
      // The picture holds the part on the page, so it is never larger than
      // the page.
      const int bw = RoundedInt(static_cast<double>(cutWidth)) + 1, bh = RoundedInt(static_cast<double>(cutHeight)) + 1;
      if (int64_t(bw) * bh > TBitmap::kMaxPixels) throw EInvalidGraphic("an object of " + IntToStr(bw) + " x " + IntToStr(bh) + " pixels is too large to draw");
      const int atX = ClampToInt(left - cutLeft), atY = ClampToInt(top - cutTop);
      const int viewLeft = view.GetLeft(), viewTop = view.GetTop();
      obj->Image = std::make_unique<TBitmap>(bw, bh, clWhite);
      DrawViewOn(view, *obj->Image, viewLeft, viewTop, atX, atY);
      // An object that sizes itself while it draws (a barcode follows its
      // symbol's length) is drawn again at its new size, so that its picture
      // is not cut off; that is for objects that lie whole on their page.
      const int dw = view.GetWidth(), dh = view.GetHeight();
      if (!cut && (dw != storedWidth || dh != storedHeight) && dw > 0 && dh > 0 && cutLeft + dw <= page.Right &&
          cutTop + dh <= page.Bottom && int64_t(dw + 1) * (dh + 1) <= TBitmap::kMaxPixels) {
        obj->Width = dw;
        obj->Height = dh;
        obj->Image = std::make_unique<TBitmap>(dw + 1, dh + 1, clWhite);
        DrawViewOn(view, *obj->Image, viewLeft, viewTop);
      }
    } else {
      ++ObjectsNotDrawn;
    }
  }
  const TvrIEMValue objLeft = obj->Left, objTop = obj->Top;
  maxHeight_ = std::max(maxHeight_, objTop + obj->Height);
  maxWidth_ = std::max(maxWidth_, objLeft + obj->Width);
  AddPos(xPos_, objLeft);
  AddPos(xPos_, objLeft + obj->Width);
  AddPos(yPos_, objTop);
  AddPos(yPos_, objTop + obj->Height);
  objects_.push_back(std::move(placement));
  return static_cast<int>(objects_.size() - 1);
}

void TvrIEMatrix::AddPage() {
  deltaY_ = maxHeight_;
  pageMarks_.push_back(maxHeight_);
}

void TvrIEMatrix::OrderBoundaries(std::vector<TvrIEMValue>& list, bool rows) {
  std::sort(list.begin(), list.end());
  Tick();
  // A run of close boundaries collapses onto its last member.
  for (size_t i = 0; i + 1 < list.size();) {
    if (Inaccuracy >= list[i + 1] - list[i])
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  Tick();
  const std::vector<TvrIEMValue> before = rows && MaxCellHeight > 0 ? list : std::vector<TvrIEMValue>{};
  bool added = false;
  for (size_t i = 0; i + 1 < before.size(); ++i) {
    const TvrIEMValue gap = before[i + 1] - before[i];
    if (gap <= MaxCellHeight) continue;
    const auto steps = static_cast<long long>(std::trunc(gap / MaxCellHeight));
    for (long long j = 1; j <= steps; ++j) {
      AddPos(list, before[i] + static_cast<TvrIEMValue>(j) * MaxCellHeight);
      added = true;
    }
  }
  Tick();
  if (added) std::sort(list.begin(), list.end());
  Tick();
}

void TvrIEMatrix::Tick() {
  if (progress_) progress_->Tick();
}

void TvrIEMatrix::SetCell(int x, int y, int id) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  CellRef(x, y) = id;
}

int TvrIEMatrix::GetCell(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  return cells_[static_cast<size_t>(x) + static_cast<size_t>(width_) * static_cast<size_t>(y)];
}

void TvrIEMatrix::Prepare() {
  std::unique_ptr<TvrProgress> progress;
  if (ShowProgress) {
    progress = CreateProgress();
    progress->Execute(kIEPrepareSteps, LoadLocaleStr(kIEWaitText), false, true);
  }
  struct TShown {
    TvrProgress*& At;
    ~TShown() { At = nullptr; }
  } shown{progress_ = progress.get()};
  if (FillBackground) {
    TvrIEMStyle bg;
    bg.FrameTyp = 0;
    bg.FillColor = clWhite;
    TvrIEMObjectList placement;
    TvrIEMObject& obj = placement.Obj;
    SetStyle(obj, AddStyle(bg));
    obj.Width = static_cast<double>(maxWidth_);
    obj.Height = static_cast<double>(maxHeight_);
    AddPos(xPos_, 0);
    AddPos(yPos_, 0);
    objects_.push_front(std::move(placement));
  }
  OrderBoundaries(xPos_, false);
  OrderBoundaries(yPos_, true);

  // Each object's cells: from the first boundary at or past each edge.
  auto place = [](const std::vector<TvrIEMValue>& pos, TvrIEMValue from, TvrIEMValue size, int& at, int& span) {
    const auto first = std::lower_bound(pos.begin(), pos.end(), from);
    if (first == pos.end()) return;
    at = static_cast<int>(first - pos.begin());
    int j = at;
    while (j + 1 < static_cast<int>(pos.size()) && pos[static_cast<size_t>(j)] < from + size) ++j;
    span = j - at;
  };
  for (TvrIEMObjectList& p : objects_) {
    place(xPos_, p.Obj.Left, p.Obj.Width, p.X, p.DX);
    place(yPos_, p.Obj.Top, p.Obj.Height, p.Y, p.DY);
  }
  Tick();
  width_ = static_cast<int>(xPos_.size());
  height_ = static_cast<int>(yPos_.size());

  size_t cellCount = 0;
  if (__builtin_mul_overflow(static_cast<size_t>(width_), static_cast<size_t>(height_), &cellCount) ||
      cellCount > cells_.max_size())
    throw EListError("the layout grid of " + IntToStr(width_) + " columns by " + IntToStr(height_) +
                       " rows is too large");
  cells_.assign(cellCount, -1);
  for (size_t id = 0; id < objects_.size(); ++id) {
    TvrIEMObjectList& p = objects_[id];
    if (p.DX <= 0 || p.DY <= 0) continue;
    // A transparent object shows the fill of what lies beneath it.
    const int under = GetCell(p.X, p.Y);
    if (p.Obj.Style->FillColor == clNone && under >= 0) {
      TvrIEMStyle s = *p.Obj.Style;
      s.FillColor = objects_[static_cast<size_t>(under)].Obj.Style->FillColor;
      SetStyle(p.Obj, AddStyle(s));
    }
    for (int y = p.Y; y < p.Y + p.DY; ++y)
      for (int x = p.X; x < p.X + p.DX; ++x) SetCell(x, y, static_cast<int>(id));
  }
  Tick();

  // Objects partly covered by later ones become visible rectangular pieces;
  // the first piece in reading order carries the content.
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const int id = GetCell(x, y);
      if (id < 0 || objects_[static_cast<size_t>(id)].Exist) continue;
      int dx = 0;
      while (GetCell(x + dx, y) == id) ++dx;
      int dy = 1;
      for (;; ++dy) {
        int run = 0;
        while (run < dx && GetCell(x + run, y + dy) == id) ++run;
        if (run < dx) break;
      }
      TvrIEMObjectList& covered = objects_[static_cast<size_t>(id)];
      if (x == covered.X && y == covered.Y && dx == covered.DX && dy == covered.DY) {
        covered.Exist = true;
        continue;
      }
      TvrIEMObjectList made;
      TvrIEMObject* piece = &made.Obj;
      TvrIEMObject& from = covered.Obj;
      SetStyle(*piece, from.StyleIndex);
      piece->Left = static_cast<double>(xPos_[static_cast<size_t>(x)]);
      piece->Top = static_cast<double>(yPos_[static_cast<size_t>(y)]);
      piece->Width = static_cast<double>(xPos_[static_cast<size_t>(x + dx)] - xPos_[static_cast<size_t>(x)]);
      piece->Height = static_cast<double>(yPos_[static_cast<size_t>(y + dy)] - yPos_[static_cast<size_t>(y)]);
      piece->Memo = std::move(from.Memo);
      piece->Image = std::move(from.Image);
      piece->IsText = from.IsText;
      piece->Value = from.Value;
      piece->ValueFormat = from.ValueFormat;
      piece->ValueKind = from.ValueKind;
      from.ValueKind = TvrTypedValue::tvNone;
      from.ValueFormat = -1;
      const bool bothText = from.IsText;
      from.Memo.Clear();
      from.IsText = true;
      if (bothText) {
        // Only the frame sides that lie on the covered object's own edges.
        const int ft = from.Style->FrameTyp;
        int kept = 0;
        if (y == covered.Y) kept |= ft & frTop;
        if (x == covered.X) kept |= ft & frLeft;
        if (y + dy == covered.Y + covered.DY) kept |= ft & frBottom;
        if (x + dx == covered.X + covered.DX) kept |= ft & frRight;
        if (kept != piece->Style->FrameTyp) {
          TvrIEMStyle s = *piece->Style;
          s.FrameTyp = kept;
          SetStyle(*piece, AddStyle(s));
        }
      }
      made.X = x;
      made.Y = y;
      made.DX = dx;
      made.DY = dy;
      made.Exist = true;
      const int newId = static_cast<int>(objects_.size());
      objects_.push_back(std::move(made));
      for (int yy = y; yy < y + dy; ++yy)
        for (int xx = x; xx < x + dx; ++xx)
          if (GetCell(xx, yy) == id) SetCell(xx, yy, newId);
    }
  Tick();

  if (OptimizeFrames) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const int id = GetCell(x, y);
        if (id < 0) continue;
        TvrIEMObject& obj = objects_[static_cast<size_t>(id)].Obj;
        int ft = obj.Style->FrameTyp;
        auto sameLine = [&](int other, int side) {
          if (other < 0 || other == id) return false;
          const TvrIEMStyle& o = *objects_[static_cast<size_t>(other)].Obj.Style;
          return (o.FrameTyp & side) && o.FrameWidth == obj.Style->FrameWidth && o.FrameColor == obj.Style->FrameColor;
        };
        if ((ft & frTop) && y > 0 && sameLine(GetCell(x, y - 1), frBottom)) ft &= ~frTop;
        if ((ft & frLeft) && x > 0 && sameLine(GetCell(x - 1, y), frRight)) ft &= ~frLeft;
        if (ft != obj.Style->FrameTyp) {
          TvrIEMStyle s = *obj.Style;
          s.FrameTyp = ft;
          SetStyle(obj, AddStyle(s));
        }
      }
  }
}

void TvrIEMatrix::Clear() {
  objects_.clear();
  styles_.clear();
  lastStyle_ = 0;
  xPos_.clear();
  yPos_.clear();
  xHighest_ = yHighest_ = -std::numeric_limits<TvrIEMValue>::infinity();
  pageMarks_.clear();
  cells_.clear();
  width_ = height_ = 0;
  deltaY_ = 0;
}

TvrIEMObject* TvrIEMatrix::GetObjectById(int id) const {
  if (id < 0 || id >= static_cast<int>(objects_.size())) return nullptr;
  return &const_cast<TvrIEMObjectList&>(objects_[static_cast<size_t>(id)]).Obj;
}

void TvrIEMatrix::GetObjectPos(int id, int& x, int& y, int& dx, int& dy) const {
  const TvrIEMObjectList& p = objects_.at(static_cast<size_t>(id));
  x = p.X;
  y = p.Y;
  dx = p.DX;
  dy = p.DY;
}

const TvrIEMStyle* TvrIEMatrix::GetStyleById(int i) const {
  if (i < 0 || i >= static_cast<int>(styles_.size())) return nullptr;
  return styles_[static_cast<size_t>(i)].get();
}

TvrIEMValue TvrIEMatrix::GetPageBreak(int i) const {
  if (i < 0 || i >= static_cast<int>(pageMarks_.size())) return 0;
  return pageMarks_[static_cast<size_t>(i)];
}

// ---- the page-range rule ----------------------------------------------------------

TvrPageList ParsePageRange(const AnsiString& text) {
  AnsiString s;
  for (char c : text)
    if (c != ' ' && c != '\t') s += c;
  TvrPageList pages;
  if (s.empty()) return pages;
  pages.All = false;
  s += ',';
  size_t i = 0;
  while (i < s.size()) {
    const size_t stop = s.find_first_of(",-", i);
    const int first = StrToInt(s.substr(i, stop - i));
    if (s[stop] == ',') {
      pages.Ranges.emplace_back(first, first);
      i = stop + 1;
      continue;
    }
    const size_t end = s.find(',', stop + 1);
    const int last = StrToInt(s.substr(stop + 1, end - stop - 1));
    if (first <= last) pages.Ranges.emplace_back(first, last);
    i = end + 1;
  }
  return pages;
}

bool PageSelected(const TvrPageList& pages, int pageNo) {
  if (pages.All) return true;
  for (const auto& [first, last] : pages.Ranges)
    if (pageNo >= first && pageNo <= last) return true;
  return false;
}

}  // namespace vr

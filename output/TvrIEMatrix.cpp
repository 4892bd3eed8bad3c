// TvrIEMatrix: the grid of the table exports and the page-range rule.
#include "output/TvrIEMatrix.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <limits>

#include <unistd.h>

#include "engine/TOstraLocalize.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrProgress.h"
#include "engine/TvrView.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TWorkedAhead.h"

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

// An object's cells along one side: from the first boundary at or past
// its edge, up to the first at or past its far edge.
// The first boundary at or past `from` is looked for among those of
// [lo, hi) when it lies there (a page's own rows hold its objects' edges):
// the same boundary as a search of them all finds.
void PlaceOnBoundaries(const std::vector<TvrIEMValue>& pos, TvrIEMValue from, TvrIEMValue size, int& at, int& span,
                       size_t lo = 0, size_t hi = SIZE_MAX) {
  auto begin = pos.begin(), end = pos.end();
  if (hi <= pos.size() && lo < hi && (lo == 0 || pos[lo - 1] < from) && !(pos[hi - 1] < from)) {
    begin += static_cast<std::ptrdiff_t>(lo);
    end = pos.begin() + static_cast<std::ptrdiff_t>(hi);
  }
  const auto first = std::lower_bound(begin, end, from);
  if (first == end) return;
  at = static_cast<int>(first - pos.begin());
  int j = at;
  while (j + 1 < static_cast<int>(pos.size()) && pos[static_cast<size_t>(j)] < from + size) ++j;
  span = j - at;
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
TvrIEMatrix::~TvrIEMatrix() {
  if (spill_) std::fclose(spill_);
}

namespace {

template <typename T>
void Put(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void PutBytes(std::string& out, std::string_view bytes) {
  Put(out, static_cast<uint32_t>(bytes.size()));
  out.append(bytes);
}

// n bytes at `offset` of the file, whose writes are flushed: a read at its
// own place, so that several threads may read at once.
void ReadExactly(std::FILE* f, void* to, size_t n, long offset) {
  auto* at = static_cast<char*>(to);
  while (n > 0) {
    const ssize_t got = ::pread(fileno(f), at, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw EReadError("the layout grid's scratch file could not be read back");
    at += got;
    n -= static_cast<size_t>(got);
    offset += static_cast<long>(got);
  }
}

// A page of the scratch file, read back whole and taken apart from memory.
class TBandReader {
 public:
  explicit TBandReader(const std::string& bytes) : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}
  // Inline, as they are taken field by field for every object of a page;
  // the error apart.
  template <typename T>
  [[gnu::always_inline]] T Get() {
    T v;
    if (static_cast<size_t>(end_ - at_) < sizeof v) Damaged();
    std::memcpy(&v, at_, sizeof v);
    at_ += sizeof v;
    return v;
  }
  [[gnu::always_inline]] void Take(void* to, size_t n) {
    if (static_cast<size_t>(end_ - at_) < n) Damaged();
    if (n) std::memcpy(to, at_, n);
    at_ += n;
  }

 private:
  [[noreturn, gnu::noinline]] static void Damaged() {
    throw EReadError("the layout grid's scratch file could not be read back");
  }

  const char* at_;
  const char* end_;
};

}  // namespace

void TvrIEMatrix::SpillObject(const TvrIEMObject& obj) {
  std::string& out = spillBuffer_;
  out.clear();
  Put(out, obj.Left);
  Put(out, obj.Top);
  Put(out, obj.Width);
  Put(out, obj.Height);
  Put(out, obj.Value);
  Put(out, static_cast<int32_t>(obj.ValueFormat));
  Put(out, static_cast<int32_t>(obj.StyleIndex));
  Put(out, obj.ValueKind);
  Put(out, static_cast<uint8_t>(obj.IsText | obj.IsRich << 1 | (obj.Image ? 4 : 0)));
  Put(out, static_cast<int32_t>(obj.Memo.Count()));
  for (int i = 0; i < obj.Memo.Count(); ++i) PutBytes(out, obj.Memo[i]);
  if (obj.Image) {
    Put(out, static_cast<int32_t>(obj.Image->Width()));
    Put(out, static_cast<int32_t>(obj.Image->Height()));
    const size_t bytes = static_cast<size_t>(obj.Image->Width()) * static_cast<size_t>(obj.Image->Height()) * 4;
    out.append(reinterpret_cast<const char*>(obj.Image->Bits()), bytes);
  }
  if (std::fwrite(out.data(), 1, out.size(), spill_) != out.size())
    throw EWriteError("the layout grid's scratch file could not be written");
  ++spilled_;
}

void TvrIEMatrix::MakeCells(TvrIEMPage& page) const {
  size_t cellCount = 0;
  if (__builtin_mul_overflow(static_cast<size_t>(width_), static_cast<size_t>(page.rowCount_), &cellCount) ||
      cellCount > page.cells_.max_size())
    throw EListError("the layout grid of " + IntToStr(width_) + " columns by " + IntToStr(page.rowCount_) +
                     " rows is too large");
  page.width_ = width_;
  page.cells_.assign(cellCount, -1);
}

void TvrIEMatrix::ReadBand(size_t band, TvrIEMPage& page) const {
  page.Clear();
  page.band_ = band;
  if (backgroundStyle_ >= 0) {
    // The background, as the whole grid has it: first, under the page.
    TvrIEMObjectList placement;
    placement.Obj.StyleIndex = backgroundStyle_;
    placement.Obj.Width = static_cast<double>(maxWidth_);
    placement.Obj.Height = static_cast<double>(maxHeight_);
    placement.X = backgroundX_;
    placement.Y = backgroundY_;
    placement.DX = backgroundDX_;
    placement.DY = backgroundDY_;
    page.objects_.push_back(std::move(placement));
  }
  const size_t first = band == 0 ? 0 : bandEnds_[band - 1];
  // The page's objects in one read (a page's pictures among them), at its
  // place in the file: pages laid out apart read theirs at once.
  page.bytes_.resize(static_cast<size_t>(bandOffsets_[band + 1] - bandOffsets_[band]));
  ReadExactly(spill_, page.bytes_.data(), page.bytes_.size(), bandOffsets_[band]);
  TBandReader in(page.bytes_);
  std::string line;
  for (size_t n = first; n < bandEnds_[band]; ++n) {
    TvrIEMObjectList placement;
    TvrIEMObject& obj = placement.Obj;
    obj.Left = in.Get<double>();
    obj.Top = in.Get<double>();
    obj.Width = in.Get<double>();
    obj.Height = in.Get<double>();
    obj.Value = in.Get<double>();
    obj.ValueFormat = in.Get<int32_t>();
    obj.StyleIndex = in.Get<int32_t>();
    obj.ValueKind = in.Get<uint8_t>();
    const auto flags = in.Get<uint8_t>();
    obj.IsText = flags & 1;
    obj.IsRich = flags & 2;
    for (int32_t lines = in.Get<int32_t>(); lines > 0; --lines) {
      line.resize(in.Get<uint32_t>());
      in.Take(line.data(), line.size());
      obj.Memo.Add(line);
    }
    if (flags & 4) {
      const int w = in.Get<int32_t>(), h = in.Get<int32_t>();
      obj.Image = std::make_unique<TBitmap>(w, h);
      in.Take(obj.Image->Bits(), static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    }
    page.objects_.push_back(std::move(placement));
  }
  page.rowBase_ = bandRows_[band];
  page.rowCount_ = (band + 1 < bandRows_.size() ? bandRows_[band + 1] : height_) - page.rowBase_;
  Place(page);
}

void TvrIEMatrix::LoadBand(size_t band, int last, TvrIEMPage& page) {
  ReadBand(band, page);
  LayOutBand(band, last, page);
}

void TvrIEMatrix::LayOutBand(size_t band, int last, TvrIEMPage& page) {
  if (walking_) {
    bandCrossings_.push_back(crossings_.size());
    enteringStart_.push_back(entering_.size());
    if (OptimizeFrames) {
      // The row above this page, for its layout apart: one run a style.
      aboveStart_.push_back(aboveRuns_.size());
      if (rowAboveAt_ >= 0 && rowAboveAt_ + 1 == bandRows_[band])
        for (int x = 0; x < width_; ++x) {
          const int style = rowAbove_[static_cast<size_t>(x)];
          if (aboveRuns_.size() > aboveStart_.back() && aboveRuns_.back().second == style)
            aboveRuns_.back().first = x + 1;
          else
            aboveRuns_.emplace_back(x + 1, style);
        }
    }
  }
  page.nextCrossing_ = bandCrossings_.empty() ? 0 : bandCrossings_[band];
  for (TvrIEMObjectList& p : page.objects_) {
    if (p.Obj.StyleIndex < 0 || static_cast<size_t>(p.Obj.StyleIndex) >= styles_.size())
      throw EReadError("the layout grid's scratch file could not be read back");
    SetStyle(p.Obj, p.Obj.StyleIndex);
  }
  MakeCells(page);
  Layout(last, page, false);
  // A page laid out apart leaves the grid's frames alone (no OptimizeFrames).
  if (page.rowCount_ > 0 && !Apart(page)) {
    rowAbove_.assign(static_cast<size_t>(width_), -1);
    const int y = page.rowBase_ + page.rowCount_ - 1;
    for (int x = 0; x < width_; ++x) {
      const int id = page.GetCell(x, y);
      if (id >= 0) rowAbove_[static_cast<size_t>(x)] = page.objects_[static_cast<size_t>(id)].Obj.StyleIndex;
    }
    rowAboveAt_ = y;
  }
}

void TvrIEMatrix::LayOutPage(size_t i, TvrIEMPage& page) {
  if (!Spilling() || i >= bandRows_.size() || (OptimizeFrames && i + 1 >= aboveStart_.size()) || walking_ ||
      &page == &page_)
    throw EListError("a page of the layout grid can be laid out apart only after a flat grid is prepared");
  page.apart_ = true;
  page.above_.clear();
  if (OptimizeFrames && aboveStart_[i] < aboveStart_[i + 1]) {
    page.above_.resize(static_cast<size_t>(width_));
    int x = 0;
    for (size_t r = aboveStart_[i]; r < aboveStart_[i + 1]; ++r)
      for (; x < aboveRuns_[r].first; ++x) page.above_[static_cast<size_t>(x)] = aboveRuns_[r].second;
  }
  // For a page laid out apart, LoadBand and Layout change only the page
  // (its styles are found, never added): the grid is only read.
  LoadBand(i, 4, page);
}

void TvrIEMatrix::LoadRow(int y) {
  if (!Spilling() || y < 0 || y >= height_) return;
  if (page_.band_ != SIZE_MAX && y >= page_.rowBase_ && y < page_.rowBase_ + page_.rowCount_) return;
  const auto after = std::upper_bound(bandRows_.begin(), bandRows_.end(), y);
  if (after == bandRows_.begin()) return;
  LoadBand(static_cast<size_t>(after - bandRows_.begin() - 1), 4, page_);
}

bool TvrIEMatrix::AnyPlacement(const std::function<bool(const TvrIEMObjectList&)>& visitor) {
  if (!Spilling()) return std::any_of(page_.objects_.begin(), page_.objects_.end(), visitor);
  rowAboveAt_ = -1;
  bool found = false;
  for (size_t band = 0; band < bandEnds_.size() && !found; ++band) {
    LoadBand(band, 4, page_);
    found = std::any_of(page_.objects_.begin(), page_.objects_.end(), visitor);
  }
  page_.Clear();
  page_.band_ = SIZE_MAX;
  return found;
}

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

void TvrIEMatrix::SetStyle(TvrIEMObject& obj, int id) const {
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
  if (StartSpill()) {
    SpillObject(*obj);
    return static_cast<int>(spilled_ - 1);
  }
  page_.objects_.push_back(std::move(placement));
  return static_cast<int>(page_.objects_.size() - 1);
}

bool TvrIEMatrix::StartSpill() {
  if (spill_) return true;
  // Set after the first object or page, it is too late: the grid stays whole.
  if (!Flat || !page_.objects_.empty() || !pageMarks_.empty()) return false;
  spill_ = std::tmpfile();
  if (!spill_) throw EWriteError("no scratch file could be made for the layout grid");
  bandOffsets_.assign(1, 0);
  return true;
}

void TvrIEMatrix::AddPage() {
  const bool spilling = StartSpill();
  deltaY_ = maxHeight_;
  pageMarks_.push_back(maxHeight_);
  if (spilling) {
    bandEnds_.push_back(spilled_);
    bandOffsets_.push_back(std::ftell(spill_));
  }
}

int TvrIEMatrix::OtherCoresForLayout() {
  constexpr int kMostLayoutThreads = 5;
  return std::clamp(TvrExportFilter::PageThreads() - 1, 0, kMostLayoutThreads);
}

void TvrIEMatrix::OrderBoundaries(std::vector<TvrIEMValue>& list, bool rows) {
  // The edges come mostly in order (a page's rows from the top down, the
  // pages one below the other): what follows the ordered start is sorted
  // on its own and merged in, where it is short.
  const auto ordered = std::is_sorted_until(list.begin(), list.end());
  if (ordered != list.end()) {
    if (list.end() - ordered <= static_cast<std::ptrdiff_t>(list.size() / 8)) {
      std::sort(ordered, list.end());
      std::inplace_merge(list.begin(), ordered, list.end());
    } else {
      std::sort(list.begin(), list.end());
    }
  }
  Tick();
  // A run of close boundaries collapses onto its last member: a boundary
  // stays when the next lies further than Inaccuracy, in one pass (a
  // removal each would move the rest of the list each time).
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (i + 1 == list.size() || !(Inaccuracy >= list[i + 1] - list[i])) list[kept++] = list[i];
  list.resize(kept);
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
  backgroundStyle_ = -1;
  if (FillBackground) {
    TvrIEMStyle bg;
    bg.FrameTyp = 0;
    bg.FillColor = clWhite;
    const int style = AddStyle(bg);
    AddPos(xPos_, 0);
    AddPos(yPos_, 0);
    if (Spilling()) {
      backgroundStyle_ = style;
    } else {
      TvrIEMObjectList placement;
      TvrIEMObject& obj = placement.Obj;
      SetStyle(obj, style);
      obj.Width = static_cast<double>(maxWidth_);
      obj.Height = static_cast<double>(maxHeight_);
      page_.objects_.push_front(std::move(placement));
    }
  }
  OrderBoundaries(xPos_, false);
  OrderBoundaries(yPos_, true);
  width_ = static_cast<int>(xPos_.size());
  height_ = static_cast<int>(yPos_.size());
  if (backgroundStyle_ >= 0) {
    PlaceOnBoundaries(xPos_, 0, static_cast<double>(maxWidth_), backgroundX_, backgroundDX_);
    PlaceOnBoundaries(yPos_, 0, static_cast<double>(maxHeight_), backgroundY_, backgroundDY_);
  }
  if (!Spilling()) {
    page_.rowBase_ = 0;
    page_.rowCount_ = height_;
    MakeCells(page_);
    Layout(4, page_, true);
    return;
  }
  // A flat grid: objects left after the last page make a page of their
  // own. Each page's rows start at the first row boundary at or below its
  // top (the bottom of the pages before it), and its cells lie in them.
  if (spilled_ > (bandEnds_.empty() ? 0 : bandEnds_.back())) {
    bandEnds_.push_back(spilled_);
    bandOffsets_.push_back(std::ftell(spill_));
  }
  // Pages are read back at their places in the file from here on.
  if (std::fflush(spill_) != 0) throw EWriteError("the layout grid's scratch file could not be written");
  bandRows_.clear();
  for (size_t band = 0; band < bandEnds_.size(); ++band) {
    const TvrIEMValue top = band == 0 ? TvrIEMValue(0) : pageMarks_[band - 1];
    bandRows_.push_back(band == 0 ? 0 : static_cast<int>(std::lower_bound(yPos_.begin(), yPos_.end(), top) - yPos_.begin()));
  }
  // One walk over the pages finds the styles the layout adds. The whole
  // grid laid out at once adds them step by step: those of transparent
  // objects over every page, then those of cut pieces, then those of frames
  // without doubled lines; they are put in that order.
  const size_t known = styles_.size();
  requested_.assign(3, {});
  requestedIn_.clear();
  rowAboveAt_ = -1;
  crossings_.clear();
  bandCrossings_.clear();
  entering_.clear();
  enteringStart_.clear();
  open_.clear();
  aboveRuns_.clear();
  aboveStart_.clear();
  walking_ = true;
  {
    // The pages are read back and placed ahead on threads of their own
    // (that needs nothing of the pages before); laid out here in order.
    TWorkedAhead<TvrIEMPage> read(bandEnds_.size(), LayoutThreads,
                                  [this](size_t band, TvrIEMPage& page) { ReadBand(band, page); });
    for (size_t band = 0; band < bandEnds_.size(); ++band) LayOutBand(band, 4, read.Take(band));
  }
  walking_ = false;
  enteringStart_.push_back(entering_.size());
  if (OptimizeFrames) aboveStart_.push_back(aboveRuns_.size());
  open_.clear();
  std::vector<std::unique_ptr<TvrIEMStyle>> ordered;
  // Each style's place in that order, for the rows above the pages.
  std::vector<int> orderedAt(styles_.size(), -1);
  for (size_t id = 0; id < known; ++id) {
    orderedAt[id] = static_cast<int>(ordered.size());
    ordered.push_back(std::move(styles_[id]));
  }
  for (const std::vector<int>& step : requested_)
    for (int id : step)
      if (styles_[static_cast<size_t>(id)]) {
        orderedAt[static_cast<size_t>(id)] = static_cast<int>(ordered.size());
        ordered.push_back(std::move(styles_[static_cast<size_t>(id)]));
      }
  styles_ = std::move(ordered);
  for (auto& run : aboveRuns_)
    if (run.second >= 0) run.second = orderedAt.at(static_cast<size_t>(run.second));
  lastStyle_ = 0;
  requested_.clear();
  requestedIn_.clear();
  Tick();
  Tick();
  Tick();
  page_.Clear();
  page_.band_ = SIZE_MAX;
  rowAboveAt_ = -1;
}

int TvrIEMatrix::LayoutStyle(const TvrIEMStyle& style, int step, TvrIEMPage& page) {
  if (Apart(page)) {
    // Prepare found every style a page's layout asks for.
    if (page.lastStyle_ < styles_.size() && *styles_[page.lastStyle_] == style) return static_cast<int>(page.lastStyle_);
    for (size_t i = 0; i < styles_.size(); ++i)
      if (*styles_[i] == style) {
        page.lastStyle_ = i;
        return static_cast<int>(i);
      }
    throw EListError("the layout grid's styles no longer match its first layout");
  }
  const int id = AddStyle(style);
  if (requested_.empty()) return id;
  // Each style once per step, in the order the step first asks for it.
  if (requestedIn_.size() <= static_cast<size_t>(id)) requestedIn_.resize(static_cast<size_t>(id) + 1);
  uint8_t& in = requestedIn_[static_cast<size_t>(id)];
  if (!(in & (1 << step))) {
    in |= static_cast<uint8_t>(1 << step);
    requested_[static_cast<size_t>(step - 2)].push_back(id);
  }
  return id;
}

void TvrIEMatrix::Place(TvrIEMPage& page) const {
  const int rowEnd = page.rowBase_ + page.rowCount_;

  // A flat grid's background comes placed (it spans every page). The
  // page's objects have their edges on its rows' boundaries, its bottom one
  // included.
  const bool background = Spilling() && backgroundStyle_ >= 0;
  const size_t rowsFrom = static_cast<size_t>(page.rowBase_);
  const size_t rowsTo = std::min(yPos_.size(), static_cast<size_t>(rowEnd) + 1);
  for (size_t id = background ? 1 : 0; id < page.objects_.size(); ++id) {
    TvrIEMObjectList& p = page.objects_[id];
    PlaceOnBoundaries(xPos_, p.Obj.Left, p.Obj.Width, p.X, p.DX);
    PlaceOnBoundaries(yPos_, p.Obj.Top, p.Obj.Height, p.Y, p.DY, rowsFrom, rowsTo);
  }
}

void TvrIEMatrix::Layout(int last, TvrIEMPage& page, bool place) {
  const bool ticks = !Spilling();
  const int rowEnd = page.rowBase_ + page.rowCount_;
  const bool background = Spilling() && backgroundStyle_ >= 0;
  if (place) Place(page);
  if (ticks) Tick();
  if (last < 2) return;
  int filledFrom = -1, filled = -1;
  TColor filledWith = clNone;
  for (size_t id = 0; id < page.objects_.size(); ++id) {
    TvrIEMObjectList& p = page.objects_[id];
    if (p.DX <= 0 || p.DY <= 0) continue;
    // A transparent object shows the fill of what lies beneath it. Row
    // after row of a page has the same style over the same fill: the style
    // found last for them is taken again.
    const int under = page.GetCell(p.X, p.Y);
    if (p.Obj.Style->FillColor == clNone && under >= 0) {
      const TColor fill = page.objects_[static_cast<size_t>(under)].Obj.Style->FillColor;
      if (p.Obj.StyleIndex != filledFrom || fill != filledWith) {
        TvrIEMStyle s = *p.Obj.Style;
        s.FillColor = fill;
        filledFrom = p.Obj.StyleIndex;
        filledWith = fill;
        filled = LayoutStyle(s, 2, page);
      }
      SetStyle(p.Obj, filled);
    }
    // Only this page's rows: the background spans them all.
    for (int y = std::max(p.Y, page.rowBase_), yEnd = std::min(p.Y + p.DY, rowEnd); y < yEnd; ++y)
      for (int x = p.X; x < p.X + p.DX; ++x) page.SetCell(x, y, static_cast<int>(id));
  }
  if (ticks) Tick();
  if (last < 3) return;
  if (background) EnterBackgroundPieces(page);

  // Objects partly covered by later ones become visible rectangular pieces;
  // the first piece in reading order carries the content.
  for (int y = page.rowBase_; y < rowEnd; ++y)
    for (int x = 0; x < width_; ++x) {
      const int id = page.GetCell(x, y);
      if (id < 0 || page.objects_[static_cast<size_t>(id)].Exist) continue;
      int dx = 0;
      while (page.GetCell(x + dx, y) == id) ++dx;
      int dy = 1;
      for (;; ++dy) {
        int run = 0;
        while (run < dx && page.GetCell(x + run, y + dy) == id) ++run;
        if (run < dx) break;
      }
      // A piece of a flat grid's background that reaches this page's
      // bottom runs on into the rows below, as far as Prepare found.
      if (background && id == 0 && y + dy == rowEnd && rowEnd < height_) {
        if (walking_) {
          open_.push_back(crossings_.size());
          crossings_.push_back(TCrossing{x, dx, y, dy});
        } else {
          if (page.nextCrossing_ >= crossings_.size() || crossings_[page.nextCrossing_].X != x ||
              crossings_[page.nextCrossing_].Y != y || crossings_[page.nextCrossing_].DX != dx)
            throw EListError("the layout grid's background no longer matches its first layout");
          dy = crossings_[page.nextCrossing_++].DY;
        }
      }
      TvrIEMObjectList& covered = page.objects_[static_cast<size_t>(id)];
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
          SetStyle(*piece, LayoutStyle(s, 3, page));
        }
      }
      made.X = x;
      made.Y = y;
      made.DX = dx;
      made.DY = dy;
      made.Exist = true;
      const int newId = static_cast<int>(page.objects_.size());
      page.objects_.push_back(std::move(made));
      for (int yy = y; yy < std::min(y + dy, rowEnd); ++yy)
        for (int xx = x; xx < x + dx; ++xx)
          if (page.GetCell(xx, yy) == id) page.SetCell(xx, yy, newId);
    }
  if (ticks) Tick();

  if (OptimizeFrames && last >= 4) {
    for (int y = page.rowBase_; y < rowEnd; ++y)
      for (int x = 0; x < width_; ++x) {
        const int id = page.GetCell(x, y);
        if (id < 0) continue;
        TvrIEMObject& obj = page.objects_[static_cast<size_t>(id)].Obj;
        int ft = obj.Style->FrameTyp;
        auto sameLine = [&](const TvrIEMStyle* o, int side) {
          return o && (o->FrameTyp & side) && o->FrameWidth == obj.Style->FrameWidth && o->FrameColor == obj.Style->FrameColor;
        };
        auto styleAt = [&](int other) {
          return other < 0 || other == id ? nullptr : page.objects_[static_cast<size_t>(other)].Obj.Style;
        };
        // The row above a page's first row is the last row of the page
        // before, as that page left it.
        const TvrIEMStyle* above = y > page.rowBase_ ? styleAt(page.GetCell(x, y - 1))
                                   : Apart(page)     ? (page.above_.empty() ? nullptr
                                                                            : GetStyleById(page.above_[static_cast<size_t>(x)]))
                                   : rowAboveAt_ >= 0 && y == rowAboveAt_ + 1 ? GetStyleById(rowAbove_[static_cast<size_t>(x)])
                                                                              : nullptr;
        if ((ft & frTop) && y > 0 && sameLine(above, frBottom)) ft &= ~frTop;
        if ((ft & frLeft) && x > 0 && sameLine(styleAt(page.GetCell(x - 1, y)), frRight)) ft &= ~frLeft;
        if (ft != obj.Style->FrameTyp) {
          TvrIEMStyle s = *obj.Style;
          s.FrameTyp = ft;
          SetStyle(obj, LayoutStyle(s, 4, page));
        }
      }
  }
}

TvrIEMObjectList TvrIEMatrix::BackgroundPiece(int x, int dx, int y, int dy) {
  TvrIEMObjectList made;
  TvrIEMObject& piece = made.Obj;
  SetStyle(piece, backgroundStyle_);
  if (x == backgroundX_ && y == backgroundY_ && dx == backgroundDX_ && dy == backgroundDY_) {
    // Nothing covers the background at all: the whole grid has it whole.
    piece.Width = static_cast<double>(maxWidth_);
    piece.Height = static_cast<double>(maxHeight_);
  } else {
    piece.Left = static_cast<double>(xPos_[static_cast<size_t>(x)]);
    piece.Top = static_cast<double>(yPos_[static_cast<size_t>(y)]);
    piece.Width = static_cast<double>(xPos_[static_cast<size_t>(x + dx)] - xPos_[static_cast<size_t>(x)]);
    piece.Height = static_cast<double>(yPos_[static_cast<size_t>(y + dy)] - yPos_[static_cast<size_t>(y)]);
  }
  made.X = x;
  made.Y = y;
  made.DX = dx;
  made.DY = dy;
  made.Exist = true;
  return made;
}

void TvrIEMatrix::EnterBackgroundPieces(TvrIEMPage& page) {
  // Laid out whole, a piece takes its cells down to the first row where
  // an object covers any of its columns; the pieces open at a page's bottom
  // have columns of their own, so the order they enter in is no matter.
  if (page.rowCount_ == 0) return;  // a page of no rows: they pass on below
  const int rowEnd = page.rowBase_ + page.rowCount_;
  auto enter = [&](const TCrossing& k, int rows) {
    const int newId = static_cast<int>(page.objects_.size());
    page.objects_.push_back(BackgroundPiece(k.X, k.DX, k.Y, k.DY));
    for (int y = page.rowBase_; y < page.rowBase_ + rows; ++y)
      for (int x = k.X; x < k.X + k.DX; ++x) page.SetCell(x, y, newId);
  };
  if (!walking_) {
    for (size_t i = enteringStart_[page.band_]; i < enteringStart_[page.band_ + 1]; ++i) {
      const TCrossing& k = crossings_[entering_[i]];
      enter(k, std::min(k.Y + k.DY, rowEnd) - page.rowBase_);
    }
    return;
  }
  std::vector<size_t> still;
  for (size_t c : open_) {
    TCrossing& k = crossings_[c];
    auto free = [&](int y) {
      for (int x = k.X; x < k.X + k.DX; ++x)
        if (page.GetCell(x, y) != 0) return false;
      return true;
    };
    int rows = 0;
    while (page.rowBase_ + rows < rowEnd && free(page.rowBase_ + rows)) ++rows;
    if (rows == 0) continue;  // it ended at the page above
    k.DY += rows;
    entering_.push_back(c);
    enter(k, rows);
    if (page.rowBase_ + rows == rowEnd && rowEnd < height_) still.push_back(c);
  }
  open_ = std::move(still);
}

void TvrIEMatrix::Clear() {
  page_ = TvrIEMPage();
  styles_.clear();
  lastStyle_ = 0;
  xPos_.clear();
  yPos_.clear();
  xHighest_ = yHighest_ = -std::numeric_limits<TvrIEMValue>::infinity();
  pageMarks_.clear();
  width_ = height_ = 0;
  deltaY_ = 0;
  if (spill_) std::fclose(spill_);
  spill_ = nullptr;
  spilled_ = 0;
  bandEnds_.clear();
  bandOffsets_.clear();
  spillBuffer_ = std::string();
  bandRows_.clear();
  rowAbove_.clear();
  rowAboveAt_ = -1;
  aboveRuns_.clear();
  aboveStart_.clear();
  backgroundStyle_ = -1;
  crossings_.clear();
  bandCrossings_.clear();
  entering_.clear();
  enteringStart_.clear();
  open_.clear();
}

TvrIEMObject* TvrIEMPage::GetObjectById(int id) const {
  if (id < 0 || id >= static_cast<int>(objects_.size())) return nullptr;
  return &const_cast<TvrIEMObjectList&>(objects_[static_cast<size_t>(id)]).Obj;
}

void TvrIEMPage::GetObjectPos(int id, int& x, int& y, int& dx, int& dy) const {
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

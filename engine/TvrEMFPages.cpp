#include "engine/TvrEMFPages.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <typeinfo>

#include "engine/EngineState.h"
#include "engine/TvrReportLink.h"
#include "engine/Ostra_ConstUnit.h"
#include "engine/StreamRecords.h"
#include "engine/TSpillFile.h"
#include "engine/TOstraLocalize.h"
#include "engine/TOstraVisibleControlLst.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrPagesWindow.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TMetafile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

namespace vr {

namespace {

// What a held page takes from the budget: the memory its stream holds,
// room kept for growing included.
int64_t HeldBytesOf(TMemoryStream& stream) { return static_cast<int64_t>(stream.Bytes().capacity()); }

// Reads one object of a page stream; null at the end of the stream.
std::unique_ptr<TvrView> ReadObject(TStream& s) {
  if (s.Remaining() <= 0) return nullptr;
  const uint8_t typ = ReadByte(s);
  AnsiString className;
  if (typ == gtAddIn) className = ReadTemplateString(s);
  std::unique_ptr<TvrView> view = CreateViewByType(typ, className);
  if (!view) throw EClassNotFound("object type " + IntToStr(typ));
  view->PreparedMode = true;
  view->LoadFromStream(s);
  view->PreparedMode = false;
  return view;
}

// A page coordinate mapped to the canvas or the preview, kept inside the
// int range however large the stored coordinates are.
int MapCoordinate(double v, double scale, double offset) {
  const double r = v * scale + offset;
  if (r > 2e9) return 2000000000;
  if (r < -2e9) return -2000000000;
  return RoundToEven(r);
}

[[noreturn]] void RaiseCorrupt() { throw EReadError(LoadLocaleStr(kCorruptPreparedPagesText)); }

// Starts a page's object stream: its version byte, which the objects written
// after it are stored in.
void StartPageStream(TMemoryStream& s) {
  Engine().StreamVersion = kPreparedPagesVersion;
  s.WriteU8(kPreparedPagesVersion);
}

// Goes back to the start of a page's object stream and takes its version for
// the objects that follow; false for an empty stream.
bool OpenPageStream(TMemoryStream& s) {
  s.SetPosition(0);
  if (s.Remaining() <= 0) return false;
  Engine().StreamVersion = ReadByte(s);
  return true;
}

// Writes one object into a page's object stream in its printed form.
void WritePageObject(TStream& s, TvrView& view) {
  view.PreparedMode = true;
  view.WriteObjectHeader(s);
  view.EvaluatedText = view.Memo;
  view.SaveToStream(s);
  view.PreparedMode = false;
}

// Reads the head of one page record of a prepared-pages file (the older form
// and files up to kPreparedVersionPageFields hold no bin, margins or page
// number) and the position of the next record, checked against the stream.
std::unique_ptr<TvrEMFPage> ReadPageHead(TStream& s, bool pageFields, int64_t& next) {
  next = ReadInteger(s);
  auto page = std::make_unique<TvrEMFPage>();
  page->pgSize = ReadWord(s);
  page->pgWidth = ReadInteger(s);
  page->pgHeight = ReadInteger(s);
  page->pgOr = ReadByte(s);
  page->pgBin = -1;
  if (pageFields) page->pgBin = ReadInteger(s);
  page->UseMargins = ReadByte(s);
  if (pageFields) {
    page->pgMargins.Left = ReadInteger(s);
    page->pgMargins.Top = ReadInteger(s);
    page->pgMargins.Right = ReadInteger(s);
    page->pgMargins.Bottom = ReadInteger(s);
    page->PageNumber = ReadInteger(s);
  }
  if (next < s.Position() || next > s.Size()) RaiseCorrupt();
  return page;
}

}  // namespace

namespace {

uint64_t RotateLeft(uint64_t v, int by) { return (v << by) | (v >> (64 - by)); }

uint64_t Word(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// What tells whether a page still holds the bytes it held (a page of a long
// list is tens of kilobytes, and every page is hashed once or twice): four
// independent lanes of multiply and rotate over blocks of 32 bytes, the
// rest a word at a time, then a final mixing of all of it.
size_t HashOf(std::string_view bytes) {
  constexpr uint64_t kOdd1 = 0x9E3779B97F4A7C15ull, kOdd2 = 0xC2B2AE3D27D4EB4Full;
  auto round = [&](uint64_t h, uint64_t w) { return RotateLeft(h + w * kOdd2, 31) * kOdd1; };
  const char* p = bytes.data();
  size_t n = bytes.size();
  uint64_t h = kOdd1 * (bytes.size() + 1);
  if (n >= 32) {
    uint64_t a = kOdd1 + kOdd2, b = kOdd2, c = 0, d = ~kOdd1;
    for (; n >= 32; p += 32, n -= 32) {
      a = round(a, Word(p));
      b = round(b, Word(p + 8));
      c = round(c, Word(p + 16));
      d = round(d, Word(p + 24));
    }
    h ^= RotateLeft(a, 1) + RotateLeft(b, 7) + RotateLeft(c, 12) + RotateLeft(d, 18);
  }
  for (; n >= 8; p += 8, n -= 8) h = RotateLeft(h ^ round(0, Word(p)), 27) * kOdd1 + kOdd2;
  if (n > 0) {
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = RotateLeft(h ^ round(0, w), 27) * kOdd1 + kOdd2;
  }
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return static_cast<size_t>(h);
}

}  // namespace

TvrEMFPages::TvrEMFPages(TvrReport* report) : report_(report) {}

TvrEMFPages::~TvrEMFPages() { Clear(); }

void TvrEMFPages::Clear() {
  pages_.clear();
  valueFormats_.clear();
  lastValueFormat_ = 0;
  readBack_ = nullptr;
  held_.clear();
  heldBytes_ = 0;
  spill_.reset();
}

TMemoryStream& TvrEMFPages::PageStream(int index) {
  TvrEMFPage& page = Pages(index);
  TMemoryStream& s = StreamOf(page);
  if (page.CopyMark != 0) {
    // The bytes as they were copied, told before the caller may change them.
    page.WrittenMark = page.CopyMark;
    page.WrittenSize = static_cast<int64_t>(s.Bytes().size());
    page.WrittenHash = HashOf(s.Bytes());
    page.CopyMark = 0;
  }
  if (page.AsSpilled) {
    // The caller may write to it: the copy in the file is then told from
    // the page by their hashes, the copy's taken now that they are equal.
    if (!page.SpillHashKnown) page.SpillHash = HashOf(s.Bytes());
    page.SpillHashKnown = true;
    page.AsSpilled = false;
  }
  return s;
}

TMemoryStream& TvrEMFPages::StreamOf(TvrEMFPage& page) {
  if (&page == readBack_) return *page.Stream;
  if (!page.Stream) {
    // Pages are mostly read back in order (export, save): one read-back page
    // at a time, so that a pass over the file does not push out the pages
    // still held, which the next pass would then have to read back too.
    // It is read into the memory of the page read back before, when that
    // one goes as it was.
    std::string room;
    if (readBack_) Spill(*readBack_, &room);
    page.Stream = std::make_unique<TMemoryStream>(spill_->Read(page.SpillOffset, page.SpillSize, std::move(room)));
    page.AsSpilled = true;
    readBack_ = &page;
  } else if (!held_.empty() && held_.back() != &page) {
    // Counted again at its present size: a page may grow after it is held.
    const int64_t size = HeldBytesOf(*page.Stream);
    heldBytes_ += size - page.HeldSize;
    page.HeldSize = size;
    KeepWithinBudget(&page);
  }
  return *page.Stream;
}

void TvrEMFPages::Hold(TvrEMFPage& page) {
  // The newest page grew while it was written: count it at its size now,
  // and give back the room its stream kept for growing when that is more
  // than an eighth of it. The new page starts with room for about as much as
  // the last one took, so pages of a list are written without regrowing and
  // copying their streams (a page read from a file is whole already).
  size_t room = 0;
  if (!held_.empty()) {
    TvrEMFPage& last = *held_.back();
    if (last.Stream) {
      std::string& bytes = last.Stream->Bytes();
      if (bytes.capacity() - bytes.size() > bytes.size() / 8) bytes.shrink_to_fit();
      const int64_t size = HeldBytesOf(*last.Stream);
      heldBytes_ += size - last.HeldSize;
      last.HeldSize = size;
      room = bytes.size() + bytes.size() / 16;
    }
  }
  if (page.Stream && page.Stream->Size() <= 1 && room > page.Stream->Bytes().capacity())
    page.Stream->Bytes().reserve(room);
  page.HeldSize = HeldBytesOf(*page.Stream);
  heldBytes_ += page.HeldSize;
  held_.push_back(&page);
  KeepWithinBudget(&page);
}

void TvrEMFPages::Release(TvrEMFPage& page) {
  auto it = std::find(held_.begin(), held_.end(), &page);
  if (it == held_.end()) return;
  heldBytes_ -= page.HeldSize;
  page.HeldSize = 0;
  held_.erase(it);
}

void TvrEMFPages::KeepWithinBudget(const TvrEMFPage* keep) {
  const int64_t budget = EngineGlobals().PreparedPagesMemoryBudget;
  while (heldBytes_ > budget && held_.size() > 1) {
    TvrEMFPage* oldest = held_.front();
    if (oldest == keep) {
      // The page asked for stays; the next oldest goes.
      held_.pop_front();
      held_.push_back(oldest);
      continue;
    }
    held_.pop_front();
    heldBytes_ -= oldest->HeldSize;
    oldest->HeldSize = 0;
    Spill(*oldest);
  }
}

size_t TvrEMFPages::SpilledHash(const TvrEMFPage& page) const {
  if (!page.SpillHashKnown) {
    // Read back for the comparison that asks: a copy that cannot be read
    // (its write failed) compares as no page's bytes.
    try {
      page.SpillHash = HashOf(spill_->Read(page.SpillOffset, page.SpillSize));
    } catch (const EStreamError&) {
      return 0;
    }
    page.SpillHashKnown = true;
  }
  return page.SpillHash;
}

void TvrEMFPages::Spill(TvrEMFPage& page, std::string* freed) {
  if (!page.Stream) return;
  const std::string& bytes = page.Stream->Bytes();
  const auto size = static_cast<int64_t>(bytes.size());
  // A page read back and left as it was keeps its copy in the file: known
  // so when it was not given out for writing since, else told by its hash.
  const bool asSpilled = page.AsSpilled;
  page.AsSpilled = false;
  if (page.SpillOffset >= 0 && page.SpillSize == size && (asSpilled || SpilledHash(page) == HashOf(bytes))) {
    if (freed) *freed = std::move(page.Stream->Bytes());
    page.Stream.reset();
    return;
  }
  if (!spill_) spill_ = std::make_unique<TSpillFile>("the prepared pages", "pages");
  // Written behind the build, which goes on meanwhile: a read of the page
  // waits for it.
  page.SpillOffset = spill_->AppendLater(std::move(page.Stream->Bytes()));
  page.SpillSize = size;
  page.SpillHashKnown = false;
  page.Stream.reset();
}

void CopyPaper(const TvrEMFPage& from, TvrEMFPage& to) {
  to.pgSize = from.pgSize;
  to.pgWidth = from.pgWidth;
  to.pgHeight = from.pgHeight;
  to.pgOr = from.pgOr;
  to.pgBin = from.pgBin;
  to.UseMargins = from.UseMargins;
  to.pgMargins = from.pgMargins;
  to.PrnInfo = from.PrnInfo;
  to.PageNumber = from.PageNumber;
  to.ValuesKept = from.ValuesKept;
}

TvrPageCopy TvrEMFPages::CopyPage(int index, size_t formatsKnown, std::string room) {
  TvrEMFPage& page = Pages(index);
  TvrPageCopy copy;
  CopyPaper(page, copy.Paper);
  copy.Paper.Values = page.Values;
  if (page.Stream) {
    // In the room's memory when it is large enough; else in new memory with
    // room for a page a little larger, as the next ones may be.
    const std::string& bytes = page.Stream->Bytes();
    copy.Bytes = std::move(room);
    if (copy.Bytes.capacity() < bytes.size()) {
      copy.Bytes = std::string();
      copy.Bytes.reserve(bytes.size() + bytes.size() / 16);
    }
    copy.Bytes.assign(bytes);
  } else {
    copy.Bytes = spill_->Read(page.SpillOffset, page.SpillSize, std::move(room));
  }
  for (size_t f = formatsKnown; f < valueFormats_.size(); ++f) copy.NewFormats.push_back(valueFormats_[f]);
  static std::atomic<uint64_t> lastMark{0};
  copy.Mark = page.CopyMark = lastMark.fetch_add(1, std::memory_order_relaxed) + 1;
  return copy;
}

void TvrEMFPages::AddCopy(TvrPageCopy copy) {
  auto page = std::make_unique<TvrEMFPage>(std::move(copy.Paper));
  page->Stream = std::make_unique<TMemoryStream>(std::move(copy.Bytes));
  for (auto& f : copy.NewFormats) valueFormats_.push_back(std::move(f));
  TvrEMFPage& added = *page;
  pages_.push_back(std::move(page));
  Hold(added);
  KeepWithinBudget(&added);
}

size_t TvrEMFPages::HashOfPage(const TvrEMFPage& page) const {
  if (page.Stream) return HashOf(page.Stream->Bytes());
  return page.SpillOffset >= 0 ? SpilledHash(page) : HashOf({});
}

bool TvrEMFPages::PageKeepsCopy(int index, uint64_t mark, int64_t size) const {
  if (index < 0 || index >= Count() || mark == 0) return false;
  const TvrEMFPage& page = *pages_[static_cast<size_t>(index)];
  const int64_t now = page.Stream ? static_cast<int64_t>(page.Stream->Bytes().size()) : page.SpillSize;
  if (page.CopyMark == mark) return now == size;
  if (page.WrittenMark != mark || page.WrittenSize != size || now != size) return false;
  return HashOfPage(page) == page.WrittenHash;
}

std::string TvrEMFPages::DropPageStream(int index) {
  TvrEMFPage& page = Pages(index);
  page.CopyMark = page.WrittenMark = 0;
  if (&page == readBack_) readBack_ = nullptr;
  Release(page);
  page.Page.reset();
  std::vector<TvrPreparedValue>().swap(page.Values);  // its room too
  std::string bytes = page.Stream ? std::move(page.Stream->Bytes()) : std::string();
  page.Stream = std::make_unique<TMemoryStream>();
  page.SpillOffset = -1;
  page.SpillSize = 0;
  page.SpillHashKnown = false;
  return bytes;
}

TvrEMFPage& TvrEMFPages::Pages(int index) {
  if (index < 0 || index >= Count()) throw EListError("list index out of bounds (" + IntToStr(index) + ")");
  return *pages_[static_cast<size_t>(index)];
}

void TvrEMFPages::Add(const TvrPreparedPaper& paper) {
  Insert(Count(), paper);
  const int finished = FinishedPages ? FinishedPages() : Count() - 1;
  if (OnBeginPage) OnBeginPage(finished);
}

void TvrEMFPages::Insert(int index, const TvrPreparedPaper& paper) {
  auto page = std::make_unique<TvrEMFPage>();
  page->Stream = std::make_unique<TMemoryStream>();
  StartPageStream(*page->Stream);
  page->pgSize = paper.PaperSize;
  page->pgWidth = paper.Width;
  page->pgHeight = paper.Height;
  page->pgOr = paper.Orientation;
  page->pgBin = paper.Bin;
  page->UseMargins = paper.UseMargins ? 1 : 0;
  page->pgMargins = paper.Margins;
  page->PrnInfo = paper.PrnInfo;
  page->PageNumber = paper.PageNumber;
  // Filled by the build, which notes every typed value, unless the report's
  // caller wants none.
  page->ValuesKept = !report_ || ReportLinkOf(report_)->KeepsTypedValues();
  if (index < 0) index = 0;
  TvrEMFPage& added = *page;
  if (index >= Count()) pages_.push_back(std::move(page));
  else pages_.insert(pages_.begin() + index, std::move(page));
  Hold(added);
}

void TvrEMFPages::Delete(int index) {
  if (&Pages(index) == readBack_) readBack_ = nullptr;
  Release(Pages(index));
  pages_.erase(pages_.begin() + index);
}

void TvrEMFPages::BuildPage(int index) {
  TvrEMFPage& page = Pages(index);
  if (page.Page) return;
  auto rebuilt = std::make_unique<TvrRebuiltPage>();
  TRestore<uint8_t> version(Engine().StreamVersion);  // a read may set it and leave early
  TMemoryStream& s = StreamOf(page);
  OpenPageStream(s);
  while (std::unique_ptr<TvrView> view = ReadObject(s)) {
    if (auto* memo = dynamic_cast<TvrMemoView*>(view.get()); memo && (memo->Flags & mfAutoWidth)) {
      // Drawing once fixes the width of an auto-width text.
      memo->Draw(EngineGlobals().MeasureCanvas());
    }
    rebuilt->Objects.push_back(std::move(view));
  }
  page.Page = std::move(rebuilt);
}

void TvrEMFPages::StorePage(int index) {
  TvrEMFPage& page = Pages(index);
  if (!page.Page) return;
  TMemoryStream& s = PageStream(index);
  s.Clear();
  StartPageStream(s);
  for (auto& view : page.Page->Objects) WritePageObject(s, *view);
  // The texts may have been edited: their values are no longer known.
  page.Values.clear();
  page.Values.shrink_to_fit();
  page.ValuesKept = false;
}

void TvrEMFPages::Draw(int index, TCanvas& canvas, const TRect& rect, const TRect* visible, bool printer) {
  TvrEMFPage& page = Pages(index);
  const bool printing = printer;
  Engine().DocMode = dmPrinting;
  if (!page.Visible) {
    page.Page.reset();
    return;
  }
  BuildPage(index);
  const double pageW = page.PrnInfo.PageWidth > 0 ? page.PrnInfo.PageWidth : 1;
  const double pageH = page.PrnInfo.PageHeight > 0 ? page.PrnInfo.PageHeight : 1;
  const double scaleX = rect.Width() / pageW;
  const double scaleY = rect.Height() / pageH;
  const bool cull = !printing && visible && !dynamic_cast<TMetafileCanvas*>(&canvas);
  for (auto& view : page.Page->Objects) {
    if (cull) {
      const double l = view->Left, t = view->Top;
      const TRect r{MapCoordinate(l, scaleX, rect.Left - 10.0), MapCoordinate(t, scaleY, rect.Top - 10.0),
                    MapCoordinate(l + view->Width, scaleX, rect.Left + 10.0),
                    MapCoordinate(t + view->Height, scaleY, rect.Top + 10.0)};
      if (IntersectRects(r, *visible).IsEmpty()) continue;
    }
    if (printing && !view->PrintVisible) continue;
    view->ScaleX = scaleX;
    view->ScaleY = scaleY;
    view->OffsetX = rect.Left;
    view->OffsetY = rect.Top;
    view->IsPrinting = printing;
    view->Draw(canvas);
  }
}

namespace {

// Gives a text object read from a page its typed value, kept beside the
// page; `next` walks the values along the records.
void GiveTypedValue(TvrMemoView& memo, int64_t at, const std::vector<TvrPreparedValue>& values, bool known,
                    size_t& next, const std::vector<std::pair<int32_t, AnsiString>>& formats) {
  memo.TypedValue = {};
  memo.TypedValue.Kind = known ? TvrTypedValue::tvText : TvrTypedValue::tvNone;
  while (next < values.size() && values[next].Offset < at) ++next;
  if (next < values.size() && values[next].Offset == at) {
    const TvrPreparedValue& v = values[next];
    // The value goes with the text it was made for, never with another.
    if (v.TextHash == MemoValueHash(memo.Memo) && v.Format < formats.size()) {
      memo.TypedValue.Kind = v.Kind;
      memo.TypedValue.Value = v.Value;
      memo.TypedValue.FormatCode = formats[v.Format].first;
      memo.TypedValue.FormatText = formats[v.Format].second;
      memo.TypedValueHash = v.TextHash;
    }
  }
}

}  // namespace

void TvrEMFPages::ExportPage(int index) {
  TRestore<uint8_t> version(Engine().StreamVersion);  // a read may set it and leave early
  TvrEMFPage& page = Pages(index);
  TMemoryStream& s = StreamOf(page);
  if (!OpenPageStream(s)) return;
  size_t next = 0;  // the first value at or past the record being read
  for (;;) {
    const int64_t at = s.Position();
    std::unique_ptr<TvrView> view = ReadObject(s);
    if (!view) break;
    view->PreparedMode = true;
    if (auto* memo = AsMemoView(view.get()))
      GiveTypedValue(*memo, at, page.Values, page.ValuesKept, next, valueFormats_);
    view->ExportData();
  }
}

void TvrEMFPages::RecordPage(int index, TvrRecordedExport& record) {
  TRestore<uint8_t> version(Engine().StreamVersion);
  TvrEMFPage& page = Pages(index);
  TMemoryStream& s = StreamOf(page);
  if (!OpenPageStream(s)) return;
  record.StreamVersion = Engine().StreamVersion;
  size_t next = 0;
  for (;;) {
    const int64_t at = s.Position();
    std::unique_ptr<TvrView> view = ReadObject(s);
    if (!view) break;
    view->PreparedMode = true;
    auto* memo = AsMemoView(view.get());
    if (memo) GiveTypedValue(*memo, at, page.Values, page.ValuesKept, next, valueFormats_);
    TvrView* const drawn = view.get();
    record.Objects.push_back(std::move(view));
    // Only the plain text object is known to draw with nothing but its own
    // record and the measuring canvas; its kinds and every other object
    // export where they are played.
    if (!memo || typeid(*memo) != typeid(TvrMemoView)) {
      TvrRecordedExport::TCall call;
      call.Kind = TvrRecordedExport::rkLive;
      call.View = drawn;
      record.Calls.push_back(std::move(call));
      continue;
    }
    // The copy is the object as the filters' object call sees it where
    // the page exports as it is read (the call comes before it draws).
    std::unique_ptr<TvrView> standing = memo->StandingCopy();
    record.Drawing = drawn;
    record.Standing = standing.get();
    record.Objects.push_back(std::move(standing));
    struct TEnd {
      TvrRecordedExport& r;
      ~TEnd() { r.Drawing = r.Standing = nullptr; }
    } endDrawing{record};
    drawn->ExportData();
  }
}

void TvrEMFPages::NoteTypedValue(int index, int64_t offset, int64_t oldSize, int64_t newSize,
                                 const TvrTypedValue* value, size_t textHash) {
  TvrEMFPage& page = Pages(index);
  if (!page.ValuesKept) return;
  std::vector<TvrPreparedValue>& values = page.Values;
  auto at = std::lower_bound(values.begin(), values.end(), offset,
                             [](const TvrPreparedValue& v, int64_t o) { return v.Offset < o; });
  if (oldSize > 0) {
    // A record replaced in place: its old value goes, the later ones move.
    if (at != values.end() && at->Offset == offset) at = values.erase(at);
    const int64_t shift = newSize - oldSize;
    if (shift != 0)
      for (auto it = at; it != values.end(); ++it) it->Offset += shift;
  } else if (at != values.end()) {
    // An append that lands before kept records: the stream was changed
    // behind the build's back, and the values can no longer be trusted.
    values.clear();
    page.ValuesKept = false;
    return;
  }
  if (!value || value->Kind < TvrTypedValue::tvNumber) return;
  TvrPreparedValue kept;
  kept.Offset = offset;
  kept.TextHash = textHash;
  kept.Value = value->Value;
  kept.Kind = value->Kind;
  // Most values of a report share a few formats: the last one is tried first.
  const std::pair<int32_t, AnsiString> format{value->FormatCode, value->FormatText};
  if (lastValueFormat_ < valueFormats_.size() && valueFormats_[lastValueFormat_] == format) {
    kept.Format = lastValueFormat_;
  } else {
    const size_t found =
        static_cast<size_t>(std::find(valueFormats_.begin(), valueFormats_.end(), format) - valueFormats_.begin());
    if (found == valueFormats_.size()) valueFormats_.push_back(format);
    kept.Format = lastValueFormat_ = static_cast<uint32_t>(found);
  }
  values.insert(at, kept);
}

TvrPageMapping PageObjectMapping(const TvrEMFPage& page) {
  TvrPageMapping map;
  if (page.UseMargins) return map;
  const TvrPrnInfo& p = page.PrnInfo;
  const TRect& m = page.pgMargins;
  if (p.PageWidth > 0) map.ScaleX = (double(p.PrintableWidth) - m.Left - m.Right) / p.PageWidth;
  if (p.PageHeight > 0) map.ScaleY = (double(p.PrintableHeight) - m.Top - m.Bottom) / p.PageHeight;
  map.OffsetX = double(p.OffsetX) + m.Left;
  map.OffsetY = double(p.OffsetY) + m.Top;
  return map;
}

bool TvrEMFPages::DoClick(TvrPagesWindow* preview, int index, TPoint point, bool click, int& cursor) {
  BuildPage(index);
  TvrEMFPage& page = Pages(index);
  const TvrPageMapping map = PageObjectMapping(page);
  const double scaleX = map.ScaleX, scaleY = map.ScaleY, offsetX = map.OffsetX, offsetY = map.OffsetY;
  TvrRebuiltPage& objects = *page.Page;
  for (int i = objects.Count() - 1; i >= 0; --i) {
    TvrView& v = *objects[i];
    const double l = v.Left, t = v.Top;
    const TRect r{MapCoordinate(l, scaleX, offsetX), MapCoordinate(t, scaleY, offsetY),
                  MapCoordinate(l + v.Width, scaleX, offsetX), MapCoordinate(t + v.Height, scaleY, offsetY)};
    if (!r.Contains(point)) continue;
    auto* memo = dynamic_cast<TvrMemoView*>(&v);
    const bool link = memo && memo->ReportLink.Enabled;
    if (click) {
      if (link) {
        if (OnClickReportLink) OnClickReportLink(*memo, memo->ReportLink);
        return true;
      }
      if (v.HasControlSubReport) {
        if (DrillDownStates) DrillDownStates->SetVisible(&v, true, false);
        if (RebuildReport) RebuildReport();
        if (preview) preview->ReloadPages();
        return true;
      }
      if (memo && memo->OnlineWrite.Enabled && CanWriteReport) {
        if (preview) preview->EditObject(index, i);
        return true;
      }
      if (OnObjectClick) {
        OnObjectClick(v);
        return true;
      }
    } else {
      if (link || v.HasControlSubReport) {
        cursor = crHandPoint;
        return true;
      }
      if (OnMouseOverObject) {
        OnMouseOverObject(v, cursor);
        return true;
      }
    }
  }
  return false;
}

void TvrEMFPages::FillPrinterInfo(TvrEMFPage& page) {
  TvrPrinter& printer = EnginePrinter();
  printer.SetPrinterInfo(page.pgSize, page.pgWidth, page.pgHeight, page.pgOr, page.pgBin, false);
  printer.FillPrnInfo(page.PrnInfo);
}

void TvrEMFPages::SelectPrinter(const AnsiString& name) {
  if (SetPrinterTo) {
    SetPrinterTo(name);
    return;
  }
  TvrPrinter& printer = EnginePrinter();
  for (int i = 0; i < printer.Printers.Count(); ++i) {
    if (SameText(printer.Printers[i], name)) {
      if (i != printer.PrinterIndex) printer.SetPrinterIndex(i);
      return;
    }
  }
}

void TvrEMFPages::SaveToStream(TStream& s) {
  s.WriteU8(kPreparedPagesVersion);
  s.WriteU8(0);  // page streams are stored as they are
  TvrPrinter& printer = EnginePrinter();
  const AnsiString printerName = printer.PrinterIndex >= 0 && printer.PrinterIndex < printer.Printers.Count()
                                     ? printer.Printers[printer.PrinterIndex]
                                     : AnsiString();
  WriteString(s, printerName);
  s.WriteI32(Count());
  for (int index = 0; index < Count(); ++index) {
    const std::string& bytes = StreamOf(*pages_[static_cast<size_t>(index)]).Bytes();
    const TvrEMFPage* page = pages_[static_cast<size_t>(index)].get();
    const int64_t start = s.Position();
    s.WriteI32(0);
    s.WriteU16(page->pgSize);
    s.WriteI32(page->pgWidth);
    s.WriteI32(page->pgHeight);
    s.WriteU8(page->pgOr);
    s.WriteI32(page->pgBin);
    s.WriteU8(page->UseMargins);
    s.WriteI32(page->pgMargins.Left);
    s.WriteI32(page->pgMargins.Top);
    s.WriteI32(page->pgMargins.Right);
    s.WriteI32(page->pgMargins.Bottom);
    s.WriteI32(page->PageNumber);
    s.WriteBuffer(bytes.data(), bytes.size());
    const int64_t next = s.Position();
    s.SetPosition(start);
    s.WriteI32(static_cast<int32_t>(next));
    s.SetPosition(next);
  }
  s.WriteU8(ReportMarker);
}

void TvrEMFPages::SaveToFile(const AnsiString& fileName) {
  SaveFileAtomically(fileName, [this](TStream& s) { SaveToStream(s); });
}

void TvrEMFPages::LoadFromFile(const AnsiString& fileName) {
  TFileStream f(fileName, fmOpenRead);
  LoadFromStream(f);
}

void TvrEMFPages::LoadFromStream(TStream& s) {
  Clear();
  TRestore<uint8_t> version(Engine().StreamVersion);  // a read may set it and leave early
  try {
    const int64_t start = s.Position();
    const uint8_t version = ReadByte(s);
    const uint8_t flag = ReadByte(s);
    if (flag == 0 || flag == 1 || flag == 255) {
      ReadPages(s, version, flag == 1);
    } else {
      s.SetPosition(start);
      ReadLegacyPages(s);
    }
  } catch (const EReadError&) {
    Clear();
    RaiseCorrupt();
  } catch (...) {
    Clear();
    throw;
  }
}

void TvrEMFPages::ReadPages(TStream& s, uint8_t version, bool compressed) {
  SelectPrinter(ReadString(s));
  const int32_t n = ReadInteger(s);
  if (n < 0) RaiseCorrupt();
  for (int32_t i = 0; i < n; ++i) {
    int64_t next;
    auto page = ReadPageHead(s, version > kPreparedVersionPageFields, next);
    const int64_t pos = s.Position();
    page->Stream = std::make_unique<TMemoryStream>(s.ReadBytes(static_cast<size_t>(next - pos)));
    if (compressed) {
      EngineGlobals().Compressor.Decompress(*page->Stream);
      page->Stream->SetPosition(0);
    }
    FillPrinterInfo(*page);
    s.SetPosition(next);
    pages_.push_back(std::move(page));
    Hold(*pages_.back());
  }
  ReportMarker = ReadByte(s);
}

void TvrEMFPages::ReadLegacyPages(TStream& s) {
  TStringList printerNames;
  ReadLegacyMemo(s, printerNames);
  if (printerNames.Count() > 0) SelectPrinter(printerNames[0]);
  const int32_t n = ReadInteger(s);
  if (n < 0) RaiseCorrupt();
  for (int32_t i = 0; i < n; ++i) {
    int64_t next;
    auto page = ReadPageHead(s, false, next);
    const int64_t pos = s.Position();
    FillPrinterInfo(*page);
    // The page's picture becomes one picture object over the whole page.
    TvrPictureView picture;
    picture.SetBounds(0, 0, page->PrnInfo.PageWidth, page->PrnInfo.PageHeight);
    picture.Flags = pfStretched;
    picture.FrameTyp = 0;
    if (next > pos) {
      try {
        picture.Picture.LoadFromBytes(s.ReadBytes(static_cast<size_t>(next - pos)));
      } catch (const EReadError&) {
        throw;
      } catch (const Exception&) {
        RaiseCorrupt();  // not a picture this system knows
      }
    }
    page->Stream = std::make_unique<TMemoryStream>();
    StartPageStream(*page->Stream);
    WritePageObject(*page->Stream, picture);
    s.SetPosition(next);
    pages_.push_back(std::move(page));
    Hold(*pages_.back());
  }
}

}  // namespace vr

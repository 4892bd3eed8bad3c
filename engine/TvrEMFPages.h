// TvrEMFPages: the prepared pages of a report. Each page keeps its paper and
// printer metrics and a stream of the objects printed on it, already placed
// and holding their calculated text. The objects are rebuilt from the stream
// when the page is drawn, clicked or edited, and freed again when the page
// is no longer shown. The list also reads and writes the prepared-pages file
// (.lhp), including the older form whose pages are pictures.
//
// Page object stream: version byte 41, then per object: type byte, the class
// name (string record) for an add-in, the object's record written in
// prepared mode.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/TvrPrinter.h"
#include "engine/TvrView.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Streams.h"

namespace vr {

class TCanvas;
class TSpillFile;
class TvrReport;
class TvrMemoView;
class TvrPagesWindow;
class TOstraVisibleControlLst;
struct TOstraReportLink;
struct TvrTypedValue;

// Version byte of page streams and of the prepared-pages file.
inline constexpr uint8_t kPreparedPagesVersion = 41;
// File versions above this carry bin, margins and template page number.
inline constexpr uint8_t kPreparedVersionPageFields = 23;
// The cursor a link or drill-down object shows under the mouse.
inline constexpr int crHandPoint = -21;
// Texts of the prepared pages.
inline constexpr int kCorruptPreparedPagesText = 58310;  // 58001.. are the inspector's property descriptions

// The paper of a template page as a prepared page copies it.
struct TvrPreparedPaper {
  uint16_t PaperSize = 0;
  int32_t Width = 0, Height = 0;  // tenths of a millimetre
  uint8_t Orientation = 0;
  int32_t Bin = 0;
  bool UseMargins = false;
  TRect Margins;                   // left, top, right, bottom (pixels)
  TvrPrnInfo PrnInfo;
  int32_t PageNumber = 0;          // the template page's number
};

// The objects of one prepared page, rebuilt from its stream; owns them.
class TvrRebuiltPage {
 public:
  std::vector<std::unique_ptr<TvrView>> Objects;
  int Count() const { return static_cast<int>(Objects.size()); }
  TvrView* operator[](int i) const { return Objects[static_cast<size_t>(i)].get(); }
};

// The typed value of one text object of a prepared page (see
// TvrMemoView::TypedValue), kept beside the page's stream because the
// object's record has no room for it. It lives only in memory: a page read
// from a file or edited in the preview has none.
struct TvrPreparedValue {
  int64_t Offset = 0;     // where the object's record starts in the page stream
  size_t TextHash = 0;    // MemoValueHash of the record's text
  double Value = 0;
  uint32_t Format = 0;    // index into the list's distinct formats
  uint8_t Kind = 0;       // TvrTypedValue::TKind
};

// One prepared page.
struct TvrEMFPage {
  uint16_t pgSize = 0;
  int32_t pgWidth = 0, pgHeight = 0;
  uint8_t pgOr = 0;
  int32_t pgBin = 0;
  uint8_t UseMargins = 0;
  TRect pgMargins;
  TvrPrnInfo PrnInfo;
  uint8_t Visible = 0;  // set while shown or printed; clear: drawing frees Page
  // The page's object stream while it is held in memory; empty while the
  // page waits in the spill file (reach it through TvrEMFPages::PageStream).
  std::unique_ptr<TMemoryStream> Stream;
  std::unique_ptr<TvrRebuiltPage> Page;
  int32_t PageNumber = 0;
  // Its last copy in the spill file: offset (-1: none) and length. A page
  // read back and unchanged is dropped again without writing (told by
  // AsSpilled, else by the hashes of its bytes and of the copy).
  int64_t SpillOffset = -1;
  int64_t SpillSize = 0;
  // Read back from that copy and not given out by PageStream since: the
  // copy still holds its bytes, and spilling it again only drops them.
  bool AsSpilled = false;
  // The hash of that copy's bytes, worked out only when a comparison asks
  // for it (most copies are read back unchanged or never compared); known
  // once worked out, until the page is spilled anew.
  mutable size_t SpillHash = 0;
  mutable bool SpillHashKnown = false;
  int64_t HeldSize = 0;  // bytes counted against the budget while held
  // The typed values of its text objects, by ascending Offset; ValuesKept
  // tells that every text record of the page came through the build, so a
  // text without a value is known to be text.
  std::vector<TvrPreparedValue> Values;
  bool ValuesKept = false;
  // The mark of its last copy for another list (TvrPageCopy::Mark) while
  // its bytes are still those of that copy; 0 once PageStream, the one way
  // to its bytes for writing, has given them out since. The first time it
  // does, the copy's mark goes to WrittenMark, with the size and hash of the
  // bytes as they were copied.
  uint64_t CopyMark = 0;
  uint64_t WrittenMark = 0;
  int64_t WrittenSize = 0;
  size_t WrittenHash = 0;
};

// A finished page as a list on another thread takes it (an export beside
// the build): its paper and printer, the bytes of its object stream, its
// typed values, and the value formats of the list that the receiving list
// does not hold yet (those from its count on).
struct TvrPageCopy {
  TvrEMFPage Paper;  // the page's fields; its Stream and Page stay empty
  std::string Bytes;
  std::vector<std::pair<int32_t, AnsiString>> NewFormats;
  // Tells this copy from every other made in the process (never 0); see
  // TvrEMFPages::PageKeepsCopy.
  uint64_t Mark = 0;
};

// The export of one page made on one thread, to be played into the filters
// on another: the calls the page's objects made, in order, and the objects
// they name (owned here). A text object exports here on its own: its lines
// are recorded, and its object call names a copy of it made before it
// drew, so that the filter sees the object as it was then (drawing may move
// and size it). Every other object is recorded
// unexported (a Live call): the playing thread exports it itself, in its
// own context, exactly as an export on one thread would.
struct TvrRecordedExport {
  enum TKind : uint8_t { rkObject, rkTextLine, rkLive };
  struct TCall {
    TKind Kind = rkLive;
    int Left = 0, Top = 0;  // object: its place; text line: the line's place
    TRect Rect;             // text line: the draw rectangle
    int Style = 0;          // text line: the frame type
    AnsiString Text;        // text line
    int Width = -1;         // text line of a text object: its width as the object measured it (or -1)
    TvrView* View = nullptr;
  };
  std::vector<std::unique_ptr<TvrView>> Objects;
  std::vector<TCall> Calls;
  uint8_t StreamVersion = 0;  // of the page's stream, current while a Live object exports
  // While recording: the text object exporting, and the copy its object
  // call is to name.
  TvrView* Drawing = nullptr;
  TvrView* Standing = nullptr;
};

// Copies a page's paper, printer, number and ValuesKept: every field of it
// but its stream, its rebuilt objects, its typed values and its place in
// the memory or the spill file.
void CopyPaper(const TvrEMFPage& from, TvrEMFPage& to);

// Where a page's objects lie in the page's pixels at zoom 1: object
// coordinates times the scale plus the offset. A page without its margins
// flag squeezes its objects into the printable area inside the margins.
// The hit test maps a point back with it; the preview's in-place editor
// goes where it puts the cell.
struct TvrPageMapping {
  double ScaleX = 1, ScaleY = 1, OffsetX = 0, OffsetY = 0;
};
TvrPageMapping PageObjectMapping(const TvrEMFPage& page);

class TvrEMFPages {
 public:
  explicit TvrEMFPages(TvrReport* report = nullptr);
  ~TvrEMFPages();
  TvrEMFPages(const TvrEMFPages&) = delete;
  TvrEMFPages& operator=(const TvrEMFPages&) = delete;

  int Count() const { return static_cast<int>(pages_.size()); }
  // EListError outside 0..Count-1.
  TvrEMFPage& Pages(int index);
  TvrReport* Report() const { return report_; }
  void SetReport(TvrReport* report) { report_ = report; }

  void Clear();
  // The page's object stream, read back from the spill file when the page
  // waits there. Other pages may be spilled to keep within the budget
  // (EngineGlobals().PreparedPagesMemoryBudget): the reference stays good
  // until the next PageStream, Add or Insert. The caller may write to it:
  // it is the only way to a page's bytes for writing (the list's own reads
  // go another way), and a copy of the page made before is then no longer
  // known to hold its bytes.
  TMemoryStream& PageStream(int index);
  // Pages held in memory since they were made or loaded (for tests and
  // measurements); besides them one page read back may be in memory.
  int HeldPages() const { return static_cast<int>(held_.size()); }
  // Appends a page of that paper, then fires OnBeginPage.
  void Add(const TvrPreparedPaper& paper);
  // A new page at index (appended at or past the end).
  void Insert(int index, const TvrPreparedPaper& paper);
  void Delete(int index);

  // ---- handing finished pages to a list on another thread ----
  // A copy of page `index` for a list that holds the first `formatsKnown`
  // value formats of this one. A page waiting in the spill file is read from
  // it without changing which pages are held, so the build writing the
  // newest page is not disturbed. The copy's bytes take the memory of
  // `room` when it is large enough (bytes of an earlier copy, let go).
  TvrPageCopy CopyPage(int index, size_t formatsKnown, std::string room = {});
  size_t ValueFormatCount() const { return valueFormats_.size(); }
  // Appends a page copied from another list (whose value formats this list
  // has taken in order with the copies).
  void AddCopy(TvrPageCopy copy);
  // Whether page `index` still holds the bytes of its copy that has `mark`
  // and `size`: known without reading them while the page's bytes have not
  // been given out for writing since; else its bytes (or, waiting in the
  // spill file, its record there) are compared with the copy's by size and
  // hash. False for a page that is not the one copied (pages put in or taken
  // away before it), and for one copied again since (a page has the mark of
  // its last copy only): not known to hold them.
  bool PageKeepsCopy(int index, uint64_t mark, int64_t size) const;
  // Lets go of the stream of a page that will not be read again (a page
  // exported beside the build): it reads as a page without objects. Answers
  // its bytes, whose memory a later copy may take.
  std::string DropPageStream(int index);

  // Rebuilds the page's objects from its stream (nothing when built).
  // Raises EClassNotFound for an add-in class that is not registered.
  void BuildPage(int index);
  // Writes the rebuilt objects back (their Memo, as edited, becomes the
  // stored text).
  void StorePage(int index);
  // Draws the page into rect. `visible` is the part of the canvas that
  // shows (none: all of it); objects outside it are skipped, except on a
  // printer or a recording canvas. `printer`: the canvas is the printer's.
  void Draw(int index, TCanvas& canvas, const TRect& rect, const TRect* visible = nullptr,
            bool printer = false);
  // Replays the page's objects into the running export. A text object that
  // has a typed value beside the page gets it back (TvrMemoView::TypedValue).
  void ExportPage(int index);
  // The same export recorded into `record` (see TvrRecordedExport); the
  // current report's filter is the recording one. An error reading the page
  // leaves the calls recorded before it and passes on.
  void RecordPage(int index, TvrRecordedExport& record);
  // Keeps (value) or forgets (null) the typed value of the text record at
  // offset of the page's stream; the record took newSize bytes there in
  // place of oldSize (0: it was appended), so the values of the records
  // after it move along.
  void NoteTypedValue(int index, int64_t offset, int64_t oldSize, int64_t newSize, const TvrTypedValue* value,
                      size_t textHash);
  // Whether the page's text records all came through the build, so that
  // one without a typed value holds a text.
  bool TypedValuesKnown(int index) { return Pages(index).ValuesKept; }
  // Hit handling of a click (click true) or a mouse movement at point;
  // true when an object handled it. `preview` may be null.
  bool DoClick(TvrPagesWindow* preview, int index, TPoint point, bool click, int& cursor);

  // The prepared-pages file. The reader raises EReadError for a corrupt
  // file (a negative count, a page position outside the file, data cut
  // short) and leaves the list empty then.
  void SaveToStream(TStream& s);
  void LoadFromStream(TStream& s);
  // The report's SavePreparedReport and LoadPreparedReport: the file is
  // written beside its old version and renamed over it, so a failed save
  // keeps the old file.
  void SaveToFile(const AnsiString& fileName);
  void LoadFromFile(const AnsiString& fileName);

  // ---- the report's side, wired by the report and the build ----
  uint8_t ReportMarker = 0;  // written after the pages, read back into it
  bool CanWriteReport = false;
  TOstraVisibleControlLst* DrillDownStates = nullptr;
  std::function<void(int finishedPages)> OnBeginPage;
  std::function<int()> FinishedPages;
  std::function<void(TvrMemoView& view, const TOstraReportLink& link)> OnClickReportLink;
  std::function<void(TvrView& view)> OnObjectClick;
  std::function<void(TvrView& view, int& cursor)> OnMouseOverObject;
  std::function<void()> RebuildReport;
  // Selects the printer of a loaded file; the default picks the engine
  // printer of that name when it has one.
  std::function<void(const AnsiString& printerName)> SetPrinterTo;

 private:
  void FillPrinterInfo(TvrEMFPage& page);
  void ReadPages(TStream& s, uint8_t version, bool compressed);
  void ReadLegacyPages(TStream& s);
  void SelectPrinter(const AnsiString& name);

  // The page's stream for reading, as PageStream gives it, its copy's mark
  // left as it is.
  TMemoryStream& StreamOf(TvrEMFPage& page);
  // The hash of the page's bytes, in memory or in the spill file.
  size_t HashOfPage(const TvrEMFPage& page) const;
  // Holding page streams within the budget.
  void Hold(TvrEMFPage& page);
  void Release(TvrEMFPage& page);
  void KeepWithinBudget(const TvrEMFPage* keep);
  // `freed`: gets the bytes of a page that keeps its copy in the file, let
  // go (room for the next page read back).
  void Spill(TvrEMFPage& page, std::string* freed = nullptr);
  // The hash of the page's copy in the spill file.
  size_t SpilledHash(const TvrEMFPage& page) const;

  TvrReport* report_;
  std::vector<std::unique_ptr<TvrEMFPage>> pages_;
  // The distinct format words and texts of the pages' typed values.
  std::vector<std::pair<int32_t, AnsiString>> valueFormats_;
  uint32_t lastValueFormat_ = 0;
  // Pages whose streams are in memory, oldest first, and their bytes.
  std::deque<TvrEMFPage*> held_;
  int64_t heldBytes_ = 0;
  TvrEMFPage* readBack_ = nullptr;  // the one page read back from the spill file, not in held_
  std::unique_ptr<TSpillFile> spill_;  // the page streams beyond the budget, one after another
};

}  // namespace vr

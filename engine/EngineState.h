// The engine's state of the one report that is being designed, built,
// printed or drawn at a time in an engine context, and its counters; with it
// what report objects read of the page and band they stand on and of the
// running build.
//
// Each engine context (EngineContext.h) holds one, and a context is current
// on one thread at a time; Engine() gives the current one's. These are plain
// fields, valid only during the operation that set them. Whoever sets one
// puts the earlier value back when the operation ends (TRestore below), on
// every path.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrReport;
class TvrPage;
class TvrBand;
class TvrDataset;
class TvrView;
class TvrReportDesigner;
class TvrParser;
class TvrInterpretator;
class TvrGlobals;
class TReportObjectList;
class TStringList;
class TOstraVisibleControlLst;
class TStream;
struct TvrTypedValue;

// A template page, as objects see it.
class TvrPageLink {
 public:
  virtual ~TvrPageLink() = default;
  virtual int LeftLimit() = 0;
  virtual int RightLimit() = 0;
  virtual TReportObjectList& Objects() = 0;
  // The page's object of that name, nothing when it has none.
  virtual TvrView* FindObject(const AnsiString& name) = 0;
  // A text object's record was written into `stream` at `offset` (`newSize`
  // bytes, in place of `oldSize` bytes there; 0: appended), with the typed
  // value of its text (none: null) and that text's MemoValueHash. The page
  // being built keeps the value beside its prepared page.
  virtual void NoteTypedValue(TStream& stream, int64_t offset, int64_t oldSize, int64_t newSize,
                              const TvrTypedValue* value, size_t textHash) {
    (void)stream, (void)offset, (void)oldSize, (void)newSize, (void)value, (void)textHash;
  }
  // Whether the page being built keeps the typed values of its texts, so
  // that NoteTypedValue would keep one written now; when not, a text's
  // value need not be worked out or noted.
  virtual bool KeepsTypedValues() { return false; }
};

// A run-time band, as the objects it prints see it.
class TvrBandLink {
 public:
  virtual ~TvrBandLink() = default;
  virtual int Top() = 0;
  virtual int Height() = 0;
  virtual int Width() = 0;
  virtual int BandType() = 0;
  virtual bool Stretched() = 0;  // band flag bit 1
  virtual bool HasDataSource() = 0;
  // The record number of the build of the band's page.
  virtual int RecordNo() = 0;
  // The band that the page is printing (neighbour rows of other bands are
  // taken relative to the current band's top).
  virtual bool IsPrintingBand() { return true; }
  // The data set that the band's objects take by default: that of its
  // group's data band, when its type has one; else `reportSource`, the
  // report's.
  virtual TvrDataset* GroupDataSource(TvrDataset* reportSource) { return reportSource; }
};

// The link of a run-time band (CurBand); defined with the band.
TvrBandLink* BandLinkOf(TvrBand* band);

// Version of the template stream this engine writes.
inline constexpr uint8_t kCurrentStreamVersion = 41;

// Document modes.
inline constexpr uint8_t dmDesigning = 0;
inline constexpr uint8_t dmPrinting = 1;  // building, previewing or printing

struct TvrEngineState {
  TvrReport* CurReport = nullptr;     // report being designed, built, printed or drawn
  // The designer form that is open, none when none is (or the program has
  // no designer); the form clears it when it goes.
  TvrReportDesigner* CurDesigner = nullptr;
  TvrReport* MasterReport = nullptr;  // outermost report being built
  TvrPage* CurPage = nullptr;         // template page being built or designed
  TvrBand* CurBand = nullptr;         // run-time band being printed
  TvrView* CurView = nullptr;         // object being drawn or printed
  uint8_t DocMode = dmDesigning;
  bool DrawingDisabled = false;       // first pass of a two-pass build
  bool ShowBandTitles = false;        // designer setting: band captions on title tabs
  uint8_t StreamVersion = kCurrentStreamVersion;  // version being read; 41 while writing
  bool LoadError = false;             // a load met an unknown class, or a calculation failed
  AnsiString LoadErrorText;           // the accumulated text of those errors
  int32_t NextObjectID = 0;           // number of the next object created; never reset
  // The context's engine globals object once EngineGlobals() has made it
  // (owned by the context's parts, which forget it here when they free it).
  TvrGlobals* Globals = nullptr;
  // Shared services, created by the engine globals object; not owned here.
  TvrParser* GlobalParser = nullptr;
  TvrInterpretator* GlobalInterpreter = nullptr;

  // What objects see of the page and band they stand on; set alongside
  // CurPage and CurBand by the page, the run-time band and the build, never
  // owned.
  TvrPageLink* PageLink = nullptr;          // the page being built or loaded
  TvrPageLink* DesignerPageLink = nullptr;  // the designer's current page (designing only)
  TvrBandLink* BandLink = nullptr;          // the band of CurBand
  int PreparedPageNo = 0;                   // number of the prepared page being filled
  bool CollectingAggregates = false;        // aggregate calls are being registered
  TOstraVisibleControlLst* DrillDownStates = nullptr;  // the report's drill-down states
  // The data dictionary's values of a field path ("source."field""), record
  // by record.
  std::function<void(const AnsiString& fieldPath, TStringList& values)> GetFieldValues;
  // The report error callback (caption, message, report name, level) that a
  // program with a window to show errors in installs; without one, errors
  // go to the error dialog of the user-interface service.
  std::function<void(const AnsiString& caption, const AnsiString& message, const AnsiString& reportName,
                     int level)>
      ReportErrorHook;
};

// Reports an error through ReportErrorHook, or the error dialog without one.
void ReportError(const AnsiString& caption, const AnsiString& message, int level = 1);

// Sets a field of the engine state (or any place) for the length of a scope
// and puts its earlier value back when the scope ends, however it ends.
template <class T>
class TRestore {
 public:
  explicit TRestore(T& place) : place_(place), saved_(place) {}
  TRestore(T& place, T value) : place_(place), saved_(place) { place_ = std::move(value); }
  ~TRestore() { place_ = std::move(saved_); }
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;

 private:
  T& place_;
  T saved_;
};

namespace engine_detail {
// The state of the context current on this thread; null until one is made
// current (kept by the context's scopes beside the context itself).
extern constinit thread_local TvrEngineState* tCurrentState;
// Makes the thread's own context current first.
TvrEngineState& StateOfNewContext();
}  // namespace engine_detail

// The engine state of the context current on this thread
// (CurrentEngineContext().State()). Read for nearly every object a build
// prints, so it is one thread-local read once a context is current.
inline TvrEngineState& Engine() {
  if (TvrEngineState* state = engine_detail::tCurrentState) return *state;
  return engine_detail::StateOfNewContext();
}

}  // namespace vr

namespace vr {
// Version of the design-library interface that this engine belongs to.
inline constexpr int kVessaInterfaceVersion = 2190;
}  // namespace vr

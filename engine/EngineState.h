// The engine's state of the one report that is being designed, built,
// printed or drawn at a time in this process, and its counters.
//
// The engine runs on one thread at a time; these are plain fields of one
// object, valid only during the operation that set them.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrReport;
class TvrPage;
class TvrBand;
class TvrView;
class TvrParser;
class TvrInterpretator;

// Version of the template stream this engine writes.
inline constexpr uint8_t kCurrentStreamVersion = 41;

// Document modes.
inline constexpr uint8_t dmDesigning = 0;
inline constexpr uint8_t dmPrinting = 1;  // building, previewing or printing

struct TvrEngineState {
  TvrReport* CurReport = nullptr;     // report being designed, built, printed or drawn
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
  // Shared services, created by the engine globals object; not owned here.
  TvrParser* GlobalParser = nullptr;
  TvrInterpretator* GlobalInterpreter = nullptr;
};

// The process's engine state.
TvrEngineState& Engine();

}  // namespace vr

namespace vr {
// Version of the design-library interface that this engine belongs to.
inline constexpr int kVessaInterfaceVersion = 2190;
}  // namespace vr

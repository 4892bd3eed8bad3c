// TvrGlobals: the engine's shared services, one object (EngineGlobals) per
// engine context, created when first needed and freed with the context.
//
// This object creates the drawing side: the line buffer, the checker and
// measuring bitmaps, the build progress window, the compressor, the hook
// view list, the dialog host placeholder and the texts that depend on the
// language. The expression parser, the script interpreter, the script and
// constant lists and the installed functions are created by their own units;
// the fields below only point at them.
//
// Nothing here makes a window or a painter before it is asked for: a
// headless program can use the globals before (or without) a Qt application.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/TvrCompressor.h"
#include "engine/TvrProgressForm.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TMeasureCanvas.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/TStringList.h"

namespace vr {

class TvrParser;
class TvrInterpretator;
class TvrVariables;
class TvrInstalledFunctions;
class TvrView;
class TCanvas;

// Text ids of the language-dependent tables.
inline constexpr int kBandNamesText = 55077;       // 23 texts, band types 0..22
inline constexpr int kBandNameCount = 23;
inline constexpr int kBooleanFormatsText = 55170;  // 4 texts
inline constexpr int kDateFormatsText = 55175;     // 4 texts
inline constexpr int kTimeFormatsText = 55179;     // 4 texts
inline constexpr int kFormatCount = 4;
inline constexpr int kDefaultCharsetText = 55337;  // "1"

// The hidden form that owns the window controls of dialog-page objects. The
// real form comes with the user interface; this keeps its name and bounds.
class TvrDialogHostForm : public TComponent {
 public:
  VR_CLASS_NAME(TvrDialogHostForm)
  using TComponent::TComponent;
  int Left = -100, Top = -100, Width = 10, Height = 10;
  bool Visible = false;
};

// The default of PreparedPagesMemoryBudget: 64 MB.
inline constexpr int64_t kDefaultPreparedPagesBudget = int64_t{64} << 20;

class TvrGlobals {
 public:
  TvrGlobals();
  ~TvrGlobals();
  TvrGlobals(const TvrGlobals&) = delete;
  TvrGlobals& operator=(const TvrGlobals&) = delete;

  // Reads DefaultCharset and the band name and format tables.
  void LoadTexts();

  // Line buffer shared by page script errors and text wrapping.
  TStringList WrappedLines;
  // 8 x 8: white where x + y is even, silver where odd.
  TBitmap CheckerBitmap;
  // 8 x 8 and drawing nothing: the surface text objects measure on, the
  // same in every program whether or not it can draw pixels.
  TMeasureCanvas MeasureSurface{8, 8};
  TCanvas& MeasureCanvas() { return MeasureSurface; }
  // The build progress window, made on first use and kept on top.
  TvrProgressForm& BuildProgressForm();
  TvrCompressor Compressor;
  // Bytes of prepared-page streams a report holds in memory; pages beyond
  // it wait in a private temporary file until they are asked for.
  int64_t PreparedPagesMemoryBudget = kDefaultPreparedPagesBudget;
  // Objects notified through their hook operation (not owned).
  std::vector<TvrView*> HookViewList;
  // Named "ReportForm", at (-100, -100), 10 x 10.
  TvrDialogHostForm& DialogHostForm();

  int DefaultCharset = 1;
  std::array<AnsiString, kBandNameCount> BandNames;
  std::array<AnsiString, kFormatCount> BooleanFormats;
  std::array<AnsiString, kFormatCount> DateFormats;
  std::array<AnsiString, kFormatCount> TimeFormats;

  // ---- created and owned by the expression, script and function units ----
  // (GlobalParser and GlobalInterpreter are also reachable through Engine()).
  TvrParser* GlobalParser = nullptr;
  TvrInterpretator* GlobalInterpreter = nullptr;
  TvrVariables* ScriptVariables = nullptr;   // sorted
  TvrVariables* ConstantsList = nullptr;     // sorted, the named constants
  TvrInstalledFunctions* InstalledFunctions = nullptr;

 private:
  std::unique_ptr<TvrProgressForm> buildProgressForm_;
  std::unique_ptr<TvrDialogHostForm> dialogHostForm_;
};

// The current engine context's globals, created on first use.
TvrGlobals& EngineGlobals();
// Frees them (the end of the engine); the next use creates them again.
void FreeEngineGlobals();

}  // namespace vr

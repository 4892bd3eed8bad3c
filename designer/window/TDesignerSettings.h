// TDesignerSettings: the report designer window's user settings in the
// current user's registry (the registry stand-in, TRegistry), below
// Software\VessaReports:
//
//   Form\DesignerForm          GridSize (4; also when 0 is stored),
//                              GridAlign (true), GridShow (true), Units (0),
//                              GrayButtons (false), EditAfterInsert (true),
//                              Selection (1), PagePosition (written only;
//                              3 after reading), BandTitles (true),
//                              LocalizedPropNames (false), UnlimitedHeight
//                              (false), DisableUndo (false), SyntaxHighlight
//                              (true)
//   Form\InspForm              SplitPos (75; at least 20), isVisible (true)
//   Form\InsFieldsForm         isVisible (true)
//   Form\DesignerForm\Ruler    Flat (true), FontName ("Arial"), FontSize (10),
//                              FontStyleBold, FontStyleItalic (false),
//                              FontColor (0), HairLineStyle (0), TickColor
//                              (0), Color (clActiveBorder), ScaleColor
//                              (0xFFFFFF), ScaleDir (0)
//
// Integers are stored as decimal text, Booleans as 1 or 0 (any other number
// reads as true). A missing value, or one that does not read as its type
// or lies outside its range (a unit, selection mode, hair-line style or
// scale direction that is none of the known ones, a grid size or font size
// below 1, an empty font name), takes the default.
//
// The tool bars and the positions of the window and the inspector are kept
// by the tool-bar set itself (TvrToolBar::SaveState / RestoreState,
// SaveFormPosition / RestoreFormPosition), under their own keys.
#pragma once

#include <array>

#include "designer/host/TRulerLook.h"
#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrDock;
class TvrToolBar;

// The designer window's parts whose placement the tool-bar set keeps: the
// six bars Panel1 .. Panel6 (Panel6 the extra tools), the four docks
// OstraDock1 .. OstraDock4, the window and the inspector (either may be
// absent).
struct TDesignerLayout {
  std::array<TvrToolBar*, 6> Bars{};
  std::array<TvrDock*, 4> Docks{};
  QWidget* Window = nullptr;
  QWidget* Inspector = nullptr;
};

// Page positions: the window always works with the page on the left.
inline constexpr int kDesignerPagePositionLeft = 3;
// The inspector's split position: default and least value.
inline constexpr int kStoredSplitPosDefault = 75, kStoredSplitPosLeast = 20;
inline constexpr int kDefaultGridSize = 4;

// The designer window's values that the settings keep, named as the
// window's fields (the engine's band-title flag and the localisation
// service's flag as BandTitles and LocalizedPropNames; the inspector's and
// the insert-fields window's as InspectorSplitPos, InspectorVisible and
// InsFieldsVisible); the defaults are those of a fresh user.
struct TDesignerState {
  int GridStepX = kDefaultGridSize;  // GridStepY is the same
  bool GridAlign = true;
  bool ShowGrid = true;
  int Units = 0;  // 0 pixels, 1 millimetres, 2 inches
  bool GrayButtons = false;
  bool EditAfterInsert = true;
  int ShowContentsWhileMoving = 1;  // 1 contents, 0 frames only
  int PagePosition = kDesignerPagePositionLeft;
  bool BandTitles = true;
  bool LocalizedPropNames = false;
  bool UnlimitedHeight = false;
  bool DisableUndo = false;
  bool SyntaxHighlight = true;
  int InspectorSplitPos = kStoredSplitPosDefault;
  bool InspectorVisible = true;
  bool InsFieldsVisible = true;
  TRulerLook Ruler;
  bool operator==(const TDesignerState&) const = default;
};

class TDesignerSettings {
 public:
  // Registry paths, below the root.
  static constexpr const char* kRoot = "Software\\VessaReports";
  static constexpr const char* kDesignerSection = "Form\\DesignerForm";
  static constexpr const char* kInspectorSection = "Form\\InspForm";
  static constexpr const char* kInsFieldsSection = "Form\\InsFieldsForm";
  static constexpr const char* kRulerSection = "Form\\DesignerForm\\Ruler";

  // Every value of the three window sections (not the rulers'); a missing or
  // damaged value gives its default. PagePosition is always 3 afterwards.
  static TDesignerState ReadSettings();
  // Writes the three window sections, in the window's order (PagePosition
  // as it is held).
  static void WriteSettings(const TDesignerState& state);
  // The ruler section: the top ruler's look.
  static TRulerLook ReadRulerSettings();
  static void WriteRulerSettings(const TRulerLook& look);

  // The placement after the values are read: each bar restores its state;
  // the extra-tools bar is made at least 26 x 26 and hidden while it holds
  // fewer than two controls (its drag box counts); the docks re-lay their
  // rows; the window takes its stored position. (The inspector's position is
  // the caller's, before it reads the inspector's values.)
  static void RestoreLayout(const TDesignerLayout& layout);
  // The placement before the ruler values are written: each bar saves its
  // state (the extra-tools bar only when the window is bound to a report)
  // and is hidden; the inspector's and the window's positions are saved.
  static void SaveLayout(const TDesignerLayout& layout, bool boundToReport);

  // Both halves together, for callers that keep one state.
  static TDesignerState ReadAll();
  // Written back to the file once.
  static void WriteAll(const TDesignerState& s);
};

}  // namespace vr

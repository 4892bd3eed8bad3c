// TDesignerWindow: the designer window as the page surface, the dialogs and
// the design host see it. The window (TDesignerForm) implements it; nothing
// but the window's own sources needs the window's class.
//
// It holds the designer's page fields (the current page, its index and kind,
// the selection count, the surface, a dialog page's form), the operations
// that keep selection, undo, inspector, commands and the modified flag in
// step, and a read-only view of the tools and grid the window's buttons and
// settings hold (Tools). The restriction word and the unit-wide state the
// surface shares with the window (remembered formatting, sticky insert, the
// alignment reference) are declared here too.
#pragma once

#include <cstdint>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrEditorRegistration;
class TvrPage;
class TvrView;
class TvrReport;
class TvrDesignerPage;
class TvrPageForm;

// ---- the restriction word (a set bit forbids) ----
inline constexpr uint16_t drNoEditObjects = 1, drNoChangeObjects = 2, drNoResize = 4, drNoMove = 8,
                          drNoDelete = 16, drNoInsert = 32, drNoDeletePage = 64, drNoAddPage = 128,
                          drNoPageOptions = 256, drNoNewReport = 512, drNoOpenReport = 1024,
                          drNoSave = 2048, drNoPreview = 4096, drNoVariables = 8192,
                          drNoReportOptions = 16384, drNoAddDialogPage = 32768;
// What every design run uses: no new report, no open, no dialog-page button.
inline constexpr uint16_t kDesignRunRestrictions = 0x8600;
uint16_t& DesignerRestrictions();

// ---- remembered formatting of new objects (unit-wide) ----
struct TDesignerFormatting {
  AnsiString LastFontName;
  int LastFontSize = 10;
  int LastAlignment = 0;
  float LastFrameWidth = 1.0f;
  float LastLineWidth = 2.0f;
  int LastFrameSides = 0;
  int LastFontStyle = 0;
  int LastCharset = 1;
  TColor LastFrameColor = 0, LastFillColor = clNone, LastFontColor = 0;
};
TDesignerFormatting& RememberedFormatting();
// Set by an insert button pressed with Shift: the tool stays after an
// insertion.
bool& StickyInsert();
// The object the alignment commands take as reference; set by the mouse.
TvrView*& AlignReference();

// Display units.
inline constexpr int kUnitsPixels = 0, kUnitsMillimetres = 1, kUnitsInches = 2;
// Undo step kinds.
inline constexpr uint8_t uaInsert = 0, uaDelete = 1, uaModify = 2, uaOrder = 3;

// The buttons of the object palette the surface asks for by name.
enum class TDesignerTool { Select, Text };

// What the window's tool buttons and settings say now, for the surface.
struct TDesignerToolState {
  bool SelectTool = true;  // the select button is down
  bool LineTool = false;   // the line button is down
  bool BandTool = false;   // the band button is down
  // The pressed button of the object palette (select, the object kinds,
  // the add-in kinds) and its tag; no button may be down.
  bool AnyToolDown = false;
  int ToolTag = 0;
  int GridStepX = 8, GridStepY = 8;
  bool ShowGrid = true, GridAlign = true;
  int Units = kUnitsPixels;
  bool EditAfterInsert = false, ShowContentsWhileMoving = false, UnlimitedHeight = false;
};

// The designer options dialog's values (its control names).
struct TDesignerOptionValues {
  bool CB1 = false, CB2 = false, CB3 = false, CB4 = false, CB5 = false, CB6 = false, CB7 = false, CB8 = false,
       CB9 = false;
  bool RB1 = false, RB2 = false, RB3 = false;    // grid 4, 8, 18
  bool RB6 = false, RB7 = false, RB8 = false;    // pixels, millimetres, inches
  bool RB9 = false, RB10 = false, RB11 = false;  // page position 5, 3, 4
};

class TDesignerWindow {
 public:
  virtual ~TDesignerWindow() = default;

  // ---- the designer's page fields (the window keeps them) ----
  TvrPage* Page = nullptr;
  int FSelectedCount = 0;
  TvrDesignerPage* PageView = nullptr;
  int PageIndex = 0;
  uint8_t IsDialogPage = 0;
  TvrPageForm* DialogForm = nullptr;

  // ---- pages, selection, changes ----
  virtual void SetCurPage(int index) = 0;
  virtual void FillPageTabs() = 0;
  virtual void SelectionChanged() = 0;
  virtual void UnselectAll() = 0;
  virtual void RefreshSelectionFrame() = 0;
  virtual void RedrawPage() = 0;
  virtual void BeforeChange() = 0;
  virtual void AfterChange() = 0;
  virtual void AddUndoAction(uint8_t kind) = 0;
  virtual void RefreshInspectorAndStatus() = 0;
  virtual void EnableCommands() = 0;
  virtual void SetModified(bool value) = 0;
  virtual TvrReport* Report() const = 0;
  // The last selected object in list order, or none.
  virtual TvrView* LastSelected() const = 0;

  // ---- the tools ----
  virtual TDesignerToolState Tools() const = 0;
  // Presses a button of the object palette.
  virtual void PressTool(TDesignerTool tool) = 0;
  // The size a click gives a new object.
  virtual void DefaultObjectSize(int& width, int& height) const = 0;

  // ---- what the surface shows beside itself ----
  // The window as a widget: the parent of the dialogs it opens.
  virtual QWidget* Widget() = 0;
  virtual QScrollArea* PageScrollBox() const = 0;
  // The rulers' offsets from the scroll position and the paper's place.
  virtual void UpdateRulerOffsets() = 0;
  // The rulers' hair lines at a page point.
  virtual void SetRulerHairLines(int x, int y) = 0;
  // Repaints the status box (with the selection, or the drag frame while
  // the surface shows it there).
  virtual void UpdateStatusBox() = 0;
  virtual void PaintDragFrameInStatus() = 0;
  // The objects' context menu at a screen point.
  virtual void PopupObjectMenu(const QPoint& globalPos) = 0;
  // The page surface as a widget (the parent of the controls an object
  // shows on it), and its selection handles toggled (shown or hidden).
  virtual QWidget* PageSurface() const = 0;
  virtual void ToggleSelectionHandles() = 0;
  // The colour buttons' glyph strip, or none.
  virtual const QImage* GlyphStrip() const = 0;

  // ---- commands the surface and the dialogs start ----
  // The page surface's double click: the text editor when `memo`, else the
  // object's own editor.
  virtual void EditSelected(bool memo) = 0;
  // The page options command.
  virtual void EditPageOptions() = 0;
  virtual bool IsInspectorVisible() const = 0;
  virtual void SetInspectorVisible(bool value) = 0;
  // The page options dialog's unlimited-height setting.
  virtual void SetUnlimitedHeight(bool value) = 0;
  virtual TDesignerOptionValues OptionsFromWindow() const = 0;
  virtual void ApplyOptions(const TDesignerOptionValues& values) = 0;
  // The host closes the window (another report chosen, the project closed):
  // the save question offers Yes and No only.
  virtual void CloseByHost() = 0;
};

// Registers the designer window class and the window's editors (the
// library's binding does, after the plain editors the window's cover).
void RegisterDesignerForm(TvrEditorRegistration& registration);

}  // namespace vr

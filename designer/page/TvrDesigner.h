// TvrDesigner: the non-visual designer component through which a host
// configures the report designer and takes over its loading and saving; and
// the unit routines that the designer window and its page surface share
// (the current page's objects, the z-order rule for bands, the selection's
// repaint region, the designer's own clipboard, tool-button helpers).
//
// Unit state (one copy for the process, main thread only):
//   DesignerComponent  the one TvrDesigner alive, or none;
//   ClipboardStreams   the designer's clipboard: one memory stream per copied
//                      object (type byte, class name, object record), kept
//                      across design runs;
//   SelectionRegion    the area of the selection taken at the start of a
//                      change; a value, handed over to PaintObjects;
//   ChangePending      set at the press of a drag, cleared once the region
//                      is taken.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TComponent.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrReport;
class TvrView;
class TvrBandView;
class TReportObjectList;
class TvrSpeedButton;
class TDesignerForm;
class TDesignerWindow;

// The message a second component is refused with.
inline constexpr const char* kSecondDesignerMessage = "You already have one TvrDesigner component";
// Flag bits of report objects that the designer reads.
inline constexpr uint16_t kFlagSingleOnPage = 0x2000;  // a page holds at most one of the kind
inline constexpr uint16_t kFlagNotRecorded = 0x4000;   // never taken into an undo step
// Band types that the z-order rule names.
inline constexpr int kBandOverlay = 13;

using TLoadReportEvent = std::function<void(TvrReport* report, AnsiString& reportName, bool& opened)>;
using TSaveReportEvent =
    std::function<void(TvrReport* report, AnsiString& reportName, bool saveAs, bool& saved)>;
using TDesignerNotifyEvent = std::function<void(TDesignerForm* sender)>;

class TvrDesigner : public TComponent {
 public:
  VR_CLASS_NAME(TvrDesigner)
  // Raises EComponentError with kSecondDesignerMessage while another one
  // lives.
  explicit TvrDesigner(TComponent* owner = nullptr);
  ~TvrDesigner() override;

  bool CloseQuery = true;           // false: closing never asks to save
  bool HideDisabledButtons = true;  // true: unavailable tool buttons are hidden
  AnsiString TemplateDir, OpenDir, SaveDir;
  TLoadReportEvent OnLoadReport;    // replaces the open dialog
  TSaveReportEvent OnSaveReport;    // replaces saving
  TDesignerNotifyEvent OnShow;      // the window was shown (or a preview returned)
};

// The one component, or none.
TvrDesigner* DesignerComponent();

// The save target of a designer window made for report: the report host
// that owns the report writes it into its project; a report of no host
// goes to the designer component's OnSaveReport (none without one).
TSaveReportEvent DesignerSaveTarget(TvrReport* report);

// The designer window of the current design run (the engine's CurDesigner
// when it is ours), or none.
TDesignerForm* CurDesignerForm();
// The same window as the surface and the dialogs see it, and as a widget
// (the parent of the dialogs it opens).
TDesignerWindow* CurDesignerWindow();
QWidget* CurDesignerWidget();

// The current designer page's object list. Needs a current page.
TReportObjectList& PageObjects();
// The index of the topmost selected object; of the last object when none is
// selected; -1 on an empty page.
int TopSelectedIndex(TReportObjectList& objects);
int TopSelectedIndex();
// The first selected band in list order.
bool FindSelectedBand(TvrBandView*& band);
bool BandTypeExists(int bandType);
// Bands to the bottom of the z-order (in their order), the first overlay
// band lowest, the cross bands at the top of the band block.
void OrderBands(TReportObjectList& objects);
void OrderBands();

// The designer's clipboard.
std::vector<std::unique_ptr<TMemoryStream>>& ClipboardStreams();
void ClearClipboardStreams();

// The union of the widened areas of the selected objects.
TRegion& SelectionRegion();
bool& ChangePending();
void CaptureSelectionRegion();

void PressButton(TvrSpeedButton* button);
void ReleaseButton(TvrSpeedButton* button);

// The 32 x 16 cell `glyphIndex` of `strip` (cells side by side), pure red
// turned into `color`, and with clNone the bar (1, 13)-(14, 13) in the
// button face colour. The pure form of SetColorGlyph.
QImage ColorGlyphImage(const QImage& strip, TColor color, int glyphIndex);
// Gives the button the glyph of cell `glyphIndex` of the current designer
// window's glyph strip, coloured (two 16 x 16 images: normal, disabled).
void SetColorGlyph(TColor color, TvrSpeedButton* button, int glyphIndex);

}  // namespace vr

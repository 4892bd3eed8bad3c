// The designer component and the routines the designer window and its page
// surface share.
#include "designer/page/TvrDesigner.h"

#include <QtGui/QImage>

#include <cassert>

#include "designer/page/DesignRegions.h"
#include "designer/window/TDesignerWindow.h"
#include "engine/DesignerHooks.h"
#include "engine/TvrBandView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/TvrView.h"
#include "hosts/TOstraReportBase.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/graphics/qt/QtCanvas.h"
#include "platform/rtl/Exceptions.h"

namespace vr {
namespace {
// The slot is returned by reference, so the constructor, the destructor and DesignerComponent all
// work on the same pointer.
TvrDesigner*& DesignerSlot() {
  static TvrDesigner* component = nullptr;
  return component;
}
}  // namespace

TvrDesigner::TvrDesigner(TComponent* owner) : TComponent(owner) {
  // Raised before the slot is written, so the component already registered stays in place. The
  // refused object never runs its own destructor, because its constructor did not finish.
  if (DesignerSlot()) throw EComponentError(kSecondDesignerMessage);
  DesignerSlot() = this;
}

TvrDesigner::~TvrDesigner() {
  if (DesignerSlot() == this) DesignerSlot() = nullptr;
}

TvrDesigner* DesignerComponent() { return DesignerSlot(); }

TSaveReportEvent DesignerSaveTarget(TvrReport* report) {
  // The returned function keeps a bare pointer to the host and ignores the report it is called
  // with, so the host must outlive it. A null report, or an owner of another class, falls through
  // to the component.
  if (auto* host = report ? dynamic_cast<TOstraReportBase*>(report->Owner()) : nullptr)
    return [host](TvrReport*, AnsiString& reportName, bool saveAs, bool& saved) {
      host->SaveToFile(reportName, saveAs, saved);
    };
  // Handed back by value: a handler assigned to OnSaveReport later does not reach a target already
  // returned.
  if (TvrDesigner* component = DesignerComponent()) return component->OnSaveReport;
  return {};
}

TDesignerWindow* CurDesignerWindow() { return dynamic_cast<TDesignerWindow*>(Engine().CurDesigner); }

QWidget* CurDesignerWidget() {
  TDesignerWindow* window = CurDesignerWindow();
  return window ? window->Widget() : nullptr;
}

TReportObjectList& PageObjects() {
  TDesignerWindow* form = CurDesignerWindow();
  // The assert disappears when NDEBUG is defined, so callers must make sure that a designer window
  // with a page exists.
  assert(form && form->Page);
  return form->Page->ObjectList;
}

int TopSelectedIndex(TReportObjectList& objects) {
  for (int i = objects.Count() - 1; i >= 0; --i)
    if (objects[i]->Selected) return i;
  return objects.Count() - 1;
}
int TopSelectedIndex() { return TopSelectedIndex(PageObjects()); }

bool FindSelectedBand(TvrBandView*& band) {
  TReportObjectList& objects = PageObjects();
  for (int i = 0; i < objects.Count(); ++i)
    if (objects[i]->Selected && objects[i]->ObjectType == gtBand) {
      band = static_cast<TvrBandView*>(objects[i]);
      return true;
    }
  band = nullptr;
  return false;
}

bool BandTypeExists(int bandType) {
  TReportObjectList& objects = PageObjects();
  // The type test must come first, as the static_cast is valid only for a band.
  for (int i = 0; i < objects.Count(); ++i)
    if (objects[i]->ObjectType == gtBand && static_cast<TvrBandView*>(objects[i])->GetBandType() == bandType)
      return true;
  return false;
}

namespace {
bool IsBand(const TvrView* v) { return v->ObjectType == gtBand; }
int BandTypeOf(const TvrView* v) { return static_cast<const TvrBandView*>(v)->GetBandType(); }
}  // namespace

void OrderBands(TReportObjectList& objects) {
  const int n = objects.Count();
  // 1. Bands to the front, keeping their relative order: walking from the
  // end, each band met goes to index 0.
  // A band moved to the front shifts the elements before it up by one, so
  // the next element to look at is then still at index i.
  int b = 0;
  // The step count looks at each object once and ends the loop: in a list of bands alone, i never
  // moves. With bands B1, B2 and others M1, M2, the list M1 B1 M2 B2 becomes B2 M1 B1 M2, then B1
  // B2 M1 M2, and b ends at 2.
  for (int i = n - 1, steps = 0; steps < n; ++steps) {
    TvrView* v = objects[i];
    if (IsBand(v)) {
      objects.Delete(i);
      objects.Insert(0, v);
      ++b;
    } else {
      --i;
    }
  }
  // 2. The first overlay band lowest.
  for (int i = 0; i < n; ++i)
    if (IsBand(objects[i]) && BandTypeOf(objects[i]) == kBandOverlay) {
      TvrView* v = objects[i];
      objects.Delete(i);
      objects.Insert(0, v);
      break;
    }
  // 3. Cross bands to the top of the band block.
  for (int i = 0, steps = 0; steps < n; ++steps) {
    TvrView* v = objects[i];
    // A cross band goes to the last band slot, b - 1, and i stays, since the next object has slid
    // into its place. X A B with X crossing becomes A B X. The step count is needed here too: two
    // cross bands at the top of the block would otherwise change places forever.
    if (IsBand(v) && IsCrossBandType(BandTypeOf(v)) && i != b - 1) {
      objects.Delete(i);
      objects.Insert(b - 1, v);
    } else {
      ++i;
    }
  }
}

void OrderBands() { OrderBands(PageObjects()); }

std::vector<std::unique_ptr<TMemoryStream>>& ClipboardStreams() {
  static std::vector<std::unique_ptr<TMemoryStream>> streams;
  return streams;
}

void ClearClipboardStreams() {
  auto& streams = ClipboardStreams();
  while (!streams.empty()) streams.erase(streams.begin());
}

TRegion& SelectionRegion() {
  static TRegion region;
  return region;
}

bool& ChangePending() {
  static bool pending = false;
  return pending;
}

void CaptureSelectionRegion() {
  // With nothing selected the region stays empty, which PaintObjects takes as the whole surface.
  // The pending mark is cleared in that case as well.
  TRegion r;
  TReportObjectList& objects = PageObjects();
  for (int i = 0; i < objects.Count(); ++i)
    if (objects[i]->Selected) r = UnionRegion(r, objects[i]->GetClipRegion(true));
  SelectionRegion() = std::move(r);
  ChangePending() = false;
}

void PressButton(TvrSpeedButton* button) {
  if (button) button->SetDown(true);
}
void ReleaseButton(TvrSpeedButton* button) {
  if (button) button->SetDown(false);
}

// Cell 2, for example, is cut from x = 64 to 95. The conversion to 32-bit pixels lets setPixel
// write a colour, where a palette image would take an index.
QImage ColorGlyphImage(const QImage& strip, TColor color, int glyphIndex) {
  // The strip's pictures keep their own transparency; only its opaque pure
  // red takes the colour.
  QImage cell = strip.copy(32 * glyphIndex, 0, 32, 16).convertToFormat(QImage::Format_ARGB32);
  const QRgb red = qRgb(255, 0, 0);
  const QRgb to = ToQColor(color).rgb();
  for (int y = 0; y < cell.height(); ++y)
    for (int x = 0; x < cell.width(); ++x)
      if (cell.pixel(x, y) == red) cell.setPixel(x, y, to);
  if (color == clNone) {
    const QRgb face = ToQColor(clBtnFace).rgb();
    // The bar lies in the left 16 pixels only, so the second image of the cell, from x = 16 on,
    // does not get it.
    for (int x = 1; x <= 14; ++x) cell.setPixel(x, 13, face);
  }
  return cell;
}

void SetColorGlyph(TColor color, TvrSpeedButton* button, int glyphIndex) {
  TDesignerWindow* form = CurDesignerWindow();
  const QImage* strip = form ? form->GlyphStrip() : nullptr;
  // Without a button, a designer window or a strip, nothing changes and the button keeps its
  // present glyph.
  if (!button || !strip) return;
  button->SetGlyph(ColorGlyphImage(*strip, color, glyphIndex));
  button->SetNumGlyphs(2);
}

}  // namespace vr

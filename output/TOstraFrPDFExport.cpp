// TOstraFrPDFExport: one PDF document per export, drawn through TPdfWriter.
#include "output/TOstraFrPDFExport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <typeinfo>

#include "engine/EngineState.h"
#include "engine/MemoTextClip.h"
#include "engine/Registries.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrLineView.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrProgressForm.h"
#include "engine/TvrReport.h"
#include "engine/TvrView.h"
#include "output/pdf/TPdfContext.h"
#include "output/pdf/TPdfPage.h"
#include "output/pdf/TPdfWriter.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TEnhMetafile.h"
#include "platform/graphics/TJpegImage.h"
#include "platform/graphics/TTextMetrics.h"
#include "platform/rtl/UiService.h"

namespace vr {

namespace {

TPdfExportDialogFunc gPdfDialog = nullptr;

int Scaled(double v) { return RoundToEven(v * kPdfUnitsPerPixel); }

// A text position in hundredths of a point, scaled straight from the report
// position: rows of a list keep an even pitch.
int ScaledHundredths(int v) { return RoundToEven(v * kPdfUnitsPerPixel * 100); }

}  // namespace

int PdfPaperPoints(int tenthsOfMm) { return RoundToEven(tenthsOfMm * 72.0 / 254); }

TOstraFrPDFExport::TPlace TOstraFrPDFExport::Place(double left, double top, double width, double height) {
  TPlace p;
  p.X = Scaled(left);
  p.Y = Scaled(top);
  p.W = std::max(1, Scaled(left + width) - p.X);
  p.H = std::max(1, Scaled(top + height) - p.Y);
  return p;
}

void InstallPdfExportDialog(TPdfExportDialogFunc dialog) { gPdfDialog = dialog; }
TPdfExportDialogFunc PdfExportDialog() { return gPdfDialog; }

TOstraFrPDFExport::TOstraFrPDFExport(TComponent* owner) : TvrExportFilter(owner) {
  RegisterExportFilter(this, kPdfExportFilterDesc, "*.pdf");
  ShowDialog = true;
}

TOstraFrPDFExport::~TOstraFrPDFExport() { UnregisterExportFilter(this); }

int TOstraFrPDFExport::ShowOptionsDialog() {
  if (!ShowDialog || !gPdfDialog || !UiService().HasScreen()) return mrOk;
  return gPdfDialog(*this);
}

int TOstraFrPDFExport::KeyBits() const {
  if (!UseSecurity) return 0;
  switch (SecurityLevel) {
    case kPdfSecurity40: return 40;
    case kPdfSecurity128: return 128;
    default: return 0;
  }
}

int32_t TOstraFrPDFExport::Permissions() const {
  int32_t p = kPdfPermissionBase;
  if (AllowPrint) p |= kPdfAllowPrint;
  if (AllowCopy) p |= kPdfAllowCopy;
  if (AllowModify) p |= kPdfAllowModify;
  return p;
}

void TOstraFrPDFExport::BeginExport() {
  ObjectsNotDrawn = 0;
  PageIndex = 0;
  for (TKindAnswers& k : kinds_) k = TKindAnswers{};
  // A ticked protection with the level at none would write an open file
  // without a word: say so (the export goes on unprotected, as chosen).
  if (ProtectionIneffective())
    UiService().MessageBox(LoadLocaleStr(kPdfNoProtectionWarning), LoadLocaleStr(kPdfDialogCaption),
                           MB_OK | MB_ICONWARNING);
  const int bits = KeyBits();
  Document = std::make_unique<TPdfContext>(*Stream, 0, 0, bits, bits ? Permissions() : 0, OwnerPassword,
                                           UserPassword);
  Document->SetInfo(kPdfExportProducer, Creator, Title, Author, Subject, Keywords);
  // Each page's text is written and packed once the page is done, as
  // EndExport finishes the document (embedded).
  Document->WriteAhead(true);
  Writer = std::make_unique<TPdfWriter>(*Document);
}

void TOstraFrPDFExport::EndExport() {
  if (!Document) return;
  Document->Finish(true);
  const int missing = Document->MissingGlyphs;
  const std::vector<int> codes = Document->MissingCodes;
  Writer.reset();
  Page = nullptr;
  Document.reset();
  if (missing > 0) WarnOfMissingGlyphs(missing, codes);
}

void TOstraFrPDFExport::WarnOfMissingGlyphs(int count, const std::vector<int>& codes) {
  AnsiString named;
  for (size_t i = 0; i < codes.size() && i < kPdfMissingCodesNamed; ++i)
    named += (i ? ", " : "") + Format("U+%04X", unsigned(codes[i]));
  if (codes.size() > kPdfMissingCodesNamed) named += ", ...";
  const AnsiString text = Format(LoadLocaleStr(kPdfMissingGlyphsWarning).c_str(), count, named.c_str());
  // Told once for the document: through the host's warning line where it
  // has one (the main job prints it), else as a message.
  if (auto& warn = OstraHackGlobals().WarningHook)
    warn(text);
  else
    UiService().MessageBox(text, LoadLocaleStr(kPdfDialogCaption), MB_OK | MB_ICONWARNING);
}

void TOstraFrPDFExport::BeginPage() {
  // The prepared page's paper in points (its pixel size where the paper is
  // not known); a page the report does not hold keeps the document's last
  // size.
  TvrReport* report = Engine().CurReport;
  if (report && report->EMFPages && PageIndex < report->EMFPages->Count()) {
    const TvrEMFPage& page = report->EMFPages->Pages(PageIndex);
    const TvrPrnInfo& info = page.PrnInfo;
    const int w = page.pgWidth > 0 ? PdfPaperPoints(page.pgWidth) : Scaled(info.PageWidth);
    const int h = page.pgHeight > 0 ? PdfPaperPoints(page.pgHeight) : Scaled(info.PageHeight);
    Document->SetPageSize(w, h);
  }
  Page = Document->NewPage();
}

void TOstraFrPDFExport::EndPage() { ++PageIndex; }

bool TOstraFrPDFExport::WorkWhileWaiting() { return Document && Document->WriteNextAhead(); }

namespace {

// Whether a line of a text object drawn at (x, y) (its top-left corner, in
// page pixels) reaches outside the rectangle: its cell is the font's height
// high and as wide as the line measures.
// The height of a font's lines. The text objects of a list share a few
// fonts, and a font's metrics stay what they are while the process runs:
// the last font's height is kept for the next line.
int LineHeightOf(const TFont& font) {
  thread_local TFont lastFont;
  thread_local int lastHeight = 0;
  thread_local bool known = false;
  if (!known || !(lastFont == font)) {
    lastHeight = TTextMetrics::Instance().TextHeight(font);
    lastFont = font;
    known = true;
  }
  return lastHeight;
}

bool LineLeavesRect(const TvrMemoView& memo, int x, int y, const AnsiString& text, const TRect& rect) {
  if (x < rect.Left || y < rect.Top) return true;
  if (int64_t{y} + LineHeightOf(memo.Font) > rect.Bottom) return true;
  // The object measured the line as it placed it, when it did so in its
  // own font and spacing.
  const int width = memo.ExportedLineWidth();
  return int64_t{x} + (width >= 0 ? width : MeasureMemoText(memo.Font, text, memo.CharSpacing)) > rect.Right;
}

bool IsMoneyGrid(const TvrView& view) {
  const char* name = view.ClassName();
  return std::strcmp(name, "TOstraMoneyView") == 0 || std::strcmp(name, "TOstraMoneyBaseView") == 0;
}

}  // namespace

const TOstraFrPDFExport::TKindAnswers& TOstraFrPDFExport::KindOf(const TvrView& view) {
  const std::type_info& type = typeid(view);
  for (const TKindAnswers& k : kinds_)
    if (k.Type == &type) return k;
  TKindAnswers& k = kinds_[nextKind_];
  nextKind_ = (nextKind_ + 1) % kKindsKept;
  k.Type = &type;
  k.Memo = dynamic_cast<const TvrMemoView*>(&view) != nullptr;
  k.Money = IsMoneyGrid(view);
  k.Line = dynamic_cast<const TvrLineView*>(&view) != nullptr;
  return k;
}

void TOstraFrPDFExport::ExportObject(int left, int top, TvrView* view) {
  if (!view || !Page) return;
  // Text objects (and objects that export their text as lines) send their
  // lines through ExportTextLine; a line object is its frame. The money
  // grids, text objects of their own kind (known here by their class names,
  // the kinds live beside this filter), are drawn like other objects too.
  const TKindAnswers& kind = KindOf(*view);
  const bool framesOnly = (kind.Memo && !kind.Money) || kind.Line;
  const bool framed = ExportFrames && (view->FrameTyp & frAll);
  if (framesOnly && !framed) return;  // nothing of it is drawn here: no place to work out
  const TPlace place = Place(left, top, view->GetWidth(), view->GetHeight());
  const int x = place.X, y = place.Y;
  int w = place.W, h = place.H;
  if (framed) DrawFrames(x, y, w, h, *view);
  if (framesOnly) return;
  TFont lineFont;
  if (view->ExportLineFont(lineFont)) {
    // Its rules (a rich text's table frames) beside its lines.
    std::vector<TvrView::TExportRule> rules;
    view->ExportRules(rules);
    for (const TvrView::TExportRule& r : rules) {
      const TPlace at = Place(left + r.Rect.Left, top + r.Rect.Top, r.Rect.Width(), r.Rect.Height());
      Writer->FillRect(at.X, at.Y, at.W, at.H, r.Color);
    }
    return;
  }
  if (auto* picture = dynamic_cast<TvrPictureView*>(view)) {
    if (!ExportImages) return;
    const int pw = picture->Picture.Width(), ph = picture->Picture.Height();
    const TGraphic* graphic = picture->Picture.Graphic();
    if (!graphic || pw <= 0 || ph <= 0) return;  // nothing to draw: no empty image object
    const double scale = std::min(double(view->GetWidth()) / pw, double(view->GetHeight()) / ph);
    const int bw = RoundToEven(pw * scale), bh = RoundToEven(ph * scale);
    if (bw <= 0 || bh <= 0) return;
    // A stored metafile is played as vector drawing and text, at the size
    // and place its bitmap would have had.
    const TPlace drawn = Place(left, top, bw, bh);
    if (dynamic_cast<const TEnhMetafile*>(graphic)) {
      Writer->Draw(x, y, drawn.W, drawn.H, *graphic, false);
      return;
    }
    // A JPEG picture keeps its stored data (its own pixels, placed over the
    // same rectangle): nothing is decoded and coded again, and no drawing
    // backend is needed.
    if (auto* jpeg = dynamic_cast<const TJpegImage*>(graphic); jpeg && jpeg->PassesAsIs()) {
      Writer->Draw(x, y, drawn.W, drawn.H, *graphic, false);
      return;
    }
    if (!CanDrawIntoBitmaps()) {
      ++ObjectsNotDrawn;
      return;
    }
    TBitmap bitmap(bw, bh, clWhite);
    graphic->DrawOn(bitmap.Canvas(), TRect{0, 0, bw, bh});
    Writer->Draw(x, y, drawn.W, drawn.H, bitmap, false);
    return;
  }
  // Any other object draws itself on a bitmap of its own.
  const int vw = view->GetWidth(), vh = view->GetHeight();
  if (vw < 0 || vh < 0 || int64_t(vw + 1) * (vh + 1) > TBitmap::kMaxPixels) return;
  if (!CanDrawIntoBitmaps()) {
    ++ObjectsNotDrawn;
    return;
  }
  auto bitmap = std::make_unique<TBitmap>(vw + 1, vh + 1, clWhite);
  const int savedLeft = view->GetLeft(), savedTop = view->GetTop();
  view->SetLeft(0);
  view->SetTop(0);
  try {
    view->Draw(bitmap->Canvas());
    // An object that sizes itself while it draws (a barcode follows its
    // symbol's length) is drawn again on a bitmap of its new size, so that
    // nothing of it is cut off.
    const int dw = view->GetWidth(), dh = view->GetHeight();
    if ((dw != vw || dh != vh) && dw >= 0 && dh >= 0 && int64_t(dw + 1) * (dh + 1) <= TBitmap::kMaxPixels) {
      bitmap = std::make_unique<TBitmap>(dw + 1, dh + 1, clWhite);
      view->Draw(bitmap->Canvas());
      const TPlace grown = Place(left, top, dw, dh);
      w = grown.W;
      h = grown.H;
    }
  } catch (...) {
    view->SetLeft(savedLeft);
    view->SetTop(savedTop);
    throw;
  }
  view->SetLeft(savedLeft);
  view->SetTop(savedTop);
  Writer->Draw(x, y, w, h, *bitmap, false);
}

void TOstraFrPDFExport::DrawFrames(int x, int y, int w, int h, TvrView& view) {
  const int sides = view.FrameTyp & frAll;
  if (sides == frAll && view.FrameStyle == fsSolid) {
    DrawEdge(x, y, w, h, view);
    return;
  }
  if (sides & frRight) DrawEdge(x + w, y, 0, h, view);
  if (sides & frLeft) DrawEdge(x, y, 0, h, view);
  if (sides & frBottom) DrawEdge(x, y + h, w, 0, view);
  if (sides & frTop) DrawEdge(x, y, w, 0, view);
}

void TOstraFrPDFExport::DrawEdge(int x, int y, int w, int h, TvrView& view) {
  Writer->PenColor = view.FrameColor;
  Writer->LineWidth = RoundToEven(view.FrameWidth - 1);
  if (view.FillColor != clNone && w >= 1 && h >= 1)
    Writer->FillRect(x + 1, y + 1, w - 1, h - 1, view.FillColor);
  if (w == 0 || h == 0)
    Writer->Line(x, y, w, h);
  else
    Writer->Rectangle(x, y, w, h);
}

void TOstraFrPDFExport::ExportTextLine(const TRect&, int x, int y, const AnsiString& text, int, TvrView* view) {
  if (!Page || text.empty()) return;
  // A money grid's picture holds its amount in the digit cells already: its
  // text written on top would run across the cells' lines.
  const TKindAnswers* kind = view ? &KindOf(*view) : nullptr;
  if (kind && kind->Money) return;
  // A text object's own font, without a copy for each of its lines.
  if (kind && kind->Memo) {
    auto* memo = static_cast<TvrMemoView*>(view);
    // A straight line that leaves the object's text rectangle is clipped
    // to it, as the screen, the printer and the page pictures clip it; a
    // line within it needs no clip.
    const TRect clip = MemoTextClipRect(memo->DrawRect);
    const bool clipped = !(memo->Alignment & alTurned) && LineLeavesRect(*memo, x, y, text, clip);
    if (clipped)
      Writer->BeginTextClip(clip.Left * kPdfUnitsPerPixel, clip.Top * kPdfUnitsPerPixel,
                            std::max(0, clip.Width()) * kPdfUnitsPerPixel,
                            std::max(0, clip.Height()) * kPdfUnitsPerPixel);
    Writer->RightToLeftReading = (memo->Flags & mfRTLReading) != 0;
    Writer->TextOut(ScaledHundredths(x), ScaledHundredths(y), text, memo->Font);
    Writer->RightToLeftReading = false;
    if (clipped) Writer->EndTextClip();
    return;
  }
  TFont font;
  if (view) view->ExportLineFont(font);
  Writer->TextOut(ScaledHundredths(x), ScaledHundredths(y), text, font);
}

}  // namespace vr

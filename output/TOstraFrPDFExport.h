// TOstraFrPDFExport: the export filter that turns prepared pages into a PDF
// document. Each page is its paper's size in points; report coordinates (design
// pixels) times kPdfUnitsPerPixel give points, so everything keeps its place
// on the paper. Frames become vector lines and rectangles, text objects real
// text in embedded fonts, stored metafiles vector drawing, JPEG pictures
// their own JPEG data, and other pictures and every other object raw RGB
// images.
#pragma once

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/TvrExportFilter.h"
#include "engine/TvrPrinter.h"

namespace vr {

class TPdfContext;
class TPdfWriter;
class TPdfPage;

// PDF units (points, 72 an inch) per report pixel: a report pixel is one
// design pixel, kDesignPixelsPerInch of them an inch.
inline constexpr double kPdfUnitsPerPixel = 72.0 / kDesignPixelsPerInch;
// A paper side in tenths of a millimetre as whole points (A4: 595 x 842).
int PdfPaperPoints(int tenthsOfMm);
// The producer written into every document (with its trailing space).
inline constexpr const char* kPdfExportProducer = "VessaReports Export PDF ";
// The filter's description in the export dialog.
inline constexpr const char* kPdfExportFilterDesc = "Adobe Acrobat Documents (*.pdf)";

// Permission word of a protected document: the reserved bits 7, 8 and 13 to
// 31 set, bit 32 clear; each allowance adds its bits of the standard.
inline constexpr int32_t kPdfPermissionBase = 0x7FFFF0C0;
inline constexpr int32_t kPdfAllowPrint = 0x804;   // print, high-quality print
inline constexpr int32_t kPdfAllowCopy = 0x210;    // copy, extract for accessibility
inline constexpr int32_t kPdfAllowModify = 0x528;  // modify, annotations, forms, assemble

// Security levels of the options.
inline constexpr int kPdfSecurityNone = 0;
inline constexpr int kPdfSecurity40 = 1;
inline constexpr int kPdfSecurity128 = 2;

// Texts of the filter and its options dialog.
inline constexpr int kPdfNoProtectionWarning = 57161;
// "%d characters ... : %s" (count, the characters' codes).
inline constexpr int kPdfMissingGlyphsWarning = 57162;
// Codes of missing characters named in that warning at most.
inline constexpr size_t kPdfMissingCodesNamed = 8;
inline constexpr int kPdfDialogCaption = 4221;
inline constexpr int kPdfLevelNoneText = 4240;

class TOstraFrPDFExport : public TvrExportFilter {
 public:
  VR_CLASS_NAME(TOstraFrPDFExport)
  explicit TOstraFrPDFExport(TComponent* owner = nullptr);
  ~TOstraFrPDFExport() override;

  bool ExportFrames = true;
  bool ExportImages = true;
  bool UseSecurity = false;
  bool AllowPrint = false;
  bool AllowModify = false;
  bool AllowCopy = false;
  AnsiString OwnerPassword;  // never written anywhere but the encryption
  AnsiString UserPassword;
  AnsiString Creator;
  AnsiString Title;
  AnsiString Author;
  AnsiString Subject;
  AnsiString Keywords;
  int SecurityLevel = kPdfSecurityNone;

  int PageIndex = 0;
  std::unique_ptr<TPdfContext> Document;
  std::unique_ptr<TPdfWriter> Writer;
  TPdfPage* Page = nullptr;

  // 1 goes on. Without ShowDialog, or where no dialog can be shown, the
  // stored options are used.
  int ShowOptionsDialog() override;
  void BeginExport() override;
  void EndExport() override;
  void BeginPage() override;
  void EndPage() override;
  // The text of a finished page, written and packed while the export waits.
  bool WorkWhileWaiting() override;
  void ExportObject(int left, int top, TvrView* view) override;
  void ExportTextLine(const TRect& drawRect, int x, int y, const AnsiString& text, int frameTyp,
                      TvrView* view) override;

  // The encryption key length and the permission word the options ask for
  // (0 bits: not encrypted).
  int KeyBits() const;
  int32_t Permissions() const;
  // Protection ticked while the level stays at none: the file would go out
  // unprotected.
  bool ProtectionIneffective() const { return UseSecurity && SecurityLevel == kPdfSecurityNone; }

  // Pictures and drawn objects of the last export that were left out because
  // the program has no drawing backend to turn them into pixels (a headless
  // program); the caller says so.
  int ObjectsNotDrawn = 0;

 private:
  // The object's place in points: each edge is rounded once from its own
  // report position, so the far edges stay within half a point of their
  // place on the paper too (sizes at least 1).
  struct TPlace {
    int X, Y, W, H;
  };
  static TPlace Place(double left, double top, double width, double height);
  void DrawFrames(int x, int y, int w, int h, TvrView& view);
  void DrawEdge(int x, int y, int w, int h, TvrView& view);
  // One warning for the document's characters that no installed face has.
  void WarnOfMissingGlyphs(int count, const std::vector<int>& codes);

  // How the filter treats an object of one class: the same for every object
  // of that class, so it is worked out once for each of the few classes a
  // page's objects are of (a list's page: text objects, lines, a picture).
  // Kept for one export (the classes it meets live while it runs).
  struct TKindAnswers {
    const std::type_info* Type = nullptr;
    bool Memo = false;   // a text object: its lines come through ExportTextLine
    bool Money = false;  // a money grid, drawn as a picture
    bool Line = false;   // a line object: its frame is all of it
  };
  const TKindAnswers& KindOf(const TvrView& view);
  static constexpr size_t kKindsKept = 4;
  TKindAnswers kinds_[kKindsKept];
  size_t nextKind_ = 0;
};

// The options dialog, where a program has installed one (output/forms):
// answers 1 on OK, 2 on Cancel, and copies the values back either way.
using TPdfExportDialogFunc = int (*)(TOstraFrPDFExport& filter);
void InstallPdfExportDialog(TPdfExportDialogFunc dialog);
TPdfExportDialogFunc PdfExportDialog();

}  // namespace vr

// TvrHTMLTableExport: writes prepared pages as HTML tables. The objects of
// the chosen pages go onto the grid of TvrIEMatrix; each grid row becomes a
// table row, each object one cell spanning its columns and rows, with a CSS
// class per cell style and pictures as JPEG files beside the document.
// Options give one document per page, a frameset with a page navigator, or
// one MHT archive of everything.
//
// Every text from the report (the title, font names, cell texts) is
// converted to UTF-8 and escaped for the place it is written to, so no text
// of the report can change the page's markup. Files are named with "/".
#pragma once

#include <memory>

#include "engine/TvrExportFilter.h"
#include "output/TvrIEMatrix.h"

namespace vr {

class TMhtArchive;
class TvrProgressForm;

// Texts of the filter and its dialog.
inline constexpr int kHtmlExportFilterDesc = 55720;  // "HTML文件 (*.html)"
inline constexpr int kHtmlExportFormCaption = 55721;

// Keys of OptionString, read when no dialog is shown.
inline constexpr const char* kHtmlOptMozilla = "Html_Mozilla";
inline constexpr const char* kHtmlOptBorders = "Html_Borders";
inline constexpr const char* kHtmlOptPageBreaks = "Html_PageBreaks";
inline constexpr const char* kHtmlOptPicsSame = "Html_PicsSame";
inline constexpr const char* kHtmlOptHQ = "Html_HQ";
inline constexpr const char* kHtmlOptOpenAfter = "Html_OpenAfter";
inline constexpr const char* kHtmlOptFixWidth = "Html_FixWidth";
inline constexpr const char* kHtmlOptNavigator = "Html_Navigator";
inline constexpr const char* kHtmlOptMultipage = "Html_Multipage";
inline constexpr const char* kHtmlOptMhtpage = "Html_Mhtpage";

// The web address in every document's generator line.
inline constexpr const char* kHtmlGeneratorAddress = "https://vessa-reports.example/";
// The grid's tolerance for close edges, in page pixels.
inline constexpr double kHtmlInaccuracy = 1.0;

class TvrHTMLTableExport : public TvrExportFilter {
 public:
  VR_CLASS_NAME(TvrHTMLTableExport)
  // Registers the filter under "HTML文件 (*.html)".
  explicit TvrHTMLTableExport(TComponent* owner = nullptr);
  ~TvrHTMLTableExport() override;

  bool Styles = true;
  bool Borders = true;
  bool PageBreaks = true;
  bool FixedWidth = false;
  bool Multipage = true;
  bool Navigator = true;
  bool PicsInSameFolder = false;
  bool MozillaFrames = false;
  bool OpenAfterExport = false;
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  // The pages to export ("1,3,5-12"; empty: all), as the dialog's range edit.
  AnsiString PageRange;

  bool Mhtpage() const { return mhtpage_; }
  // True also turns page breaks, the navigator, several pages, the Mozilla
  // frames off and the same-folder pictures on; false changes nothing else.
  void SetMhtpage(bool value);

  int ShowOptionsDialog() override;
  void BeginExport() override;
  void BeginPage() override;
  void EndPage() override;
  void ExportObject(int left, int top, TvrView* view) override;

  // Reads OptionString (the kHtmlOpt keys); a missing key keeps the option.
  void ApplyOptionString();

  // What the last export wrote: the pages, in order, and the pictures
  // and drawn objects that a program without a drawing backend left out
  // (their cells stay empty; no picture is written).
  int PagesExported() const { return static_cast<int>(exported_.size()); }
  int ObjectsNotDrawn() const;
  // Why the MHT conversion of the last export failed (empty when it did not).
  const AnsiString& MhtError() const { return mhtError_; }

  // File names for an export file: the companion folder (absolute, created
  // when asked for unless the pictures go beside the document), its relative
  // form, and the prefix of picture references inside documents.
  AnsiString CompanionFolder(const AnsiString& fileName, bool create) const;
  AnsiString RelativeCompanion(const AnsiString& fileName) const;
  AnsiString PictureReferencePrefix(const AnsiString& fileName) const;

 private:
  void Writer(const AnsiString& fileName);
  // Writes the document of the prepared grid into a new file; false when
  // the writer's progress window was cancelled.
  bool WriteDocument(const AnsiString& target, const AnsiString& exportFile, TvrProgressForm* progress);
  void WriteNavigator(const AnsiString& fileName);
  // The pages of the work folder forced to the disk, with their folders:
  // they stay when the archive could not be made of them.
  void KeepWorkPages();
  void WriteFrameset(const AnsiString& fileName);
  AnsiString Title(const AnsiString& fileName) const;

  bool mhtpage_ = false;
  int PageNo = 0;
  int ImageNo = 0;
  TvrPageList Pages;
  std::vector<int> exported_;  // page numbers written
  std::unique_ptr<TvrIEMatrix> matrix_;
  int notDrawn_ = 0;
  AnsiString WorkFolder;
  AnsiString TargetName;
  AnsiString mhtError_;
  // The archive of the one document, made as it is written (none for a
  // navigator's frames or pages apart, which are packed once written), and
  // why it could not be begun.
  std::unique_ptr<TMhtArchive> archive_;
  AnsiString archiveFailure_;
};

// The options dialog, where a program has installed one (output/forms):
// answers 1 on OK, 2 on Cancel, and copies the values back either way.
using THtmlExportDialogFunc = int (*)(TvrHTMLTableExport& filter);
void InstallHtmlExportDialog(THtmlExportDialogFunc dialog);

// Text for HTML: "&", "<", ">" and the double quote as entities.
AnsiString HtmlEscape(const AnsiString& utf8);

}  // namespace vr

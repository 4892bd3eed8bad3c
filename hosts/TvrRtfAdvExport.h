// TvrRtfAdvExport: the RTF export of the viewer and the batch tool. The
// objects of the chosen pages go onto the grid of the layout matrix and the
// grid is written as one RTF table: a table row per grid row, a cell per
// object (objects over several rows merged vertically), text with its font,
// size, style, colour and alignment, cell fills and frames, embedded rich
// text with its own formatting rewritten onto the document's font and
// colour tables, and pictures as Windows metafiles whose bytes are written
// here (a stretched device-independent bitmap, no platform drawing layer).
//
// Report text goes into the document escaped: backslashes and braces as
// RTF escapes, double-byte characters as \'hh byte escapes read in the
// font's Chinese character set, and characters outside it as \u escapes,
// so no text of a report can change the document's structure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/TvrExportFilter.h"
#include "output/TvrIEMatrix.h"

namespace vr {

class TBitmap;
class TvrProgress;

// Texts of the filter and its options dialog.
inline constexpr int kRtfAdvFilterDesc = 54870;    // "Rich text file advanced (*.rtf)"
inline constexpr int kRtfAdvFormCaption = 54871;   // "Export to RTF"
// Row and column measures: twips per grid pixel.
inline constexpr double kRtfAdvRowTwips = 15.0;
inline constexpr double kRtfAdvColumnTwips = 15.2;
// Page measures: twips per stored page unit.
inline constexpr double kRtfAdvPageTwips = 5.67;
// The longest line the font and colour tables are written in.
inline constexpr size_t kRtfAdvTableLine = 254;

class TvrRtfAdvExport : public TvrExportFilter {
 public:
  VR_CLASS_NAME(TvrRtfAdvExport)
  explicit TvrRtfAdvExport(TComponent* owner = nullptr);
  ~TvrRtfAdvExport() override;

  bool ExportPictures = true;
  bool PageBreaks = true;
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  double TopMargin = 0;   // edited in the dialog; the document takes the page's margins
  double LeftMargin = 0;
  // The pages to export ("2,4-5"; empty: all), read when the dialog closes
  // (or when no dialog is shown).
  AnsiString PageRange;

  int ShowOptionsDialog() override;
  void BeginExport() override;
  void BeginPage() override;
  void EndPage() override;
  void ExportObject(int left, int top, TvrView* view) override;

  // The metafile of a picture as the document carries it: hexadecimal
  // lines (header and leading records on the first line, the bitmap data
  // in lines of 64 bytes), without the end record.
  static std::string PictureMetafileHex(const TBitmap& image);
  // A rich text rewritten onto the document's tables (fonts and colours
  // registered as they are met).
  AnsiString RewriteRichText(const AnsiString& rtf);
  // A plain text as RTF cell content.
  static std::string EscapeText(const AnsiString& text);

  const TStringList& FontNames() const { return fontNames_; }
  const TStringList& Colors() const { return colors_; }

 private:
  void Writer(const AnsiString& fileName);
  bool WriteDocument(const AnsiString& fileName, TvrProgress* progress);
  // The fonts and colours of the objects whose first cell lies in the
  // page's rows, numbered in the order they are met; `styles` keeps what
  // each style of the grid has had numbered so far.
  void NumberPage(const TvrIEMPage& page, std::vector<uint8_t>& styles);
  // The document's rows `from` to `to` (of the page's) into `out`, each
  // row's end noted in `rowEnds`; `pageMark` is the page mark next met.
  // Once every font and colour has its number, so it only reads: the
  // rows of several pages may be made at once.
  void WriteRows(const TvrIEMPage& page, int from, int to, int pageMark, std::string& out,
                 std::vector<size_t>& rowEnds);
  int FontNumber(const AnsiString& name);
  int ColorNumber(TColor color);
  int ColorNumber(const AnsiString& text);

  int PageNo = 0;
  TvrPageList Pages;
  std::unique_ptr<TvrIEMatrix> matrix_;
  TStringList fontNames_;
  TStringList colors_;
  // The numbers given so far, by the font name and the colour asked for.
  std::unordered_map<AnsiString, int> fontNumbers_;
  std::unordered_map<TColor, int> colorNumbers_;
  // Set while the rows are written: every font and colour has its number,
  // and the numbers are only looked up (a missing one is an error).
  bool numbered_ = false;
};

// The options dialog, where a program has installed one (viewer/forms):
// answers the dialog's modal result and copies the values back either way;
// a value that is not a number raises EConvertError.
using TRtfAdvExportDialogFunc = int (*)(TvrRtfAdvExport& filter);
void InstallRtfAdvExportDialog(TRtfAdvExportDialogFunc dialog);

}  // namespace vr

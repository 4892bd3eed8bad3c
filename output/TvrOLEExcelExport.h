// TvrOLEExcelExport: writes the chosen pages of a report as an Excel
// workbook (.xlsx). The objects go onto the grid of TvrIEMatrix; the writer
// then sizes the rows and columns, gives each cell style its format, fills,
// merges and frames the cells, places the pictures and saves the workbook
// under the export file name. TFrExcel holds the workbook calls the writer
// makes (cells, merges, fonts, fills, borders, row heights, column widths,
// number formats, pictures) over libxlsxwriter, so nothing else here knows
// the file format.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/TvrExportFilter.h"
#include "output/TvrIEMatrix.h"

namespace vr {

class TFrExcel;

// Which parts of a text object's look its cell takes (each on by default;
// the design library's registrar switches them all off, so the designer's
// workbooks carry plain cells): the alignment, the fill colour, the font's
// colour, name, size and style.
struct TExcelCellLook {
  bool Align = true, FillColor = true, FontColor = true, FontName = true, FontSize = true, FontStyle = true;
};

// Texts of the filter.
inline constexpr int kExcelExportFilterDesc = 54840;  // "Excel 文件 (*.xls)"
inline constexpr int kExcelColumnsText = 54865;          // "正在解析...": the column widths
inline constexpr int kExcelStylesText = 54866;        // "解析样式单..."
inline constexpr int kExcelObjectsText = 54867;       // "解析对象..."

// The grid's options for workbooks: a row no taller than Excel allows
// (409 points at 1.31 pixels a point) and the tolerance for close edges.
inline constexpr double kExcelMaxCellHeight = 535.79;
inline constexpr double kExcelInaccuracy = 0.5;
inline constexpr double kExcelMaxRowHeight = 409;  // points
// Page pixels per point of row height and per character of column width.
inline constexpr double kExcelPixelsPerPoint = 1.31;
inline constexpr double kExcelPixelsPerCharacter = 8;
// Pictures: bitmap pixels per point of their size on the sheet.
inline constexpr double kExcelPicturePixelsPerPoint = 1.33;

class TvrOLEExcelExport : public TvrExportFilter {
 public:
  VR_CLASS_NAME(TvrOLEExcelExport)
  // Registers the filter under "Excel 文件 (*.xlsx)" with the mask "*.xlsx".
  explicit TvrOLEExcelExport(TComponent* owner = nullptr);
  ~TvrOLEExcelExport() override;

  bool CellsMerged = true;
  bool CellsWrapWords = true;
  bool CellsBorders = false;
  bool HighQuality = false;
  bool OpenExcelAfterExport = false;
  // The cells' look (CellsAlign, CellsFillColor, CellsFontColor,
  // CellsFontName, CellsFontSize, CellsFontStyle).
  TExcelCellLook CellsLook;
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  AnsiString PageRange;  // "1,3,5-12"; empty: every page

  int ShowOptionsDialog() override;
  void BeginExport() override;
  void BeginPage() override;
  void EndPage() override;
  void ExportObject(int left, int top, TvrView* view) override;

  // Reads the keys of OptionString, when no dialog is shown: Xls_Merged,
  // Xls_WrapWords, Xls_Borders, Xls_HQ and Xls_OpenAfter (a missing key
  // keeps the option).
  void ApplyOptionString();

  // Why the last workbook was not saved (empty when it was).
  const AnsiString& SaveError() const { return saveError_; }
  int ObjectsNotDrawn() const { return notDrawn_; }

 private:
  void Writer(const AnsiString& fileName);
  // Fills the workbook from the prepared grid in four phases (row heights,
  // column widths, cell styles, cells) under the writer's progress window;
  // false when it was cancelled.
  bool WriteWorkbook();
  // Whether some cell of the grid is written into rows below its own, so
  // the sheet cannot be handed on row by row.
  bool NeedsLaterRows();

  int PageNo = 0;
  int PictureCount = 0;
  TvrPageList Pages;
  std::unique_ptr<TFrExcel> excel_;
  std::unique_ptr<TvrIEMatrix> matrix_;
  AnsiString saveError_;
  int notDrawn_ = 0;
};

// The workbook's number format (UTF-8) for a text object's format word and
// format text, so that a number or date cell shows as the report shows its
// text: the number words (decimals, thousands separators, fixed notation,
// patterns of up to three sections with quoted literals) and the date and
// time words and patterns. An empty code is the general format. False for a
// format the workbook has no form of (numbers spelt out in Chinese, the
// system's short and long date-time forms): such a cell keeps its text.
bool WorkbookNumberFormat(int32_t formatCode, const AnsiString& formatText, std::string& code);

using TExcelExportDialogFunc = int (*)(TvrOLEExcelExport& filter);
void InstallExcelExportDialog(TExcelExportDialogFunc dialog);

}  // namespace vr

// Parts the option dialogs of the table and picture exports share: the
// page-range group (an edit of pages such as "1,3,5-12" with its labels),
// the percent scales of the page-settings group, and their checks at OK.
#pragma once

#include <QDialog>
#include <QString>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/ModalResult.h"
#include "platform/ui/QtForward.h"

namespace vr {

// Texts of the export option dialogs.
inline constexpr int kExportRangeGroupText = 53044;   // "页范围"
inline constexpr int kExportRangePagesText = 53047;   // "页(&P):"
inline constexpr int kExportRangeHintText = 53048;    // "输入页号或页范围,逗号分隔.例如: 1,3,5-12"
inline constexpr int kExportBadRangeText = 58301;     // the page list cannot be read
inline constexpr int kExportPageGroupText = 54845;    // " 页面属性 "
inline constexpr int kExportScaleXText = 54848;       // "宽度比例"
inline constexpr int kExportScaleYText = 54849;       // "高度比例"
inline constexpr int kExportQualityGroupText = 54850; // " 质量设置 "
inline constexpr int kExportBordersText = 54854;      // "边界"
inline constexpr int kExportStylesText = 55700;       // "样式单"
inline constexpr int kExportMhtText = 54868;          // "导出为MHT格式"

// A text of the string table for a widget.
QString ExportText(int id);

struct TExportRangeGroup {
  QGroupBox* Box;
  QLabel* Pages;      // its accelerator focuses the edit
  QLabel* Descr;
  QLineEdit* E_Range;

  void Show(const AnsiString& pages);
  // A list that cannot be read (only a cancelled dialog leaves one) keeps
  // the filter's, so no conversion error escapes the export.
  void TakeInto(AnsiString& pages) const;
};
TExportRangeGroup MakeExportRangeGroup(QWidget* parent);

// A scale in percent: whole numbers only, so nothing typed can fail to read.
QSpinBox* MakePercentEdit(QWidget* parent);

// The page-settings group: the width and height scales in percent.
struct TExportScalesGroup {
  QGroupBox* Box;
  QLabel* ScX;
  QLabel* ScY;
  QSpinBox* E_ScaleX;
  QSpinBox* E_ScaleY;

  // The scales (1.5 for 150 percent) shown and taken back.
  void Show(double x, double y);
  void TakeInto(double& x, double& y) const;
};
TExportScalesGroup MakeExportScalesGroup(QWidget* parent);

// A fixed dialog's frame and caption, and its row of OK (default) and
// Cancel buttons at the right; Cancel rejects, OK is the caller's to connect.
void SetUpOptionDialog(QDialog& dialog, const char* objectName, int captionId);
QHBoxLayout* MakeOkCancelRow(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel);
// The row of a dialog with a page range: OK closes it only when the range
// reads (PageRangeRead).
QHBoxLayout* MakeRangeOkCancelRow(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel,
                                  const TExportRangeGroup& range);

// Runs an option dialog over a filter: the values go back into the filter
// whichever button closes it; 1 on OK, 2 on Cancel.
template <class Form, class Filter>
int RunOptionDialog(Filter& filter) {
  Form form;
  form.FillFrom(filter);
  const int result = form.exec();
  form.TakeInto(filter);
  return result == QDialog::Accepted ? mrOk : mrCancel;
}
// The whole percent part of a scale (1.5 gives 150), held to the edit's range.
int WholePercent(double scale);

// Whether the text is a page list the export can read.
bool PageRangeParses(const QString& text);
// Whether the range edit holds a page list the export can read. If not, the
// user is told, the edit takes the focus and the answer is false: OK then
// leaves the dialog open, so the list can be mended.
bool PageRangeRead(QLineEdit* range);

}  // namespace vr

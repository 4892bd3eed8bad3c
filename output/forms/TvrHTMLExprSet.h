// TvrHTMLExprSet: the options dialog of the HTML table export, its members
// named after the dialog's components: open-after, and two pages (the page
// scales and range; the options of the document).
#pragma once

#include <QDialog>

#include "output/forms/ExportDialogParts.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrHTMLTableExport;

class TvrHTMLExprSet : public QDialog {
 public:
  explicit TvrHTMLExprSet(QWidget* parent = nullptr);

  QPushButton* OK;
  QPushButton* Cancel;
  QCheckBox* CB_OpenAfter;
  QTabWidget* PageControl1;
  TExportScalesGroup Scales;  // E_ScaleX, E_ScaleY (percent), ScX, ScY
  TExportRangeGroup Range;    // E_Range, Pages, Descr
  QGroupBox* OptionGroup;
  QCheckBox* CB_Borders;
  QCheckBox* CB_HQ;
  QCheckBox* CB_PageBreaks;  // enables CB_Navigator and CB_Multipage
  QCheckBox* CB_PicsSame;
  QCheckBox* CB_FixWidth;
  QCheckBox* CB_Navigator;
  QCheckBox* CB_Multipage;
  QCheckBox* CB_Mozilla;
  QCheckBox* CB_ExpMht;  // one archive: no page breaks, navigator, pages or frames

  void CB_PageBreaksClick();
  void CB_ExpMhtClick();
  void FillFrom(const TvrHTMLTableExport& filter);
  void TakeInto(TvrHTMLTableExport& filter) const;
};

// The dialog over a filter (RunOptionDialog).
int ShowHTMLExprSet(TvrHTMLTableExport& filter);

}  // namespace vr

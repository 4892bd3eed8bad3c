// The filters' option dialogs shown as Qt widgets.
#include "output/forms/ExportOptionDialogs.h"

#include <QApplication>

#include <memory>

#include "output/TOstraFrPDFExport.h"
#include "output/TvrCSVExport.h"
#include "output/TvrHTMLTableExport.h"
#include "output/TvrImgFltExport.h"
#include "output/TvrOLEExcelExport.h"
#include "output/TvrRTFExport.h"
#include "output/forms/TvrCSVExportDialog.h"
#include "output/forms/TvrHTMLExprSet.h"
#include "output/forms/TvrImgFltSet.h"
#include "output/forms/TvrOLEExcelSet.h"
#include "output/forms/TvrPDFExprSet.h"
#include "output/forms/TvrRTFExportForm.h"
#include "platform/rtl/ModalResult.h"
#include "output/forms/TvrTextExportDialog.h"

namespace vr {
namespace {

class TQtExportOptionDialogs : public TvrExportOptionDialogs {
 public:
  // A widget application must exist (a GUI-less Qt application cannot show
  // widgets).
  bool CanShow() const override { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }
  int ShowTXTExportDialog(TvrTextExport& filter) override { return vr::ShowTXTExportDialog(filter); }
  int ShowCSVExportDialog(TvrCSVExport& filter) override { return vr::ShowCSVExportDialog(filter); }
};

// The filters' own option dialogs ask for a widget application as the
// others do; without one the filter goes on with its options as they are.
template <class Filter, int (*Show)(Filter&)>
int WhenWidgets(Filter& filter) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return mrOk;
  return Show(filter);
}

}  // namespace

void InstallQtExportOptionDialogs() {
  InstallExportOptionDialogs(std::make_unique<TQtExportOptionDialogs>());
  InstallPdfExportDialog(WhenWidgets<TOstraFrPDFExport, ShowPDFExportDialog>);
  InstallExcelExportDialog(WhenWidgets<TvrOLEExcelExport, ShowOLEExcelSet>);
  InstallHtmlExportDialog(WhenWidgets<TvrHTMLTableExport, ShowHTMLExprSet>);
  InstallImgExportDialog(WhenWidgets<TvrImgFltExport, ShowImgFltSet>);
  InstallRtfExportDialog(WhenWidgets<TvrRTFExport, ShowRTFExportForm>);
}

}  // namespace vr

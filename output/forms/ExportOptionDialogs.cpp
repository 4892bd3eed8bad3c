// The filters' option dialogs shown as Qt widgets.
#include "output/forms/ExportOptionDialogs.h"

#include <QApplication>

#include <memory>

#include "output/TOstraFrPDFExport.h"
#include "output/TvrCSVExport.h"
#include "output/forms/TvrCSVExportDialog.h"
#include "output/forms/TvrPDFExprSet.h"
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

// The PDF options dialog asks for a widget application as the others do.
int ShowQtPdfExportDialog(TOstraFrPDFExport& filter) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return mrOk;
  return ShowPDFExportDialog(filter);
}

}  // namespace

void InstallQtExportOptionDialogs() {
  InstallExportOptionDialogs(std::make_unique<TQtExportOptionDialogs>());
  InstallPdfExportDialog(ShowQtPdfExportDialog);
}

}  // namespace vr

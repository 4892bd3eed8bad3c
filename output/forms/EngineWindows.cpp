// Installing the engine's Qt windows.
#include "output/forms/EngineWindows.h"

#include "engine/TvrPreview.h"
#include "engine/TvrPrintDialog.h"
#include "engine/TvrProgress.h"
#include "engine/TvrProgressForm.h"
#include "output/forms/ExportOptionDialogs.h"
#include "output/forms/TFExportFormWindow.h"
#include "output/forms/TQtPreviewForm.h"
#include "output/forms/TvrPrintForm.h"
#include "output/forms/TvrProgressPanel.h"
#include "output/forms/TvrProgressWindow.h"

namespace vr {

// Hands the engine makers for its windows rather than finished windows. The lambdas capture
// nothing and run only when the engine asks; each call returns a new object owned by the caller.
// The last two calls pass on to the installers of the option dialogs and the preview forms.
void InstallQtEngineWindows() {
  SetProgressFormFactory([] { return std::make_unique<TQtProgressForm>(); });
  SetProgressFactory([] { return std::make_unique<TQtProgress>(); });
  PreviewFactories().CreateExportForm = [] { return std::make_unique<TQtExportForm>(); };
  SetPrintDialogFactory([] { return std::make_unique<TQtPrintDialog>(); });
  InstallQtExportOptionDialogs();
  InstallQtPreviewForms();
}

}  // namespace vr

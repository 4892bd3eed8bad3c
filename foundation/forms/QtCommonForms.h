// The Qt windows of the common dialogs: the progress window, the report
// error dialog with its countdown and the input dialog with its name check.
// Their controls carry the names the handlers and tests use (Label1,
// Button1, Memo1, Edit1, BitBtn1, ...).
#pragma once

namespace vr {

// Installs the three windows as the factories of TfProgressForm,
// TfOstraReportErrorForm and OstraInputString. Needs a QApplication.
void InstallQtCommonForms();

}  // namespace vr

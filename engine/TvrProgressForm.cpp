// TvrProgressForm: cancel, the headless form and the factory hook.
#include "engine/TvrProgressForm.h"

#include "engine/TvrReportLink.h"
#include "engine/WindowFactory.h"

namespace vr {

// Links the work, its window and the report: Show runs the callback and returns the result it
// left, while Cancel terminates the report, if there is one, and closes with mrCancel.
void TvrProgressForm::Cancel() {
  if (Report) ReportLinkOf(Report)->Terminate();
  SetModalResult(mrCancel);
}

int THeadlessProgressForm::Show(TvrReport* report) {
  Report = report;
  message_.clear();
  // Cleared before the callback, so a result from an earlier Show is not returned again.
  modalResult_ = mrNone;
  if (Callback) Callback();
  return modalResult_ == mrNone ? mrOk : modalResult_;
}

void SetProgressFormFactory(TProgressFormFactory factory) { WindowFactory<TvrProgressForm>() = std::move(factory); }

std::unique_ptr<TvrProgressForm> CreateProgressForm() {
  return MakeWindow<TvrProgressForm, THeadlessProgressForm>();
}

}  // namespace vr

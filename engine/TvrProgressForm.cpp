// TvrProgressForm: cancel, the headless form and the factory hook.
#include "engine/TvrProgressForm.h"

#include "engine/TvrReportLink.h"

namespace vr {

void TvrProgressForm::Cancel() {
  if (Report) ReportLinkOf(Report)->Terminate();
  SetModalResult(mrCancel);
}

int THeadlessProgressForm::Show(TvrReport* report) {
  Report = report;
  message_.clear();
  modalResult_ = mrNone;
  if (Callback) Callback();
  return modalResult_ == mrNone ? mrOk : modalResult_;
}

namespace {
// Process-wide: a factory that the window library installs at start-up,
// read-only afterwards.
TProgressFormFactory& Factory() {
  static TProgressFormFactory factory;
  return factory;
}
}  // namespace

void SetProgressFormFactory(TProgressFormFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<TvrProgressForm> CreateProgressForm() {
  if (Factory()) {
    if (auto form = Factory()()) return form;
  }
  return std::make_unique<THeadlessProgressForm>();
}

}  // namespace vr

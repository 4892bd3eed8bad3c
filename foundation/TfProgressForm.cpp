// The progress form's run of the work, and its installed factory.
#include "foundation/TfProgressForm.h"

namespace vr {

namespace {
// Process-wide: the window library installs it at start-up.
TfProgressFormFactory& Factory() {
  static TfProgressFormFactory f;
  return f;
}
}  // namespace

TfProgressForm::TfProgressForm() = default;
TfProgressForm::~TfProgressForm() = default;

void TfProgressForm::SetWorkProc(TWorkProc proc) {
  if (!Running) WorkProc_ = std::move(proc);
}

int TfProgressForm::Execute() {
  ProcessMessages();
  Running = true;
  Failed = false;
  Terminated = false;
  ErrorText.clear();
  ModalResult_ = mrNone;
  int result = mrNone;
  try {
    result = ShowModalAndRun();
  } catch (...) {
    Running = false;
    throw;
  }
  Running = false;
  return result;
}

void TfProgressForm::Button1Click() {
  if (!Button1Enabled || !Button1Visible) return;
  Terminated = true;
  SetModalResult(mrOk);
}

void TfProgressForm::RunWork() {
  if (!WorkProc_) return;
  // A copy: the work may set another procedure, which must not destroy the
  // one that is running (SetWorkProc refuses while Running anyway).
  TWorkProc work = WorkProc_;
  work(*this);
}

int TfProgressForm::ShowModalAndRun() {
  RunWork();
  // Without a window nobody could press Button1: a work that set no result
  // ends as the button would end it.
  return ModalResult_ == mrNone ? mrOk : ModalResult_;
}

void SetTfProgressFormFactory(TfProgressFormFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<TfProgressForm> CreateTfProgressForm() {
  if (Factory()) return Factory()();
  return std::make_unique<TfProgressForm>();
}

}  // namespace vr

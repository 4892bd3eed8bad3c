// The error dialog's countdown, and its installed factory.
#include "foundation/TfOstraReportErrorForm.h"

#include "platform/rtl/UiService.h"

namespace vr {

namespace {
// Process-wide: the window library installs it at start-up.
TfOstraReportErrorFormFactory& Factory() {
  static TfOstraReportErrorFormFactory f;
  return f;
}
}  // namespace

TfOstraReportErrorForm::TfOstraReportErrorForm() = default;
TfOstraReportErrorForm::~TfOstraReportErrorForm() = default;

void TfOstraReportErrorForm::ShowError(const AnsiString& caption, const AnsiString& message) {
  Memo1 = message;
  Caption = caption;
  ElapsedSeconds = 0;
  Label2 = IntToStr(AutoCloseSeconds);
  // Must be true before ShowModal blocks, because the Qt window starts its timer only when it
  // finds this set.
  TimerEnabled = true;
  Changed();
  ShowModal();
  // The user may close the dialog before time runs out; a tick that still comes then ends at
  // Timer1Timer's first check.
  TimerEnabled = false;
}

void TfOstraReportErrorForm::Timer1Timer() {
  if (!TimerEnabled) return;
  ++ElapsedSeconds;
  // With 10 seconds, ticks 1 to 9 show 9 down to 1 and the tenth closes the dialog; zero or less
  // closes it at the first tick.
  if (AutoCloseSeconds > ElapsedSeconds) {
    Label2 = IntToStr(AutoCloseSeconds - ElapsedSeconds);
    Changed();
    return;
  }
  TimerEnabled = false;
  Changed();
  CloseForm();
}

void TfOstraReportErrorForm::Memo1Click() {
  TimerEnabled = false;
  Changed();
}

void TfOstraReportErrorForm::ShowModal() { UiService().ShowError(Caption, Memo1); }

void SetTfOstraReportErrorFormFactory(TfOstraReportErrorFormFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<TfOstraReportErrorForm> CreateTfOstraReportErrorForm() {
  if (Factory()) return Factory()();
  return std::make_unique<TfOstraReportErrorForm>();
}

}  // namespace vr

// TfOstraReportErrorForm: the report error dialog, which closes itself after
// a countdown.
//
// ShowError puts the message into the memo and the caption on the window,
// starts a one-second timer and shows the dialog modally. Each tick counts
// ElapsedSeconds up; while AutoCloseSeconds is greater, Label2 shows the
// seconds left, otherwise the timer stops and the dialog closes. A click
// into the memo stops the countdown for good.
//
// The window belongs to the user interface (foundation/forms installs its
// factory); without one the message goes to the user-interface service's
// error dialog, which a headless program answers at once.
#pragma once

#include <functional>
#include <memory>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

// Seconds before the dialog closes unless the caller sets another number.
inline constexpr int kErrorAutoCloseSeconds = 10;

class TfOstraReportErrorForm : public TObject {
 public:
  VR_CLASS_NAME(TfOstraReportErrorForm)
  TfOstraReportErrorForm();
  ~TfOstraReportErrorForm() override;

  AnsiString Caption;
  // The title above the memo; a window puts its string-table text there
  // when it is empty at ShowError.
  AnsiString DetailTitle;
  AnsiString Memo1;
  AnsiString Label2;  // the seconds left
  bool TimerEnabled = false;
  int32_t ElapsedSeconds = 0;
  int32_t AutoCloseSeconds = kErrorAutoCloseSeconds;

  void ShowError(const AnsiString& caption, const AnsiString& message);

  // Handlers of the window.
  void Timer1Timer();
  void Memo1Click();

 protected:
  // Shows the dialog modally until it closes. Here: the service's error dialog.
  virtual void ShowModal();
  // Closes the dialog (the countdown ran out).
  virtual void CloseForm() {}
  // The texts or the timer changed: the window shows them.
  virtual void Changed() {}
};

using TfOstraReportErrorFormFactory = std::function<std::unique_ptr<TfOstraReportErrorForm>()>;
void SetTfOstraReportErrorFormFactory(TfOstraReportErrorFormFactory factory);
std::unique_ptr<TfOstraReportErrorForm> CreateTfOstraReportErrorForm();

}  // namespace vr

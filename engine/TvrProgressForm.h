// TvrProgressForm: the build and export progress window, as the engine uses
// it. The window itself belongs to the user interface; the engine holds this
// interface, and a headless program gets THeadlessProgressForm, which runs
// the work at once and never blocks.
//
// Show(report) stores the report, empties the message line, runs the callback
// once the window is visible and returns the modal result; the work closes
// the window with modal result 1 (mrOk); its cancel button sets the report's
// Terminated flag and modal result 2 (mrCancel).
#pragma once

#include <functional>
#include <memory>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/ModalResult.h"

namespace vr {

class TvrReport;

class TvrProgressForm {
 public:
  virtual ~TvrProgressForm() = default;

  AnsiString Caption;       // window caption
  AnsiString FirstCaption;  // first text of the message line
  std::function<void()> Callback;  // the work, run once the window shows
  TvrReport* Report = nullptr;

  virtual int Show(TvrReport* report) = 0;
  // The message line (a script assignment to PROGRESS sets it).
  virtual void SetMessage(const AnsiString& text) { message_ = text; }
  const AnsiString& Message() const { return message_; }
  // Lets waiting window messages run.
  virtual void ProcessMessages() {}
  virtual void SetStayOnTop(bool onTop) { stayOnTop_ = onTop; }
  bool StayOnTop() const { return stayOnTop_; }
  // The work ends the window with this result.
  virtual void SetModalResult(int result) { modalResult_ = result; }
  int ModalResult() const { return modalResult_; }
  // What the cancel button does.
  void Cancel();

 protected:
  AnsiString message_;
  int modalResult_ = mrNone;
  bool stayOnTop_ = false;
};

// Runs the callback directly inside Show and returns the result that the
// work set (mrOk when it set none).
class THeadlessProgressForm : public TvrProgressForm {
 public:
  int Show(TvrReport* report) override;
};

// The factory that the engine globals create BuildProgressForm with. A user
// interface installs its window's factory before the engine globals exist;
// the default makes the headless form.
using TProgressFormFactory = std::function<std::unique_ptr<TvrProgressForm>()>;
void SetProgressFormFactory(TProgressFormFactory factory);
std::unique_ptr<TvrProgressForm> CreateProgressForm();

}  // namespace vr

// TfProgressForm: the progress window in which project and server work runs.
//
// Execute shows the window modally and runs the work procedure from inside
// that modal loop, on the calling thread. The work may let window messages
// run (ProcessMessages); on success it sets the modal result to mrOk, which
// ends the loop once it returns; on failure it sets Failed and ErrorText and
// also mrOk, and the caller raises ErrorText after Execute. Button1 (the
// "hide" button) sets Terminated, which a long work reads to stop early, and
// the modal result mrOk, which takes effect when the work returns.
//
// The window belongs to the user interface: a program with windows installs
// its factory at start (foundation/forms); the default form runs the work at
// once without a window and never blocks.
#pragma once

#include <functional>
#include <memory>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/ModalResult.h"
#include "platform/rtl/TObject.h"

namespace vr {

class TfProgressForm : public TObject {
 public:
  VR_CLASS_NAME(TfProgressForm)
  using TWorkProc = std::function<void(TfProgressForm& sender)>;

  TfProgressForm();
  ~TfProgressForm() override;

  // Texts of the window; the caller sets Label1 (its message) and Button1
  // before Execute; a window fills the others from the string table when
  // it is created.
  AnsiString Caption;
  AnsiString Label1;
  AnsiString Label2;
  AnsiString Label3;
  AnsiString Button1;

  // Button1 shows and can be pressed; a window follows both when it opens,
  // and SetButton1Enabled also while the work runs (a work that must not be
  // stopped keeps the button disabled until it is done).
  bool Button1Visible = true;
  bool Button1Enabled = true;
  virtual void SetButton1Enabled(bool enabled) { Button1Enabled = enabled; }

  bool Running = false;     // while Execute runs
  bool Failed = false;      // set by the work when it failed
  AnsiString ErrorText;     // the failure's message
  bool Terminated = false;  // Button1 was pressed during this Execute

  // Stores the work procedure, unless a work is running.
  void SetWorkProc(TWorkProc proc);
  // Shows the window, runs the work inside its modal loop, gives the modal
  // result.
  int Execute();

  // For the work: lets waiting window messages run.
  virtual void ProcessMessages() {}
  // For the work: ends the modal loop with this result once the work returns.
  virtual void SetModalResult(int result) { ModalResult_ = result; }
  int ModalResult() const { return ModalResult_; }
  // What Button1 does (nothing while it is disabled).
  void Button1Click();

 protected:
  // Shows the window modally and calls RunWork from inside its loop; gives
  // the modal result. Here: runs the work at once.
  virtual int ShowModalAndRun();
  // Calls the work procedure, when one is set, with this form as sender.
  void RunWork();

  int ModalResult_ = mrNone;

 private:
  TWorkProc WorkProc_;
};

using TfProgressFormFactory = std::function<std::unique_ptr<TfProgressForm>()>;
// Installs the factory of the window (none: the form without a window).
void SetTfProgressFormFactory(TfProgressFormFactory factory);
std::unique_ptr<TfProgressForm> CreateTfProgressForm();

}  // namespace vr

// TvrProgress: the small non-modal progress window that export filters show
// while they prepare their output. A filter creates one (CreateProgress),
// calls Execute with the number of steps, Tick after each step, checks
// Terminated and frees it at the end. The window belongs to the user
// interface, which installs its factory; the default keeps the same state
// and shows nothing, so a headless export runs to the end unless its own
// code sets Terminated.
#pragma once

#include <functional>
#include <memory>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrProgress {
 public:
  virtual ~TvrProgress() = default;

  // Clears Terminated; the cancel button shows when showCancel, the bar
  // when showBar; position := minimum, maximum := total, message := msg;
  // then the window shows without waiting.
  void Execute(int total, const AnsiString& msg, bool showCancel, bool showBar);
  // One step: position + 1.
  void Tick() { SetPosition(position_ + 1); }

  int Position() const { return position_; }
  int Minimum() const { return minimum_; }
  int Maximum() const { return maximum_; }
  const AnsiString& Message() const { return message_; }
  bool Terminated() const { return terminated_; }
  // Each setter stores the value and updates the window; a position lets
  // waiting window messages run (so the window stays current during the
  // caller's work). Terminating closes the window.
  virtual void SetPosition(int value) { position_ = value; }
  virtual void SetMinimum(int value) { minimum_ = value; }
  virtual void SetMaximum(int value) { maximum_ = value; }
  virtual void SetMessage(const AnsiString& value) { message_ = value; }
  virtual void SetTerminated(bool value) { terminated_ = value; }

 protected:
  // Shows the window as Execute left it.
  virtual void ShowWindow(bool showCancel, bool showBar) {}
  bool terminated_ = false;
  int maximum_ = 100, minimum_ = 0, position_ = 0;
  AnsiString message_;
  bool showProgress_ = true;  // whether the bar shows
};

using TProgressFactory = std::function<std::unique_ptr<TvrProgress>()>;
void SetProgressFactory(TProgressFactory factory);
std::unique_ptr<TvrProgress> CreateProgress();

}  // namespace vr

// The export filters' progress window: its state and its factory.
#include "engine/TvrProgress.h"

#include "engine/WindowFactory.h"

namespace vr {

void TvrProgress::Execute(int total, const AnsiString& msg, bool showCancel, bool showBar) {
  terminated_ = false;
  showProgress_ = showBar;
  SetPosition(minimum_);
  SetMaximum(total);
  SetMessage(msg);
  ShowWindow(showCancel, showBar);
}

void SetProgressFactory(TProgressFactory factory) { WindowFactory<TvrProgress>() = std::move(factory); }

std::unique_ptr<TvrProgress> CreateProgress() { return MakeWindow<TvrProgress>(); }

}  // namespace vr

// The export filters' progress window: its state and its factory.
#include "engine/TvrProgress.h"

namespace vr {

void TvrProgress::Execute(int total, const AnsiString& msg, bool showCancel, bool showBar) {
  terminated_ = false;
  showProgress_ = showBar;
  SetPosition(minimum_);
  SetMaximum(total);
  SetMessage(msg);
  ShowWindow(showCancel, showBar);
}

namespace {
// Process-wide: a factory that the window library installs at start-up,
// read-only afterwards.
TProgressFactory& Factory() {
  static TProgressFactory factory;
  return factory;
}
}  // namespace

void SetProgressFactory(TProgressFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<TvrProgress> CreateProgress() {
  if (Factory())
    if (auto p = Factory()()) return p;
  return std::make_unique<TvrProgress>();
}

}  // namespace vr

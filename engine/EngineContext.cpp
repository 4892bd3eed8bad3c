// The current engine context of each thread.
#include "engine/EngineContext.h"

namespace vr {

namespace {

// The context a scope made current on this thread; null outside any scope.
thread_local TvrEngineContext* tCurrent = nullptr;

TvrEngineContext& ProcessContext() {
  static TvrEngineContext context;
  return context;
}

}  // namespace

TvrEngineContext::TvrEngineContext() = default;
TvrEngineContext::~TvrEngineContext() = default;

TvrEngineContext& CurrentEngineContext() { return tCurrent ? *tCurrent : ProcessContext(); }

TvrEngineState& Engine() { return CurrentEngineContext().State(); }

TEngineContextScope::TEngineContextScope()
    : owned_(std::make_unique<TvrEngineContext>()), context_(owned_.get()), previous_(tCurrent) {
  tCurrent = context_;
}

TEngineContextScope::TEngineContextScope(TvrEngineContext& context) : context_(&context), previous_(tCurrent) {
  tCurrent = context_;
}

TEngineContextScope::~TEngineContextScope() {
  tCurrent = previous_;
}

}  // namespace vr

// TvrEngineContext: the thread's current context, its own default one and
// the scopes that make another current.
#include "engine/EngineContext.h"

#include <atomic>

#include "engine/EngineState.h"

namespace vr {

namespace {

// Set while the engine runs: contexts made meanwhile start their own
// services with it.
std::atomic<void (*)()> gServicesStart{nullptr};

// The context current on this thread (not owned).
thread_local TvrEngineContext* tCurrent = nullptr;

// The context a thread makes for itself on first use, freed when the thread
// ends. Past that end (a destructor of a later thread-local or of a static
// that still reaches the engine) a thread gets a context that is never freed.
struct TThreadContext {
  TvrEngineContext* Context = nullptr;
  ~TThreadContext();
};
thread_local TThreadContext tOwn;
thread_local bool tOwnGone = false;
// Set while the context of an ending thread is made: it starts no services.
thread_local bool tBare = false;

void MakeCurrent(TvrEngineContext* context) {
  tCurrent = context;
  engine_detail::tCurrentState = context ? &context->State() : nullptr;
  SetCurrentContextParts(context ? &context->Parts() : nullptr);
}

TThreadContext::~TThreadContext() {
  TvrEngineContext* c = Context;
  Context = nullptr;
  delete c;
  tOwnGone = true;
  if (tCurrent == c) MakeCurrent(nullptr);
}

TContextParts& ProvideParts() { return CurrentEngineContext().Parts(); }

// The layers below the engine find the current context's parts from the
// start of the process.
const bool kProviderInstalled = (SetContextPartsProvider(&ProvideParts), true);

}  // namespace

void SetContextServicesStart(void (*start)()) { gServicesStart.store(start, std::memory_order_release); }
void (*ContextServicesStart())() { return gServicesStart.load(std::memory_order_acquire); }

TvrEngineContext::TvrEngineContext() : state_(std::make_unique<TvrEngineState>()) {
  (void)kProviderInstalled;
  void (*const start)() = tBare ? nullptr : ContextServicesStart();
  if (!start) return;
  // The context's own services, made while it is current.
  TvrEngineContext* earlier = tCurrent;
  MakeCurrent(this);
  try {
    start();
  } catch (...) {
    MakeCurrent(earlier);
    parts_.Clear();
    throw;
  }
  MakeCurrent(earlier);
}

TvrEngineContext::~TvrEngineContext() {
  TvrEngineContext* earlier = tCurrent;
  MakeCurrent(this);
  parts_.Clear();
  MakeCurrent(earlier == this ? nullptr : earlier);
}

TvrEngineState& TvrEngineContext::State() { return *state_; }

TvrEngineContext& CurrentEngineContext() {
  if (tCurrent) return *tCurrent;
  if (!tOwnGone && tOwn.Context) {
    MakeCurrent(tOwn.Context);
    return *tOwn.Context;
  }
  tBare = tOwnGone;
  TvrEngineContext* own = new TvrEngineContext();
  tBare = false;
  if (!tOwnGone) tOwn.Context = own;  // else never freed: the thread is ending
  MakeCurrent(own);
  return *own;
}

namespace engine_detail {
constinit thread_local TvrEngineState* tCurrentState = nullptr;
TvrEngineState& StateOfNewContext() { return CurrentEngineContext().State(); }
}  // namespace engine_detail

TEngineContextScope::TEngineContextScope()
    : owned_(std::make_unique<TvrEngineContext>()), context_(owned_.get()), earlier_(tCurrent) {
  MakeCurrent(context_);
}

TEngineContextScope::TEngineContextScope(TvrEngineContext& context) : context_(&context), earlier_(tCurrent) {
  MakeCurrent(context_);
}

TEngineContextScope::~TEngineContextScope() {
  owned_.reset();  // freed while it is still the current one
  MakeCurrent(earlier_);
}

TvrEngineContext& TEngineContextScope::Context() { return *context_; }

}  // namespace vr

// TContextParts: the per-context store and the thread's current one.
#include "platform/rtl/TContextParts.h"

#include <atomic>

namespace vr {

TContextParts::TContextParts() = default;

TContextParts::~TContextParts() { Clear(); }

void TContextParts::Clear() {
  while (!slots_.empty()) {
    std::unique_ptr<TPart> part = std::move(slots_.back().Part);
    slots_.pop_back();
    part.reset();
  }
}

namespace {

std::atomic<TContextParts& (*)()> gProvider{nullptr};

// The parts made current on this thread (not owned).
thread_local TContextParts* tCurrent = nullptr;

// The thread's own parts when no engine context is there to give any.
TContextParts& ThreadOwnParts() {
  thread_local TContextParts own;
  return own;
}

}  // namespace

TContextParts& CurrentContextParts() {
  if (tCurrent) return *tCurrent;
  if (auto provider = gProvider.load(std::memory_order_acquire)) return provider();
  return ThreadOwnParts();
}

TContextParts* SetCurrentContextParts(TContextParts* parts) {
  TContextParts* earlier = tCurrent;
  tCurrent = parts;
  return earlier;
}

void SetContextPartsProvider(TContextParts& (*provider)()) { gProvider.store(provider, std::memory_order_release); }

}  // namespace vr

// TvrEngineContext: the engine's state of one user of the engine, current on
// one thread at a time. Engine() (EngineState.h) returns the state of the
// context current on the calling thread; a thread makes a context current
// for a scope with TEngineContextScope, and the one current before comes
// back when the scope ends.
//
// This first form holds the engine state only and keeps one context for
// the whole process where a thread has made none current: the code that
// reads the state stays as it is while the rest of the engine's globals
// move in.
#pragma once

#include <memory>

#include "engine/EngineState.h"

namespace vr {

class TvrEngineContext {
 public:
  TvrEngineContext();
  ~TvrEngineContext();
  TvrEngineContext(const TvrEngineContext&) = delete;
  TvrEngineContext& operator=(const TvrEngineContext&) = delete;

  // What Engine() returns while this context is current.
  TvrEngineState& State() { return state_; }

 private:
  TvrEngineState state_;
};

// The context current on this thread; the process's own one where the
// thread has made none current.
TvrEngineContext& CurrentEngineContext();

// Makes a context current on this thread for the scope's life; the earlier
// one is current again afterwards. The default constructor makes a fresh
// one (owned by the scope); the other takes one the caller owns.
class TEngineContextScope {
 public:
  TEngineContextScope();
  explicit TEngineContextScope(TvrEngineContext& context);
  ~TEngineContextScope();
  TEngineContextScope(const TEngineContextScope&) = delete;
  TEngineContextScope& operator=(const TEngineContextScope&) = delete;

  TvrEngineContext& Context() { return *context_; }

 private:
  std::unique_ptr<TvrEngineContext> owned_;  // made by the default constructor
  TvrEngineContext* context_;                // current during the scope
  TvrEngineContext* previous_;               // current before it; null: none
};

}  // namespace vr

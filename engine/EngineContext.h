// TvrEngineContext: all of the engine's run-time state, one object per
// engine user.
//
// What the engine calls its globals (CurReport, CurPage, CurView, CurBand,
// the load error, the object counter ...) is the TvrEngineState of the
// context current on the thread; Engine() reads it. Beside it the context
// owns what a report's design, build or drawing leaves behind: the engine
// globals object (the shared parser and interpreter, the measuring surface,
// the line buffer), the function libraries with their descriptions, the
// export filters and designer tools registered at run time, the script
// variables and name counters, the error and aggregate hooks, the UI
// service's installed answers, the global components. Each unit keeps its
// part in a type of its own (TContextParts) and says beside it why it is
// per context.
//
// Shared by every context, process-wide: the kinds of objects (built-in and
// add-in classes) registered once at start-up and read-only afterwards, the
// window factories that the libraries above install at start-up, the
// language texts, and pure caches whose answers do not depend on a report
// (font files, glyph measures), each under its own lock.
//
// A context is current on one thread at a time. Several contexts run side
// by side on several threads (the report server's workers, an export
// beside a build), and a test makes a fresh one so that it never sees what
// an earlier test left.
#pragma once

#include <memory>

#include "platform/rtl/TContextParts.h"

namespace vr {

struct TvrEngineState;

class TvrEngineContext {
 public:
  // A fresh context. When the process's engine is running (StartEngine),
  // the new context's own services (parser, interpreter, function
  // libraries) are made at once, so that it can build a report.
  TvrEngineContext();
  // Frees the context's parts (the last made first) while it is current on
  // this thread, so that whatever they run at their end sees this context.
  ~TvrEngineContext();
  TvrEngineContext(const TvrEngineContext&) = delete;
  TvrEngineContext& operator=(const TvrEngineContext&) = delete;

  TvrEngineState& State();  // what Engine() returns while this context is current

  // The part of type T of this context (see TContextParts).
  template <class T>
  T& Part() {
    return parts_.Get<T>();
  }
  TContextParts& Parts() { return parts_; }

 private:
  std::unique_ptr<TvrEngineState> state_;  // freed last
  TContextParts parts_;
};

// The start of a context's own services while the process's engine runs
// (StartEngine, EngineStart.h, sets it at its start and StopEngine clears
// it): a context made meanwhile makes its services with it. Null while the
// engine is not running.
void SetContextServicesStart(void (*start)());
void (*ContextServicesStart())();

// The context current on this thread. A thread that has none gets its own
// on first use (made then, destroyed when the thread ends).
TvrEngineContext& CurrentEngineContext();

// Makes a context current on this thread for the scope's life; the earlier
// one is current again afterwards. The default constructor makes a fresh one
// (owned by the scope); the other takes one the caller owns.
class TEngineContextScope {
 public:
  TEngineContextScope();
  explicit TEngineContextScope(TvrEngineContext& context);
  ~TEngineContextScope();
  TEngineContextScope(const TEngineContextScope&) = delete;
  TEngineContextScope& operator=(const TEngineContextScope&) = delete;
  TvrEngineContext& Context();

 private:
  std::unique_ptr<TvrEngineContext> owned_;
  TvrEngineContext* context_;
  TvrEngineContext* earlier_;
};

// The part of type T of the current context.
template <class T>
T& CurrentContextPart() {
  return CurrentEngineContext().Part<T>();
}

}  // namespace vr

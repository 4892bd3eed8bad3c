// TContextParts: the run-time state that units keep per engine context
// rather than once per process.
//
// A unit that holds state of the report being designed, built or drawn (a
// hook a run installs, a queue of scripted answers, a name counter) keeps it
// in a type of its own and reaches it with CurrentContextParts().Get<T>().
// The engine's context object (engine/EngineContext.h) owns one of these and
// makes it current on its thread together with itself, so every layer below
// the engine sees the same context as the engine does. A thread that runs no
// engine context uses parts of its own, made on first use and freed when the
// thread ends.
//
// Parts are made on first use and freed with their owner, the last made
// first. One set of parts is used by one thread at a time: nothing here
// locks.
#pragma once

#include <memory>
#include <vector>

namespace vr {

class TContextParts {
 public:
  TContextParts();
  ~TContextParts();
  TContextParts(const TContextParts&) = delete;
  TContextParts& operator=(const TContextParts&) = delete;

  // The part of type T, made (value-initialised) on first use.
  template <class T>
  T& Get() {
    const void* key = &TKey<T>::Id;
    for (const TSlot& s : slots_)
      if (s.Key == key) return static_cast<THolder<T>*>(s.Part.get())->Value;
    auto holder = std::make_unique<THolder<T>>();
    T& value = holder->Value;
    slots_.push_back(TSlot{key, std::move(holder)});
    return value;
  }
  // Frees every part, the last made first (a part freed may make another,
  // which is freed in turn).
  void Clear();

 private:
  struct TPart {
    virtual ~TPart() = default;
  };
  template <class T>
  struct THolder : TPart {
    T Value{};
  };
  template <class T>
  struct TKey {
    static constexpr char Id = 0;
  };
  struct TSlot {
    const void* Key;
    std::unique_ptr<TPart> Part;
  };
  std::vector<TSlot> slots_;
};

// The parts current on this thread: those of its current engine context
// (see SetContextPartsProvider), else the thread's own.
TContextParts& CurrentContextParts();
// Makes `parts` current on this thread (none: the provider's or the
// thread's own again) and returns the earlier current ones.
TContextParts* SetCurrentContextParts(TContextParts* parts);
// The engine installs the routine that gives a thread its context's parts
// when none are current yet (it makes the thread's context and makes its
// parts current).
void SetContextPartsProvider(TContextParts& (*provider)());

}  // namespace vr

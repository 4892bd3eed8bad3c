// The windows that the engine opens but a window library may supply: the
// library installs a factory for the kind at start-up (read-only
// afterwards); without one, or when it makes none, the engine makes its own
// plain window of the kind.
#pragma once

#include <functional>
#include <memory>

namespace vr {

template <class Window>
using TWindowFactory = std::function<std::unique_ptr<Window>()>;

// The process-wide factory of a kind of window.
template <class Window>
TWindowFactory<Window>& WindowFactory() {
  static TWindowFactory<Window> factory;
  return factory;
}

// A window of the kind from the installed factory, else a `Plain` one.
template <class Window, class Plain = Window>
std::unique_ptr<Window> MakeWindow() {
  if (const TWindowFactory<Window>& factory = WindowFactory<Window>())
    if (auto window = factory()) return window;
  return std::make_unique<Plain>();
}

}  // namespace vr

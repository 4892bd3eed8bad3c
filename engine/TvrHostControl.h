// Windows that the report places inside a host's control: the embedded
// preview window and the embedded designer. The user interface derives its
// controls and forms from these; the engine only sets what the placement
// asks for (position, alignment, border, visibility). A host control owns
// the windows placed in it, as a parent window owns its children.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"

namespace vr {

// How a window placed in a host control is aligned in it.
enum class TvrAlign : uint8_t { None, Top, Bottom, Left, Right, Client };

// A window that can be placed in a host control.
class TvrHostedForm {
 public:
  virtual ~TvrHostedForm() = default;

  int Left = 0, Top = 0;
  TvrAlign Align = TvrAlign::None;
  bool AutoScroll = false;
  bool Bordered = true;  // border and border icons
  bool Visible = false;

  virtual void SetVisible(bool visible) { Visible = visible; }
  // Recreates the window without border and border icons.
  virtual void RemoveBorder() { Bordered = false; }
  virtual void SetFocus() {}
};

// A host's window control.
class TvrHostControl {
 public:
  virtual ~TvrHostControl() = default;

  // The client area's top-left corner in the coordinates of the windows
  // placed in the control.
  virtual TPoint ClientOrigin() const { return {}; }
  // Alignment of the control's children is suspended between these two.
  virtual void DisableAlign() { ++alignLocks_; }
  virtual void EnableAlign() { --alignLocks_; }
  bool AlignDisabled() const { return alignLocks_ > 0; }

  // Takes a window into the control's keeping; answers it.
  template <class T>
  T* Adopt(std::unique_ptr<T> form) {
    T* raw = form.get();
    windows_.push_back(std::move(form));
    return raw;
  }
  // Frees a window the control holds (the host closes it).
  void Close(TvrHostedForm* form);
  int WindowCount() const { return static_cast<int>(windows_.size()); }

 private:
  int alignLocks_ = 0;
  std::vector<std::unique_ptr<TvrHostedForm>> windows_;
};

inline void TvrHostControl::Close(TvrHostedForm* form) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it)
    if (it->get() == form) {
      windows_.erase(it);
      return;
    }
}

}  // namespace vr

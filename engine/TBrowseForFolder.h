// TBrowseForFolder: a component that lets the user choose a folder (the export
// dialog uses it for its target folder). The dialog comes from the user-
// interface service: a Qt folder chooser where there is a screen; without one
// Execute answers False at once.
#pragma once

#include <functional>

#include "platform/rtl/TComponent.h"

namespace vr {

class TBrowseForFolder : public TComponent {
 public:
  VR_CLASS_NAME(TBrowseForFolder)
  using TSelChangedEvent = std::function<void(TObject* sender, const AnsiString& path, bool& enableOk)>;
  using TSetPositionEvent = std::function<void(TObject* sender, int& left, int& top, int width, int height)>;

  explicit TBrowseForFolder(TComponent* owner = nullptr) : TComponent(owner) {}

  AnsiString Path;        // initial selection; receives the chosen folder
  AnsiString StatusText;  // status line of the dialog
  TSelChangedEvent OnSelChanged;
  AnsiString Title;       // text above the folder tree
  bool NewDialogStyle = false;
  bool EditBox = false;
  TSetPositionEvent OnSetPosition;

  // Shows the dialog; true and Path set when a folder was chosen.
  bool Execute();

 protected:
  virtual void DoSelChanged(const AnsiString& path, bool& enableOk) {}
  virtual void DoSetPosition(int& left, int& top, int width, int height) {}
};

}  // namespace vr

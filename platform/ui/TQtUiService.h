// The user-interface service of programs with a screen: Qt dialogs.
#pragma once

#include "platform/rtl/UiService.h"

namespace vr {

class TQtUiService : public TUiService {
 public:
  bool HasScreen() const override { return true; }
  int MessageBox(const AnsiString& text, const AnsiString& caption, int flags) override;
  bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value) override;
  bool SelectFolder(const AnsiString& title, AnsiString& path, const TFolderCheck& canAccept = nullptr) override;
  void ShowError(const AnsiString& caption, const AnsiString& message) override;
};

// Installs TQtUiService when a Qt application object with a screen exists
// (not under the offscreen or minimal platforms); returns whether it did.
bool InstallQtUiServiceWhenScreen();

}  // namespace vr

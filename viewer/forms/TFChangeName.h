// TFChangeName: the rename dialog of an export to the server. When the
// server already holds a project item of the exported name, the user
// overwrites it, gives the item another name, or gives up.
#pragma once

#include <QDialog>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

// Texts of the dialog.
inline constexpr int kChangeNameCaption = 4401;
inline constexpr int kChangeNameItemLabel = 1461;
inline constexpr int kChangeNameHint = 4402;
inline constexpr int kChangeNameOk = 1465;
inline constexpr int kChangeNameCancel = 1466;
inline constexpr int kChangeNameOverwriteQuestion = 4403;
inline constexpr int kChangeNameEmptyWarning = 2176;

// Results of AskNewName.
inline constexpr int kAskOverwrite = 1;   // overwrite the item on the server
inline constexpr int kAskRenamed = 2;     // retry under the new name
inline constexpr int kAskCancelled = 255; // give up

class TFChangeName : public QDialog {
 public:
  explicit TFChangeName(QWidget* parent = nullptr);

  // Asks whether to overwrite; on No, lets the user edit the name.
  static int AskNewName(AnsiString& name);

  QLabel* Label1;
  QFrame* Bevel1;
  QLabel* Label2;
  QLineEdit* Edit1;
  QPushButton* BitBtn1;  // OK
  QPushButton* BitBtn2;  // Cancel
  AnsiString OldName;    // the name proposed when the dialog opened

  void BitBtn1Click();
};

}  // namespace vr

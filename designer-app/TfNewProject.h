// TfNewProject: the new-project dialog. It asks for the project's name, its
// folder (chosen with the folder browser only; the box itself is read-only)
// and its description. OK closes only when all three are filled and the
// name can be a single folder name; the folder then ends with a path
// delimiter, appended whether or not it had one. The project-creation
// command reads Edit1, Edit2 and Edit3 after an accepted run.
//
// The name becomes a folder and a file of that folder, so a name holding a
// path separator, "..", ":" or a control character (NUL among them) is
// refused here, before anything is made on disk; ProjectNameAllowed is the
// same test for a name that comes from a plug-in's reply.
#pragma once

#include <QtWidgets/QDialog>

#include "design-forms/sources/DataSourceDialogTexts.h"
#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TReportsFormBase;

// Texts of the dialog.
inline constexpr int kNewProjectCaptionText = 1460;
inline constexpr int kNewProjectNameText = 1461;
inline constexpr int kNewProjectFolderText = 1462;
inline constexpr int kNewProjectDescriptionText = 1463;
inline constexpr int kNewProjectBrowseText = 1464;
inline constexpr int kNewProjectOkText = 1465;
inline constexpr int kNewProjectCancelText = 1466;
inline constexpr int kNewProjectBrowseTitleText = 2241;

// Whether a project name can be one folder name (and the file name in it).
bool ProjectNameAllowed(const AnsiString& name);

class TfNewProject : public QDialog {
 public:
  // The name box's exit is bound to the main window's name check when a
  // window is given.
  explicit TfNewProject(QWidget* parent = nullptr, TReportsFormBase* mainForm = nullptr);

  QLineEdit* Edit1 = nullptr;  // project name
  QLineEdit* Edit2 = nullptr;  // project folder, filled by Button1
  QLineEdit* Edit3 = nullptr;  // description
  QPushButton* Button1 = nullptr;  // "..."
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

  // The "..." button: the folder browser; a chosen folder replaces Edit2.
  void Button1Click();
  // "确定": see the header.
  void OkButtonClick();
};

}  // namespace vr

// TfParam: creates or changes a project parameter: name, display name, type
// (position 0 string, stored 2; position 1 any type, stored 4, which is
// also what any other stored type is shown and written back as) and the
// default value as a text. In edit mode the name is read-only and the
// duplicate test skipped. A failed check keeps the dialog open.
#pragma once

#include "foundation/ProjectRecords.h"
#include "foundation/forms/TVessaBaseForm.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TReportsFormBase;

class TfParam : public TVessaBaseForm {
 public:
  explicit TfParam(TReportsFormBase& mainWindow);
  ~TfParam() override;

  TXmlParamInfo Info;  // the form's copy
  bool EditMode = false;
  QLineEdit* NameEdit = nullptr;
  QComboBox* TypeBox = nullptr;
  QLineEdit* DisplayNameEdit = nullptr;
  QLineEdit* ValueEdit = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

  void LoadInfo(const TXmlParamInfo& info);
  void OkButtonClick();
  void SaveInfo();
  static bool Execute(TReportsFormBase& mainWindow, TXmlParamInfo& info);

 private:
  TReportsFormBase& MainWindow_;
};

}  // namespace vr

// TvrGroupEditorForm: the condition editor of a group header band. The
// condition (the band's DataSet text, kept in FormatText) is an expression;
// the box's button asks the designer for one.
#pragma once

#include "designer/tools/TvrTextEditorForm.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrComboEdit;

class TvrGroupEditorForm : public TvrObjEditorForm {
 public:
  explicit TvrGroupEditorForm(QWidget* parent = nullptr);
  int ShowEditor(TvrView* view) override;

  QGroupBox* GB1 = nullptr;
  TvrComboEdit* Edit1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
};

}  // namespace vr

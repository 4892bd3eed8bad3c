// TvrAttrEditorForm: the editor of any object's Tag text ("对象tag").
// ShowEditor puts the view's Tag into Edit1, runs the form and, on OK, runs
// the designer's BeforeChange and stores Edit1's text as the Tag. Edit1's
// button opens the expression builder with an empty text; its text then
// replaces Edit1's selection (or goes in at the caret).
#pragma once

#include <QDialog>
#include <functional>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrComboEdit;
class TvrView;

class TvrAttrEditorForm : public QDialog {
 public:
  explicit TvrAttrEditorForm(QWidget* parent = nullptr);

  TvrComboEdit* Edit1;
  QPushButton* Button1;
  QPushButton* Button2;

  // The expression builder, started with an empty text: its text, or
  // nothing on Cancel (the builder itself unless a caller puts another in
  // place).
  std::function<bool(AnsiString& expression)> BuildExpression;

  void ShowEditor(TvrView* view);
  void Edit1ButtonClick();
};

}  // namespace vr

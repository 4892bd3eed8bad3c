// The row of buttons at the foot of an object editor.
#include "objects/forms/ButtonRow.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

namespace vr {

QHBoxLayout* MakeButtonRow(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* b : buttons) row->addWidget(b);
  return row;
}

}  // namespace vr

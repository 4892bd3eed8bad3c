// The edit box with a glyph button.
#include "output/forms/TvrComboEdit.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>

#include "output/forms/TvrSpeedButton.h"

namespace vr {

// Lays a small button in a panel over the right end of a line edit and routes its click to
// OnButtonClick, after taking the focus. PlaceButton derives the layout from the current size, so
// it runs at construction and after each resize. Escape and Enter are also carried to the
// surrounding QDialog, when there is one.
TvrComboEdit::TvrComboEdit(QWidget* owner) : QLineEdit(owner) {
  resize(width(), 21);
  panel_ = new QFrame(this);
  button_ = new TvrSpeedButton(panel_);
  button_->OnClick = [this](TvrSpeedButton*) { ButtonClick(); };
  PlaceButton();
}

void TvrComboEdit::PlaceButton() {
  // At height 21 the side is 17 and the panel starts at width() - 19, two pixels clear of the
  // edges; heights under 4 give 0 instead of a negative side.
  const int side = std::max(height() - 4, 0);
  panel_->setGeometry(width() - height() + 2, 2, side, side);
  button_->setGeometry(0, 0, side, side);
  // The text stops short of the button.
  setTextMargins(0, 0, height() + 2, 0);
}

void TvrComboEdit::resizeEvent(QResizeEvent* e) {
  QLineEdit::resizeEvent(e);
  PlaceButton();
}

void TvrComboEdit::SetGlyph(const QImage& glyph) { button_->SetGlyph(glyph); }

void TvrComboEdit::SetButtonEnabled(bool value) {
  // Kept apart from the button's own state so that changeEvent can restore it when the edit is
  // enabled again.
  buttonEnabled_ = value;
  button_->setEnabled(value && isEnabled());
}

void TvrComboEdit::SetButtonHint(const QString& hint) { button_->setToolTip(hint); }

void TvrComboEdit::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange) button_->setEnabled(isEnabled() && buttonEnabled_);
  QLineEdit::changeEvent(e);
}

void TvrComboEdit::ButtonClick() {
  setFocus();
  if (OnButtonClick) OnButtonClick(this);
}

void TvrComboEdit::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
    // A line edit keeps these keys; the form's default and cancel buttons
    // hear them as well.
    if (auto* form = qobject_cast<QDialog*>(window())) {
      if (key == Qt::Key_Escape) {
        form->reject();
        return;
      }
      for (auto* b : form->findChildren<QPushButton*>())
        if (b->isDefault() && b->isEnabled()) {
          b->click();
          break;
        }
    }
  }
  QLineEdit::keyPressEvent(e);
}

}  // namespace vr

// TvrComboEdit: an edit box with a small glyph button at its right end
// (a file or folder chooser, a value picker). Enter and Escape typed in it
// also reach the form's default and cancel buttons.
#pragma once

#include <QLineEdit>
#include <functional>

#include "platform/ui/QtForward.h"

namespace vr {

class TvrSpeedButton;

class TvrComboEdit : public QLineEdit {
 public:
  explicit TvrComboEdit(QWidget* owner = nullptr);

  void SetGlyph(const QImage& glyph);
  bool ButtonEnabled() const { return buttonEnabled_; }
  void SetButtonEnabled(bool value);
  void SetButtonHint(const QString& hint);
  TvrSpeedButton* Button() const { return button_; }
  QFrame* ButtonPanel() const { return panel_; }

  std::function<void(TvrComboEdit*)> OnButtonClick;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void changeEvent(QEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  void PlaceButton();
  void ButtonClick();

  QFrame* panel_;           // owned child hosting the button
  TvrSpeedButton* button_;  // owned by the panel
  bool buttonEnabled_ = true;
};

}  // namespace vr

// TvrBarCodeForm: the barcode object's editor. Its members are the dialog's
// controls by their component names. OK checks every field first (the zoom
// must be a number, the text must encode in the chosen symbology unless it
// is an expression) and stays open with a message when one is wrong, so an
// object is never left half changed.
#pragma once

#include <QDialog>

#include "platform/ui/QtForward.h"

namespace vr {

class TvrBarCodeView;
class TvrComboEdit;
class TvrSpeedButton;

class TvrBarCodeForm : public QDialog {
 public:
  explicit TvrBarCodeForm(QWidget* parent = nullptr);

  TvrComboEdit* M1;  // the barcode text, with the expression button
  QLabel* Label1;
  QComboBox* cbType;
  QLabel* Label2;
  QGroupBox* GroupBox1;
  QCheckBox* ckCheckSum;
  QCheckBox* ckViewText;
  QLabel* Label3;
  QLineEdit* eZoom;
  TvrSpeedButton* vrSpeedButton1;  // zoom + 1
  TvrSpeedButton* vrSpeedButton2;  // zoom - 1, never below 1 where it would reach 0
  QGroupBox* GroupBox2;
  QRadioButton* RB1;
  QRadioButton* RB2;
  QRadioButton* RB3;
  QRadioButton* RB4;
  QPushButton* bOk;
  QPushButton* bCancel;

  void FillFrom(const TvrBarCodeView& view);
  // Writes the fields into the object; they must have passed Validate.
  void TakeInto(TvrBarCodeView& view) const;
  // True when every field holds a value the object takes; otherwise false
  // with the message and caption to show.
  bool Validate(QString& message, QString& caption) const;

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void StepZoom(double delta);
};

// Runs the editor over an object; on OK changes it between the designer's
// before-change and after-change steps (never an object whose restrictions
// forbid changes). True when the object was changed.
bool ShowBarCodeEditor(TvrBarCodeView& view);

}  // namespace vr

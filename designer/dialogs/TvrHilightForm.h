// TvrHilightForm: the conditional highlight of text objects: the condition
// (Edit1, whose button opens the expression builder), the font style (CB1
// bold, CB2 italic, CB3 underline), the font colour and the background,
// transparent (RB1) or a colour (RB2).
//
// The caller sets FontColor, FillColor, the three check boxes and Edit1's
// text, runs the form and, on OK, reads them back. FillColor is clNone for
// a transparent background; checking RB1 sets it at once, Cancel or not,
// which is why the caller reads the fields only after OK.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrComboEdit;
class TvrSpeedButton;

class TvrHilightForm : public QDialog {
 public:
  explicit TvrHilightForm(QWidget* parent = nullptr);

  TColor FontColor = clBlack;
  TColor FillColor = clNone;

  QGroupBox* GroupBox1;  // condition
  TvrComboEdit* Edit1;
  QGroupBox* GroupBox2;  // font
  QCheckBox* CB1;
  QCheckBox* CB2;
  QCheckBox* CB3;
  TvrSpeedButton* SpeedButton1;  // font colour
  QGroupBox* GroupBox3;  // background
  QRadioButton* RB1;     // transparent
  QRadioButton* RB2;     // other colour
  TvrSpeedButton* SpeedButton2;  // background colour
  QPushButton* Button1;
  QPushButton* Button2;

  // Asks for a colour, preset with the given one; nothing on Cancel. The
  // platform's colour dialog unless a caller puts another in place.
  std::function<std::optional<TColor>(TColor preset)> ChooseColor;

  void FormActivate();
  void RBClick();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void Edit1ButtonClick();

 protected:
  void showEvent(QShowEvent* e) override;
};

}  // namespace vr

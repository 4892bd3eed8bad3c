// TvrRoundRectForm: the rounded rectangle's editor, its members named after
// the dialog's components. It edits the text lines, the shadow or gradient
// mode, the colours, the corners and the gradient style, with a live sample.
// OK is refused with a message while a number field holds no whole number,
// so the object is changed completely or not at all.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "platform/graphics/Graphics.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrRoundRectView;

// A colour field: a black-edged rectangle filled with its colour; a click
// asks for a new colour.
class TvrColorSwatch : public QWidget {
 public:
  TvrColorSwatch(int tag, QWidget* parent);
  int Tag;
  TColor Color = clWhite;
  std::function<void(TvrColorSwatch&)> OnClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class TvrRoundRectForm : public QDialog {
 public:
  explicit TvrRoundRectForm(QWidget* parent = nullptr);

  QPlainTextEdit* M1;
  QPushButton* Button5;  // expression
  QPushButton* Button6;  // data field
  QLabel* lblSample;
  QLabel* imgSample;
  QCheckBox* cbGradian;
  QWidget* panCurve;
  QCheckBox* cmShadow;
  QLineEdit* sCurve;
  QLabel* lblSWidth;
  QLineEdit* ShWidth;
  QLabel* lblSColor;
  TvrColorSwatch* bcolor;   // the shadow colour
  QWidget* panGrad;
  QLabel* Label2;
  TvrColorSwatch* bColor2;  // the start colour (tag 1)
  QLabel* Label1;
  TvrColorSwatch* bcolor3;  // the end colour
  QLabel* Label3;
  QComboBox* cbStyle;
  QPushButton* bOk;
  QPushButton* bCancel;

  // The two colours the dialog keeps.
  TColor ShadowColor = clGray;  // shadow, and the gradient's end
  TColor StartColor = clWhite;  // fill, and the gradient's start
  // Asks for a colour, preset with the given one; nothing on Cancel. The
  // platform's colour dialog unless a caller puts another in place.
  std::function<std::optional<TColor>(TColor preset)> ChooseColor;
  // The designer's expression and data-field choosers: the text to put in
  // place of the memo's selection, empty for nothing.
  std::function<AnsiString()> InsertExpression;
  std::function<AnsiString()> InsertDBField;

  void FillFrom(TvrRoundRectView& view);
  // Checks every field; false with the message when one is wrong.
  bool Validate(AnsiString& message) const;
  // Puts the fields into the object (after Validate succeeded).
  void TakeInto(TvrRoundRectView& view) const;
  void DrawSample();
  // OK: validated first, refused with a message when a field is wrong.
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void GradientToggled(bool on);
  void SwatchClicked(TvrColorSwatch& swatch);
  void InsertText(const AnsiString& text);
  void PaintSwatches();
  uint16_t frameTyp_ = 255;
  TColor frameColor_ = clBlack;
};

// Edits the object modally; on OK it records the designer's undo step,
// changes the object and tells the designer, unless the object may not be
// modified. Answers true when the object was changed.
bool ShowRoundRectEditor(TvrRoundRectView& view);

}  // namespace vr

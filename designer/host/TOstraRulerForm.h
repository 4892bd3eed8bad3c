// TOstraRulerForm: the ruler settings dialog. Two sample rulers, a top
// ruler (RsRuler1) and a corner piece (RsRulerCorner1), show the look the
// user sets: flat or raised, line or block hair line, the font's name, size,
// bold and italic, the scale's direction, and four colours picked from a
// grid (left button: the numbers, or the ticks while the tick-colour switch
// is down; right button: the scale strip, or the ruler's background while it
// is down). Every control acts at once on the samples and on nothing else;
// the caller copies its rulers' looks into the samples before showing the
// dialog and reads them back after OK (EditRulers does both).
#pragma once

#include <QtWidgets/QDialog>
#include <vector>

#include "designer/host/TRulerLook.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TRulerSample;
class TvrColorGrid;
class TvrSpeedButton;

class TOstraRulerForm : public QDialog {
 public:
  explicit TOstraRulerForm(QWidget* owner = nullptr);

  // The dialog on copies of a ruler's and the corner's look; on OK the
  // samples' looks are written back and true is returned; Cancel leaves
  // both as they were.
  static bool EditRulers(QWidget* owner, TRulerLook& ruler, TRulerLook& corner);

  // The controls from the samples, as at every show.
  void ShowSamples();

  QGroupBox* GroupBox1 = nullptr;
  QWidget* Panel2 = nullptr;
  TvrSpeedButton *SpeedButton9 = nullptr, *SpeedButton19 = nullptr, *SpeedButton20 = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* FontBox = nullptr;
  QComboBox* SizeBox = nullptr;
  TvrSpeedButton *BoldBtn = nullptr, *ItalicBtn = nullptr;
  QLabel* Label3 = nullptr;
  TvrColorGrid* ColorGrid1 = nullptr;
  QLabel *Label8 = nullptr, *Label9 = nullptr;
  TvrSpeedButton *ColorSwitchBtn = nullptr, *SpeedButton10 = nullptr;
  QWidget* Panel1 = nullptr;
  TRulerSample* RsRulerCorner1 = nullptr;
  TRulerSample* RsRuler1 = nullptr;
  QPushButton *Button1 = nullptr, *Button2 = nullptr;

  // The sizes SizeBox lists.
  static const std::vector<int>& FontSizes();

 protected:
  void showEvent(QShowEvent*) override;

 private:
  void FontBoxChange(int index);
  void SizeBoxChange(int index);
  // Bold or italic added to both samples while the button is down.
  void StyleClick(TvrSpeedButton* button);
  void ColorGridChange(Qt::MouseButton button);
  bool showing_ = false;  // set while the controls are filled from the samples
};

}  // namespace vr

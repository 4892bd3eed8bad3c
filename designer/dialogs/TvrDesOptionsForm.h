// TvrDesOptionsForm: the designer options dialog. Its page Tab1 shows the
// designer's settings (grid, drawing while moving, units, buttons, band
// titles, localized property names, undo, page position), which
// ShowDesignerOptions fills from the designer window and stores back after
// OK (the page position is stored as left, 3, whatever is checked). Its
// page Tab2 holds the editor fonts, which the dialog keeps itself in the
// designer's registry key "Form\DesignerForm" under Software\VessaReports:
//
//   TextFontName ("Arial"), TextFontSize ("10"), ScriptFontName
//   ("Courier New"), ScriptFontSize ("10"), UseDefaultFont (true: the
//   text editor uses the object's own font, ERB1; false: the fixed font,
//   ERB2)
//
// read when the form is made and written when it closes with OK.
#pragma once

#include <QDialog>

#include "designer/window/TDesignerWindow.h"
#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrComboBox;
class TvrFontComboBox;

// Registry values of the editor fonts and their defaults.
inline constexpr const char* kDefaultTextFontName = "Arial";
inline constexpr const char* kDefaultTextFontSize = "10";
inline constexpr const char* kDefaultScriptFontName = "Courier New";
inline constexpr const char* kDefaultScriptFontSize = "10";

class TvrDesOptionsForm : public QDialog {
 public:
  explicit TvrDesOptionsForm(QWidget* parent = nullptr);

  QTabWidget* PageControl1;
  QWidget *Tab1, *Tab2;
  QGroupBox* GroupBox1;
  QCheckBox *CB1, *CB2;
  QGroupBox* GroupBox4;
  QRadioButton *RB1, *RB2, *RB3;
  QGroupBox* GroupBox2;
  QLabel* Label1;
  QCheckBox* CB6;
  QGroupBox* GroupBox3;
  QRadioButton *RB6, *RB7, *RB8;
  QGroupBox* GroupBox5;
  QCheckBox *CB3, *CB4, *CB5, *CB7, *CB8;
  QGroupBox* GroupBox6;
  QRadioButton *RB9, *RB10, *RB11;
  QGroupBox* GroupBox7;
  QRadioButton *ERB1, *ERB2;
  QLabel *Label2, *Label3;
  TvrFontComboBox* TextFontNameCB;
  TvrComboBox* TextFontSizeCB;
  QLabel* SampleTextPanel;
  QGroupBox* GroupBox8;
  QLabel *Label4, *Label5;
  TvrFontComboBox* ScriptFontNameCB;
  TvrComboBox* ScriptFontSizeCB;
  QLabel* SampleScriptPanel;
  QGroupBox* GroupBox9;
  QCheckBox* CB9;
  QPushButton *Button1, *Button2;

  // The fixed-font controls follow ERB2.
  void ERBClick();
  // The sample panels show the chosen fonts.
  void ShowSamples();
  // Writes the five editor-font values (run when the form closes with OK).
  void WriteFonts();
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ReadFonts();
};

// The dialog over the window's option values (its control names): filled
// from them and, on OK, read back into them. True on OK.
bool RunDesignerOptions(TDesignerOptionValues& values, QWidget* parent = nullptr);
// The designer options command: fills the dialog from the designer window
// and, after OK, stores the values into it. True on OK.
bool ShowDesignerOptions(TDesignerWindow& designer);

}  // namespace vr

// TvrPgoptForm: the page options dialog: the paper (orientation, the
// printer's papers, a user size), the margins, the print-to-previous-page
// flag, the columns and the paper bin. The form only keeps its controls
// consistent; ShowPageOptions fills it from the designer's current page and
// stores the values back after OK.
//
// Units: margins and the column gap are held in the engine's pixels, 18 to
// 5 mm; the dialog shows millimetres (pixels * 5 / 18) with four
// significant digits and stores round(mm * 18 / 5). The paper's width and
// height are held in tenths of a millimetre: shown as value / 10, stored as
// round(mm * 10). Either "," or "." is taken as the decimal separator.
#pragma once

#include <QDialog>
#include <cstdint>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TDesignerWindow;
class TvrPage;

// What the page options show and set.
struct TPageOptions {
  uint8_t Orientation = 0;   // 0 portrait, 1 landscape
  int PaperSize = 0;         // paper code; 256 a user size
  int PaperWidth = 0, PaperHeight = 0;  // tenths of a millimetre (user size only)
  bool UnlimitedHeight = false;
  int Margins[4] = {};       // left, top, right, bottom, pixels
  bool StretchToPrintable = false;  // the page's use-margins flag, inverted
  bool PrintToPrevPage = false;
  int ColCount = 0;
  int ColGap = 0;            // pixels
  int Bin = 0;               // bin id
};

// Millimetres as the dialogs show them, and back.
AnsiString PixelsToMillimetreText(int pixels);
int MillimetreTextToPixels(const AnsiString& text);  // raises EConvertError
AnsiString TenthsToMillimetreText(int tenths);
int MillimetreTextToTenths(const AnsiString& text);  // raises EConvertError

class TvrPgoptForm : public QDialog {
 public:
  explicit TvrPgoptForm(QWidget* parent = nullptr);

  QTabWidget* PageControl1;
  QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4;
  QGroupBox* GroupBox2;
  QRadioButton *RB1, *RB2;
  QLabel *imgPortrait, *imgLandScape;
  QGroupBox* GroupBox3;
  QComboBox* ComB1;
  QLabel *Label1, *Label2;
  QLineEdit *E1, *E2;
  QCheckBox* CB2;
  QGroupBox* GroupBox4;
  QLabel *Label3, *Label4, *Label5, *Label6;
  QLineEdit *E3, *E4, *E5, *E6;
  QCheckBox* CB5;
  QGroupBox* GroupBox1;
  QCheckBox* CB1;
  QGroupBox* GroupBox5;
  QLabel *Label7, *Label8;
  QLineEdit* Edit1;
  QToolButton *SB1, *SB2;
  QLineEdit* E7;
  QGroupBox* GroupBox6;
  QListWidget* BinList;
  QPushButton *Button1, *Button2;

  // The paper codes and bin ids of the listed papers and bins, in order.
  std::vector<int> PaperIds, BinIds;

  // Fills the controls: the lists from the engine's printer, the values
  // from `options`.
  void Fill(const TPageOptions& options);
  // The values the controls stand for; raises EConvertError for a number
  // that does not read.
  TPageOptions Values() const;
  void FormActivate();
  void RBClick();
  void ComB1Click();
  void SB1Click();
  void SB2Click();
  // OK is refused with a message while a number does not read.
  void accept() override;

 protected:
  void showEvent(QShowEvent* e) override;
};

// The page options command: fills the dialog from the designer's current
// page, and after OK (unless page options are restricted) marks the report
// modified and stores the values, the paper through TvrPage::SetPaper.
// True when the page was changed.
bool ShowPageOptions(TDesignerWindow& designer);
// The values of a page, and storing them into one.
TPageOptions PageOptionsOf(const TvrPage& page, bool unlimitedHeight);
void ApplyPageOptions(TvrPage& page, const TPageOptions& options);

}  // namespace vr

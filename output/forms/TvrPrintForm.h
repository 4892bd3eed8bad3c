// TvrPrintForm: the print dialog. The user picks the printer (switched on
// the engine printer at once and switched back unless the dialog ends with
// OK), the pages, the copies with collation and all, odd or even pages. The
// members carry the names its callers fill and read (E1, E2, RB1 to RB3,
// CollateCB, CB1, CB2, ...).
//
// Checked in the dialog rather than left to fail later: the copies are a
// spin box of whole numbers from 1; a page list that the print cannot read
// is reported and the dialog stays open; a printer that the job names but
// the system no longer has is reported, no printer is selected and OK waits
// until the user picks one.
#pragma once

#include <QDialog>
#include <QImage>

#include "engine/TvrPrintDialog.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrSpeedButton;

class TvrPrintForm : public QDialog {
 public:
  // `printerName`: the printer the job names (empty: the engine printer's
  // current one).
  explicit TvrPrintForm(const AnsiString& printerName = AnsiString(), QWidget* parent = nullptr);

  QGroupBox* GroupBox1;
  QLabel* Label4;
  QComboBox* CB1;  // the system's printers, in the engine printer's order
  QPushButton* PropButton;
  QGroupBox* GroupBox2;
  QRadioButton* RB1;  // every page
  QRadioButton* RB2;  // the current page
  QRadioButton* RB3;  // the pages in E2
  QLineEdit* E2;
  QLabel* Label2;
  QGroupBox* GroupBox3;
  QLabel* Label1;
  QWidget* Panel1;
  QSpinBox* E1;  // copies
  TvrSpeedButton* vrSpeedButton1;  // up
  TvrSpeedButton* vrSpeedButton2;  // down
  QCheckBox* CollateCB;
  QLabel* Label3;
  QWidget* PB1;  // the collate picture
  QLabel* Label5;
  QComboBox* CB2;  // all, odd or even pages
  QPushButton* Button1;  // OK
  QPushButton* Button2;  // Cancel

  // The printer of the job when the system does not list it (else empty).
  const AnsiString& MissingPrinter() const { return missingPrinter_; }
  // The name of the printer selected in CB1 (empty when none is).
  AnsiString SelectedPrinter() const;

  void CB1Click();
  void PropButtonClick();
  void E2Click();
  void RB3Click();
  void vrSpeedButton1Click();
  void vrSpeedButton2Click();
  void Label3Click();
  void PB1Paint();
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Button1Click();
  void UpdateOkButton();
  int oldPrinterIndex_ = 0;  // the engine printer's index when the dialog was made
  bool shown_ = false;
  AnsiString missingPrinter_;
  QImage collateImg_, nonCollateImg_;
};

// The engine's print dialog: TvrPrintForm filled from the job and read
// back on OK.
class TQtPrintDialog : public TvrPrintDialog {
 public:
  bool Execute(TvrPrintJob& job) override;
};

}  // namespace vr

// TvrDocOptForm: the report options dialog: on the page General the
// printer choice (LB1, with "select when the report loads", CB1), the
// two-pass flag (CB2) and the password protection (CB3); on the page
// Documents the report's name, author, version texts and comment, and its
// creation and change times (shown only).
//
// ShowReportOptions fills it from the current report and stores the values
// back after OK, the password last: checking CB3 on a report that was not
// protected asks for a password twice (TvrPasswForm); the report becomes
// protected only when both entries are the same and not empty. The report
// keeps the salted digest of its password, never the password.
#pragma once

#include <QDialog>
#include <QImage>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TDesignerWindow;
class TvrReport;

class TvrDocOptForm : public QDialog {
 public:
  explicit TvrDocOptForm(QWidget* parent = nullptr);

  QTabWidget* Prop;
  QWidget *General, *Documents;
  QGroupBox* GroupBox1;
  QCheckBox* CB1;
  QListWidget* LB1;  // owner-drawn: Image1, then the printer's name
  QImage Image1;     // the printer glyph, on olive (the transparent colour)
  QGroupBox* GroupBox2;
  QCheckBox *CB2, *CB3;
  QGroupBox* GroupBox3;
  QLabel *L1, *L2;
  QLineEdit *E1, *E2;
  QGroupBox* GroupBox4;
  QLabel *L3, *L7, *L8, *L9;
  QLineEdit *E3, *E4, *E5, *E6;
  QGroupBox* GroupBox5;
  QLabel *L4, *L5, *L6;
  QPlainTextEdit* M1;
  QLabel *LM1, *LM2;
  QPushButton *Button1, *Button2;

  // Fills the controls from the report and lists the engine's printers,
  // the current one selected.
  void Fill(const TvrReport& report);
  void FormActivate();
  // Stores the values into the report (the printer through ChangePrinter),
  // then settles the password.
  void Store(TvrReport& report);

 protected:
  void showEvent(QShowEvent* e) override;
};

// The report options command; true when the report was changed.
bool ShowReportOptions(TDesignerWindow& designer);

}  // namespace vr

// TvrChartForm: the editor of the batch tool's chart object, its members
// named after the dialog's components: the chart type (six speed buttons),
// the options, the two source object names, the top-N grouping and the mark
// style. OK is refused with a message while the top-N count is no whole
// number, so the object is changed completely or not at all.
#pragma once

#include <QDialog>
#include <array>

#include "platform/ui/QtForward.h"

#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrChartView;

class TvrChartForm : public QDialog {
 public:
  explicit TvrChartForm(QWidget* parent = nullptr);

  QLabel* Image1;
  QTabWidget* Page1;
  QWidget *Tab1, *Tab2, *Tab3;
  QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4, *GroupBox5;
  std::array<QToolButton*, 6> SB;   // SB1..SB6: chart types 0..5
  std::array<QCheckBox*, 6> CB;     // CB1..CB6
  std::array<QRadioButton*, 5> RB;  // RB1..RB5: mark styles 0..4
  QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
  QLineEdit *E1, *E2, *E3, *E4;
  QPushButton* Button1;  // OK
  QPushButton* Button2;  // Cancel

  void FillFrom(const TvrChartView& view);
  // False with the message when the top-N count is no whole number.
  bool Validate(AnsiString& message) const;
  // Puts the fields into the object (after Validate succeeded), in the
  // order of the dialog: type, mark style, options, names, count, caption.
  void TakeInto(TvrChartView& view) const;
  void accept() override;

 private:
  QButtonGroup* types_;
  QButtonGroup* styles_;
};

// Edits the object modally; on OK it records the designer's undo step, then
// changes the object and tells the designer, unless the object may not be
// modified. Answers true when the object was changed.
bool ShowChartViewEditor(TvrChartView& view);

}  // namespace vr

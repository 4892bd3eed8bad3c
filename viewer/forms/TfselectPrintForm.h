// TfselectPrintForm: the chooser of the report to print. It lists the
// captions of the viewer's report tabs; Print makes the chosen report the
// current one and prints it, and the dialog stays open so that several
// reports can be printed one after another.
#pragma once

#include <QDialog>
#include <functional>

#include "platform/rtl/TStringList.h"
#include "platform/ui/QtForward.h"

namespace vr {

inline constexpr int kSelectPrintCaption = 2020;
inline constexpr int kSelectPrintLabel = 2021;
inline constexpr int kSelectPrintExit = 2022;
inline constexpr int kSelectPrintPrint = 2023;

// What the dialog prints through: the viewer's engine component makes the
// report at a tab index the current one and runs its preview's print.
class TSelectPrintTarget {
 public:
  virtual ~TSelectPrintTarget() = default;
  virtual void SetCurrentReport(int index) = 0;
  virtual void PrintCurrentReport() = 0;
};

class TfselectPrintForm : public QDialog {
 public:
  explicit TfselectPrintForm(QWidget* parent = nullptr);

  // The tab captions in tab order; the first is selected.
  void SetReports(const TStringList& captions);

  QLabel* Label1;
  QComboBox* ReportsComboBox1;
  QPushButton* BitBtn1;  // exit
  QPushButton* BitBtn2;  // print
  TSelectPrintTarget* Engine = nullptr;  // set by the caller; not owned

  void BitBtn2Click();
};

}  // namespace vr

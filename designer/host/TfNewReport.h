// TfNewReport: the dialog that creates a report in the open project or
// changes an existing report's settings: name, description, report style,
// a scheduled run or a run-time data cache with its timing, and (through
// TfSelDataSource) the data sources the report uses.
//
// The dialog works on its own copy of the caller's TXmlReportInfo and
// copies it back only on OK; the caller writes the record into the project.
// For a new report OK also writes the first template, project folder +
// "reports/" + name + ".lrf": an empty report with one page, or the
// template chosen with "...", named after the report and carrying its
// description as the report comment. Editing writes no file and keeps the
// name read-only.
//
// The schedule's fields (see foundation/ProjectRecords.h):
//   AutoRun      0 none, 1 scheduled run (CheckBox2), 2 run-time cache (CheckBox3)
//   AutoRunType  ComboBox6's index
//   TimeType     0 hourly, 1 daily, 2 weekly, 3 monthly (the radio buttons)
//   minuteNum    ComboBox5's index (0 .. 59), every kind
//   hourNum      ComboBox4's index + 1 (1 .. 24), daily and later kinds
//   weekNum      ComboBox2's index + 1 (1 = Sunday), weekly
//   dayNum       ComboBox3's index + 1 (1 .. 31), monthly
// A field that the chosen kind does not set keeps its value. The two check
// boxes exclude each other.
#pragma once

#include <functional>
#include <memory>

#include "foundation/ProjectRecords.h"
#include "foundation/forms/TVessaBaseForm.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TReportsFormBase;
class TvrReport;

// Texts of the dialog (the rest follow from these in the string table).
inline constexpr int kNewReportCaptionText = 1370;
inline constexpr int kModifyReportCaptionText = 1393;
// Results of Execute.
inline constexpr int kNewReportConfirmed = 1;
inline constexpr int kNewReportCancelled = 2;

class TfNewReport : public TVessaBaseForm {
 public:
  explicit TfNewReport(TReportsFormBase& mainWindow, QWidget* parent = nullptr);
  ~TfNewReport() override;

  QLabel* Label1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;  // "...": start from an existing template
  QPushButton* BitBtn1 = nullptr;       // OK
  QPushButton* BitBtn2 = nullptr;       // Cancel
  QPushButton* BitBtn3 = nullptr;       // data sources
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QLineEdit* reportname = nullptr;
  QLineEdit* reportdesc = nullptr;
  QComboBox* ComboBox1 = nullptr;  // report style
  QWidget* TabSheet2 = nullptr;
  QCheckBox* CheckBox2 = nullptr;  // scheduled run
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* RadioButton4 = nullptr;  // hourly
  QRadioButton* RadioButton3 = nullptr;  // daily
  QRadioButton* RadioButton2 = nullptr;  // weekly
  QRadioButton* RadioButton1 = nullptr;  // monthly
  QComboBox* ComboBox3 = nullptr;        // day of month
  QComboBox* ComboBox2 = nullptr;        // weekday
  QComboBox* ComboBox4 = nullptr;        // hour
  QComboBox* ComboBox5 = nullptr;        // minute
  QCheckBox* CheckBox3 = nullptr;        // run-time data cache
  QComboBox* ComboBox6 = nullptr;        // run-time type

  // The working report: the template a new report starts from.
  std::unique_ptr<TvrReport> Report;
  bool FromExisting = false;
  // The record being edited (a copy of the caller's).
  TXmlReportInfo Info;
  // Asks for a template file ("..."); empty for none. A file dialog unless
  // replaced.
  std::function<AnsiString()> ChooseTemplateFile;

  // kNewReportConfirmed (info updated, a new report's template written) or
  // kNewReportCancelled (info unchanged).
  int Execute(TXmlReportInfo& info);

  // The schedule of a record into the controls, and back.
  void ShowSchedule(const TXmlReportInfo& info);
  void ReadSchedule(TXmlReportInfo& info) const;
  // The enabling handlers.
  void CheckBox2Click();
  void CheckBox3Click();
  void RadioButtonClick();
  // "确定": the checks, then the dialog closes with OK.
  void BitBtn1Click();
  // "...": a template file into the working report.
  void SpeedButton1Click();
  void LoadExisting(const AnsiString& fileName);
  // "指定数据源".
  void BitBtn3Click();
  bool Editing() const { return !Info.Name.empty(); }

 private:
  TReportsFormBase& MainWindow_;
};

// The design library's new-report dialog over the host's project: true when
// the user confirmed (info updated). Raises when the template cannot be
// saved.
bool ShowNewReportForm(TReportsFormBase& mainWindow, TXmlReportInfo& info);

}  // namespace vr

// TvrReportLinkForm: the editor of a text object's report link: whether the
// link is active and under which condition, whether it opens another report
// of the project (in a new tab) or a web page, and the parameters it passes
// (name and value expression per row of TOstraParamsListView).
//
// The caller makes the dialog, calls LoadLink with the current object's
// record, runs it modally and, on OK, calls SaveLink for each object it
// updates. Both panels keep what was typed into them until OK; only the
// checked kind's boxes are saved. A link holds at most kMaxLinkParams
// parameters: the row after the last is refused with a message.
#pragma once

#include <QDialog>

#include "design-widgets/TOstraListView.h"
#include "engine/TvrMemoView.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrComboEdit;
class TvrReportLinkForm;

// Rows: caption = the parameter's name; sub-item 0 its value expression.
class TOstraParamsListView : public TOstraQBListView {
 public:
  TOstraParamsListView(TvrReportLinkForm& form, QWidget* parent);
  void ShowEditors(bool visible) override;
  void ItemSelected(QTreeWidgetItem* item, bool selected) override;

 private:
  TvrReportLinkForm& form_;
};

class TvrReportLinkForm : public QDialog {
 public:
  explicit TvrReportLinkForm(QWidget* parent = nullptr);
  ~TvrReportLinkForm() override;
  static inline TvrReportLinkForm* Instance = nullptr;  // the open one

  QCheckBox* CheckBox1 = nullptr;  // Enabled
  QGroupBox* GroupBox3 = nullptr;
  TvrComboEdit* Edit1 = nullptr;   // Condition
  QWidget* Panel1 = nullptr;
  QWidget* Panel3 = nullptr;
  QRadioButton* RadioButton1 = nullptr;  // a web page
  QRadioButton* RadioButton2 = nullptr;  // another report (the default)
  QWidget* ReportPanel = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* ComboBox1 = nullptr;  // the project's reports: DisplayName shown, Name kept
  QLabel* Label2 = nullptr;
  TvrComboEdit* Edit2 = nullptr;   // the tab name expression
  QWidget* PagePanel = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* Edit3 = nullptr;      // the page address
  QLabel* Label4 = nullptr;
  QLineEdit* Edit4 = nullptr;      // the page parameters
  QGroupBox* GroupBox1 = nullptr;
  TOstraParamsListView* ListView1 = nullptr;
  TvrComboEdit* ParamEdit = nullptr;       // over column 0
  TvrComboEdit* ParamValueEdit = nullptr;  // over column 1
  QPushButton* SpeedButton1 = nullptr;     // add a parameter
  QPushButton* SpeedButton2 = nullptr;     // delete a parameter
  QPushButton* Button3 = nullptr;          // OK
  QPushButton* Button4 = nullptr;          // Cancel

  void LoadLink(const TOstraReportLink& link);
  void SaveLink(TOstraReportLink& link) const;

  // Shows the panel of the checked kind.
  void KindClick();
  // A row "Params" / "ParamsValue"; refused with a message when the link
  // holds kMaxLinkParams rows already.
  void SpeedButton1Click();
  void SpeedButton2Click();
  // The in-place editors' texts into the selected row.
  void ParamEditExit();
  void ParamValueEditExit();
  // The project parameter picker into ParamEdit, without the colon.
  void ParamEditButtonClick();
  // The expression builder on the box's text; OK puts the result back.
  void EditExpression(QLineEdit* box);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vr

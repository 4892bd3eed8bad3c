// TfSelectDesSource: the data sources of the report being designed, by
// display name, from the designer's tool button. A line opens its source's
// editor (the SQL builder for SQL sources, the stored-procedure editor for
// stored procedures; a custom data structure has none) or shows its raw
// rows. While an editor runs the list is hidden; when the editor reports a
// change, the source's client data set is closed and opened again so that
// the designer sees the new fields (a data set that will not open stays
// closed, without a message).
//
// The lines carry their DataSource elements, which belong to the project
// document; the dialog lives only while the document does not change.
#pragma once

#include "designer/host/DesignHostTexts.h"
#include "foundation/forms/TVessaBaseForm.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TOstraXMLNode2;
class TReportsFormBase;

inline constexpr int kSelectDesSourceCaptionText = 4280;
inline constexpr int kSelectDesSourceCloseText = 1417;
inline constexpr int kSelectDesSourceDesignText = 4281;

class TfSelectDesSource : public TVessaBaseForm {
 public:
  explicit TfSelectDesSource(TReportsFormBase& mainWindow, QWidget* parent = nullptr);

  QListWidget* ListBox1 = nullptr;  // lines carry their element (Qt::UserRole)
  QPushButton* CloseButton = nullptr;
  QPushButton* DesignButton = nullptr;
  QPushButton* ViewButton = nullptr;

  // The lines: the current report's used sources that exist, in its order.
  void FillSources();
  // Fills the list and runs the dialog.
  void ShowReportSources();
  // "设计数据源" or a double click: the selected line's editor.
  void DesignClick();
  // "查看数据": the selected line's raw rows.
  void ViewClick();
  TOstraXMLNode2* SelectedNode() const;

 private:
  // Runs the editor of a source; true when it reports a change.
  bool EditSource(TOstraXMLNode2* node);
  TReportsFormBase& MainWindow_;
  TOstraXMLNode2* pending_ = nullptr;  // the line to edit once the dialog is hidden
};

// The main window's ShowReportSqlTool: the dialog over its current report.
void ShowReportSources(TReportsFormBase& mainWindow);

}  // namespace vr

// TfSelDataSource: the choice of the data sources a report uses. The
// project's data-source folders make the tree on the left (filled by the
// host's folder-tree operation); the data sources whose folder path is the
// selected folder's make the check list on the right.
//
// SelectedSources holds the chosen sources in the order they were chosen:
// those the report used already (in its order, a name that no longer names
// a source dropped), then each newly checked one appended. Unchecking
// removes a source, so checking it again moves it to the end. Checks live
// here, not in the list, so switching folders keeps the checks of other
// folders. A report uses at most kMaxReportSources sources: checking one
// more is refused with a message and the box stays unchecked. A report that
// already uses more (the project file keeps every entry) keeps them all:
// nothing is ever cut without a word.
//
// Both design libraries use it (the new-report dialog, and the parent and
// master choices of the data-source dialogs), so it lives beside the main
// window's base, which the program holds once for both.
#pragma once

#include <vector>

#include "foundation/forms/TVessaBaseForm.h"
#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TOstraXMLNode2;
class TReportsFormBase;
struct TXmlReportInfo;

// The most data sources one report uses (the project file's limit).
inline constexpr size_t kMaxReportSources = 101;
// Texts of the dialog and of the refused check.
inline constexpr int kSelDataSourceCaptionText = 1400;
inline constexpr int kSelDataSourceOkText = 1401;
inline constexpr int kSelDataSourceCancelText = 1402;
inline constexpr int kTooManySourcesText = 56474;

class TfSelDataSource : public TVessaBaseForm {
 public:
  explicit TfSelDataSource(TReportsFormBase& mainWindow, QWidget* parent = nullptr);
  ~TfSelDataSource() override;

  struct TSelectedSource {
    AnsiString Name;              // the source's SourceName
    TOstraXMLNode2* Node = nullptr;  // its DataSource element; not owned
  };
  std::vector<TSelectedSource> SelectedSources;

  QTreeWidget* DataSourceTreeView = nullptr;
  QSplitter* Splitter1 = nullptr;
  QListWidget* CheckListBox1 = nullptr;  // items carry their element (Qt::UserRole)
  QWidget* Panel1 = nullptr;
  QPushButton* BitBtn3 = nullptr;  // OK
  QPushButton* BitBtn4 = nullptr;  // Cancel

  // The check list for a tree node: the sources whose Path is its path.
  void DataSourceTreeViewChange(QTreeWidgetItem* node);
  // A check box clicked: the source joins or leaves SelectedSources.
  void CheckListBox1ClickCheck(QListWidgetItem* item);
  // Runs the dialog over the report's sources; on OK UseSources holds the
  // chosen names in their order and the result is true.
  bool SelectReportSources(TXmlReportInfo& info);

  // The element a list item stands for.
  static TOstraXMLNode2* ItemNode(const QListWidgetItem* item);

 private:
  int IndexOfSelected(const TOstraXMLNode2* node) const;
  TReportsFormBase& MainWindow_;
  bool filling_ = false;  // the list is being filled: check changes are not clicks
};

}  // namespace vr

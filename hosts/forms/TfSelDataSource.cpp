// The report's data-source selection.
#include "hosts/forms/TfSelDataSource.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include "engine/TOstraLocalize.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLNode2.h"
#include "hosts/forms/TReportsFormBase.h"
#include "platform/ui/QtText.h"
#include "platform/ui/OkCancelButtons.h"

namespace vr {

namespace {

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }
// The tree code of the data-source section, for the host's folder path.
constexpr uint8_t kDataSourceSectionCode = 2;
constexpr int kRowHeight = 18;

}  // namespace

// The signals are connected before the tree is filled, so selecting the first folder already fills
// the list. Nothing is selected yet at that time; SelectReportSources loads the report's sources
// and refreshes the ticks.
TfSelDataSource::TfSelDataSource(TReportsFormBase& mainWindow, QWidget* parent)
    : TVessaBaseForm(parent), MainWindow_(mainWindow) {
  setObjectName("fSelDataSource");
  setWindowTitle(Text(kSelDataSourceCaptionText));
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  Splitter1 = new QSplitter(this);
  Splitter1->setObjectName("Splitter1");
  DataSourceTreeView = new QTreeWidget(Splitter1);
  DataSourceTreeView->setObjectName("DataSourceTreeView");
  DataSourceTreeView->setHeaderHidden(true);
  DataSourceTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  CheckListBox1 = new QListWidget(Splitter1);
  CheckListBox1->setObjectName("CheckListBox1");
  CheckListBox1->setUniformItemSizes(true);
  Splitter1->setStretchFactor(1, 1);
  main->addWidget(Splitter1, 1);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto* buttons = new QHBoxLayout(Panel1);
  const TOkCancelButtons okCancel = AddOkCancelButtons(*buttons, *Panel1, Text(kSelDataSourceOkText),
                                                       Text(kSelDataSourceCancelText), "BitBtn3", "BitBtn4");
  BitBtn3 = okCancel.Ok;
  BitBtn4 = okCancel.Cancel;
  main->addWidget(Panel1);
  resize(407, 307);

  connect(BitBtn3, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
  connect(DataSourceTreeView, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { DataSourceTreeViewChange(current); });
  // Qt raises itemChanged for changes made by code as well as for the user's clicks. The filling_
  // flag tells them apart, so that building the list does not alter the selection.
  connect(CheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (!filling_) CheckListBox1ClickCheck(item);
  });

  // The host's tree of the data-source section and its folders.
  DataSourceTreeView->clear();
  MainWindow_.FillDataSourceFolders(DataSourceTreeView);
  DataSourceTreeView->expandAll();
  // Making the first folder current runs DataSourceTreeViewChange through the connection above. An
  // empty tree has no first item, and the list then stays empty.
  if (QTreeWidgetItem* first = DataSourceTreeView->topLevelItem(0)) {
    filling_ = true;
    DataSourceTreeView->setCurrentItem(first);
    filling_ = false;
  }
}

TfSelDataSource::~TfSelDataSource() = default;

// The list item carries only a plain pointer to the project's node and does not own it, so the
// node must outlive the item. A null item gives null.
TOstraXMLNode2* TfSelDataSource::ItemNode(const QListWidgetItem* item) {
  return item ? static_cast<TOstraXMLNode2*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

// Compares node addresses, not names, so two names that lead to the same node count as one source.
// Gives -1 when the node is not selected.
int TfSelDataSource::IndexOfSelected(const TOstraXMLNode2* node) const {
  for (size_t i = 0; i < SelectedSources.size(); ++i)
    if (SelectedSources[i].Node == node) return static_cast<int>(i);
  return -1;
}

// Rebuilds the list for one folder, taking the ticks from SelectedSources. That list spans all
// folders, so ticks made in one folder are still there after visiting another. A null node just
// leaves the list empty.
void TfSelDataSource::DataSourceTreeViewChange(QTreeWidgetItem* node) {
  filling_ = true;
  CheckListBox1->clear();
  if (node) {
    AnsiString path;
    MainWindow_.GetTreeNodePath(node, kDataSourceSectionCode, path);
    if (const TOstraXMLNode2* root = MainWindow_.Project().XmlDataSourcesRoot) {
      for (const auto& child : root->Children) {
        // The path must match exactly, so a folder shows only its own sources: with path "A", a
        // source stored under "A.B" is left out.
        if (!SameText(child->Name, kXmlDataSource) || child->GetAttribute("Path") != path) continue;
        // Passing the list as parent inserts the item at once and makes the list its owner, so the
        // clear() above deletes it on the next fill. The setters below therefore already raise
        // itemChanged.
        auto* item = new QListWidgetItem(ToQString(child->GetAttribute("DisplayName")), CheckListBox1);
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(child.get())));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setSizeHint(QSize(0, kRowHeight));
        // The state is set for unselected sources too, because Qt draws a check box only on items
        // that have a check state.
        item->setCheckState(IndexOfSelected(child.get()) >= 0 ? Qt::Checked : Qt::Unchecked);
      }
    }
  }
  filling_ = false;
}

void TfSelDataSource::CheckListBox1ClickCheck(QListWidgetItem* item) {
  TOstraXMLNode2* node = ItemNode(item);
  if (!node) return;
  const int index = IndexOfSelected(node);
  if (item->checkState() == Qt::Checked) {
    // A change other than a new tick can also arrive here; a source already selected is not added
    // twice.
    if (index >= 0) return;
    // Tested before adding: with kMaxReportSources entries present, the next tick is refused and
    // taken back.
    if (SelectedSources.size() >= kMaxReportSources) {
      // The project file keeps at most this many: say so rather than cut.
      filling_ = true;
      // Taking the tick back raises itemChanged again, and the flag keeps that from re-entering
      // this method.
      item->setCheckState(Qt::Unchecked);
      filling_ = false;
      MainWindow_.ShowReportError(LoadLocaleStr(kSelDataSourceCaptionText), LoadLocaleStr(kTooManySourcesText), {},
                                  true);
      return;
    }
    SelectedSources.push_back({node->GetAttribute("SourceName"), node});
  } else if (index >= 0) {
    // The remaining sources keep their order: A, B, C without B becomes A, C.
    SelectedSources.erase(SelectedSources.begin() + index);
  }
}

// Works on a copy, and info changes only when the dialog is accepted. Names without a node in the
// project and repeats are left out of the copy: A, X, A with X unknown loads as A alone, and that
// is what accepting writes back.
bool TfSelDataSource::SelectReportSources(TXmlReportInfo& info) {
  SelectedSources.clear();
  for (const AnsiString& name : info.UseSources)
    if (TOstraXMLNode2* node = MainWindow_.Project().FindDataSourceNode(name))
      if (IndexOfSelected(node) < 0) SelectedSources.push_back({name, node});
  // The list may still show ticks from before the selection was loaded, so the current folder is
  // filled again.
  DataSourceTreeViewChange(DataSourceTreeView->currentItem());
  if (exec() != QDialog::Accepted) return false;
  info.UseSources.clear();
  // The names are written in selection order, with newly ticked sources after those the report
  // already had.
  for (const TSelectedSource& s : SelectedSources) info.UseSources.push_back(s.Name);
  return true;
}

}  // namespace vr

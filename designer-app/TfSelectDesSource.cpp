// The report data-source list dialog.
#include "designer-app/TfSelectDesSource.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "engine/TOstraLocalize.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLNode2.h"
#include "hosts/TOstraReportBase.h"
#include "hosts/forms/TReportsFormBase.h"
#include "platform/data/TDataSet.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Lists the data sources a report uses and opens the editor or the raw rows of the selected one.
// Filling stores the address of each source's project node on its line, and both buttons get the
// node back through the selection. A design request during the modal run ends that run with a
// special result; the loop in ShowReportSources then runs the editor with the list hidden and
// shows the list again.
QString Text(int id) { return ToQString(LoadLocaleStr(id)); }
// The dialog's result while it steps aside for an editor.
constexpr int kEditResult = 100;

// The small picture in front of each line: a data table, 18 by 16.
QIcon SourcePicture() {
  QPixmap pixmap(18, 16);
  // A new pixmap has undefined content, so it is cleared before painting.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(40, 70, 130));
  p.setBrush(QColor(200, 215, 240));
  p.drawRect(2, 2, 13, 11);
  // The outline covers x 2 to 15 and y 2 to 13; this band fills x 3 to 14 and y 3 to 5, just
  // inside it, as the table's header row.
  p.fillRect(3, 3, 12, 3, QColor(70, 110, 180));
  p.drawLine(2, 9, 15, 9);
  p.drawLine(8, 6, 8, 13);
  return QIcon(pixmap);
}

}  // namespace

TfSelectDesSource::TfSelectDesSource(TReportsFormBase& mainWindow, QWidget* parent)
    : TVessaBaseForm(parent), MainWindow_(mainWindow) {
  setObjectName("fSelectDesSource");
  setWindowTitle(Text(kSelectDesSourceCaptionText));
  auto* main = new QVBoxLayout(this);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setIconSize(QSize(18, 16));
  ListBox1->setUniformItemSizes(true);
  main->addWidget(ListBox1, 1);
  auto* buttons = new QHBoxLayout;
  DesignButton = new QPushButton(Text(kSelectDesSourceDesignText), this);
  DesignButton->setObjectName("DesignButton");
  ViewButton = new QPushButton(Text(kViewDataCaptionText), this);
  ViewButton->setObjectName("ViewButton");
  CloseButton = new QPushButton(Text(kSelectDesSourceCloseText), this);
  CloseButton->setObjectName("CloseButton");
  buttons->addWidget(DesignButton);
  buttons->addWidget(ViewButton);
  buttons->addStretch();
  buttons->addWidget(CloseButton);
  main->addLayout(buttons);
  resize(320, 300);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(DesignButton, &QPushButton::clicked, this, [this] { DesignClick(); });
  // A double click also makes its line the current one, so DesignClick can work from the selection
  // alone.
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { DesignClick(); });
  connect(ViewButton, &QPushButton::clicked, this, [this] { ViewClick(); });
}

void TfSelectDesSource::FillSources() {
  ListBox1->clear();
  TOstraReportBase* host = MainWindow_.GetReportHost();
  if (!host) return;
  const TXmlReportInfo info = host->ReportXmlInfo();
  const QIcon picture = SourcePicture();
  // A name without a node in the project gets no line, so row numbers can differ from positions in
  // UseSources.
  for (const AnsiString& name : info.UseSources) {
    TOstraXMLNode2* node = MainWindow_.Project().FindDataSourceNode(name);
    if (!node) continue;
    // Passing the list as parent appends the item and gives the list ownership; clear() deletes it
    // on the next fill.
    auto* item = new QListWidgetItem(picture, ToQString(node->GetAttribute("DisplayName")), ListBox1);
    // The pointer goes in as void* and SelectedNode casts it back to the same type, so both places
    // must change together. The line does not own the node.
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(node)));
  }
  // Gives the buttons a target from the start. With an empty list SelectedNode returns null and
  // both clicks do nothing.
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
}

TOstraXMLNode2* TfSelectDesSource::SelectedNode() const {
  const QListWidgetItem* item = ListBox1->currentItem();
  return item ? static_cast<TOstraXMLNode2*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

void TfSelectDesSource::ShowReportSources() {
  FillSources();
  // The dialog steps aside (ends its run) while an editor is up, and comes
  // back with the same line selected.
  for (;;) {
    // Reset before every run, so that a node from an earlier pass cannot be edited again.
    pending_ = nullptr;
    // Close and Esc end the run with Rejected, which is 0 and not 100, so they leave the loop.
    if (exec() != kEditResult || !pending_) return;
    const int row = ListBox1->currentRow();
    EditSource(pending_);
    ListBox1->setCurrentRow(row);
  }
}

void TfSelectDesSource::DesignClick() {
  TOstraXMLNode2* node = SelectedNode();
  if (!node) return;
  // Only a modal run has a loop waiting in ShowReportSources to take over. Called outside such a
  // run, the method opens the editor directly.
  if (isModal() && isVisible()) {
    // Set before done(), because the loop reads it as soon as exec() returns.
    pending_ = node;
    done(kEditResult);  // hides the dialog; ShowReportSources runs the editor
    return;
  }
  EditSource(node);
}

bool TfSelectDesSource::EditSource(TOstraXMLNode2* node) {
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(node, rec);
  // May be null; then there is nothing to reopen, but the editor's answer is still returned.
  TComponent* dataSet = MainWindow_.Project().FindDataSourceComponent(rec, hkClientDataSet);
  bool changed = false;
  switch (rec.Type) {
    case 0:
    case 3:
      changed = MainWindow_.OpenInSQLBuilder(node, true);
      break;
    case 1:
      changed = MainWindow_.EditStoredProcedure(node);
      break;
    default:  // a custom data structure has no editor here
      return false;
  }
  if (changed && dataSet) {
    // A component found under this record that is not a data set is left alone.
    if (auto* ds = dynamic_cast<TDataSet*>(dataSet)) {
      try {
        ds->Close();
        ds->Open();
      } catch (...) {
        // It stays closed; the designer shows no fields for it.
      }
    }
  }
  // Still true when reopening failed: it reports the edit, not the state of the data set.
  return changed;
}

void TfSelectDesSource::ViewClick() {
  TOstraXMLNode2* node = SelectedNode();
  TOstraReportBase* host = MainWindow_.GetReportHost();
  if (!node || !host) return;
  TXmlDataSourceRecord rec;
  // Read from the node on each click, so the rows shown follow the source's present definition.
  ReadDataSourceNode(node, rec);
  host->ViewSourceData(rec);
}

void ShowReportSources(TReportsFormBase& mainWindow) {
  // The dialog lives on the stack and is gone on return; the main window is its parent only for
  // that time.
  TfSelectDesSource dialog(mainWindow, &mainWindow);
  dialog.ShowReportSources();
}

}  // namespace vr

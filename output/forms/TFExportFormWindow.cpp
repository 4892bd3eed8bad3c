// The export dialog's window and its engine contract.
#include "output/forms/TFExportFormWindow.h"

#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "engine/Registries.h"
#include "engine/TBrowseForFolder.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrReport.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/rtl/Files.h"
#include "platform/ui/PlacedControl.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {

// Texts of the dialog.
enum : int {
  kTextCaption = 4370,      // "导出报表..."
  kTextOk = 4371,           // "确定"
  kTextCancel = 4372,       // "取消"
  kTextGroup = 4373,        // "选择导出类型"
  kTextColumnKind = 4374,   // "导出类型"
  kTextColumnMask = 4375,   // "文件后缀"
  kTextFileLabel = 4376,    // "选择导出文件"
};

// Both delimiters count whatever the platform, so a path typed either way splits at the same
// place.
bool IsPathDelimiter(char c) { return c == '/' || c == '\\'; }

}  // namespace

AnsiString AdjustExportFileName(const AnsiString& edit, const AnsiString& mask, const AnsiString& defaultName) {
  if (edit.empty()) return edit;
  // Ends just past the last delimiter, or at 0 when there is none, which leaves the folder empty.
  // For "C:\out\a.b.xls" cut becomes 7, so the folder is "C:\out\" and the file "a.b.xls".
  size_t cut = edit.size();
  while (cut > 0 && !IsPathDelimiter(edit[cut - 1])) --cut;
  const AnsiString folder = edit.substr(0, cut);
  AnsiString file = edit.substr(cut);
  const size_t dot = mask.find('.');
  const AnsiString ext = dot == AnsiString::npos ? AnsiString() : mask.substr(dot);
  if (file.empty()) file = defaultName;
  // Only the last extension goes, so "a.b.xls" under "*.pdf" becomes "a.b.pdf". A mask without a
  // dot gives an empty ext, and the name is left without that extension.
  const size_t fileDot = file.rfind('.');
  if (fileDot != AnsiString::npos) file.erase(fileDot);
  return folder + file + ext;
}

TFExportFormWindow::TFExportFormWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("TFExportForm");
  setFixedSize(404, 199);
  setFont(QFont(QString::fromUtf8("宋体"), 9));
  setWindowTitle(ToQString(LoadLocaleStr(kTextCaption)));

  Panel1 = Placed(new QWidget(this), "Panel1", 4, 4, 396, 24);
  Label1 = Placed(new QLabel(ToQString(LoadLocaleStr(kTextFileLabel)), Panel1), "Label1", 0, 4, 80, 16);
  Edit1 = Placed(new QLineEdit(Panel1), "Edit1", 82, 1, 288, 21);
  SpeedButton1 = Placed(new TvrSpeedButton(Panel1), "SpeedButton1", 372, 0, 23, 22);
  SpeedButton1->SetCaption("...");
  SpeedButton1->OnClick = [this](TvrSpeedButton*) { SpeedButton1Click(); };

  GroupBox1 = Placed(new QGroupBox(ToQString(LoadLocaleStr(kTextGroup)), this), "GroupBox1", 4, 30, 396, 124);
  ListView1 = Placed(new QTreeWidget(GroupBox1), "ListView1", 8, 18, 380, 98);
  ListView1->setColumnCount(2);
  ListView1->setHeaderLabels({ToQString(LoadLocaleStr(kTextColumnKind)), ToQString(LoadLocaleStr(kTextColumnMask))});
  ListView1->setColumnWidth(0, 300);
  ListView1->setColumnWidth(1, 100);
  ListView1->setRootIsDecorated(false);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);

  Bevel1 = Placed(new QFrame(this), "Bevel1", 4, 158, 396, 2);
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  BitBtn1 = Placed(new QPushButton(ToQString(LoadLocaleStr(kTextOk)), this), "BitBtn1", 238, 166, 75, 25);
  // Nothing is chosen yet; UpdateOkButton enables it once a row is selected and the edit holds
  // text.
  BitBtn1->setEnabled(false);
  BitBtn1->setDefault(true);
  BitBtn2 = Placed(new QPushButton(ToQString(LoadLocaleStr(kTextCancel)), this), "BitBtn2", 321, 166, 75, 25);

  // A selection change and a click both lead to AdjustFileName: clicking the row that is already
  // selected changes no selection, yet must still complete a name typed since.
  connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { ListView1Change(); });
  connect(ListView1, &QTreeWidget::itemClicked, this, [this] { ListView1Click(); });
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });
  connect(Edit1, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// The item's constructor appends it to the tree, which owns it from then on; the row's index is
// therefore the number of filters added before it.
void TFExportFormWindow::AddFilter(const AnsiString& description, const AnsiString& mask) {
  new QTreeWidgetItem(ListView1, {ToQString(description), ToQString(mask)});
}

int TFExportFormWindow::SelectedRow() const {
  const QList<QTreeWidgetItem*> chosen = ListView1->selectedItems();
  return chosen.isEmpty() ? -1 : ListView1->indexOfTopLevelItem(chosen.front());
}

void TFExportFormWindow::UpdateOkButton() { BitBtn1->setEnabled(SelectedRow() >= 0 && !Edit1->text().isEmpty()); }

// Writing the edit emits textChanged, which runs UpdateOkButton only, so the adjustment cannot
// call itself. Without a selected row there is no mask to take an extension from.
void TFExportFormWindow::AdjustFileName() {
  const int row = SelectedRow();
  if (row < 0 || Edit1->text().isEmpty()) return;
  const AnsiString mask = FromQString(ListView1->topLevelItem(row)->text(1));
  Edit1->setText(ToQString(AdjustExportFileName(FromQString(Edit1->text()), mask, DefaultFileName)));
}

// Filters and the proposed name must be in place before this call. The selection outlives exec(),
// so the row can still be read after the dialog has closed.
int TFExportFormWindow::Execute() {
  AdjustFileName();
  UpdateOkButton();
  return exec() == QDialog::Accepted ? SelectedRow() : -1;
}

void TFExportFormWindow::ListView1Change() {
  UpdateOkButton();
  AdjustFileName();
}

void TFExportFormWindow::ListView1Click() { AdjustFileName(); }

void TFExportFormWindow::ListView1DblClick() {
  if (SelectedRow() >= 0 && !Edit1->text().isEmpty()) BitBtn1Click();
}

// Browsing starts at the folder of the current name, and Cancel leaves the edit as it was.
void TFExportFormWindow::SpeedButton1Click() {
  TBrowseForFolder browse;
  browse.Path = ExtractFilePath(FromQString(Edit1->text()));
  if (browse.Execute()) {
    // The chosen folder keeps no earlier file part: the default name and
    // the filter's extension complete it.
    Edit1->setText(ToQString(IncludeTrailingPathDelimiter(browse.Path)));
    // With no row selected this does nothing and the edit keeps the bare folder; selecting a row
    // later completes it.
    AdjustFileName();
  }
  UpdateOkButton();
}

// The name may have been typed after the last click on a row, so it is completed once more before
// the dialog closes: "sales" under "*.xls" leaves as "sales.xls". A double click on a row ends
// here as well.
void TFExportFormWindow::BitBtn1Click() {
  if (SelectedRow() < 0 || Edit1->text().isEmpty()) return;
  AdjustFileName();
  accept();
}

// filter and fileName are written only when a row was accepted; on Cancel the caller's values
// stay.
bool TQtExportForm::Execute(TvrReport* report, TvrExportFilter*& filter, AnsiString& fileName) {
  TFExportFormWindow window;
  window.DefaultFileName = report && !report->ReportName.empty()
                               ? report->ReportName
                               : ChangeFileExt(ExtractFileName(fileName), "");
  window.Edit1->setText(ToQString(fileName));
  window.SpeedButton1->setVisible(!HideBrowse);
  // The rows are the registry's entries in its order, so a row's index is
  // the filter's.
  const std::vector<TvrExportFilterInfo> filters = Registries().ExportFilters;
  // The rows are filled from a copy of the registry's list, so a row's index stays valid for
  // filters even if the registry changes while the dialog is open.
  for (const TvrExportFilterInfo& info : filters) window.AddFilter(info.FilterDesc, info.FilterExt);
  const int row = window.Execute();
  if (row < 0 || row >= static_cast<int>(filters.size())) return false;
  filter = filters[static_cast<size_t>(row)].Filter;
  fileName = FromQString(window.Edit1->text());
  return true;
}

}  // namespace vr

// The data-source selection dialog's three uses.
#include "design-forms/sources/DataSourceSelection.h"

#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidget>

#include "hosts/forms/TfSelDataSource.h"
#include "foundation/TOstraXMLNode2.h"
#include "hosts/forms/TReportsFormBase.h"

namespace vr {

namespace {

// Appends the named source to the selection when it exists and is not in it.
void AppendExisting(TReportsFormBase& w, TfSelDataSource& form, const AnsiString& name) {
  TOstraXMLNode2* node = w.Project().FindDataSourceNode(name);
  if (!node) return;
  for (const auto& s : form.SelectedSources)
    if (s.Node == node) return;
  form.SelectedSources.push_back({name, node});
}

// Removes the line of the source itself from the check list shown.
void DropOwnLine(TfSelDataSource& form, const AnsiString& ownName) {
  for (int i = form.CheckListBox1->count() - 1; i >= 0; --i) {
    const TOstraXMLNode2* node = TfSelDataSource::ItemNode(form.CheckListBox1->item(i));
    if (node && SameText(node->GetAttribute("SourceName"), ownName)) delete form.CheckListBox1->takeItem(i);
  }
}

}  // namespace

bool SelectReportSources(TReportsFormBase& mainWindow, TXmlReportInfo& info) {
  TfSelDataSource form(mainWindow, &mainWindow);
  return form.SelectReportSources(info);
}

bool SelectParentSources(TReportsFormBase& mainWindow, TXmlDataSourceRecord& rec) {
  TfSelDataSource form(mainWindow, &mainWindow);
  const AnsiString own = rec.SourceName;
  form.SelectedSources.clear();
  if (!rec.ParentSourceName.empty()) {
    size_t start = 0;
    while (start <= rec.ParentSourceName.size()) {
      size_t end = rec.ParentSourceName.find(',', start);
      if (end == AnsiString::npos) end = rec.ParentSourceName.size();
      const AnsiString name = rec.ParentSourceName.substr(start, end - start);
      if (!name.empty() && !SameText(name, own)) AppendExisting(mainWindow, form, name);
      start = end + 1;
    }
  }
  form.DataSourceTreeViewChange(form.DataSourceTreeView->currentItem());
  DropOwnLine(form, own);
  // Every later folder is shown without the source itself too (this runs
  // after the form's own handler has filled the list).
  QObject::connect(form.DataSourceTreeView, &QTreeWidget::currentItemChanged, &form,
                   [&form, own](QTreeWidgetItem*, QTreeWidgetItem*) { DropOwnLine(form, own); });
  if (form.exec() != QDialog::Accepted) return false;
  AnsiString joined;
  for (const auto& s : form.SelectedSources) {
    if (SameText(s.Name, own)) continue;  // never its own parent
    joined += (joined.empty() ? "" : ",") + s.Name;
  }
  rec.ParentSourceName = joined;
  return true;
}

bool SelectMasterSource(TReportsFormBase& mainWindow, TXmlDataSourceRecord& rec) {
  TfSelDataSource form(mainWindow, &mainWindow);
  form.SelectedSources.clear();
  if (!rec.MastSource.MastSourceName.empty()) AppendExisting(mainWindow, form, rec.MastSource.MastSourceName);
  form.DataSourceTreeViewChange(form.DataSourceTreeView->currentItem());
  if (form.exec() != QDialog::Accepted) return false;
  if (!form.SelectedSources.empty() && !SameText(form.SelectedSources.front().Name, rec.SourceName))
    rec.MastSource.MastSourceName = form.SelectedSources.front().Name;
  return true;
}

}  // namespace vr

// The master/detail link of a data source: TfMastDataSource shows the
// master source and the two key-field lists (";"-separated, the n-th
// master field paired with the n-th detail field) with buttons to pick the
// master, to pick the pairs (TfSelectMastFieldForm) and to drop the link.
//
// The detail is ordered by its link fields first and then by its own sort:
// on OK of the pair dialog the detail's own ORDER BY fields are appended to
// the detail fields. Those come from the SQL of the source's raw data set,
// read outside string literals and comments, upper-cased without touching
// the bytes of double-byte characters, table prefixes removed.
#pragma once

#include "foundation/ProjectRecords.h"
#include "foundation/forms/TVessaBaseForm.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TReportsFormBase;

// The pair text of the pair list: master + "->" + detail.
inline constexpr const char* kLinkPairMark = "->";

class TfSelectMastFieldForm : public TVessaBaseForm {
 public:
  explicit TfSelectMastFieldForm(QWidget* parent);
  ~TfSelectMastFieldForm() override;

  QListWidget* MastFieldList = nullptr;
  QListWidget* DetailFieldList = nullptr;
  QPushButton* AddLinkButton = nullptr;  // enabled while both lists have a selection
  QListWidget* LinkList = nullptr;
  QPushButton* DeleteLinkButton = nullptr;  // enabled while a pair is selected
  QPushButton* ClearLinksButton = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

  // The pair list from the two ";" lists (extra detail fields not shown).
  void ShowLinks(const AnsiString& mastFields, const AnsiString& detailFields);
  // The pairs back into the two ";" lists.
  void ReadLinks(AnsiString& mastFields, AnsiString& detailFields) const;
  void AddLinkButtonClick();
  void DeleteLinkButtonClick();
  void UpdateButtons();
};

class TfMastDataSource : public TVessaBaseForm {
 public:
  explicit TfMastDataSource(TReportsFormBase& mainWindow);
  ~TfMastDataSource() override;

  TXmlDataSourceRecord Record;  // the form's copy
  QLineEdit* MastSourceEdit = nullptr;
  QPushButton* MastSourceButton = nullptr;
  QLineEdit* MastFieldsEdit = nullptr;
  QLineEdit* DetailFieldsEdit = nullptr;
  QPushButton* LinkFieldsButton = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QPushButton* ClearLinkButton = nullptr;

  void LoadRecord(const TXmlDataSourceRecord& rec);
  void MastSourceButtonClick();
  void LinkFieldsButtonClick();
  void ClearLinkButtonClick();
  void OkButtonClick();
  void SaveRecord();

  static bool Execute(TReportsFormBase& mainWindow, TXmlDataSourceRecord& rec);

 private:
  TReportsFormBase& MainWindow_;
};

// Runs the pair dialog on rec; on OK rec's master and detail fields are the
// pairs', the detail's own sort fields appended.
void SelectLinkFields(TReportsFormBase& mainWindow, TXmlDataSourceRecord& rec);
// The detail's own sort fields (types 0 and 3 only; empty otherwise).
AnsiString GetDetailSortFields(TReportsFormBase& mainWindow, const TXmlDataSourceRecord& rec);
// The sort fields of an SQL text: its ORDER BY items, trimmed, upper-cased,
// each without its table prefix, joined with ";".
AnsiString SqlSortFields(const AnsiString& sql);

}  // namespace vr

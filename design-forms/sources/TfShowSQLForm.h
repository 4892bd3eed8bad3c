// TfShowSQLForm: the SQL text of a data source (its SourceDesc, base64
// decoded), read-only, in the syntax memo with the SQL syntax; Esc or OK
// closes it. It changes nothing.
#pragma once

#include "foundation/ProjectRecords.h"
#include "foundation/forms/TVessaBaseForm.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TSyntaxMemo;

class TfShowSQLForm : public TVessaBaseForm {
 public:
  explicit TfShowSQLForm(QWidget* parent);
  ~TfShowSQLForm() override;

  TSyntaxMemo* SQLMemo = nullptr;
  QPushButton* OkButton = nullptr;

  void ShowRecord(const TXmlDataSourceRecord& rec);
  static void Execute(QWidget* parent, const TXmlDataSourceRecord& rec);
};

}  // namespace vr

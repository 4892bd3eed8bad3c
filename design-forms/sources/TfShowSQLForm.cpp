// The read-only SQL view.
#include "design-forms/sources/TfShowSQLForm.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "design-forms/sources/DataSourceDialogTexts.h"
#include "foundation/forms/TSyntaxMemo.h"
#include "engine/TOstraLocalize.h"
#include "platform/rtl/Base64.h"
#include "platform/ui/QtText.h"

namespace vr {

// Shows the SQL of one data source in a modal window. Execute creates the form, ShowRecord puts
// the record's name in the title and its decoded text in the memo, and exec then blocks until the
// user closes it.
TfShowSQLForm::TfShowSQLForm(QWidget* parent) : TVessaBaseForm(parent) {
  setObjectName("fShowSQLForm");
  setWindowTitle(ToQString(LoadLocaleStr(kShowSQLCaptionText)));
  auto* main = new QVBoxLayout(this);
  SQLMemo = new TSyntaxMemo(this);
  SQLMemo->setObjectName("SQLMemo");
  SQLMemo->SetSyntax(kSyntaxSql);
  SQLMemo->SetReadOnly(true);
  main->addWidget(SQLMemo, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OkButton = new QPushButton(QString::fromUtf8("确定"), this);
  OkButton->setObjectName("OkButton");
  buttons->addWidget(OkButton);
  main->addLayout(buttons);
  resize(520, 360);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}

TfShowSQLForm::~TfShowSQLForm() = default;

void TfShowSQLForm::ShowRecord(const TXmlDataSourceRecord& rec) {
  setWindowTitle(ToQString(LoadLocaleStr(kShowSQLCaptionText) + "--" + rec.DisplayName));
  // Read-only mode stops the user's typing, not this assignment, so the text can be set after the
  // constructor locked the memo.
  SQLMemo->GetLines().SetText(DecodeBase64(rec.SourceDesc));
}

void TfShowSQLForm::Execute(QWidget* parent, const TXmlDataSourceRecord& rec) {
  // The form lives on the stack and exec's result is ignored, since there is nothing to write
  // back.
  TfShowSQLForm form(parent);
  form.ShowRecord(rec);
  form.exec();
}

}  // namespace vr

// The designer program's answers to the design libraries.
#include "designer-app/TReportsForm.h"

#include "designer-app/TVessaDllLoader.h"
#include "designer-app/TVessaFormVarGlobals.h"
#include "designer-app/TfWriteParamValue.h"
#include "foundation/SqlParamNames.h"
#include "hosts/TOstraReportBase.h"
#include "platform/data/TParameters.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {
QString U(const char* utf8) { return QString::fromUtf8(utf8); }
}  // namespace

TReportsForm::TReportsForm(TVessaDllLoader& loader, TVessaFormVarGlobals& globals)
    : Loader_(loader), Globals_(globals) {}

TReportsForm::~TReportsForm() = default;

void TReportsForm::EditSqlParamValues(const AnsiString& sql) {
  TStringList names;
  GetSqlParamNames(sql, &names);
  if (names.Count() == 0) return;
  TfWriteParamValue form(Project(), this);
  form.ShowForNames(&names);
}

void TReportsForm::EditParamValues(TParameters& params, const AnsiString& title) {
  if (params.Count() == 0) return;
  TfWriteParamValue form(Project(), this);
  if (!title.empty()) form.setWindowTitle(ToQString(title));
  form.ShowForParams(&params);
}

void TReportsForm::LoadCaptionTexts() {
  QString caption = U("Vessa 报表设计器");
  if (Project().XmlParser) caption += " - " + ToQString(Project().CurrProjectName);
  setWindowTitle(caption);
}

void TReportsForm::GetDataSourceFieldNames(TStringList& list, const TXmlDataSourceRecord& rec, uint8_t kind) {
  if (TOstraReportBase* host = GetReportHost()) host->GetSourceFieldNames(list, rec, kind);
}

}  // namespace vr

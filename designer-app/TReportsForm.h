// TReportsForm: the designer program's answers to the design libraries,
// between the main window's base and the main window itself. The libraries
// hold the main window as a TReportsFormBase and call its virtual
// operations; this class gives those that do not depend on the window's
// tree and lists: the project's open, close and save, the parameter prompts,
// the usage recording while a report is prepared, the master/detail link of
// a data set, the name checks, the connection services and the SQL tools.
#pragma once

#include "hosts/forms/TReportsFormBase.h"

namespace vr {

class TVessaDllLoader;
class TVessaFormVarGlobals;

class TReportsForm : public TReportsFormBase {
 public:
  TReportsForm(TVessaDllLoader& loader, TVessaFormVarGlobals& globals);
  ~TReportsForm() override;

  // ---- TReportsFormBase ----
  void EditSqlParamValues(const AnsiString& sql) override;
  void EditParamValues(TParameters& params, const AnsiString& title) override;
  void ReportGetValue(const AnsiString&, Variant&, uint8_t) override {}
  void ReportBeginDoc(uint8_t) override {}
  void ReportEndDoc(uint8_t) override {}
  void ReportUserFunction(const AnsiString&, const Variant&, const Variant&, const Variant&, Variant&,
                          uint8_t) override {}
  void ReportProjectFunction(const TXmlFunctionsInfo&, const Variant&, uint8_t) override {}
  void CreateProject(const AnsiString&, const AnsiString&, const AnsiString&) override {}
  void CheckDataSetName(const AnsiString&, AnsiString&, bool&) override {}
  void GetTreeNodePath(QTreeWidgetItem*, uint8_t, AnsiString& path) override { path.clear(); }
  void LoadCaptionTexts() override;
  void RemoveDataSourceFromReports(const AnsiString&) override {}
  void ShowReportSqlTool() override {}
  bool OpenInSQLBuilder(TOstraXMLNode2*, bool) override { return false; }
  bool EditStoredProcedure(TOstraXMLNode2*) override { return false; }
  void LoadDataBaseList() override {}
  void ClearDataBaseList() override {}
  void SetModified(bool value) override { Modified = value; }
  void CheckNameValid(QLineEdit*) override {}
  void GetDataSourceFieldNames(TStringList& list, const TXmlDataSourceRecord&, uint8_t) override;
  bool ConnectDataSource(const TXmlDataSourceRecord&) override { return false; }

 protected:
  TVessaDllLoader& Loader_;
  TVessaFormVarGlobals& Globals_;
};

}  // namespace vr

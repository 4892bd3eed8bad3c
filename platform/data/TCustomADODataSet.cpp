// Running commands over ODBC for the connection's data sets.
#include "platform/data/TCustomADODataSet.h"

#include <cctype>

#include "platform/data/OdbcSupport.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TDataSource.h"

namespace vr {

TCustomADODataSet::TCustomADODataSet(TComponent* owner) : TDataSet(owner) {}

TCustomADODataSet::~TCustomADODataSet() {
  if (connection_) connection_->UnregisterDataSet(this);
}

void TCustomADODataSet::SetConnection(TADOConnection* c) {
  if (c == connection_) return;
  Close();
  if (connection_) connection_->UnregisterDataSet(this);
  connection_ = c;
  if (connection_) connection_->RegisterDataSet(this);
}

void TCustomADODataSet::InternalOpen() { Run(true); }

void TCustomADODataSet::MasterChanged() {
  if (!MasterFields().empty()) {
    TDataSet::MasterChanged();
  } else if (Active() && State() == TDataSetState::dsBrowse) {
    Close();
    Open();
  }
}

void TCustomADODataSet::Execute() {
  if (Active()) Close();
  Run(false);
}

void TCustomADODataSet::Run(bool wantResult) {
  if (!connection_) DatabaseError("Missing Connection");
  connection_->Open();
  std::vector<TParameter*> markers;
  AnsiString sql = CommandSql(markers);
  TDataSet* master = MasterSource() && MasterFields().empty() ? MasterSource()->DataSet() : nullptr;
  if (master && master->Active()) {
    for (TParameter* p : markers) {
      if (p->Direction != pdInput && p->Direction != pdInputOutput && p->Direction != pdUnknown) continue;
      if (TField* f = master->FindField(p->Name)) {
        p->Value = f->Value();
        if (p->DataType == ftUnknown) p->DataType = f->DataType();
      }
    }
  }
  try {
    odbc::Statement st(static_cast<SQLHDBC>(connection_->Handle()));
    st.SetTimeout(CommandTimeout);
    st.SetMaxRows(MaxRecords);
    if (!wantResult && connection_->StepsThroughResults()) st.RunWhole();
    // Bound before the text is given: some drivers read the parameters'
    // directions while they rewrite a procedure call.
    st.BindParameters(markers);
    SQLRETURN rc = odbc::ExecDirect(st.Handle(), sql, connection_->TakesWideSqlText());
    st.Check(rc, "Cannot run the command");
    SQLLEN count = -1;
    SQLRowCount(st.Handle(), &count);
    rowsAffected_ = count;
    std::vector<TFieldDef> defs;
    bool gotResult = false;
    if (rc != SQL_NO_DATA) {
      for (int guard = 0; guard < 1000; ++guard) {
        if (st.ResultColumns() > 0) {
          gotResult = true;
          break;
        }
        if (!odbc::Succeeded(SQLMoreResults(st.Handle()))) break;
      }
    }
    // Rows go into the data set's columns as they are fetched.
    bool defsSet = false;
    auto add = [&](std::vector<Variant>& row) {
      if (!defsSet) {
        FieldDefs() = defs;
        defsSet = true;
      }
      AddRecord(row);
    };
    if (gotResult && wantResult) st.FetchRows(defs, MaxRecords, EnableBCD, add);
    st.SkipResults();
    st.CollectOutputs();
    if (wantResult) {
      if (!gotResult) DatabaseError("The command gives no result set");
      if (!defsSet) FieldDefs() = std::move(defs);
    }
  } catch (const EDatabaseError& e) {
    if (e.Message().rfind(ErrorName() + ": ", 0) == 0) throw;
    DatabaseError(connection_->Scrub(e.Message()));
  }
}

AnsiString CheckedObjectName(std::string_view name) {
  auto bad = [&]() -> AnsiString { throw EDatabaseError("Invalid object name: " + AnsiString(name)); };
  if (name.empty()) bad();
  size_t i = 0;
  while (i < name.size()) {
    char c = name[i];
    if (c == '"' || c == '[' || c == '`') {
      char close = c == '[' ? ']' : c;
      size_t end = name.find(close, i + 1);
      if (end == std::string_view::npos || end == i + 1) bad();
      i = end + 1;
    } else {
      size_t start = i;
      while (i < name.size()) {
        unsigned char u = static_cast<unsigned char>(name[i]);
        if (std::isalnum(u) || u == '_' || u == '$' || u == '#' || u == '@') {
          ++i;
        } else if (CharLength(name, i) > 1) {
          i += CharLength(name, i);
        } else {
          break;
        }
      }
      if (i == start) bad();
    }
    if (i < name.size()) {
      if (name[i] != '.' || i + 1 >= name.size()) bad();
      ++i;
    }
  }
  return AnsiString(name);
}

}  // namespace vr

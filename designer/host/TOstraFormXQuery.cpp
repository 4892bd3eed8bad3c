// The design-time query over other data sources. See TOstraFormXQuery.h.
#include "designer/host/TOstraFormXQuery.h"

#include <exception>
#include <vector>

#include "designer/host/TOstraQuery.h"
#include "foundation/TProjectDocument.h"
#include "platform/data/TParameters.h"

namespace vr {

// Gives the base query expanded SQL for as long as it is open. OpenCursor saves the text encoded,
// rebuilds Params from its markers, lets the project type, ask for and expand them, then runs the
// base; CloseCursor restores the text and its parameters.
TOstraFormXQuery::TOstraFormXQuery(TComponent* owner, TProjectDocument* project)
    : TOstraxQueryBase(owner), Project(project) {}

TOstraFormXQuery::~TOstraFormXQuery() {
  try {
    Close();
  } catch (...) {
  }
  ClearDataSets();
}

void TOstraFormXQuery::ParamsFromSql() {
  std::vector<AnsiString> names;
  ParseSqlParameters(SQL, names);
  // The copy must be made before the clear, as it is the one source of the kept values.
  TParameters old;
  for (int i = 0; i < Params.Count(); ++i) old.AddParameter() = Params.Items(i);
  Params.Clear();
  for (const AnsiString& name : names) {
    // A marker repeated in the SQL gets one parameter.
    if (Params.FindParam(name)) continue;
    TParameter& p = Params.AddParameter();
    if (TParameter* o = old.FindParam(name)) p = *o;
    p.Name = name;
  }
}

void TOstraFormXQuery::OpenCursor() {
  EncodedSql = GetEncodedSql();
  ParamsFromSql();
  if (Project) {
    Project->ApplyParamTypes(Params);
    Project->EditSqlParamValues(SQL);
    SQL = Project->ExpandProjectParams(SQL);
    // Expansion can change which markers remain, so Params is matched to the new text.
    ParamsFromSql();
  }
  try {
    TOstraxQueryBase::OpenCursor();
  } catch (const std::exception& e) {
    const AnsiString ran = SQL;
    SetEncodedSql(EncodedSql);
    ShowQueryRunError(Project, ran, e);
  }
}

void TOstraFormXQuery::CloseCursor() {
  TOstraxQueryBase::CloseCursor();
  SetEncodedSql(EncodedSql);
  ParamsFromSql();
  if (Project) Project->ApplyParamTypes(Params);
}

}  // namespace vr

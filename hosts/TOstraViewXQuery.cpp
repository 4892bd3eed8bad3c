// The query over a package's in-memory data sets. See TOstraViewXQuery.h.
#include "hosts/TOstraViewXQuery.h"

#include <vector>

#include "engine/TOstraLocalize.h"
#include "hosts/TReportsBase.h"
#include "platform/data/TParameters.h"

namespace vr {

namespace {
constexpr int kTextSql = 2188;         // SQL语句
constexpr int kTextErrorLabel = 2215;  // 错误：
}  // namespace

TOstraViewXQuery::TOstraViewXQuery(TComponent* owner) : TOstraxQueryBase(owner) {}

TOstraViewXQuery::~TOstraViewXQuery() {
  Close();
  ClearDataSets();
}

void TOstraViewXQuery::OpenCursor() {
  SavedSql = GetEncodedSql();
  if (Engine) {
    // The names come from the scanner that binds the markers, so every
    // marker the query binds has its parameter and no other name is asked.
    std::vector<AnsiString> names;
    ParseSqlParameters(SQL, names);
    TParameters params;
    for (const auto& name : names)
      if (!params.FindParam(name)) params.CreateParameter(name, ftString, pdInput, 0, Variant());
    Engine->ApplyParamTypes(params);
    Engine->EditParamValues(params, SourceName);
    Engine->BindSqlParams(SQL, params, *this);
  }
  try {
    TOstraxQueryBase::OpenCursor();
  } catch (const std::exception& e) {
    if (Engine)
      Engine->ShowReportError(AnsiString(),
                              LoadLocaleStr(kTextSql) + ":" + SQL + "\r\r" + LoadLocaleStr(kTextErrorLabel) + e.what(),
                              AnsiString(), true);
    if (!ReopenOnError) throw;
    SQL = BaseSQL;
    Params.Clear();
    TOstraxQueryBase::OpenCursor();
  }
}

void TOstraViewXQuery::CloseCursor() {
  TOstraxQueryBase::CloseCursor();
  SetEncodedSql(SavedSql);
  if (Engine) Engine->ApplyParamTypes(Params);
}

}  // namespace vr

// Queries.
#include "platform/data/TADOQuery.h"

namespace vr {

// Turns an SQL text with named markers into the command the base class runs. Setting the text
// rebuilds the parameter list from its markers, and each run parses the text again to pair every
// marker with its parameter by name. Between the two, parameters may change their values but must
// keep the names the text uses.
void TADOQuery::SetSQL(const AnsiString& text) {
  Close();
  sql_.SetText(text);
  if (!ParamCheck) return;
  std::vector<AnsiString> names;
  ParseSqlParameters(sql_.Text(), names);
  TParameters old;
  for (int i = 0; i < Parameters().Count(); ++i) old.AddParameter() = Parameters().Items(i);
  Parameters().Clear();
  for (const AnsiString& n : names) {
    // A name used twice gets one parameter here, while CommandSql lists that parameter once per
    // marker.
    if (Parameters().FindParam(n)) continue;
    TParameter& p = Parameters().AddParameter();
    if (TParameter* o = old.FindParam(n)) p = *o;
    p.Name = n;
  }
}

AnsiString TADOQuery::CommandSql(std::vector<TParameter*>& markers) {
  AnsiString text = Trim(sql_.Text());
  if (text.empty()) DatabaseError("The query has no SQL text");
  if (!ParamCheck) {
    for (int i = 0; i < Parameters().Count(); ++i) markers.push_back(&Parameters().Items(i));
    return text;
  }
  std::vector<AnsiString> names;
  AnsiString odbcSql = ParseSqlParameters(text, names);
  for (const AnsiString& n : names) {
    TParameter* p = Parameters().FindParam(n);
    if (!p) DatabaseError("Parameter '" + n + "' not found");
    markers.push_back(p);
  }
  return odbcSql;
}

long long TADOQuery::ExecSQL() {
  Execute();
  return RowsAffected();
}

}  // namespace vr

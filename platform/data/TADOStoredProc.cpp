// Stored procedure calls.
#include "platform/data/TADOStoredProc.h"

#include <cctype>

namespace vr {

// Builds the ODBC call escape for a procedure and lists the parameters in the order of its
// question marks, for the base class to bind. A return value comes first, then the arguments in
// list order: procedure P with a return value and two arguments gives {? = call P(?,?)}.
AnsiString TADOStoredProc::CommandSql(std::vector<TParameter*>& markers) {
  AnsiString name = ProcedureName;
  size_t semi = name.rfind(';');
  if (semi != AnsiString::npos) {
    // P;1 becomes P; a tail without digits stays on and fails the name check.
    bool digits = semi + 1 < name.size();
    for (size_t i = semi + 1; i < name.size(); ++i) digits = digits && std::isdigit(static_cast<unsigned char>(name[i]));
    if (digits) name.resize(semi);
  }
  name = CheckedObjectName(Trim(name));
  TParameter* ret = nullptr;
  std::vector<TParameter*> args;
  for (int i = 0; i < Parameters().Count(); ++i) {
    TParameter& p = Parameters().Items(i);
    if (p.Direction == pdReturnValue && !ret) ret = &p;
    else if (p.Direction != pdReturnValue) args.push_back(&p);
  }
  AnsiString sql = ret ? "{? = call " : "{call ";
  if (ret) markers.push_back(ret);
  sql += name;
  sql += '(';
  for (size_t i = 0; i < args.size(); ++i) {
    sql += i ? ",?" : "?";
    markers.push_back(args[i]);
  }
  sql += ")}";
  return sql;
}

void TADOStoredProc::ExecProc() { Execute(); }

}  // namespace vr

// Tables.
#include "platform/data/TADOTable.h"

namespace vr {

AnsiString TADOTable::CommandSql(std::vector<TParameter*>&) {
  if (Trim(TableName).empty()) DatabaseError("No table name");
  return "SELECT * FROM " + CheckedObjectName(Trim(TableName));
}

}  // namespace vr

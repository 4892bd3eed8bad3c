// The record of a data source that the design tests add to a project: an
// SQL source over the default connection with an empty statement, designed
// visually in the query builder.
#pragma once

#include "foundation/ProjectRecords.h"

namespace vr::testing {

// Named `name` (its instance and display names too).
inline TXmlDataSourceRecord DrawnSourceRecord(const char* name) {
  TXmlDataSourceRecord rec;
  InitDataSourceRecord(rec);
  rec.SourceName = rec.SourceInstanceName = rec.DisplayName = name;
  rec.Type = dstSql;
  rec.UseDataBase = kDefaultDataBaseName;
  rec.VisibleSQL = true;
  return rec;
}

}  // namespace vr::testing

// TOstraFormXQuery: the design-time data set of a data source over other
// data sources (type 3): SQL over the raw data sets of its members, each
// under the member's name, run in SQLite in memory; the project's functions
// and the engine's are callable in the SQL.
//
// It opens and closes as TOstraQuery does (see TOstraQuery.h): the SQL kept
// in Base64, parameter types from the project, the user asked for the
// values, the project parameters expanded (every other reference left as
// written), errors to the main window's error dialog with the same texts,
// the SQL restored on close. A reference left in the SQL binds the query's
// parameter of that name, made from the SQL's markers (Null until given a
// value), so an unknown name runs rather than fails.
//
// The members' data sets are the data module's; the query only refers to
// them and forgets them before it goes.
#pragma once

#include "hosts/Ostra_CommUtil.h"

namespace vr {

class TProjectDocument;

class TOstraFormXQuery : public TOstraxQueryBase {
 public:
  VR_CLASS_NAME(TOstraFormXQuery)
  TOstraFormXQuery(TComponent* owner, TProjectDocument* project);
  ~TOstraFormXQuery() override;

  TProjectDocument* Project;
  AnsiString SourceName;  // the data source's name

 protected:
  void OpenCursor() override;
  void CloseCursor() override;

 private:
  // Params made anew from the SQL's markers, keeping the values of the
  // names that stay.
  void ParamsFromSql();
};

}  // namespace vr

// TOstraQuery: the design-time data set of an SQL data source (type 0), an
// SQL text over one connection of the project's connection list.
//
// Opening, in this order: the SQL as it stands is kept in EncodedSql
// (Base64); the query's own parameters get their data types from the
// project (ApplyParamTypes); the main window asks the user for the values
// of the SQL's parameters (EditSqlParamValues); the SQL becomes the
// project-parameter expansion of itself (ExpandProjectParams: a project
// parameter's value in its place, every other reference as written, so
// "@@ROWCOUNT", "@total" and the query's own ":p" reach the driver); then
// the query runs. An error of the run goes to the main window's error
// dialog ("SQL语句错误" / "SQL语句：" + the SQL run + "\r\n" + "错误：" +
// message) and no further: the query stays closed, its SQL back as it was.
//
// Closing closes and puts the SQL with its references back from
// EncodedSql, then sets the parameters' data types again.
//
// The project document is the main window's; not owned, it outlives the
// data module that owns the query.
#pragma once

#include <exception>

#include "hosts/Ostra_CommUtil.h"

namespace vr {

class TProjectDocument;

// The error of a design-time query's run, as above, in the project's error
// dialog (nothing without a project); `ran` is the SQL that ran.
void ShowQueryRunError(TProjectDocument* project, const AnsiString& ran, const std::exception& e);

class TOstraQuery : public TOstraQueryUtil {
 public:
  VR_CLASS_NAME(TOstraQuery)
  TOstraQuery(TComponent* owner, TProjectDocument* project);
  // Closes and lets go of the connection first.
  ~TOstraQuery() override;

  TProjectDocument* Project;

 protected:
  void OpenCursor() override;
  void CloseCursor() override;
};

}  // namespace vr

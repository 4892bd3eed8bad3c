// TOstraViewXQuery: the SQL query over in-memory data sets that a report
// package's data sources run through, in the viewer and the batch tool alike:
// the raw query of a derived source (its SQL over the parent sources) and the
// query over each raw data set ("Select * From <source>").
//
// Opening fills the query's parameters from the project: the names are the
// SQL's markers as the query binds them (":name", ":"a b"" and names of
// double-byte characters; nothing inside quotes, "[...]" names or comments),
// their types and values come from the engine's project parameters, and the
// values are bound to the markers, never spliced into the text. An open that
// fails reports "SQL语句:<text>\r\r错误：<message>" to the engine's error
// handling and passes the error on; with ReopenOnError set it runs BaseSQL
// once instead, and an error of that second open reaches the caller.
// Closing restores the text the query had before it opened.
#pragma once

#include "hosts/Ostra_CommUtil.h"

namespace vr {

class TReportsBase;

class TOstraViewXQuery : public TOstraxQueryBase {
 public:
  VR_CLASS_NAME(TOstraViewXQuery)
  explicit TOstraViewXQuery(TComponent* owner = nullptr);
  ~TOstraViewXQuery() override;

  TReportsBase* Engine = nullptr;  // supplies parameter types and values; not owned
  AnsiString SourceName;           // the data source's instance name (the parameters' title)
  AnsiString SavedSql;             // the text before the last open, Base64
  bool ReopenOnError = false;
  AnsiString BaseSQL;              // the text set at creation

 protected:
  void OpenCursor() override;
  void CloseCursor() override;
};

}  // namespace vr

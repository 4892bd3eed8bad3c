// TADOQuery: an SQL text with ":name" parameters over a connection.
#pragma once

#include "platform/data/TCustomADODataSet.h"
#include "platform/rtl/TStringList.h"

namespace vr {

class TADOQuery : public TCustomADODataSet {
 public:
  VR_CLASS_NAME(TADOQuery)
  using TCustomADODataSet::TCustomADODataSet;

  const TStringList& SQL() const { return sql_; }
  // Sets the SQL text (closing the query); with ParamCheck the parameters are
  // made anew from its ":name" markers, keeping the values of names that stay.
  void SetSQL(const AnsiString& text);
  AnsiString SQLText() const { return sql_.Text(); }
  // Off: the text goes to the driver as it stands, and its "?" markers take
  // Parameters() in order (for callers that found the references themselves).
  bool ParamCheck = true;
  // The master whose current record gives the values of the input
  // parameters named like its fields; the query runs again when it moves.
  TDataSource* DataSource() const { return MasterSource(); }
  void SetDataSource(TDataSource* source) { SetMasterSource(source); }
  // Runs a statement that gives no rows; rows affected.
  long long ExecSQL();

 protected:
  AnsiString CommandSql(std::vector<TParameter*>& markers) override;

 private:
  TStringList sql_;
};

}  // namespace vr

// TxQuery: SQL over in-memory data sets.
//
// Each source data set (AddDataSet, under the name the SQL uses for it)
// becomes a table of an SQLite database in memory when the query opens; the
// SQL text then runs there and its rows become the query's records. So the
// language is SQLite's: "||" joins texts, LIMIT in place of TOP, LIKE ignores
// the case of ASCII letters, dates are "yyyy-mm-dd hh:mm:ss" texts (a
// column of a date kind reads back as a date), Booleans are 1 and 0.
//
// ":name" markers become bound parameters from Params (same rows as the
// text, no splicing). A function the SQL calls that SQLite does not know is
// offered to OnUDFCheck; when accepted, each call goes to OnUDFSolve with its
// arguments as texts.
#pragma once

#include <functional>
#include <vector>

#include "platform/data/TDataSet.h"
#include "platform/data/TParameters.h"

namespace vr {

class TxQuery : public TDataSet {
 public:
  VR_CLASS_NAME(TxQuery)
  using TDataSet::TDataSet;
  ~TxQuery() override;

  AnsiString SQL;
  TParameters Params;

  // A source data set under a table name (not owned; it must outlive the
  // query's opening).
  void AddDataSet(TDataSet* dataSet, const AnsiString& tableName);
  void ClearDataSets() { sources_.clear(); }
  int DataSetCount() const { return static_cast<int>(sources_.size()); }

  // (identifier, accept): whether a function of that name is provided.
  std::function<void(const AnsiString& identifier, bool& accept)> OnUDFCheck;
  // (identifier, arguments as texts, result).
  std::function<void(const AnsiString& identifier, const std::vector<AnsiString>& params, Variant& value)>
      OnUDFSolve;

 protected:
  void InternalOpen() override;

 private:
  struct Source {
    TDataSet* DataSet;
    AnsiString Name;
  };
  std::vector<Source> sources_;
};

}  // namespace vr

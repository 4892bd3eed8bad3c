// TvrADOQuery: an SQL text with ":name" parameters over a report's
// database connection. A parameter can take its value from a report
// expression: marked parameters are filled just before the query opens or
// runs, with placeholders while designing and the expression's value while
// a report is built. Values are always bound to the statement.
#pragma once

#include "engine/TvrVariables.h"
#include "objects/TvrADODataset.h"

namespace vr {

// Parameter data types as the record numbers them; a type outside the list
// is written as kParamTypeOther.
inline constexpr TFieldType kParamTypes[] = {ftBCD,     ftBoolean, ftCurrency, ftDate,   ftDateTime, ftInteger,
                                             ftFloat,   ftSmallint, ftString,  ftTime,   ftWord};
inline constexpr uint16_t kParamTypeOther = 11;

class TvrADOQuery : public TvrADODataset {
 public:
  VR_CLASS_NAME(TvrADOQuery)
  TvrADOQuery();
  TvrShapedDataSet<TADOQuery>& Query() { return *query_; }
  TvrVariables ParamExpressions;  // parameter name -> expression text

  // The expression mark of a parameter, by index.
  bool IsParamExpression(int index);
  void SetParamExpression(int index, bool marked);
  AnsiString GetParamExpression(int index);
  void SetParamExpressionText(int index, const AnsiString& text);
  // Gives every marked parameter its value (see the header comment). An
  // expression that fails puts its text into Memo, makes this object the
  // current view and passes the error on.
  void FillParams();

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  Variant CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                     const Variant& p3) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

 protected:
  void ApplyMaster(const AnsiString& name) override;

 private:
  // The rows of Properties (defined here, so that they reach the parts).
  static const TvrPropertyDef PropertyRows[];
  void SetSQLText(const AnsiString& text);
  bool EditParams();
  void EditSql();
  TvrShapedDataSet<TADOQuery>* query_;  // owned by the base
};

}  // namespace vr

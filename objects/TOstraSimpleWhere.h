// TOstraSimpleWhere: the query-condition object. It names a user control
// and offers the viewer ready-made conditions (" where ..." clauses) and
// sort orders ("Order By ..." clauses) for that control's data set, each
// with a caption; it stores the lists, the choices and a caption for report
// hosts.
//
// Applying the choices to a query never splices a value into SQL: every
// literal of the chosen condition (a quoted text or a number) is bound as
// a parameter, a condition clause must not carry a statement separator or a
// comment, and a sort clause may name only fields, each with ASC or DESC.
#pragma once

#include <utility>
#include <vector>

#include "objects/TOstraUserControl.h"

namespace vr {

class TADOQuery;

// The text a host runs and the values bound to its markers.
struct TvrConditionQuery {
  AnsiString Sql;
  std::vector<std::pair<AnsiString, Variant>> Params;  // marker name (without ':') -> value
};

class TOstraSimpleWhere : public TOstraUserDataControlBase {
 public:
  VR_CLASS_NAME(TOstraSimpleWhere)
  TOstraSimpleWhere();
  ~TOstraSimpleWhere() override;
  TOstraSimpleWhereClass& Data() { return *data_; }

  // The editors' results: the lists replaced (at most the room is kept);
  // the sort entries' reserved texts are cleared; the selections stay.
  void SetOrderBys(const std::vector<TOstraOrderBy>& entries);
  void SetWheres(const std::vector<TOstraWhere>& entries);

  // The data source's own SQL, one blank, the chosen condition, two blanks
  // and the chosen sort, with the condition's literals as parameters.
  // EDatabaseError for a clause that does not have the allowed form.
  TvrConditionQuery BuildQuery(const AnsiString& baseSql);
  // Runs BuildQuery over the query's SQL and binds the values; nothing
  // changes when neither a condition nor a sort is chosen.
  void ApplyTo(TADOQuery& query);

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

 private:
  void EditList(const char* property);
  // The rows of Properties (defined here, so that they reach the parts).
  static const TvrPropertyDef PropertyRows[];
  std::unique_ptr<TOstraSimpleWhereClass> data_;
};

}  // namespace vr

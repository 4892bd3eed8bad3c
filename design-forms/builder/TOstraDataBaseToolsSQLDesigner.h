// The SQL builder's two database-tools objects (what the field chooser and
// the expression editor ask for table and column names, through the
// globals' slot):
//   TOstraDataBaseToolsSQLDesigner   the tables and views of the builder's
//                                    connection, from its schema cache;
//   TOstraDataBaseToolsSQLDesigner2  the table windows placed on the design
//                                    area, by alias.
#pragma once

#include "design-forms/sources/DataSourceDialogTexts.h"
#include "foundation/TVessaFormBaseVarGlobals.h"
#include "platform/rtl/TStringList.h"

namespace vr {

class TfProgressForm;
class TOstraDataBase;
class TOstraQBArea;

inline constexpr int kLoadingSchemaText = 2244;  // the progress window's message
// (its button shows kHideText)

class TOstraDataBaseToolsSQLDesigner : public TOstraDataBaseTools {
 public:
  VR_CLASS_NAME(TOstraDataBaseToolsSQLDesigner)
  TOstraDataBase* Connection = nullptr;  // the builder's; not owned
  TfProgressForm* Progress = nullptr;    // the host's progress window; not owned

  void Clear() override { Names.Clear(); }
  // Loads the connection's tables and views (system tables left out) inside
  // the progress window, ignoring every error, and gives a copy. Without a
  // progress window nothing is loaded and list ends up empty.
  void GetTableNames(TStringList& list) override;
  // The schema cache's columns of the table, sorted without regard to case,
  // each once.
  void GetFieldNames(const AnsiString& tableName, TStringList& list) override;

  TStringList Names;
};

class TOstraDataBaseToolsSQLDesigner2 : public TOstraDataBaseTools {
 public:
  VR_CLASS_NAME(TOstraDataBaseToolsSQLDesigner2)
  explicit TOstraDataBaseToolsSQLDesigner2(TOstraQBArea* area = nullptr) : Area(area) {}
  TOstraQBArea* Area;  // not owned
  // The aliases of the area's table windows, sorted.
  void GetTableNames(TStringList& list) override;
  // The column list of the window with that alias, sorted ("*" included).
  void GetFieldNames(const AnsiString& alias, TStringList& list) override;
};

// Sorts without regard to case and drops later names equal to an earlier
// one in any case.
void SortNamesOnce(TStringList& list);

}  // namespace vr

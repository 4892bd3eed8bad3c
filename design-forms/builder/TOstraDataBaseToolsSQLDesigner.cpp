// The SQL builder's database-tools objects.
#include "design-forms/builder/TOstraDataBaseToolsSQLDesigner.h"

#include <algorithm>

#include "design-forms/builder/TOstraQBArea.h"
#include "design-forms/builder/TOstraSchemaCache.h"
#include "foundation/TOstraDataBase.h"
#include "engine/TOstraLocalize.h"
#include "foundation/TfProgressForm.h"

namespace vr {

// Answers requests for table and column names from two sources: a database connection, read
// through the schema cache, or the table windows on a design area. The connection's table names
// are loaded by a work procedure run in the progress window and gathered in Names before they are
// copied out; the other lists are built directly and pass through the sort here. The sort is
// stable, so of names equal but for case the first given stays: "b", "A", "a" gives "A", "b".
void SortNamesOnce(TStringList& list) {
  std::vector<AnsiString> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]);
  std::stable_sort(names.begin(), names.end(),
                   [](const AnsiString& a, const AnsiString& b) { return CompareText(a, b) < 0; });
  list.Clear();
  for (size_t i = 0; i < names.size(); ++i)
    if (i == 0 || !SameText(names[i], names[i - 1])) list.Add(names[i]);
}

void TOstraDataBaseToolsSQLDesigner::GetTableNames(TStringList& list) {
  // Cleared before the test below, so a call that can't load gives an empty list and not the
  // previous names.
  Names.Clear();
  if (Progress && Connection && !Progress->Running) {
    Progress->Label1 = LoadLocaleStr(kLoadingSchemaText);
    Progress->Button1 = LoadLocaleStr(kHideText);
    Progress->SetWorkProc([this](TfProgressForm& form) {
      try {
        LoadTableNames(*Connection, Names, false);
      } catch (const std::exception&) {
        // The table list stays as far as it came; the builder goes on.
      }
      form.SetModalResult(mrOk);
    });
    Progress->Execute();
    // Takes the procedure, which holds this object's pointer, back out of the host's window once
    // the run is over.
    Progress->SetWorkProc(nullptr);
  }
  list.Assign(Names);
}

void TOstraDataBaseToolsSQLDesigner::GetFieldNames(const AnsiString& tableName, TStringList& list) {
  list.Clear();
  if (!Connection) return;
  LoadColumnNames(*Connection, tableName, list);
  SortNamesOnce(list);
}

void TOstraDataBaseToolsSQLDesigner2::GetTableNames(TStringList& list) {
  list.Clear();
  if (!Area) return;
  for (TOstraQBTable* t : Area->Tables()) list.Add(t->TableAlias);
  SortNamesOnce(list);
}

// An alias without a window, or a missing area, gives an empty list.
void TOstraDataBaseToolsSQLDesigner2::GetFieldNames(const AnsiString& alias, TStringList& list) {
  list.Clear();
  TOstraQBTable* t = Area ? Area->FindTable(alias) : nullptr;
  if (!t) return;
  for (int i = 0; i < t->Columns->count(); ++i) list.Add(t->Columns->RowText(i));
  SortNamesOnce(list);
}

}  // namespace vr

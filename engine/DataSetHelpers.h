// The engine's small data-set helpers: blob fields, field names, bookmarks,
// field definitions and data sources by name, the default data set of a
// field name, engine data sources by name, and the "dataset.field" lookups.
#pragma once

#include <memory>

#include "engine/TvrDataset.h"
#include "platform/data/TDataSet.h"

namespace vr {

class TDataSource;
class TStringList;
class TvrReport;

// ---- blob fields --------------------------------------------------------

// A destination that takes a blob field's bytes by assignment (a picture,
// for one; a string list is handled directly).
class TBlobAssignable {
 public:
  virtual ~TBlobAssignable() = default;
  virtual void AssignBlob(const AnsiString& bytes) = 0;
};

// True for a field whose type is blob, memo, graphic, formatted memo, one
// of the two OLE kinds or typed binary.
bool IsBlobField(const TField* field);
// A string list or a TBlobAssignable takes the field by assignment; a stream
// receives the field's bytes and is rewound to 0; anything else is left alone.
void AssignBlobField(const TField* field, TObject* dest);

// ---- field names and bookmarks -------------------------------------------

// Opens the data set when needed and replaces the list by its field names,
// sorted. Any error leaves the list as it was.
void GetDataSetFieldNames(TDataSet* dataSet, TStringList& list);
TBookmark GetBookmark(TDataSet* dataSet);
void GotoBookmark(TDataSet* dataSet, const TBookmark& b);
void FreeBookmark(TDataSet* dataSet, TBookmark& b);
bool BookmarksEqual(TDataSet* dataSet, const TBookmark& a, const TBookmark& b);

// ---- lookups ------------------------------------------------------------------

// The field definition named without regard to case, or nothing.
const TFieldDef* vrFindFieldDef(TDataSet* dataSet, std::string_view name);
// The name of the data set behind the source, as "Owner.Name" when another
// owner holds it; "" when the source or its data set is missing.
AnsiString vrGetDataSetName(TComponent* owner, TDataSource* source);
// The first data source of the owner that shows the data set, or nothing.
TDataSource* vrFindDataSource(TComponent* owner, TDataSet* dataSet);

// ---- engine data sources --------------------------------------------------

// The data set that a field name without a data set refers to: the data set
// of the current report, or of the current page's data band of the current
// band's group; nothing unless that source walks a data set.
TDataSet* GetDefaultDataSet();
// A component that a report's data reference names: through the report
// owner's lookup, else (an unqualified name) on the dialog host form, where
// the report's own database objects keep their data sets.
TComponent* FindReportDataComponent(TvrReport* report, const AnsiString& name);
// The data source of a name, initialised. A name starting with a digit 1 to
// 9 makes a virtual source of that many records (EConvertError when the name
// is not a whole number), owned by `virtualSource`, and sets isVirtual.
// Otherwise the component of that path from the current report's owner
// (EInvalidCast when it is not a data source), or nothing; isVirtual is then
// left as it was.
TvrDataset* GetDataSetByName(const AnsiString& name, bool& isVirtual, std::unique_ptr<TvrDataset>& virtualSource);

// ---- "dataset.field" lookups ----------------------------------------------

// Resolves "field", "dataset.field", "form.dataset.field" or
// "form.module.dataset.field" (a double-quoted last part may hold dots). An
// unknown field gives an empty field name with the data set still set. A
// path component that is an engine data source stands for the data set it
// walks.
void FindDataSetField(const AnsiString& path, TDataSet*& dataSet, AnsiString& fieldName);
// The data set of a "dataset", "form.dataset" or "form.module.dataset" name,
// looked up as FindDataSetField does but not opened; none when not found.
// A failing lookup raises as FindComponentByPath does.
TDataSet* FindDataSetByName(const AnsiString& name);
// The name when the data set (opened first) has such a field; "" otherwise.
AnsiString FindFieldName(TDataSet* dataSet, const AnsiString& name);
// The field's value for expressions: its display text when it has a text
// handler or is a large integer; Null becomes "" for text kinds, False for
// Booleans and 0 for the rest.
void GetFieldValue(TField* field, Variant& value);
// Whether the data field named by a "dataset.field" path holds Null: true
// when no data set results; a data set without that field raises its
// "field not found" error.
bool IsFieldNull(const AnsiString& path);

}  // namespace vr

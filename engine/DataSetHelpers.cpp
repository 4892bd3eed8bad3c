// Data-set helpers of the engine.
#include "engine/DataSetHelpers.h"

#include "engine/TvrGlobals.h"

#include "engine/TvrPage.h"
#include "engine/EngineState.h"
#include "engine/EngineUtils.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrReportLink.h"
#include "platform/data/TDataSource.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/TextHelpers.h"

namespace vr {

bool IsBlobField(const TField* field) {
  if (!field) return false;
  switch (field->DataType()) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary:
      return true;
    default:
      return false;
  }
}

namespace {
// A string value is taken as its raw bytes, and other values go through AsString. Null gives "",
// so a Null field empties a string list instead of leaving its old text.
AnsiString FieldBytes(const TField* field) {
  if (field->IsNull()) return AnsiString();
  Variant v = field->Value();
  return v.IsString() ? v.RawString() : field->AsString();
}
}  // namespace

// The first matching kind of destination wins. The stream branch leaves the copying to the field
// and then rewinds, so that a reader starts at the first byte.
void AssignBlobField(const TField* field, TObject* dest) {
  if (!field || !dest) return;
  if (auto* list = dynamic_cast<TStringList*>(dest)) {
    list->SetText(FieldBytes(field));
  } else if (auto* target = dynamic_cast<TBlobAssignable*>(dest)) {
    target->AssignBlob(FieldBytes(field));
  } else if (auto* stream = dynamic_cast<TStream*>(dest)) {
    field->SaveToStream(*stream);
    stream->SetPosition(0);
  }
}

void GetDataSetFieldNames(TDataSet* dataSet, TStringList& list) {
  if (!dataSet) return;
  try {
    if (!dataSet->Active()) dataSet->Open();
    // Names are gathered and sorted in a local list, so a failure partway cannot leave the
    // caller's list half filled. A data set opened here stays open.
    TStringList names;
    dataSet->GetFieldNames(names);
    names.Sort();
    list.Assign(names);
  } catch (const std::exception&) {
    // A data set that does not open gives no names; the list stays.
  }
}

TBookmark GetBookmark(TDataSet* dataSet) { return dataSet ? dataSet->GetBookmark() : TBookmark{}; }
// Needs a data set, unlike GetBookmark, which answers an empty bookmark when there is none.
void GotoBookmark(TDataSet* dataSet, const TBookmark& b) { dataSet->GotoBookmark(b); }
void FreeBookmark(TDataSet*, TBookmark& b) { b = TBookmark{}; }
// Without a data set the answer is false, even for two identical bookmarks.
bool BookmarksEqual(TDataSet* dataSet, const TBookmark& a, const TBookmark& b) {
  return dataSet && dataSet->CompareBookmarks(a, b) == 0;
}

const TFieldDef* vrFindFieldDef(TDataSet* dataSet, std::string_view name) {
  if (!dataSet) return nullptr;
  for (const TFieldDef& d : dataSet->FieldDefs())
    if (SameText(d.Name, name)) return &d;
  return nullptr;
}

AnsiString vrGetDataSetName(TComponent* owner, TDataSource* source) {
  if (!source || !source->DataSet()) return AnsiString();
  TDataSet* ds = source->DataSet();
  // A data set Orders owned by Module1 is "Module1.Orders" when asked for with Form1, but plain
  // "Orders" when asked for with Module1 or when it has no owner.
  if (ds->Owner() && ds->Owner() != owner) return ds->Owner()->Name() + "." + ds->Name();
  return ds->Name();
}

// A null dataSet matches the first source that is bound to no data set.
TDataSource* vrFindDataSource(TComponent* owner, TDataSet* dataSet) {
  if (!owner) return nullptr;
  for (TComponent* c : owner->ComponentList())
    if (auto* s = dynamic_cast<TDataSource*>(c); s && s->DataSet() == dataSet) return s;
  return nullptr;
}

// ---- engine data sources ------------------------------------------------

TComponent* FindReportDataComponent(TvrReport* report, const AnsiString& name) {
  TComponent* c = FindComponentByPath(report ? ReportLinkOf(report)->Component().Owner() : nullptr, name);
  // The data sets of a report's own database objects live on the dialog
  // host form.
  if (!c && name.find('.') == AnsiString::npos) c = EngineGlobals().DialogHostForm().FindComponent(name);
  return c;
}

// Starts from the report's data set and lets the current band's group replace it. The current page
// matters only through its type, and having no current page counts as a report page.
TDataSet* GetDefaultDataSet() {
  TvrEngineState& st = Engine();
  TvrDataset* source = st.CurReport ? ReportLinkOf(st.CurReport)->ReportDataset() : nullptr;
  // A band of a report page (only report pages have run-time bands) takes
  // the data set of its group's data band (TvrBandLink::GroupDataSource).
  if (TvrBand* band = st.CurBand; band && (!st.CurPage || st.CurPage->PageType == ptReportPage))
    source = BandLinkOf(band)->GroupDataSource(source);
  // The cast also turns a missing source, or one that is not a TvrDBDataSet, into "no data set".
  auto* db = dynamic_cast<TvrDBDataSet*>(source);
  if (!db) return nullptr;
  try {
    return db->GetDataSet();
  } catch (const EDatabaseError&) {
    return nullptr;  // an adapter bound to nothing has no data set
  }
}

TvrDataset* GetDataSetByName(const AnsiString& name, bool& isVirtual, std::unique_ptr<TvrDataset>& virtualSource) {
  TvrDataset* result = nullptr;
  // Only the first character decides: "12" makes a source of 12 records, while "0" is looked up as
  // a component name. "5x" raises in StrToInt before virtualSource or isVirtual is touched.
  if (!name.empty() && name[0] >= '1' && name[0] <= '9') {
    int count = StrToInt(name);  // EConvertError when not a whole number
    auto user = std::make_unique<TvrUserDataset>();
    user->RangeEnd = reCount;
    user->RangeEndCount = count;
    // The caller's pointer takes ownership and frees any source it held before; the returned
    // pointer is valid only as long as virtualSource keeps this one.
    virtualSource = std::move(user);
    result = virtualSource.get();
    isVirtual = true;
  } else {
    TvrReport* report = Engine().CurReport;
    TComponent* c = FindReportDataComponent(report, name);
    if (c) {
      result = dynamic_cast<TvrDataset*>(c);
      if (!result) throw EInvalidCast("Invalid class typecast");
    }
  }
  // Virtual and named sources are both initialised here, so a named source is initialised again on
  // each lookup.
  if (result) result->Init();
  return result;
}

// ---- "dataset.field" lookups ----------------------------------------------

namespace {

// The data set a path component stands for.
TDataSet* AsDataSet(TComponent* c) {
  // A null component fails both casts and gives null, so callers pass lookup results on unchecked.
  if (auto* ds = dynamic_cast<TDataSet*>(c)) return ds;
  if (auto* db = dynamic_cast<TvrDBDataSet*>(c)) {
    try {
      return db->GetDataSet();
    } catch (const EDatabaseError&) {
      return nullptr;
    }
  }
  return nullptr;
}

TComponent* FindForm(const AnsiString& name) {
  auto& hook = OstraHackGlobals().FindComponentHook;
  // An installed hook replaces the global lookup entirely: when it finds nothing,
  // FindGlobalComponent is not tried. The text it may write to scratch is dropped.
  if (hook) {
    AnsiString scratch;
    return hook(name, scratch);
  }
  return FindGlobalComponent(name);
}

}  // namespace

namespace {

// A path split at its dots, leaving double-byte characters whole; from a
// double quote on, the rest is one part.
std::vector<AnsiString> SplitPath(const AnsiString& path) {
  std::vector<AnsiString> parts;
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    // Form1.Orders."Unit.Price" gives Form1, Orders and "Unit.Price" with its quotes still on;
    // FindDataSetField strips them.
    if (path[i] == '"') break;
    if (CharLength(path, i) > 1) {
      i += CharLength(path, i) - 1;
      continue;
    }
    if (path[i] == '.') {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  // The tail is added even when empty, so there is at least one part and size() - 1 in
  // FindDataSetField cannot wrap.
  parts.push_back(path.substr(start));
  return parts;
}

// The data set that the first `count` parts name ("dataset", "form.dataset",
// "form.module.dataset"), found without opening it; false when the form is
// not there (the data set is then left as it was).
bool DataSetOfParts(const std::vector<AnsiString>& parts, size_t count, TDataSet*& dataSet) {
  // True means the lookup got as far as the data set, not that one was found: dataSet may have
  // been set to null.
  switch (count) {
    case 1:
      dataSet = AsDataSet(FindReportDataComponent(Engine().CurReport, parts[0]));
      return true;
    case 2:
      if (TComponent* form = FindForm(parts[0])) {
        dataSet = AsDataSet(FindComponentByPath(form, parts[1]));
        return true;
      }
      return false;
    case 3:
      if (TComponent* form = FindForm(parts[0])) {
        TComponent* module = form->FindComponent(parts[1]);
        dataSet = AsDataSet(FindComponentByPath(module, parts[2]));
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace

// dataSet is input as well as output: a name without dots is looked up in the data set the caller
// passed. "Form1.Orders.Price" has two dots, so its first two parts name the data set and parts[2]
// the field.
void FindDataSetField(const AnsiString& path, TDataSet*& dataSet, AnsiString& fieldName) {
  fieldName.clear();
  const std::vector<AnsiString> parts = SplitPath(path);
  const size_t dots = parts.size() - 1;
  if (dots == 0) {
    if (dataSet) fieldName = FindFieldName(dataSet, StripQuotes(path));
  } else if (DataSetOfParts(parts, dots, dataSet)) {  // more than three dots: nothing changes
    fieldName = FindFieldName(dataSet, StripQuotes(parts[dots]));
  }
}

TDataSet* FindDataSetByName(const AnsiString& name) {
  const std::vector<AnsiString> parts = SplitPath(name);
  TDataSet* dataSet = nullptr;
  // The result can be ignored because dataSet starts null and stays so when the lookup fails. All
  // parts name the data set here, so four or more find nothing.
  DataSetOfParts(parts, parts.size(), dataSet);
  return dataSet;
}

AnsiString FindFieldName(TDataSet* dataSet, const AnsiString& name) {
  if (!dataSet) return AnsiString();
  if (!dataSet->Active()) dataSet->Open();
  // Returns the name as the caller spelled it, not as the data set does.
  return dataSet->FindField(name) ? name : AnsiString();
}

// The field must belong to a data set, which is opened if needed and left open.
void GetFieldValue(TField* field, Variant& value) {
  TDataSet* ds = field->DataSet();
  if (!ds->Active()) ds->Open();
  if (field->OnGetText || field->DataType() == ftLargeint) {
    value = Variant(field->DisplayText());
  } else {
    value = field->Value();
  }
  // The replacement follows the field's declared type, since a Null value carries none of its own.
  if (value.IsNullOrEmpty()) {
    if (IsTextFieldType(field->DataType())) value = Variant(AnsiString());
    else if (field->DataType() == ftBoolean) value = Variant(false);
    else value = Variant(0);
  }
}

bool IsFieldNull(const AnsiString& path) {
  TDataSet* ds = nullptr;
  AnsiString field;
  FindDataSetField(path, ds, field);
  // An unqualified name ends here with true, because ds starts null and no default data set is
  // filled in.
  if (!ds) return true;
  // With an empty field name, the text after the last dot goes to FieldByName, so that its error
  // can name the field that was asked for.
  return ds->FieldByName(field.empty() ? path.substr(path.rfind('.') + 1) : field)->IsNull();
}

}  // namespace vr

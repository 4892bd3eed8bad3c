// TvrDataDictionary.
#include "engine/TvrDataDictionary.h"

#include <algorithm>

#include "engine/DataSetHelpers.h"
#include "engine/EngineContext.h"
#include "engine/EngineState.h"
#include "engine/ReportNames.h"
#include "engine/EngineUtils.h"
#include "engine/StreamRecords.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrParser.h"
#include "engine/TvrReportLink.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"

namespace vr {

namespace {

// Keeps a report's variables and the aliases of its data sets, fields and data sources, loads and
// saves them, and turns names into field values. IsVariable resolves a name and caches the data
// set and field behind it; FindField, GetCachedFieldValue and GetValue read that cache, so a data
// set field gives its value only after IsVariable has accepted the name. Alias lists hold the real
// name as key and the alias as value, and an empty alias hides the entry from the designer lists.
// Among the variables, a name with a leading space is a category that heads the names after it.
void ReadList(TStream& s, TvrVariables& list) {
  int32_t count = s.ReadI32();
  // Each entry takes at least six bytes (two empty string records).
  if (count < 0 || count > kMaxDictionaryEntries || static_cast<int64_t>(count) * 6 > s.Remaining())
    throw EReadError("Corrupt dictionary record: " + IntToStr(count) + " entries");
  for (int32_t i = 0; i < count; ++i) {
    AnsiString name = ReadString(s);
    AnsiString value = ReadString(s);
    list.SetVariable(name, Variant(value));
  }
}

// Mirrors ReadList: a count, then name and value pairs. Values go out as text, so a Null or empty
// one comes back as an empty string and a number as its text.
void WriteList(TStream& s, const TvrVariables& list) {
  s.WriteI32(list.Count());
  for (int i = 0; i < list.Count(); ++i) {
    WriteString(s, list.GetName(i));
    Variant v = list.GetValue(i);
    WriteString(s, v.IsNullOrEmpty() ? AnsiString() : v.AsString());
  }
}

// One length byte and then the characters, so at most 255 of them; only the old form stores texts
// this way.
AnsiString ShortString(TStream& s) { return s.ReadBytes(s.ReadU8()); }

// Whether a data set of that name can be found from the current report.
bool DataSetExists(const AnsiString& name) {
  // The lookups take a path to a field, so a made-up field "x" is added; without a resolver only
  // the data set that comes back counts.
  auto& r = TvrDataDictionary::FieldResolver();
  TDataSet* ds = nullptr;
  AnsiString field;
  if (r) return r(name + ".x", ds, field) && ds;
  try {
    FindDataSetField(name + ".x", ds, field);
  } catch (const std::exception&) {
    return false;
  }
  return ds != nullptr;
}

AnsiString ValueText(const TvrVariables& list, int i) {
  Variant v = list.GetValue(i);
  return v.IsNullOrEmpty() ? AnsiString() : v.AsString();
}

}  // namespace

// Asks each data set an entry holds to tell when it is freed, and then
// empties the whole cache: a data set made later may take the freed one's
// address, and an entry kept would read that one's fields (or freed memory).
class TvrDataDictionary::TFreeWatch : public TComponent {
 public:
  explicit TFreeWatch(TvrDataDictionary& owner) : owner_(owner) {}
  void Add(TComponent* c) {
    // A data set shared by many entries is watched once, which lets Forget and Notification treat
    // the list as free of duplicates.
    if (!c || std::find(watched_.begin(), watched_.end(), c) != watched_.end()) return;
    watched_.push_back(c);
    FreeNotification(c);
  }
  void Forget() {
    // The list is moved into a temporary first, so the loop runs over its own copy and watched_ is
    // not in use while notifications are taken off.
    for (TComponent* c : std::vector<TComponent*>(std::move(watched_))) RemoveFreeNotification(c);
    watched_.clear();
  }

 protected:
  void Notification(TComponent* c, TOperation op) override {
    if (op != TOperation::opRemove || std::find(watched_.begin(), watched_.end(), c) == watched_.end()) return;
    // Has to go before ClearCache, whose call of Forget would otherwise take off a notification
    // from the component being freed.
    std::erase(watched_, c);  // its notification is taken off already
    owner_.ClearCache();
  }

 private:
  TvrDataDictionary& owner_;
  std::vector<TComponent*> watched_;
};

TvrDataDictionary::TvrDataDictionary() : watch_(std::make_unique<TFreeWatch>(*this)) {}
// Clearing the cache here takes back the free notifications while the watch object and the lists
// it refers to still exist.
TvrDataDictionary::~TvrDataDictionary() { ClearCache(); }

// What names stand for depends on the variables: they go with them.
void TvrDataDictionary::Clear() {
  Variables.Clear();
  FieldAliases.Clear();
  DataSourceAliases.Clear();
  ClearCache();
}

void TvrDataDictionary::ClearCache() {
  cache_.clear();
  spelled_.clear();
  watch_->Forget();
}

void TvrDataDictionary::Watch(const CacheEntry& e) {
  watch_->Add(e.DataSet);
  // From is the default data set a bare field name was found from. It is compared by address
  // later, so it must be watched as well as the set that holds the field.
  watch_->Add(const_cast<TDataSet*>(e.From));
}

void TvrDataDictionary::LoadFromStream(TStream& s) {
  Clear();
  try {
    uint16_t marker = s.ReadU16();
    if (marker == kDictionaryMarker || marker == kDictionaryMarkerClean) {
      ReadList(s, Variables);
      ReadList(s, FieldAliases);
      ReadList(s, DataSourceAliases);
    } else {
      // The old form has no marker: the two bytes just read are the low half of its entry count
      // and must be read again.
      s.Seek(-2, TSeekOrigin::soCurrent);
      LoadOldForm(s);
    }
    // When the first name is no category, the list uses the opposite convention, with the space on
    // the variables. Each name is then flipped: "Sales", " Total" becomes " Sales", "Total".
    if (Variables.Count() > 0 && !IsCategory(Variables.GetName(0)))
      for (int i = 0; i < Variables.Count(); ++i) {
        AnsiString n = Variables.GetName(i);
        Variables.SetName(i, IsCategory(n) ? n.substr(1) : " " + n);
      }
    if (marker == kDictionaryMarkerClean) {
      // Runs backwards so that a deletion does not shift the indexes still to be visited. A hidden
      // entry is dropped only if its data set cannot be found; a name without a dot is itself the
      // data set name.
      for (int i = FieldAliases.Count() - 1; i >= 0; --i) {
        if (!ValueText(FieldAliases, i).empty()) continue;
        AnsiString name = FieldAliases.GetName(i);
        AnsiString dataSet = name.substr(0, name.find('.'));
        if (!DataSetExists(dataSet)) FieldAliases.Delete(i);
      }
      for (int i = DataSourceAliases.Count() - 1; i >= 0; --i)
        if (ValueText(DataSourceAliases, i).empty()) DataSourceAliases.Delete(i);
    }
  } catch (...) {
    // A stream that fails halfway leaves an empty dictionary, not a mix of loaded and absent
    // lists.
    Clear();
    throw;
  }
}

void TvrDataDictionary::LoadOldForm(TStream& s) {
  int32_t count = s.ReadI32();
  // An entry takes at least eight bytes: type, number and three empty texts.
  if (count < 0 || count > kMaxDictionaryEntries || static_cast<int64_t>(count) * 8 > s.Remaining())
    throw EReadError("Corrupt dictionary record: " + IntToStr(count) + " entries");
  // Values are collected here first, because the entries come in their own order while the memo
  // after them gives the order and the categories to show.
  TvrVariables kept;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t type = s.ReadU8();
    int32_t number = s.ReadI32();
    AnsiString dataSet = ShortString(s);
    AnsiString field = ShortString(s);
    AnsiString var = ShortString(s);
    AnsiString value;
    // Type 1 is a data set field, written as Orders."Price" so that a dot or space inside the
    // field name does not split it. Type 2 is a system variable by number, where number 1 takes
    // the text stored in the field slot. A number out of range or another type leaves the value
    // empty.
    if (type == 1) {
      value = dataSet + ".\"" + field + "\"";
    } else if (type == 2) {
      if (number == 1) value = field;
      else if (number >= 0 && number < kSystemVariableCount) value = SystemVariableNames[number];
    }
    kept.SetVariable(" " + var, Variant(value));
  }
  TStringList order;
  ReadTemplateMemo(s, order);
  for (int i = 0; i < order.Count(); ++i) {
    const AnsiString& line = order[i];
    // In this form the leading space marks a variable, as in the keys of `kept`, so the lines
    // without it are categories and get no value. LoadFromStream flips the names afterwards,
    // provided the first line is a category.
    if (!IsCategory(line)) Variables.SetVariable(line, Variant(AnsiString()));
    else Variables.SetVariable(line, kept.GetVariable(line));
  }
}

void TvrDataDictionary::SaveToStream(TStream& s) const {
  // Writes the plain marker, so loading keeps the hidden aliases; under the other marker they are
  // subject to removal.
  s.WriteU16(kDictionaryMarker);
  WriteList(s, Variables);
  WriteList(s, FieldAliases);
  WriteList(s, DataSourceAliases);
}

void TvrDataDictionary::LoadFromFile(const AnsiString& fileName) {
  TMemoryStream m;
  m.LoadFromFile(fileName);
  // Skips the byte that SaveToFile puts before the stream form; LoadFromStream would otherwise
  // read it as part of the marker.
  m.ReadU8();  // version, ignored
  LoadFromStream(m);
}

void TvrDataDictionary::SaveToFile(const AnsiString& fileName) const {
  SaveFileAtomically(fileName, [this](TStream& s) {
    s.WriteU8(kDictionaryFileVersion);
    SaveToStream(s);
  });
}

void TvrDataDictionary::GetCategoryList(TStringList& list) const {
  list.Clear();
  for (int i = 0; i < Variables.Count(); ++i) {
    AnsiString n = Variables.GetName(i);
    if (IsCategory(n)) list.Add(n.substr(1));
  }
}

void TvrDataDictionary::GetCategoryVars(const AnsiString& category, TStringList& list) const {
  list.Clear();
  int i = Variables.IndexOf(" " + category);
  if (i < 0) return;
  // Variables belong to a category by position alone: with " Sales", "Total", "Tax", " Dates", the
  // category Sales gives Total and Tax. Reordering the list therefore moves variables between
  // categories.
  for (++i; i < Variables.Count(); ++i) {
    AnsiString n = Variables.GetName(i);
    if (n.empty() || IsCategory(n)) break;
    list.Add(n);
  }
}

bool TvrDataDictionary::DataSetEnabled(const AnsiString& name) const {
  for (int i = 0; i < DisabledDataSets.Count(); ++i) {
    const AnsiString& e = DisabledDataSets[i];
    if (!e.empty() && e.back() == '*') {
      // An entry ending in * disables by prefix and minds case: "Tmp*" stops "TmpOrders" but not
      // "tmpOrders". An entry of * alone disables every name. Entries without the star ignore
      // case.
      if (name.compare(0, e.size() - 1, e, 0, e.size() - 1) == 0) return false;
    } else if (SameText(e, name)) {
      return false;
    }
  }
  return true;
}

// Searches the values and returns the key of the first match, ignoring case. A name that is
// nobody's alias comes back unchanged, so callers can pass real names too.
static AnsiString RealName(const TvrVariables& list, const AnsiString& alias) {
  for (int i = 0; i < list.Count(); ++i)
    if (SameText(ValueText(list, i), alias)) return list.GetName(i);
  return alias;
}

AnsiString TvrDataDictionary::RealDataSetName(const AnsiString& alias) const { return RealName(FieldAliases, alias); }

AnsiString TvrDataDictionary::RealDataSourceName(const AnsiString& alias) const {
  return RealName(DataSourceAliases, alias);
}

namespace {
TDataSet* FindDictionaryDataSet(const AnsiString& name) {
  auto& r = TvrDataDictionary::FieldResolver();
  TDataSet* ds = nullptr;
  AnsiString field;
  // An installed resolver has the final say; neither the engine's lookup nor the dialog pages are
  // tried after it.
  if (r) return r(name + ".x", ds, field) ? ds : nullptr;
  // Found, not opened: the designer lists fields without opening anything.
  try {
    ds = FindDataSetByName(name);
  } catch (const std::exception&) {
    ds = nullptr;
  }
  // The data sets of the report's dialog pages, by the dialog host form's
  // name ("ReportForm._Orders"), as user controls name them.
  TComponent& host = EngineGlobals().DialogHostForm();
  const size_t dot = name.find('.');
  if (!ds && dot != AnsiString::npos && SameText(name.substr(0, dot), host.Name())) {
    try {
      TComponent* c = FindComponentByPath(&host, name.substr(dot + 1));
      ds = dynamic_cast<TDataSet*>(c);
      // An engine data source stands for the set it walks. GetDataSet throws when it has none, and
      // the handler below then leaves the result null.
      if (auto* engineSet = dynamic_cast<TvrDBDataSet*>(c)) ds = engineSet->GetDataSet();
    } catch (const std::exception&) {
    }
  }
  return ds;
}
}  // namespace

void TvrDataDictionary::GetFieldList(const AnsiString& dataSet, TStringList& list, bool openFirst) const {
  list.Clear();
  AnsiString name = dataSet;
  TDataSet* ds = name.empty() ? nullptr : FindDictionaryDataSet(name);
  // The name is tried as a real one first and as an alias second, so a real data set wins over an
  // alias spelled the same. From here on `name` is the real name, which the alias keys below need.
  if (!ds && !name.empty()) {
    name = RealDataSetName(dataSet);
    ds = FindDictionaryDataSet(name);
  }
  if (!ds) return;
  if (openFirst && !ds->Active()) {
    // A set that will not open is no error here: the field definitions below serve instead.
    try {
      ds->Open();
    } catch (const std::exception&) {
    }
  }
  std::vector<AnsiString> fields;
  if (ds->Active())
    for (int i = 0; i < ds->FieldCount(); ++i) fields.push_back(ds->Fields(i)->FieldName());
  else
    for (const TFieldDef& d : ds->FieldDefs()) fields.push_back(d.Name);
  for (const AnsiString& f : fields) {
    const int i = FieldAliases.IndexOf(name + "." + f);
    // A field without an alias entry shows under its own name; one with an empty alias is left
    // out.
    if (i < 0) {
      list.Add(f);
      continue;
    }
    const AnsiString alias = ValueText(FieldAliases, i);
    if (!alias.empty()) list.Add(alias);
  }
}

namespace {
// The names of the components `isOfClass` accepts, where the designer's
// lists look: the report owner's first (by name alone), then those of the
// program's forms and data modules ("Form.Name").
void ReportComponentNames(const std::function<bool(TComponent*)>& isOfClass, TStringList& names) {
  TvrReportLink* report = ReportLinkOf(Engine().CurReport);
  TComponent* owner = report ? report->Component().Owner() : nullptr;
  GetComponentNames(owner, isOfClass, names, nullptr);
  // An owner that is none of the program's forms or data modules (a host
  // program's own component) is not visited there: its components come first.
  const auto& globals = GlobalComponents();
  if (owner && std::find(globals.begin(), globals.end(), owner) == globals.end()) {
    int at = 0;
    for (TComponent* c : owner->ComponentList()) {
      const AnsiString& n = c->Name();
      // Skips unnamed and hidden components and names already listed by the search above.
      if (n.empty() || n.rfind(kHiddenComponentPrefix, 0) == 0 || !isOfClass(c) || names.IndexOf(n) >= 0) continue;
      // Counting up `at` puts these names ahead of the others while keeping their own order.
      names.Insert(at++, n);
    }
  }
}
}  // namespace

void TvrDataDictionary::GetDataSetList(TStringList& list) const {
  list.Clear();
  TStringList names;
  ReportComponentNames([](TComponent* c) { return dynamic_cast<TDataSet*>(c) || dynamic_cast<TvrDBDataSet*>(c); },
                       names);
  for (int i = 0; i < names.Count(); ++i) {
    const AnsiString& n = names[i];
    if (!DataSetEnabled(n)) continue;
    // Without aliases each enabled set shows under its own name. Once there is one entry, even one
    // for a field, a set must have its own non-empty alias to be listed.
    if (FieldAliases.Count() == 0) {
      list.Add(n);
      continue;
    }
    const int a = FieldAliases.IndexOf(n);
    if (a < 0) continue;
    const AnsiString alias = ValueText(FieldAliases, a);
    if (!alias.empty()) list.Add(alias);
  }
}

void TvrDataDictionary::GetDataSourceList(TStringList& list) const {
  list.Clear();
  TStringList names;
  ReportComponentNames([](TComponent* c) { return dynamic_cast<TvrDataset*>(c) != nullptr; }, names);
  for (int i = 0; i < names.Count(); ++i) {
    const AnsiString& n = names[i];
    // Same rule as for data sets, but decided by DataSourceAliases alone and without the disabled
    // list.
    if (DataSourceAliases.Count() == 0) {
      list.Add(n);
      continue;
    }
    const int a = DataSourceAliases.IndexOf(n);
    if (a < 0) continue;
    const AnsiString alias = ValueText(DataSourceAliases, a);
    if (!alias.empty()) list.Add(alias);
  }
}

AnsiString TvrDataDictionary::RealFieldName(const AnsiString& alias) const {
  // Field aliases share a list with those of data sets, so the same search serves: if
  // Customers.CompanyName has the alias Name, then Name gives CompanyName.
  AnsiString r = RealDataSetName(alias);
  size_t p = r.rfind('.');
  return p == AnsiString::npos ? r : r.substr(p + 1);
}

AnsiString TvrDataDictionary::AliasName(const AnsiString& name) const {
  int i = FieldAliases.IndexOf(name);
  // A hidden entry has no alias text to show, so the search goes on and may end with the name
  // itself.
  if (i >= 0 && !ValueText(FieldAliases, i).empty()) return ValueText(FieldAliases, i);
  i = DataSourceAliases.IndexOf(name);
  if (i >= 0 && !ValueText(DataSourceAliases, i).empty()) return ValueText(DataSourceAliases, i);
  return name;
}

namespace {
struct TFieldResolverPart {
  TvrDataDictionary::TFieldResolver Resolver;
};
}  // namespace

// Per context: the resolver reaches the data sets of the context's report.
TvrDataDictionary::TFieldResolver& TvrDataDictionary::FieldResolver() {
  return CurrentContextPart<TFieldResolverPart>().Resolver;
}

bool TvrDataDictionary::Resolve(const AnsiString& path, CacheEntry& out) const {
  auto& r = FieldResolver();
  TDataSet* ds = nullptr;
  AnsiString field;
  if (r) {
    if (!r(path, ds, field)) return false;
  } else {
    // The engine's lookup, starting from the default data set.
    ds = GetDefaultDataSet();
    // Kept because the lookup is handed `ds` and may change it, while From must hold the set the
    // search began with.
    const TDataSet* start = ds;
    try {
      FindDataSetField(path, ds, field);
    } catch (const std::exception&) {
      return false;
    }
    // No data set before the field (a dot after a double quote is the
    // field's own): found in the default data set.
    if (path.substr(0, path.find('"')).find('.') == AnsiString::npos) out.From = start;
  }
  if (!ds || field.empty()) return false;
  out.DataSet = ds;
  out.FieldName = field;
  return true;
}

const TvrDataDictionary::CacheEntry* TvrDataDictionary::Cached(const AnsiString& name) const {
  // A field name alone stands only where the default data set is the one
  // it was found in.
  auto stands = [](const CacheEntry& e) { return !e.From || e.From == GetDefaultDataSet(); };
  // First the exact spelling, then the sorted list that ignores case. An entry found with another
  // default data set is passed over, so IsVariable resolves the name again.
  if (auto hit = spelled_.find(name); hit != spelled_.end() && stands(hit->second)) return &hit->second;
  auto it = std::lower_bound(cache_.begin(), cache_.end(), name,
                             [](const auto& e, const AnsiString& n) { return CompareText(e.first, n) < 0; });
  if (it == cache_.end() || !SameText(it->first, name) || !stands(it->second)) return nullptr;
  // Copies the entry under this spelling, replacing one that no longer stands. The pointer leads
  // into spelled_, so it must not be kept past a ClearCache, which the freeing of a watched data
  // set also triggers.
  return &spelled_.insert_or_assign(name, it->second).first->second;
}

bool TvrDataDictionary::IsVariable(const AnsiString& name) {
  if (Cached(name)) return true;
  auto cacheIt = [&](const CacheEntry& e) {
    // The insertion point comes from the same case-blind comparison that Cached searches with;
    // another order would break its binary search.
    auto it = std::lower_bound(cache_.begin(), cache_.end(), name,
                               [](const auto& x, const AnsiString& n) { return CompareText(x.first, n) < 0; });
    // A field name alone found again in another default data set takes
    // the place of its entry.
    if (it != cache_.end() && SameText(it->first, name)) it->second = e;
    else cache_.insert(it, {name, e});
    Watch(e);
  };
  int vi = Variables.IndexOf(name);
  if (vi >= 0) {
    AnsiString v = ValueText(Variables, vi);
    CacheEntry e;
    // A variable whose text names a field is cached as that field, so GetValue reads it directly
    // and skips the parser. Any other variable is still accepted but gets no entry.
    if (v.find('.') != AnsiString::npos && Resolve(v, e)) cacheIt(e);
    return true;
  }
  AnsiString path = name;
  // Split at the last '.' outside double quotes.
  size_t split = AnsiString::npos;
  bool quoted = false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '"') quoted = !quoted;
    else if (name[i] == '.' && !quoted) split = i;
  }
  if (split != AnsiString::npos) {
    AnsiString dataSet = name.substr(0, split);
    AnsiString field = name.substr(split + 1);
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') field = field.substr(1, field.size() - 2);
    AnsiString real = RealDataSetName(dataSet);
    if (real != dataSet) dataSet = real;
    // Turns a field alias into the real field. With Customers as Clients and Customers.CompanyName
    // as Name, Clients."Name" splits into Clients and Name, and the path becomes
    // Customers."CompanyName".
    for (int i = 0; i < FieldAliases.Count(); ++i) {
      AnsiString n = FieldAliases.GetName(i);
      if (SameText(ValueText(FieldAliases, i), field) && n.rfind(dataSet, 0) == 0 && n.find('.') != AnsiString::npos) {
        field = n.substr(n.rfind('.') + 1);
        break;
      }
    }
    path = dataSet + ".\"" + field + "\"";
  }
  CacheEntry e;
  if (!Resolve(path, e)) return false;
  cacheIt(e);
  return true;
}

bool TvrDataDictionary::FindField(const AnsiString& name, TDataSet*& dataSet, AnsiString& fieldName) {
  if (!IsVariable(name)) return false;
  // Absent for a variable that holds an expression or plain value: IsVariable accepts it, but
  // there is no field to return.
  const CacheEntry* c = Cached(name);
  if (!c) return false;
  dataSet = c->DataSet;
  fieldName = c->FieldName;
  return true;
}

TField* TvrDataDictionary::EntryField(const CacheEntry& c) {
  TDataSet* ds = c.DataSet;
  if (!ds->Active()) ds->Open();
  // The field is compared by address before it is touched, since the set may have replaced its
  // fields and left this pointer stale. The name is checked next, because a new field may sit at
  // the same address and position.
  if (c.FieldIndex >= 0 && c.FieldIndex < ds->FieldCount() && ds->Fields(c.FieldIndex) == c.Field) {
    const AnsiString& now = c.Field->FieldName();
    if (now == c.FieldName || SameText(now, c.FieldName)) return c.Field;
  }
  // Looks the field up by name and remembers its position for the next read. If it is gone, Field
  // is null, the index stays -1 and the next call searches again.
  c.Field = ds->FindField(c.FieldName);
  c.FieldIndex = -1;
  if (c.Field)
    for (int i = 0; i < ds->FieldCount(); ++i)
      if (ds->Fields(i) == c.Field) c.FieldIndex = i;
  return c.Field;
}

bool TvrDataDictionary::GetCachedFieldValue(const AnsiString& name, Variant& value) {
  const CacheEntry* c = Cached(name);
  if (!c) return false;
  // The answer stays true when the field has vanished from its data set: the name is known, only
  // its value is empty.
  if (TField* f = EntryField(*c)) GetFieldValue(f, value);
  else value = Variant();
  return true;
}

void TvrDataDictionary::GetValue(const AnsiString& name, Variant& value) {
  value = Variant();
  if (const CacheEntry* c = Cached(name)) {
    // Through the engine's field reading: a Null reads as the empty text in
    // a text field, False in a Boolean one and 0 in any other.
    if (TField* f = EntryField(*c)) GetFieldValue(f, value);
    return;
  }
  // Script variables come before dictionary variables of the same name, and their value is
  // returned as it is, without being calculated.
  auto& sv = NameState().ScriptVariables;
  int si = sv.IndexOf(name);
  if (si >= 0) {
    value = sv.GetValue(si);
    return;
  }
  int vi = Variables.IndexOf(name);
  if (vi < 0) return;
  value = Variables.GetValue(vi);
  // A dictionary variable's text is an expression, so its result is returned; values that are not
  // strings and empty texts pass through unchanged.
  if (value.IsString() && !value.RawString().empty() && Engine().GlobalParser)
    value = Engine().GlobalParser->Calculate(value.RawString());
}

void TvrDataDictionary::GetFieldValues(const AnsiString& name, TStringList& list) {
  if (!IsVariable(name)) return;
  const CacheEntry* c = Cached(name);
  if (!c) return;
  TDataSet* ds = c->DataSet;
  if (!ds->Active()) ds->Open();
  TField* f = ds->FindField(c->FieldName);
  if (!f) return;
  // The walk below runs to the end of the set, so the current record is marked first and gone back
  // to afterwards. Values are appended: the list is not cleared, and repeated ones stay.
  TBookmark b = ds->GetBookmark();
  ds->DisableControls();
  for (ds->First(); !ds->Eof(); ds->Next()) list.Add(f->AsString());
  if (ds->BookmarkValid(b)) ds->GotoBookmark(b);
  ds->EnableControls();
}

}  // namespace vr

// TvrDataDictionary: a report's variables (named expressions grouped in
// categories), the aliases that give data sets and fields display names (an
// empty alias hides the entry), the aliases of the report's data sources, and
// the data sets the designer must not offer.
//
// Record (in the template after the byte 0xFE, and in a dictionary file after
// its version byte): the marker 0xFFFE, then three lists (variables, field
// aliases, data-source aliases), each a signed 32-bit count and per entry the
// name and the value text as string records. Readers accept the marker
// 0xFFFF (the same, then aliases are cleaned) and the older form without a
// marker.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/TvrVariables.h"
#include "platform/rtl/TStringList.h"

namespace vr {

class TStream;
class TDataSet;
class TField;

inline constexpr uint16_t kDictionaryMarker = 0xFFFE;
inline constexpr uint16_t kDictionaryMarkerClean = 0xFFFF;  // read only: clean aliases afterwards
inline constexpr uint8_t kDictionaryFileVersion = 41;
// Longest list a record may claim: a count beyond it is a corrupt record.
inline constexpr int32_t kMaxDictionaryEntries = 1 << 20;

class TvrDataDictionary {
 public:
  TvrDataDictionary();
  ~TvrDataDictionary();
  TvrDataDictionary(const TvrDataDictionary&) = delete;
  TvrDataDictionary& operator=(const TvrDataDictionary&) = delete;

  TvrVariables Variables;          // variables and categories, in display order
  TvrVariables FieldAliases;       // "DataSet" or "DataSet.Field" -> alias text
  TvrVariables DataSourceAliases;  // data-source component name -> alias
  TStringList DisabledDataSets;    // names, or prefixes ending in '*'

  void Clear();
  // Forgets the data sets and fields found for names; the cache also goes
  // by itself when a data set it holds is freed (a preview's rebuild frees
  // and makes again the data sets of the report).
  void ClearCache();
  // Strict: a record that runs past the data or claims impossible counts
  // raises EReadError, and the dictionary is left empty.
  void LoadFromStream(TStream& s);
  void SaveToStream(TStream& s) const;
  void LoadFromFile(const AnsiString& fileName);
  void SaveToFile(const AnsiString& fileName) const;

  // A category is an entry whose name starts with a blank.
  static bool IsCategory(const AnsiString& name) { return !name.empty() && name[0] == ' '; }
  void GetCategoryList(TStringList& list) const;
  void GetCategoryVars(const AnsiString& category, TStringList& list) const;
  // The field names of a data set given by name or alias (opened first when
  // asked; an error of opening is dropped): its fields while open, else the
  // columns it had when last open; a field with an alias entry shows as the
  // alias, one whose alias is empty is left out. Unknown names give none.
  void GetFieldList(const AnsiString& dataSet, TStringList& list, bool openFirst) const;
  // The data sets the designer offers: those of the current report's owner
  // (by name alone) and of the program's other forms and data modules
  // ("Form.Name"), hidden ones left out, as GetComponentNames lists them; an
  // engine data source that walks a data set counts as one, as every lookup
  // of a data set name takes it. DataSetEnabled must accept the name; when
  // there are field aliases, only a name with an alias entry stays, shown
  // as its alias, and an empty alias drops it.
  void GetDataSetList(TStringList& list) const;
  // The report data sources (engine data set components) the designer
  // offers for a band, found where GetDataSetList finds data sets and named
  // the same way; when there are data-source aliases, only a name with a
  // non-empty alias stays, shown as its alias.
  void GetDataSourceList(TStringList& list) const;

  bool DataSetEnabled(const AnsiString& name) const;
  AnsiString RealDataSetName(const AnsiString& alias) const;
  AnsiString RealDataSourceName(const AnsiString& alias) const;
  AnsiString RealFieldName(const AnsiString& alias) const;
  AnsiString AliasName(const AnsiString& name) const;

  // Names resolved to data fields during a build, through the engine's
  // "dataset.field" lookup; tests may install a resolver of their own.
  using TFieldResolver = std::function<bool(const AnsiString& path, TDataSet*& dataSet, AnsiString& fieldName)>;
  static TFieldResolver& FieldResolver();
  bool IsVariable(const AnsiString& name);
  // The value of a name for the parser: a cached field's current value, a
  // script variable, or the variable's expression evaluated.
  void GetValue(const AnsiString& name, Variant& value);
  // IsVariable and GetValue in one look-up for a name found before as a
  // data field (what a build asks once per record and object); false, with
  // `value` untouched, for any other name.
  bool GetCachedFieldValue(const AnsiString& name, Variant& value);
  void GetFieldValues(const AnsiString& name, TStringList& list);
  // The data set and field a name stands for: a variable bound to a field,
  // a data set and field, or a field of the default data set; false for
  // any other name.
  bool FindField(const AnsiString& name, TDataSet*& dataSet, AnsiString& fieldName);

 private:
  struct CacheEntry {
    TDataSet* DataSet = nullptr;
    AnsiString FieldName;
    // A field name alone: the default data set it was found in. Where the
    // default is another data set (a band of another data band of the
    // page, each over its own data set), the entry does not stand and the
    // name is resolved again there.
    const TDataSet* From = nullptr;
    // The field last found by FieldName and its place among the data set's
    // fields: taken again while the data set still holds it there under
    // that name (a data set opened again makes its fields anew).
    mutable TField* Field = nullptr;
    mutable int FieldIndex = -1;
  };
  // The entry's field of its data set (opened first), or none.
  static TField* EntryField(const CacheEntry& c);
  class TFreeWatch;
  bool Resolve(const AnsiString& path, CacheEntry& out) const;
  void Watch(const CacheEntry& e);
  const CacheEntry* Cached(const AnsiString& name) const;
  void LoadOldForm(TStream& s);
  std::vector<std::pair<AnsiString, CacheEntry>> cache_;  // sorted by name, ASCII case ignored
  // The entries of cache_ found so far, by the very spelling asked for: a
  // build asks for the same few names once per record.
  mutable std::unordered_map<AnsiString, CacheEntry> spelled_;
  // Hears of the freeing of the data sets the entries hold.
  std::unique_ptr<TFreeWatch> watch_;
};

}  // namespace vr

// Property records, font properties and string-list script methods of
// report objects.
#include "engine/TvrObject.h"

#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TvrParser.h"
#include "platform/graphics/TFont.h"
#include "platform/rtl/TextHelpers.h"

namespace vr {

void TvrObject::SetPropertyValue(const AnsiString& name, const Variant& value) {
  if (const TvrPropertyTable* t = PropertyTable()) SetTableProperty(*t, *this, name, value);
}

Variant TvrObject::GetPropertyValue(const AnsiString& name) {
  if (const TvrPropertyTable* t = PropertyTable()) return GetTableProperty(*t, *this, name);
  return Variant::Null();
}

void TvrObject::ListProperties() {
  if (const TvrPropertyTable* t = PropertyTable()) ListTableProperties(*t, *this);
  else ClearProperties();
}

void TvrObject::AddProperty(const AnsiString& name, uint16_t propType, TvrPropEditor editor, uint8_t readOnly) {
  auto rec = std::make_unique<TvrPropRec>();
  // Only the first 32 characters are kept, while FindProperty compares whole names, so a longer
  // name is found only by its shortened form.
  rec->Name = name.substr(0, kMaxPropertyName);
  rec->PropType = propType;
  rec->Editor = std::move(editor);
  rec->ReadOnly = readOnly;
  PropList.push_back(std::move(rec));
}

// Names and values pair up by position: "bsDialog;bsSizeable" with the values 3 and 2 gives
// bsDialog the value 3. EnumValues stays Unassigned when the values are no array or an empty one.
void TvrObject::AddEnumProperty(const AnsiString& name, const AnsiString& valueNames, const Variant& values,
                                uint8_t readOnly) {
  auto rec = std::make_unique<TvrPropRec>();
  rec->Name = name.substr(0, kMaxPropertyName);
  rec->PropType = ptEnum;
  rec->EnumNames = std::make_unique<TStringList>();
  SplitSemicolonText(valueNames, *rec->EnumNames);
  // A list whose first value is Unassigned means "the names are the values".
  if (values.IsArray() && values.ArrayCount() > 0 && !values.Item(0).IsEmpty())
    rec->EnumValues = values;
  rec->ReadOnly = readOnly;
  PropList.push_back(std::move(rec));
}

// The first record that matches wins. The pointer stays good while other records are added, since
// the list holds each record by its own allocation, but not after the record is removed or the
// list is cleared.
TvrPropRec* TvrObject::FindProperty(const AnsiString& name) {
  for (auto& p : PropList)
    if (SameText(p->Name, name)) return p.get();
  return nullptr;
}

void TvrObject::RemoveProperty(const AnsiString& name) {
  for (auto it = PropList.begin(); it != PropList.end(); ++it)
    if (SameText((*it)->Name, name)) {
      // Erasing makes the iterator invalid, so the walk ends here; a second record of the same
      // name would stay.
      PropList.erase(it);
      return;
    }
}

// The name is compared exactly, so it has to arrive in upper case. False tells the caller that the
// name is not a font's and the font was left alone.
bool TvrObject::SetFontProperty(TFont& font, const AnsiString& name, const Variant& value) {
  if (name == "FONT.NAME")
    font.Name = value.AsString();
  else if (name == "FONT.SIZE")
    font.Size = value.AsInteger();
  else if (name == "FONT.STYLE")
    font.Style = IntToFontStyle(value.AsInteger());
  else if (name == "FONT.COLOR")
    font.Color = value.AsInteger();
  else
    return false;
  return true;
}

Variant TvrObject::GetFontProperty(const TFont& font, const AnsiString& name) {
  if (name == "FONT.NAME") return Variant(font.Name);
  if (name == "FONT.SIZE") return Variant(font.Size);
  if (name == "FONT.STYLE") return Variant(FontStyleToInt(font.Style));
  if (name == "FONT.COLOR") return Variant(static_cast<int>(font.Color));
  return Variant::Null();
}

namespace {
// Takes the argument's text as an expression and gives its value; without a parser the argument
// itself is the value.
Variant Evaluate(const Variant& p) {
  TvrParser* parser = Engine().GlobalParser;
  if (!parser) return p;
  return parser->Calculate(p.AsString());
}
}  // namespace

Variant TvrObject::CallStringsMethod(TStringList& list, const AnsiString& method, const AnsiString& prefix,
                                     const Variant& p1, const Variant& p2, const Variant& p3,
                                     const Variant& result) {
  // The two index methods carry the list's name in p1, the 0-based index in p2 and the text in p3,
  // all used as they come; ADD, DELETE and INDEXOF evaluate their argument first.
  if (method == "SETINDEXPROPERTY") {
    if (!p1.IsNullOrEmpty() && p1.AsString() == prefix) {
      int i = p2.AsInteger();
      if (i >= 0 && i < list.Count()) list.SetString(i, p3.AsString());
    }
    return result;
  }
  if (method == "GETINDEXPROPERTY") {
    if (!p1.IsNullOrEmpty() && p1.AsString() == prefix) {
      int i = p2.AsInteger();
      // An index outside the list reads as an empty string, not as `result`.
      return (i >= 0 && i < list.Count()) ? Variant(list[i]) : Variant(AnsiString());
    }
    return result;
  }
  if (method == prefix + ".ADD") {
    list.Add(Evaluate(p1).AsString());
    return result;
  }
  if (method == prefix + ".CLEAR") {
    list.Clear();
    return result;
  }
  if (method == prefix + ".DELETE") {
    int i = Evaluate(p1).AsInteger();
    if (i >= 0 && i < list.Count()) list.Delete(i);
    return result;
  }
  if (method == prefix + ".INDEXOF") return Variant(list.IndexOf(Evaluate(p1).AsString()));
  return result;
}

}  // namespace vr

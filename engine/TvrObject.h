// TvrObject: the base of every element of a report template (pages
// included). It publishes named properties to the designer's inspector and to
// scripts, and answers named script methods. Names are compared without
// regard to case; a name that a class does not know is ignored when set and
// answered with Null. A class declares its properties in a property table
// (TvrPropertyTable.h), which the defaults below walk.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/TObject.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variant.h"

namespace vr {

class TFont;
struct TvrPropertyDef;
struct TvrPropertyTable;

// Property type flags, read by the inspector; scripts ignore them.
inline constexpr uint16_t ptNone = 0;        // scripts only: the inspector does not list it
inline constexpr uint16_t ptString = 1;
inline constexpr uint16_t ptInteger = 2;
inline constexpr uint16_t ptFloat = 4;
inline constexpr uint16_t ptBoolean = 8;
inline constexpr uint16_t ptColor = 16;
inline constexpr uint16_t ptEnum = 32;
inline constexpr uint16_t ptEditor = 64;
inline constexpr uint16_t ptPixels = 128;    // shown in the designer's measuring unit
inline constexpr uint16_t ptOneObject = 256; // listed only while exactly one object is selected

// Longest property name a record keeps.
inline constexpr size_t kMaxPropertyName = 32;

// The inspector's editor button of a property; empty when it has none.
using TvrPropEditor = std::function<void()>;

// One property record (in memory only, never stored).
struct TvrPropRec {
  AnsiString Name;                         // at most 32 characters
  uint16_t PropType = ptNone;              // set of the flags above
  std::unique_ptr<TStringList> EnumNames;  // type 32 only
  Variant EnumValues;                      // array matching EnumNames; Unassigned: the names are the values
  TvrPropEditor Editor;
  uint8_t ReadOnly = 0;                    // 1: shown but not edited
};

class TvrObject;

// The walks over a class's property table and its parents' (defined with
// the tables, TvrPropertyTable.cpp) that the defaults below use; a class
// with an override calls them for the part its table covers.
void SetTableProperty(const TvrPropertyTable& table, TvrObject& self, std::string_view name, const Variant& value);
Variant GetTableProperty(const TvrPropertyTable& table, TvrObject& self, std::string_view name);
// Clears the object's list and fills it from the rows.
void ListTableProperties(const TvrPropertyTable& table, TvrObject& self);

class TvrObject : public TObject {
 public:
  VR_CLASS_NAME(TvrObject)
  TvrObject() = default;
  TvrObject& operator=(const TvrObject&) = delete;
  ~TvrObject() override = default;

  // Virtual operations, in their slot order.
  // Through the class's property table; nothing and Null without one.
  virtual void SetPropertyValue(const AnsiString& name, const Variant& value);
  virtual Variant GetPropertyValue(const AnsiString& name);
  virtual Variant CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                             const Variant& p3) {
    return Variant::Null();
  }
  virtual void ListProperties();
  // The property table of the object's class; nullptr when it has none.
  virtual const TvrPropertyTable* PropertyTable() const { return nullptr; }

  // Whether the object has a property of that name: it stands in the
  // object's property list (dotted names such as "Font.Color" included), or
  // the object answers it. A compound property such as "Font" reads as Null
  // but is still there.
  bool HasProperty(const AnsiString& name) {
    EnsurePropertyList();
    return FindProperty(name) != nullptr || !GetPropertyValue(name).IsNull();
  }

  // Property records.
  std::vector<std::unique_ptr<TvrPropRec>> PropList;

 protected:
  // For a kind that copies its objects: the copy lists its property records
  // afresh when they are asked for.
  TvrObject(const TvrObject&) : TObject() {}

 public:
  void AddProperty(const AnsiString& name, uint16_t propType, TvrPropEditor editor = {}, uint8_t readOnly = 0);
  // Names separated by ";"; values a Variant array, or Unassigned when the
  // names themselves are the values.
  void AddEnumProperty(const AnsiString& name, const AnsiString& valueNames, const Variant& values,
                       uint8_t readOnly = 0);
  TvrPropRec* FindProperty(const AnsiString& name);
  void RemoveProperty(const AnsiString& name);
  void ClearProperties() { PropList.clear(); }
  // Builds the list when it is empty.
  void EnsurePropertyList() {
    if (PropList.empty()) ListProperties();
  }

  // "FONT.NAME", "FONT.SIZE", "FONT.STYLE" (style integer), "FONT.COLOR".
  static bool SetFontProperty(TFont& font, const AnsiString& name, const Variant& value);
  static Variant GetFontProperty(const TFont& font, const AnsiString& name);
  // The script methods of a string list exposed under a prefix ("MEMO",
  // "LINES"). `result` is left as passed when the method is not one of them.
  static Variant CallStringsMethod(TStringList& list, const AnsiString& method, const AnsiString& prefix,
                                   const Variant& p1, const Variant& p2, const Variant& p3,
                                   const Variant& result);
};

}  // namespace vr

// TvrObject and TvrView: the base of every element of a report template and
// of every object placed on a page. This is the part of the object base that
// the registries, the name lookup of expressions and the error handler need;
// the object model grows on it.
#pragma once

#include <cstdint>

#include "engine/Registries.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variant.h"

namespace vr {

// An element of a report template: it answers named properties and script
// methods (upper-cased names). An unknown name is ignored when set and read
// as Null.
class TvrObject : public TObject {
 public:
  VR_CLASS_NAME(TvrObject)
  virtual void SetPropertyValue(const AnsiString& name, const Variant& value) {}
  virtual Variant GetPropertyValue(const AnsiString& name) { return Variant::Null(); }
  virtual Variant CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                             const Variant& p3) {
    return Variant::Null();
  }
  virtual void ListProperties() {}
  // Whether the object has a property of that name (its answer is not Null).
  bool HasProperty(const AnsiString& name) { return !GetPropertyValue(name).IsNull(); }
};

class TvrView : public TvrObject {
 public:
  VR_CLASS_NAME(TvrView)
  AnsiString Name;                // unique within the report
  AnsiString BaseName = "View";   // prefix of generated names
  uint8_t ObjectType = gtAddIn;   // type code of the object record
  int32_t ObjectID = 0;           // set by CreateViewByType
  TStringList Memo;               // the object's text lines
};

}  // namespace vr

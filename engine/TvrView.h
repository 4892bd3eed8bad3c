// TvrObject and TvrView: the base of every element of a report template and
// of every object placed on a page. This is the part of the object base that
// the registries and the error handler need; the object model grows on it.
#pragma once

#include <cstdint>

#include "engine/Registries.h"
#include "platform/rtl/TStringList.h"

namespace vr {

class TvrObject : public TObject {
 public:
  VR_CLASS_NAME(TvrObject)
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

// TVessaReportDispatch: the viewer control's dispatch table. A scripting
// host names a member (property or method of IVessaReportFormX) by its name,
// compared without regard to case, or by its dispatch id, and passes its
// arguments as loosely typed values; the table checks their number and kinds,
// converts them and calls the control.
//
// Booleans cross as the scripting Boolean: a result is True as -1; an
// argument is True when it is any non-zero number. Integers and Booleans may
// stand for one another; a text never stands for a number, nor a number for
// a text.
//
// InitApplication's two arguments are page objects. Here they are named: a
// text (the host program's own name for its page's window or document) that
// the owner's page resolver turns into the page object, or an empty value
// for none.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "viewer/control/IVessaReportFormX.h"

namespace vr {

// ---- the statuses of the dispatch itself ----
inline constexpr HRESULT kHrNoInterface = int32_t(0x80004002u);        // an object of the wrong interface
inline constexpr HRESULT kHrInvalidArg = int32_t(0x80070057u);         // a value out of range, a bad request
inline constexpr HRESULT kHrTypeMismatch = int32_t(0x80020005u);       // an argument of the wrong kind
inline constexpr HRESULT kHrBadParamCount = int32_t(0x8002000Eu);      // the wrong number of arguments

// What the caller asks of a member (the scripting host's flags; a method
// call may carry the get flag too, as scripting hosts send both).
inline constexpr int32_t kDispatchMethod = 1;
inline constexpr int32_t kDispatchPropertyGet = 2;
inline constexpr int32_t kDispatchPropertyPut = 4;
inline constexpr int32_t kDispatchPropertyPutRef = 8;  // the font only: its put by reference

struct TDispMember;

// The owner's names for the page objects: each answers the object of that
// name, or nullptr when the name names none of its kind.
struct TPageResolver {
  std::function<TViewerPageWindow*(const AnsiString& name)> Window;
  std::function<TViewerPageDocument*(const AnsiString& name)> Document;
};

// One member of the table.
struct TDispMember {
  const char* Name;
  int32_t DispId;
  bool IsProperty;
  bool ReadOnly;                 // properties: no put
  bool PutByReference;           // properties: a put by reference is a put (the font)
  std::vector<TDispType> Args;   // methods: the arguments in order
  TDispType Result;              // methods: the out-value; properties: the value's kind
};

class TVessaReportDispatch {
 public:
  explicit TVessaReportDispatch(IVessaReportFormX& control, TPageResolver pages = {});

  // Every member, properties first, in the order of the interface.
  static const std::vector<TDispMember>& Members();
  // nullptr when none has that name (any letter case) or id.
  static const TDispMember* FindByName(std::string_view name);
  static const TDispMember* FindById(int32_t dispid);
  // kHrOk, or kHrUnknownName.
  static HRESULT GetIDsOfNames(std::string_view name, int32_t& dispid);

  // Calls the member: a put takes one argument, the new value; a get none;
  // a method its arguments in order. The result is Empty when the member
  // gives none. A failing status comes with a message in error; a failure
  // of the control itself answers its own status.
  HRESULT Invoke(int32_t dispid, int32_t flags, const std::vector<TDispValue>& args, TDispValue& result,
                 AnsiString& error);

 private:
  IVessaReportFormX& control_;
  TPageResolver pages_;
};

}  // namespace vr

// TvrFunctionLibrary: the base of the function libraries of expressions and
// scripts. A library knows a list of function names; the position of a name
// is its function number. Libraries are created through their class
// reference and owned by the function-library table.
#pragma once

#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variant.h"

namespace vr {

class TvrFunctionLibrary : public TObject {
 public:
  VR_CLASS_NAME(TvrFunctionLibrary)
  TStringList List;  // function names, compared without regard to case

  // When `name` is one of List: DoFunction with its number, and true;
  // otherwise false with `value` untouched. p1..p3 are argument texts.
  virtual bool OnFunction(const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                          Variant& value);
  virtual void DoFunction(int fno, const Variant& p1, const Variant& p2, const Variant& p3, Variant& value) = 0;

  // Into the current context's descriptions (with its tables, Registries.cpp).
  void AddFunctionDesc(const AnsiString& funcName, const AnsiString& category, const AnsiString& description);
  void RemoveFunctionDesc(const AnsiString& funcName);

 protected:
  // Evaluates an argument text with the engine's shared parser (an absent
  // argument evaluates to 0).
  static Variant Calc(const Variant& argText);
};

}  // namespace vr

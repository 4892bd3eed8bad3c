// The added function library: 47 further functions on strings, numbers,
// dates and SQL text, and the component that carries its date format.
#pragma once

#include <functional>

#include "engine/TvrFunctionLibrary.h"
#include "platform/rtl/TComponent.h"

namespace vr {

class TAddFunctionLibrary : public TvrFunctionLibrary {
 public:
  VR_CLASS_NAME(TAddFunctionLibrary)
  TAddFunctionLibrary();
  void DoFunction(int fno, const Variant& p1, const Variant& p2, const Variant& p3, Variant& value) override;

  // Runs one script statement (DATEDIFF and SWAP assign report variables
  // through it); when unset the engine's shared interpreter runs it.
  static std::function<void(const AnsiString& statement)>& ScriptRunner();
  // The current engine context's date format of CREATEDATE; empty: the
  // default format.
  static AnsiString& FormatDate();
};

// The design library's component that carries the library's one setting.
class TvrAddFunctionLibrary : public TComponent {
 public:
  VR_CLASS_NAME(TvrAddFunctionLibrary)
  explicit TvrAddFunctionLibrary(TComponent* owner = nullptr);
  const AnsiString& GetFormatDate() const { return formatDate_; }
  void SetFormatDate(const AnsiString& f);

 private:
  AnsiString formatDate_;
};

}  // namespace vr

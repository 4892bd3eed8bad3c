// TOstraStringParser: reads "name=value;name=value" into names (upper-cased)
// and values, and answers the value of a name.
#pragma once

#include "platform/rtl/TStringList.h"

namespace vr {

class TOstraStringParser {
 public:
  // Longest value kept; longer values are cut.
  static constexpr size_t kMaxValueLength = 255;

  void SetText(const AnsiString& text);
  const AnsiString& Text() const { return text_; }
  // The first value stored for the name (looked up upper-cased), or "".
  AnsiString GetValue(const AnsiString& name) const;
  const TStringList& Names() const { return names_; }
  const TStringList& Values() const { return values_; }

 private:
  void ParseText();
  TStringList names_;
  TStringList values_;
  AnsiString text_;
};

}  // namespace vr

// TVessaParser: splits a text at every occurrence of a separator and lets the
// caller walk the non-empty pieces: Parse, First, then while !Eof: Current, Next.
#pragma once

#include "platform/rtl/TComponent.h"
#include "platform/rtl/TStringList.h"

namespace vr {

class TVessaParser : public TComponent {
 public:
  VR_CLASS_NAME(TVessaParser)
  explicit TVessaParser(TComponent* owner = nullptr) : TComponent(owner) {}

  int CurrentIndex = -1;
  AnsiString DividingString;  // the separator; empty: the whole text is one piece
  bool CaseSensitive = false; // false: letters a to z match either case
  TStringList Parts;

  // Splits Text into Parts; empty pieces are dropped. Does not reset the index.
  void Parse(const AnsiString& text);
  void First() { CurrentIndex = 0; }
  void Next() { ++CurrentIndex; }
  bool Eof() const { return CurrentIndex >= Parts.Count(); }
  const AnsiString& Current() const { return Parts[CurrentIndex]; }
};

}  // namespace vr

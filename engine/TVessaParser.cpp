// TVessaParser.
#include "engine/TVessaParser.h"

namespace vr {

void TVessaParser::Parse(const AnsiString& text) {
  Parts.Clear();
  std::string_view work(text);
  if (!DividingString.empty()) {
    AnsiString sep = CaseSensitive ? DividingString : UpperCase(DividingString);
    // Only searched; pieces are cut from text and keep their case, so UpperCase must not change
    // the length.
    AnsiString folded = CaseSensitive ? text : UpperCase(text);
    size_t offset = 0;  // start of `work` within text
    for (;;) {
      size_t p = folded.find(sep, offset);
      if (p == AnsiString::npos) break;
      // With ";" in "a;;b", the second match has p = offset = 2, so no empty piece is added.
      if (p > offset) Parts.Add(text.substr(offset, p - offset));
      offset = p + sep.size();
    }
    work = std::string_view(text).substr(offset);
  }
  if (!work.empty()) Parts.Add(AnsiString(work));
}

}  // namespace vr

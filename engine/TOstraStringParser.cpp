// TOstraStringParser.
#include "engine/TOstraStringParser.h"

#include "engine/TVessaParser.h"

namespace vr {

// Cuts the text at semicolons into two parallel lists that GetValue searches by index; each call
// replaces the earlier pairs.
void TOstraStringParser::SetText(const AnsiString& text) {
  names_.Clear();
  values_.Clear();
  text_ = text;
  ParseText();
}

void TOstraStringParser::ParseText() {
  TVessaParser parser;
  parser.DividingString = ";";
  parser.Parse(text_);
  for (parser.First(); !parser.Eof(); parser.Next()) {
    const AnsiString& piece = parser.Current();
    size_t p = piece.find('=');
    if (p == AnsiString::npos) continue;
    // Only the first '=' divides, so "a=b=c" stores A and "b=c". Both Adds must stay paired to
    // keep the indexes aligned.
    names_.Add(UpperCase(piece.substr(0, p)));
    values_.Add(piece.substr(p + 1, kMaxValueLength));
  }
}

AnsiString TOstraStringParser::GetValue(const AnsiString& name) const {
  AnsiString key = UpperCase(name);
  for (int i = 0; i < names_.Count(); ++i)
    if (names_[i] == key) return values_[i];
  return {};
}

}  // namespace vr

// The bracket scanner shared by every "[...]" expansion.
#include "engine/FindBracketedExpression.h"

namespace vr {

AnsiString FindBracketedExpression(const AnsiString& s, int& start, int& pos) {
  const int n = static_cast<int>(s.size());
  pos = start;
  if (n == 0 || start < 1 || start > n) return {};
  int depth = 0;
  bool inDouble = false, inSingle = false;
  int p = start;
  for (;;) {
    char c = s[static_cast<size_t>(p - 1)];
    if (!inDouble && !inSingle) {
      if (c == '[') {
        if (depth == 0) start = p;
        ++depth;
      } else if (c == ']') {
        --depth;
      }
    }
    if (c == '"' && !inSingle)
      inDouble = !inDouble;
    else if (c == '\'' && !inDouble)
      inSingle = !inSingle;
    if (depth <= 0) break;
    // The whole character (an ASCII byte is one).
    p += static_cast<unsigned char>(c) < 0x80 ? 1 : static_cast<int>(CharLength(s, static_cast<size_t>(p - 1)));
    // ASCII bytes other than brackets and quotes change nothing.
    while (p <= n) {
      const unsigned char b = static_cast<unsigned char>(s[static_cast<size_t>(p - 1)]);
      if (b >= 0x80 || b == '[' || b == ']' || b == '"' || b == '\'') break;
      ++p;
    }
    if (p > n) break;
  }
  pos = p;
  if (depth <= 0 && s[static_cast<size_t>(start - 1)] != '[') return {};
  return s.substr(static_cast<size_t>(start), static_cast<size_t>(pos - start - 1));
}

}  // namespace vr

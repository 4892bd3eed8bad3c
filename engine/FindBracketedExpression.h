// FindBracketedExpression: finds the bracketed part "[...]" that starts at a
// position of a text, with nested brackets, ignoring brackets inside single-
// or double-quoted parts. Used wherever texts expand "[...]" (the text
// object, the report, the expression parser, the function splitters).
#pragma once

#include "platform/rtl/AnsiString.h"

namespace vr {

// Positions are 1-based. The scan begins at start (normally an opening
// bracket). On return start holds the position of the opening bracket and
// pos that of its matching closing bracket (Length(s) + 1 when it never
// closes), and the result is the text strictly between them. When the text
// at start is not "[", pos = start and the result is empty; an empty s or a
// start beyond its end gives the empty text and pos = start.
// The second byte of a double-byte character never counts as a bracket.
AnsiString FindBracketedExpression(const AnsiString& s, int& start, int& pos);

}  // namespace vr

// Text helpers of the system's 8-bit strings that the engine, the exports and
// the dialogs share: hexadecimal text, numbers written without exponent or
// read with either decimal separator, quoted text and ';'-separated lists.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TStringList;

// Two upper-case hexadecimal digits per byte, high nibble first.
AnsiString StrToHex(std::string_view text);
// The inverse; an odd last character is ignored. Digits are read as the
// engine always has: upper-cased, then minus '0' below ':' and minus 55 above.
AnsiString HexToStr(std::string_view text);

// The shortest decimal text of up to 15 significant digits, without
// exponent, with '.' as the separator ("100000000000000000000", "0.00015").
AnsiString FloatToPlainText(double value);

// A number with either ',' or '.' as its decimal separator (EConvertError
// when it is not one).
double StrToFloatAnySeparator(std::string_view text);
// The text between a first and last double quote, when it has at least
// three characters and both ends are quotes; otherwise the text.
AnsiString StripQuotes(std::string_view text);
// The item from the 1-based position to the next ';' (or the end); the
// position moves past that ';'.
AnsiString NextSemicolonItem(std::string_view text, size_t& pos);
// Items of a ';'-separated text; empty inner items are kept, a trailing ';'
// adds nothing.
void SplitSemicolonText(std::string_view text, TStringList& list);

}  // namespace vr

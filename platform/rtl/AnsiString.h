// AnsiString: the system's 8-bit text, a std::string of code page 936 bytes
// widened to GB18030 (a character CP936 lacks is one four-byte sequence).
//
// Positions and lengths are byte positions and byte lengths, 1-based where the
// classic string routines (Pos, Copy, Insert, Delete) are 1-based. Every walk
// over characters steps with CharLength, so no character is ever split. Case
// folding touches the ASCII letters only, so a double-byte or four-byte
// character is never changed, not even a trail byte that looks like a letter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using AnsiString = std::string;

namespace vr {

// True for a byte that starts a double-byte CP936 character (0x81..0xFE).
inline bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
inline bool IsLeadByte(char c) { return IsLeadByte(static_cast<unsigned char>(c)); }

// Byte length of the character that starts at 0-based index i of s: 4 for a
// four-byte sequence (lead byte, 0x30..0x39, lead byte, 0x30..0x39), 2 for a
// lead byte with any byte after it, else 1 (ASCII, 0x80, 0xFF, a lead byte at
// the end). Past the end it is 1, so a loop that steps by it always moves.
inline size_t CharLength(std::string_view s, size_t i) {
  if (i + 1 >= s.size() || !IsLeadByte(s[i])) return 1;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (digit(s[i + 1]) && i + 3 < s.size() && IsLeadByte(s[i + 2]) && digit(s[i + 3])) return 4;
  return 2;
}

// The longest prefix of s of at most `limit` bytes that ends at a character
// boundary; its length in bytes.
size_t CharBoundaryLength(std::string_view s, size_t limit);

// True when the byte at 0-based index i of s is inside a character of two or
// four bytes rather than its first byte (scans from the start: trail bytes
// overlap ASCII).
bool IsTrailByteAt(std::string_view s, size_t i);

AnsiString UpperCase(std::string_view s);   // ASCII letters only
AnsiString LowerCase(std::string_view s);   // ASCII letters only
// <0, 0, >0 comparing ASCII-case-folded bytes.
int CompareText(std::string_view a, std::string_view b);
// Texts of different lengths never fold to the same text.
inline bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }
// Byte-wise comparison of unsigned bytes.
int CompareStr(std::string_view a, std::string_view b);

// 1-based position of sub in s, 0 when absent (an empty sub gives 0).
size_t Pos(std::string_view sub, std::string_view s);
// 1-based position of sub in s at or after offset (1-based), 0 when absent.
size_t PosEx(std::string_view sub, std::string_view s, size_t offset);
// Copy(s, index, count): index is 1-based; out-of-range parts are clipped,
// and a character that the count would cut through is left out.
AnsiString Copy(std::string_view s, long long index, long long count);
// Insert(sub, s, index): inserts before the 1-based index (clipped to the ends).
void Insert(std::string_view sub, AnsiString& s, long long index);
// Delete(s, index, count): removes count bytes from the 1-based index.
void Delete(AnsiString& s, long long index, long long count);

// Trim removes bytes <= ' ' at both ends, as the classic routines do.
AnsiString Trim(std::string_view s);
AnsiString TrimLeft(std::string_view s);
AnsiString TrimRight(std::string_view s);

AnsiString StringOfChar(char c, size_t count);
AnsiString StringReplaceAll(std::string_view s, std::string_view from, std::string_view to);

// Whole numbers. StrToInt accepts optional blanks, a sign and decimal digits,
// or a "$"/"0x" hexadecimal number; anything else raises EConvertError.
AnsiString IntToStr(long long v);
int StrToInt(std::string_view s);
long long StrToInt64(std::string_view s);
bool TryStrToInt(std::string_view s, int& out);
int StrToIntDef(std::string_view s, int def);
AnsiString IntToHex(unsigned long long v, int digits);

// Floating point, always with '.' as the decimal separator whatever the locale.
// FloatToStr gives the shortest text that reads back as the same value (15
// significant digits, as the classic routine), without exponent where possible.
AnsiString FloatToStr(double v);
double StrToFloat(std::string_view s);
bool TryStrToFloat(std::string_view s, double& out);

// printf-style formatting into an AnsiString (the C locale's "%f" uses '.').
AnsiString Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vr

// AnsiString: the system's 8-bit text, a std::string of code page 936 bytes.
//
// Positions and lengths are byte positions and byte lengths, 1-based where the
// classic string routines (Pos, Copy, Insert, Delete) are 1-based. Case folding
// touches the ASCII letters only, so a double-byte character is never changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

using AnsiString = std::string;

namespace vr {

// True for a byte that starts a double-byte CP936 character (0x81..0xFE).
inline bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
inline bool IsLeadByte(char c) { return IsLeadByte(static_cast<unsigned char>(c)); }

// True when the byte at 0-based index i of s is the trail byte of a
// double-byte character (scans from the start: trail bytes overlap ASCII).
bool IsTrailByteAt(std::string_view s, size_t i);

AnsiString UpperCase(std::string_view s);   // ASCII letters only
AnsiString LowerCase(std::string_view s);   // ASCII letters only
// <0, 0, >0 comparing ASCII-case-folded bytes.
int CompareText(std::string_view a, std::string_view b);
inline bool SameText(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }
// Byte-wise comparison of unsigned bytes.
int CompareStr(std::string_view a, std::string_view b);

// 1-based position of sub in s, 0 when absent (an empty sub gives 0).
size_t Pos(std::string_view sub, std::string_view s);
// 1-based position of sub in s at or after offset (1-based), 0 when absent.
size_t PosEx(std::string_view sub, std::string_view s, size_t offset);
// Copy(s, index, count): index is 1-based; out-of-range parts are clipped.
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

// The one converter between the system's text and Unicode.
//
// Text inside the system is CP936 widened to GB18030: every CP936 byte
// sequence keeps its bytes and meaning (the single byte 0x80 is the euro
// sign), and every character CP936 lacks is one four-byte sequence, so every
// Unicode character has a form. Conversion happens only at the edges (Qt,
// file names on disk, output formats that want UTF-8 or UTF-16, ODBC). The
// names keep "Cp936" for the system text.
#pragma once

#include <string>
#include <string_view>

namespace vr {

// Strict forms: bytes (or characters) that cannot be converted raise
// EEncodingError naming the byte offset.
std::string Cp936ToUtf8(std::string_view cp936);
std::string Utf8ToCp936(std::string_view utf8);
std::u16string Cp936ToUtf16(std::string_view cp936);
std::string Utf16ToCp936(std::u16string_view utf16);

// The length of the well-formed UTF-8 character at p (no overlong form, no
// surrogate, nothing past U+10FFFF), within `left` bytes; 0 when there is
// none.
size_t Utf8CharLength(const unsigned char* p, size_t left);

// Lossy forms for edges that must not fail: only input that is no text at
// all, or a character the other side has no form for, changes. A byte that
// is not UTF-8, a UTF-16 surrogate without its partner, or a character
// without a system form (a few of the private use area) becomes '?'; a
// system byte sequence that is no character becomes U+FFFD.
std::string Utf8ToCp936Lossy(std::string_view utf8);
std::string Utf16ToCp936Lossy(std::u16string_view utf16);
std::string Cp936ToUtf8Lossy(std::string_view cp936);
std::u16string Cp936ToUtf16Lossy(std::string_view cp936);

// Whether every byte is below 0x80: ASCII, the same characters in the
// system's text and in every Unicode form.
bool IsAscii(std::string_view text);

// The character at utf16[i], a surrogate pair taken whole (a code point past
// U+FFFF); i moves past it. A surrogate without its partner is its own unit.
char32_t NextCodePoint(std::u16string_view utf16, size_t& i);

}  // namespace vr

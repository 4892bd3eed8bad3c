// The one converter between the system's CP936 text and Unicode.
//
// Text inside the system is CP936; conversion happens only at the edges (Qt,
// file names on disk, output formats that want UTF-8 or UTF-16, ODBC).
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

// Lossy forms for the data layer's edge: a character that CP936 cannot hold
// becomes '?', an invalid byte sequence becomes U+FFFD / '?'.
std::string Utf8ToCp936Lossy(std::string_view utf8);
std::string Utf16ToCp936Lossy(std::u16string_view utf16);
std::string Cp936ToUtf8Lossy(std::string_view cp936);

}  // namespace vr

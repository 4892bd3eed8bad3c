// Base64 text of the encoded documents, command documents and packages.
//
// The standard alphabet (A-Z, a-z, 0-9, '+', '/') with '=' as fill. The
// encoder writes lines of 76 characters (57 input bytes) separated by CR LF,
// with no line break after the last line. The decoder is lenient by design:
// it skips every character outside the 64 (line breaks, blanks and '=' too),
// so rewrapped or indented text reads the same; it never fails.
#pragma once

#include <string>
#include <string_view>

namespace vr {

// Characters per encoded line; 57 input bytes fill one line.
inline constexpr size_t kBase64LineLength = 76;

// Encodes bytes as base64 text in lines of lineLength characters (a multiple
// of 4) separated by CR LF; lineLength 0 writes one unbroken line.
std::string EncodeBase64(std::string_view bytes, size_t lineLength = kBase64LineLength);

// Decodes base64 text, skipping every character outside the alphabet. A final
// group of three or two characters yields two or one bytes; a single leftover
// character yields nothing.
std::string DecodeBase64(std::string_view text);

}  // namespace vr

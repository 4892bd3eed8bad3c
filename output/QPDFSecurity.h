// QPDFSecurity: the routines of the PDF standard security handler,
// revisions 2 (40-bit keys) and 3 (up to 128-bit keys): the document key,
// the O and U entries of the encryption dictionary, and the per-object key
// under which every string and stream of an encrypted document is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/AnsiString.h"

namespace vr {

// The 32 padding bytes of the standard security handler.
extern const char kPdfPasswordPadding[32];
// Key lengths in bytes that the handler accepts.
inline constexpr int kPdfMinKeyBytes = 5;
inline constexpr int kPdfMaxKeyBytes = 16;
// String id of the message that refuses a password PDF readers cannot type.
inline constexpr int kSPdfPasswordCharacter = 57160;

struct TPdfEncryption {
  std::string O;    // 32 bytes
  std::string U;    // 32 bytes
  std::string Key;  // n bytes
};

// The password followed by the padding, cut to 32 bytes.
std::string PadPassword(std::string_view password);

// Key, O and U for the passwords (already in PDFDocEncoding), the first
// string of the file identifier, the permission word P, the key length n
// (5..16 bytes) and the revision (2 or 3). An empty owner password takes the
// user password's place.
TPdfEncryption ComputeEncryption(std::string_view ownerPassword, std::string_view userPassword,
                                 std::string_view fileId, int32_t permissions, int keyBytes,
                                 int revision);

// Text enciphered (or deciphered) with RC4 under the key of object
// objectNumber, generation 0.
std::string EncryptObjectText(std::string_view text, int objectNumber, std::string_view key);

// A password typed as CP936 text, converted to the PDFDocEncoding bytes that
// a reader derives from the same characters. A character PDFDocEncoding
// cannot hold (Chinese, for one) raises vr::Exception with the text of
// kSPdfPasswordCharacter; the message never repeats the password.
std::string PdfDocEncodePassword(const AnsiString& cp936Password);

}  // namespace vr

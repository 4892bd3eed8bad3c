// QPDFSecurity: algorithms 1 to 5 of the PDF standard security handler.
#include "output/QPDFSecurity.h"

#include <algorithm>

#include "engine/TOstraLocalize.h"
#include "output/pdf/TMD5.h"
#include "output/pdf/TRC4.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

// Turns the passwords of a protected PDF into its encryption data and enciphers the document's
// text with it. A typed password first goes through PdfDocEncodePassword, whose bytes
// ComputeEncryption takes. The Key it returns is then the one EncryptObjectText mixes with each
// object's number. No state is kept between calls.
const char kPdfPasswordPadding[32] = {
    '\x28', '\xBF', '\x4E', '\x5E', '\x4E', '\x75', '\x8A', '\x41', '\x64', '\x00', '\x4E',
    '\x56', '\xFF', '\xFA', '\x01', '\x08', '\x2E', '\x2E', '\x00', '\xB6', '\xD0', '\x68',
    '\x3E', '\x80', '\x2F', '\x0C', '\xA9', '\xFE', '\x64', '\x53', '\x69', '\x7A'};

namespace {

// Number of extra MD5 and RC4 passes of revision 3.
constexpr int kRevision3HashPasses = 50;
constexpr int kRevision3CipherPasses = 19;

std::string Padding() { return std::string(kPdfPasswordPadding, sizeof kPdfPasswordPadding); }

// Changes each key byte by the pass number and keeps the length, so every extra RC4 pass runs
// under a different key.
std::string XorKey(std::string_view key, int i) {
  std::string k(key);
  for (char& c : k) c = char(uint8_t(c) ^ uint8_t(i));
  return k;
}

}  // namespace

std::string PadPassword(std::string_view password) {
  std::string padded(password.substr(0, 32));
  // A 5-byte password takes the first 27 padding bytes; one of 32 bytes or more takes none.
  padded += Padding().substr(0, 32 - padded.size());
  return padded;
}

TPdfEncryption ComputeEncryption(std::string_view ownerPassword, std::string_view userPassword,
                                 std::string_view fileId, int32_t permissions, int keyBytes,
                                 int revision) {
  // The upper limit of 16 is the length of an MD5 digest, so cutting a digest to n bytes never
  // comes up short.
  const size_t n = size_t(std::clamp(keyBytes, kPdfMinKeyBytes, kPdfMaxKeyBytes));
  if (ownerPassword.empty()) ownerPassword = userPassword;
  TMD5 md5;
  TPdfEncryption r;

  // Owner key (algorithm 3).
  md5.UpdateText(PadPassword(ownerPassword));
  std::string digest = md5.Final();
  if (revision >= 3)
    for (int i = 0; i < kRevision3HashPasses; ++i) {
      // The whole 16-byte digest is hashed again here, unlike the document key's loop below, which
      // feeds back only n bytes.
      md5.UpdateText(digest);
      digest = md5.Final();
    }
  const std::string ownerKey = digest.substr(0, n);

  TRC4 rc4(ownerKey);
  r.O = rc4.CryptText(PadPassword(userPassword));
  if (revision >= 3)
    for (int i = 1; i <= kRevision3CipherPasses; ++i) {
      rc4.SetKey(XorKey(ownerKey, i));
      r.O = rc4.CryptText(r.O);
    }

  // Document key (algorithm 2).
  md5.UpdateText(PadPassword(userPassword));
  // O is part of the document key's hash, so it must have its final value by now.
  md5.UpdateText(r.O);
  const uint32_t p = uint32_t(permissions);
  // Low byte first, whatever the machine's byte order: -4 gives FC FF FF FF.
  const char pBytes[4] = {char(p & 0xFF), char((p >> 8) & 0xFF), char((p >> 16) & 0xFF),
                          char((p >> 24) & 0xFF)};
  md5.Update(pBytes, 4);
  md5.UpdateText(fileId);
  digest = md5.Final();
  if (revision >= 3)
    for (int i = 0; i < kRevision3HashPasses; ++i) {
      md5.UpdateText(digest.substr(0, n));
      digest = md5.Final();
    }
  r.Key = digest.substr(0, n);

  if (revision < 3) {
    // Algorithm 4.
    rc4.SetKey(r.Key);
    r.U = rc4.CryptText(Padding());
  } else {
    // Algorithm 5.
    md5.UpdateText(Padding());
    md5.UpdateText(fileId);
    std::string u = md5.Final();
    rc4.SetKey(r.Key);
    u = rc4.CryptText(u);
    for (int i = 1; i <= kRevision3CipherPasses; ++i) {
      rc4.SetKey(XorKey(r.Key, i));
      u = rc4.CryptText(u);
    }
    // The enciphered digest has 16 bytes; the padding only fills U up to 32.
    r.U = u + Padding().substr(0, 16);
  }
  return r;
}

std::string EncryptObjectText(std::string_view text, int objectNumber, std::string_view key) {
  TMD5 md5;
  md5.UpdateText(key);
  const uint32_t num = uint32_t(objectNumber);
  // Three low bytes of the number, then two for generation 0: object 300 gives 2C 01 00 00 00.
  const char tail[5] = {char(num & 0xFF), char((num >> 8) & 0xFF), char((num >> 16) & 0xFF), 0, 0};
  md5.Update(tail, 5);
  // A 5-byte key gives a 10-byte object key; a 16-byte key would give 21 and is held to 16.
  const std::string objectKey = md5.Final().substr(0, std::min<size_t>(key.size() + 5, 16));
  TRC4 rc4(objectKey);
  return rc4.CryptText(text);
}

namespace {

// PDFDocEncoding bytes 0x18..0x1F and 0x80..0xA0 as Unicode; 0 = no character.
constexpr char16_t kDocLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
constexpr char16_t kDocHigh[33] = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0x0000, 0x20AC};

// The PDFDocEncoding byte of a character, or -1.
int DocEncodingByte(char16_t c) {
  if (c == 0x09 || c == 0x0A || c == 0x0D) return c;
  if (c >= 0x20 && c <= 0x7E) return c;
  // U+00A0 is left out because byte 0xA0 stands for the euro sign, the last entry of kDocHigh.
  if (c >= 0xA1 && c <= 0xFF && c != 0xAD) return c;
  for (int i = 0; i < 8; ++i)
    if (kDocLow[i] == c) return 0x18 + i;
  // The zero entry marks byte 0x9F as unassigned; without the test U+0000 would be taken for it.
  for (int i = 0; i < 33; ++i)
    if (kDocHigh[i] != 0 && kDocHigh[i] == c) return 0x80 + i;
  return -1;
}

}  // namespace

std::string PdfDocEncodePassword(const AnsiString& cp936Password) {
  std::u16string text;
  try {
    text = Cp936ToUtf16(cp936Password);
  } catch (const EEncodingError&) {
    throw Exception(LoadLocaleStr(kSPdfPasswordCharacter));
  }
  std::string out;
  for (char16_t c : text) {
    // Works on single UTF-16 units; a surrogate half is in no table and so is refused.
    int b = DocEncodingByte(c);
    if (b < 0) throw Exception(LoadLocaleStr(kSPdfPasswordCharacter));
    out += char(b);
  }
  return out;
}

}  // namespace vr

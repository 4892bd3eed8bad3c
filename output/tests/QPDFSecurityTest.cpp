// MD5 and RC4 against their published test vectors; the key, O and U of the
// standard security handler against vectors computed independently (a
// separate implementation written from the algorithms, outside this code);
// the password conversion to PDFDocEncoding.
#include <gtest/gtest.h>

#include "output/QPDFSecurity.h"
#include "output/pdf/TMD5.h"
#include "output/pdf/TRC4.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"

namespace vr {
namespace {

std::string Hex(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

TEST(TMD5, Rfc1321Vectors) {
  const struct {
    std::string input, digest;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  TMD5 md5;
  for (const auto& c : cases) {
    md5.UpdateText(c.input);  // also restarts the object after the previous Final
    EXPECT_EQ(Hex(md5.Final()), c.digest) << c.input;
  }
}

TEST(TMD5, PiecewiseUpdatesAndRepeatedFinal) {
  // 56 to 64 pending bytes force the extra padding block; split updates
  // across block boundaries must give the one-piece digest.
  for (size_t len : {55u, 56u, 57u, 63u, 64u, 65u, 200u}) {
    std::string text(len, 'x');
    TMD5 whole;
    whole.UpdateText(text);
    std::string expected = whole.Final();
    TMD5 pieces;
    for (size_t i = 0; i < len; i += 7) pieces.UpdateText(text.substr(i, 7));
    EXPECT_EQ(pieces.Final(), expected) << len;
    EXPECT_EQ(pieces.Final(), expected) << "second Final, length " << len;
  }
}

TEST(TRC4, PublishedVectors) {
  const struct {
    std::string key, plain, cipher;
  } cases[] = {
      {"Key", "Plaintext", "BBF316E8D940AF0AD3"},
      {"Wiki", "pedia", "1021BF0420"},
      {"Secret", "Attack at dawn", "45A01F645FC35B383552544B9BF5"},
  };
  for (const auto& c : cases) {
    TRC4 rc4(c.key);
    std::string out = rc4.CryptText(c.plain);
    EXPECT_EQ(Hex(out), c.cipher);
    rc4.SetKey(c.key);
    EXPECT_EQ(rc4.CryptText(out), c.plain) << "deciphering is the same operation";
  }
  // RFC 6229, 40-bit key 0102030405, first 16 bytes of keystream; the state
  // runs on across calls.
  TRC4 rc4(std::string("\x01\x02\x03\x04\x05", 5));
  std::string a(10, '\0'), b(6, '\0');
  rc4.Crypt(a.data(), a.size());
  rc4.Crypt(b.data(), b.size());
  EXPECT_EQ(Hex(a + b), "B2396305F03DC027CCC3524A0A1118A8");
}

TEST(QPDFSecurity, PadPassword) {
  std::string pad(kPdfPasswordPadding, 32);
  EXPECT_EQ(PadPassword(""), pad);
  EXPECT_EQ(PadPassword("ab"), "ab" + pad.substr(0, 30));
  EXPECT_EQ(PadPassword(std::string(40, 'z')), std::string(32, 'z'));
}

TEST(QPDFSecurity, KeyOAndUVectors) {
  const std::string fileId = "{3F2504E0-4F89-41D3-9A0C-0305E82C3301}";
  const struct {
    const char *owner, *user;
    int32_t p;
    int n, revision;
    const char *o, *u, *key;
  } cases[] = {
      {"owner", "user", -4, 5, 2, "94E8094419662A774442FB072E3D9F19E9D130EC09A4D0061E78FE920F7AB62F",
       "73FF63471A4AFEB3B0E8C982CD0FD0D99D5D2BF33C17976EB0AA1D510D1280A2", "D8A9596A92"},
      {"owner", "user", -3904, 16, 3, "0BA3835F88F90388E74E54584125CE142BE0DE24C6B0D37746E075B891756671",
       "DB388DCF7755173DEE479C9CA09A123A28BF4E5E4E758A4164004E56FFFA0108", "D15056EBFC65AD14C5C560BB9EA4D9C7"},
      // Both passwords empty: O comes from the padded empty password.
      {"", "", 2147479744, 16, 3, "36451BD39D753B7C1D10922C28E6665AA4F3353FB0348B536893E3B1DB5C579B",
       "7C102939F06B02CC7B0B9383D70ACCA828BF4E5E4E758A4164004E56FFFA0108", "9CE8623616C8175D511AB5F0CE72AABC"},
  };
  for (const auto& c : cases) {
    TPdfEncryption e = ComputeEncryption(c.owner, c.user, fileId, c.p, c.n, c.revision);
    EXPECT_EQ(Hex(e.O), c.o) << c.revision;
    EXPECT_EQ(Hex(e.U), c.u) << c.revision;
    EXPECT_EQ(Hex(e.Key), c.key) << c.revision;
  }
  // Only a user password: it stands in for the owner password.
  TPdfEncryption onlyUser = ComputeEncryption("", "user", fileId, -4, 16, 3);
  TPdfEncryption both = ComputeEncryption("user", "user", fileId, -4, 16, 3);
  EXPECT_EQ(onlyUser.O, both.O);
  // Object key: MD5(key, number low bytes, generation 0), cut to n + 5.
  TPdfEncryption e = ComputeEncryption("owner", "user", fileId, -3904, 16, 3);
  EXPECT_EQ(Hex(EncryptObjectText("Hello", 2, e.Key)), "B16323479E");
  EXPECT_EQ(EncryptObjectText(EncryptObjectText("Hello", 7, e.Key), 7, e.Key), "Hello");
  EXPECT_NE(EncryptObjectText("Hello", 7, e.Key), EncryptObjectText("Hello", 8, e.Key));
}

TEST(QPDFSecurity, PasswordsBecomePdfDocEncoding) {
  const struct {
    std::string utf8, bytes;
  } accepted[] = {
      {"", ""},
      {"Secret 123!", "Secret 123!"},
      {"caf\u00E9", "caf\xE9"},     // Latin-1 range stays as it is
      {"\u20AC5", "\xA0" "5"},      // euro sign
      {"\u2014\u2018\u00B0", "\x84\x8F\xB0"}, // em dash, left quote, degree
  };
  for (const auto& c : accepted) EXPECT_EQ(PdfDocEncodePassword(Utf8ToCp936(c.utf8)), c.bytes) << c.utf8;
  for (const char* refused : {"\u7EA2\u8272", "ab\u4E2D"}) {
    try {
      PdfDocEncodePassword(Utf8ToCp936(refused));
      ADD_FAILURE() << "accepted a character outside PDFDocEncoding";
    } catch (const Exception& e) {
      EXPECT_FALSE(e.Message().empty());
      EXPECT_EQ(e.Message().find(Utf8ToCp936(refused)), std::string::npos) << "the message repeats the password";
    }
  }
}

}  // namespace
}  // namespace vr

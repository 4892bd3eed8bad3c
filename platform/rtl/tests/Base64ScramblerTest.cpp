// Base64 text in 76-character lines and the byte scrambler.
#include <gtest/gtest.h>

#include "platform/rtl/Base64.h"
#include "platform/rtl/Scrambler.h"
#include "platform/rtl/Streams.h"

using namespace vr;

namespace {

std::string Bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
  return s;
}

size_t Count(const std::string& s, std::string_view sub) {
  size_t n = 0;
  for (size_t p = s.find(sub); p != std::string::npos; p = s.find(sub, p + 1)) ++n;
  return n;
}

}  // namespace

TEST(Base64, KnownVectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, coded] : cases) {
    EXPECT_EQ(EncodeBase64(plain), coded) << plain;
    EXPECT_EQ(DecodeBase64(coded), plain) << coded;
  }
  EXPECT_EQ(EncodeBase64("\xFB\xFF"), "+/8=");
  EXPECT_EQ(DecodeBase64("+/8="), "\xFB\xFF");
}

TEST(Base64, LinesOf76WithNoFinalBreak) {
  std::string one = EncodeBase64(Bytes(57));
  EXPECT_EQ(one.size(), 76u);
  EXPECT_EQ(one.find('\n'), std::string::npos);

  std::string two = EncodeBase64(Bytes(58));
  ASSERT_EQ(two.size(), 76u + 2 + 4);
  EXPECT_EQ(two.substr(76, 2), "\r\n");
  EXPECT_EQ(two.substr(80), "==");

  std::string many = EncodeBase64(Bytes(10944));  // 192 full lines
  EXPECT_EQ(Count(many, "\r\n"), 191u);
  EXPECT_EQ(many.size(), 192u * 76 + 191 * 2);
  EXPECT_NE(many.substr(many.size() - 2), "\r\n");
  EXPECT_EQ(Count(many, "\n"), 191u);  // no lone LF anywhere

  EXPECT_EQ(EncodeBase64(Bytes(200), 0).find('\r'), std::string::npos);
}

// Every size about the edges of a group and of a line, for lines of one
// group, of two, of 76 characters and unbroken: the bytes come back, every
// line but the last is full, and the last one ends the text.
TEST(Base64, EverySizeIsWholeLinesOfItsBytes) {
  for (const size_t lineLength : {size_t{4}, size_t{8}, kBase64LineLength, size_t{0}})
    for (size_t size = 0; size <= 240; ++size) {
      SCOPED_TRACE(std::to_string(size) + " bytes in lines of " + std::to_string(lineLength));
      const std::string data = Bytes(size);
      const std::string coded = EncodeBase64(data, lineLength);
      EXPECT_EQ(DecodeBase64(coded), data);
      size_t from = 0, lines = 0;
      for (size_t end; (end = coded.find("\r\n", from)) != std::string::npos; from = end + 2, ++lines)
        EXPECT_EQ(end - from, lineLength);
      const size_t last = coded.size() - from;
      EXPECT_EQ(last == 0, size == 0);
      EXPECT_LE(last, lineLength ? lineLength : coded.size());
      EXPECT_EQ(coded.size() - 2 * lines, (size + 2) / 3 * 4);
    }
}

TEST(Base64, DecoderSkipsEverythingOutsideTheAlphabet) {
  const std::string data = Bytes(1000);
  const std::string coded = EncodeBase64(data);
  // Rewrapped at 60 with LF only, with blanks and tabs sprinkled in.
  std::string messy;
  std::string flat;
  for (char c : coded)
    if (c != '\r' && c != '\n') flat += c;
  for (size_t i = 0; i < flat.size(); ++i) {
    if (i % 60 == 0) messy += "\n  ";
    if (i % 13 == 0) messy += '\t';
    messy += flat[i];
  }
  EXPECT_EQ(DecodeBase64(messy), data);
  // '=' is skipped like any other stranger; leftovers of 3, 2 and 1 characters.
  EXPECT_EQ(DecodeBase64("Zm9v=Yg"), "foob");
  EXPECT_EQ(DecodeBase64("Zm9vYmE"), "fooba");
  EXPECT_EQ(DecodeBase64("Zm9vY"), "foo");
  EXPECT_EQ(DecodeBase64("!!**\x80\xFF"), "");
}

TEST(Scrambler, KeyDependsOnTheLengthAlone) {
  EXPECT_EQ(ScramblerKey(0), 0x5A);
  EXPECT_EQ(ScramblerKey(1), 0x5B);
  EXPECT_EQ(ScramblerKey(0xA6), 0x00);
  EXPECT_EQ(ScramblerKey(256 + 3), 0x5D);
}

TEST(Scrambler, TwicePassedGivesBackTheBytesAndAppendsAtDestPosition) {
  const std::string data = Bytes(70000) + std::string("\0\xFF", 2);
  TMemoryStream src(data);
  src.SetPosition(123);  // the source is always read from its start
  TMemoryStream once(std::string("head"));
  once.Seek(0, TSeekOrigin::soEnd);
  XorCopyStream(src, once);
  ASSERT_EQ(once.Size(), 4 + static_cast<int64_t>(data.size()));
  EXPECT_EQ(once.Bytes().substr(0, 4), "head");
  const uint8_t key = ScramblerKey(static_cast<int64_t>(data.size()));
  EXPECT_EQ(static_cast<uint8_t>(once.Bytes()[4]), static_cast<uint8_t>(data[0] ^ key));

  TMemoryStream scrambled(once.Bytes().substr(4));
  TMemoryStream back;
  XorCopyStream(scrambled, back);
  EXPECT_EQ(back.Bytes(), data);
}

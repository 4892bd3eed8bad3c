// The stream records, against bytes written out by hand from their layouts.
#include <gtest/gtest.h>

#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "platform/graphics/TFont.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TStringList.h"

using namespace vr;

static std::string B(std::initializer_list<int> bytes) {
  std::string r;
  for (int b : bytes) r += static_cast<char>(b);
  return r;
}

static std::string Written(const std::function<void(TStream&)>& f) {
  TMemoryStream s;
  f(s);
  return s.Bytes();
}

TEST(StringRecord, PlainAndPaddedForms) {
  struct Case {
    AnsiString text;
    int pad;
    std::string bytes;
  } cases[] = {
      {"", 0, B({0, 0, 0})},
      {"abc", 0, B({3, 0, 'a', 'b', 'c', 0})},
      {"abc", 8, B({3, 0, 'a', 'b', 'c', 2, 7, 0, 'a', 'b', 'c', ' ', ' ', ' ', ' ', 0})},
      {"abc", 4, B({3, 0, 'a', 'b', 'c', 2, 4, 0, 'a', 'b', 'c', ' ', 0})},
      {"abc", 1, B({3, 0, 'a', 'b', 'c', 2, 4, 0, 'a', 'b', 'c', ' ', 0})},  // at least one blank
      {"", 128, B({0, 0, 2, 127, 0}) + std::string(127, ' ') + B({0})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Written([&](TStream& s) { WriteString(s, c.text, c.pad); }), c.bytes) << c.text << "/" << c.pad;
    TMemoryStream in(c.bytes + "Z");
    EXPECT_EQ(ReadString(in), c.text);
    EXPECT_EQ(in.ReadU8(), 'Z');  // the padded copy is read past
    // Read into a field that holds an earlier text (an empty record too
    // leaves nothing of it), in place and through a stream that is no
    // memory stream.
    TMemoryStream again(c.bytes + "Z");
    AnsiString field = "earlier text, longer than a short string";
    ReadString(again, field);
    EXPECT_EQ(field, c.text);
    EXPECT_EQ(again.ReadU8(), 'Z');
    struct TPlainStream : TMemoryStream {
      explicit TPlainStream(std::string bytes) : TMemoryStream(std::move(bytes)) { memoryReads_ = false; }
    } plain(c.bytes + "Z");
    field = "x";
    ReadString(plain, field);
    EXPECT_EQ(field, c.text);
    EXPECT_EQ(plain.ReadU8(), 'Z');
  }
}

TEST(StringRecord, TruncatedRecordsRaise) {
  for (const std::string& bytes : {B({}), B({0}), B({0, 0}), B({3}), B({3, 0, 'a', 'b'}), B({3, 0, 'a', 'b', 'c'}),
                                   B({1, 0, 'a', 2, 5, 0, 'a'}), B({0, 0, 2, 1, 0}), B({0xFF, 0xFF, 'a'})}) {
    TMemoryStream in(bytes);
    EXPECT_THROW(ReadString(in), EReadError) << bytes.size();
    TMemoryStream into(bytes);
    AnsiString field = "earlier";
    EXPECT_THROW(ReadString(into, field), EReadError) << bytes.size();
  }
}

// Texts one after the other, read into fields: the empty ones taken in
// place leave the stream at the next record, whatever comes before them.
TEST(StringRecord, EmptyAndFullTextsInARow) {
  const AnsiString texts[] = {"", "ab", "", "", "\xD6\xD0\xCE\xC4", "", "x"};
  const std::string bytes = Written([&](TStream& s) {
    for (const AnsiString& t : texts) WriteString(s, t);
    WriteString(s, "", 6);  // an empty text's padded copy
    s.WriteU8('Z');
  });
  TMemoryStream in(bytes);
  AnsiString field = "earlier text, longer than a short string";
  for (const AnsiString& t : texts) {
    ReadString(in, field);
    EXPECT_EQ(field, t);
  }
  field = "x";
  ReadString(in, field);
  EXPECT_EQ(field, "");
  EXPECT_EQ(in.ReadU8(), 'Z');
}

TEST(StringRecord, OverlongTextIsCutWithoutSplittingACharacter) {
  AnsiString text = "a" + std::string(70000, '\xB0');  // 'a' then lead bytes
  std::string bytes = Written([&](TStream& s) { WriteString(s, text); });
  TMemoryStream in(bytes);
  AnsiString back = ReadString(in);
  EXPECT_EQ(in.Remaining(), 0);
  EXPECT_EQ(back.size(), 65535u);  // 'a' and 32767 whole double-byte pairs
  EXPECT_EQ(back, text.substr(0, 65535));
}

TEST(StringRecord, OverlongMixedTextIsCutAtACharacterBoundary) {
  // A prefix of one- and two-byte characters, then four-byte characters
  // (U+1F600) past the limit: the cut is the last whole one that fits.
  const AnsiString four = "\x94\x39\xFC\x36";
  struct Case {
    AnsiString prefix;
    size_t kept;
  } cases[] = {{"", 65532}, {"a", 65533}, {"ab", 65534}, {"abc", 65535}, {"\xD6\xD0", 65534}, {"a\xD6\xD0", 65535}};
  for (const Case& c : cases) {
    AnsiString text = c.prefix;
    while (text.size() < 70000) text += four;
    std::string bytes = Written([&](TStream& s) { WriteString(s, text); });
    TMemoryStream in(bytes);
    AnsiString back = ReadString(in);
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_EQ(back.size(), c.kept) << c.prefix.size();
    EXPECT_EQ(back, text.substr(0, c.kept));
  }
}

// A record's fields gathered by TRecordFields, runs of fixed fields among
// them, give the bytes of the Write functions one after the other: runs
// that fill the writer's buffer to the byte, and pass it, included.
TEST(RecordFields, GatheredFieldsAreTheBytesOfTheWriteFunctions) {
  EXPECT_EQ(Written([](TStream& s) {
              TRecordFields f(s);
              f.Fixed(uint8_t{1}, uint16_t{0x0203}, int32_t{-2}, int32_t{0x01020304});
              f.Flush();
            }),
            B({1, 3, 2, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1}));
  for (size_t lead : {0, 1, 240, 243, 244, 245, 250, 254, 255, 256}) {
    SCOPED_TRACE(lead);
    const AnsiString filler(lead, 'f'), text(lead % 7, 't');
    TStringList lines;
    lines.Add(filler);
    lines.Add("z");
    const std::string gathered = Written([&](TStream& s) {
      TRecordFields f(s);
      for (size_t k = 0; k < lead; ++k) f.Byte(static_cast<uint8_t>(k));
      f.Fixed(uint8_t{9}, int32_t{-1}, uint16_t{0xBEEF}, int32_t{123456789}, uint8_t{0});
      f.String(text);
      f.Word(0x1234);
      f.Integer(-65536);
      f.Memo(lines);
      f.Fixed(int32_t{7}, int32_t{8}, int32_t{9});
      f.String(filler);
      f.Bool(true);
      f.Flush();
    });
    const std::string one = Written([&](TStream& s) {
      for (size_t k = 0; k < lead; ++k) WriteByte(s, static_cast<uint8_t>(k));
      WriteByte(s, 9);
      WriteInteger(s, -1);
      WriteWord(s, 0xBEEF);
      WriteInteger(s, 123456789);
      WriteByte(s, 0);
      WriteString(s, text);
      WriteWord(s, 0x1234);
      WriteInteger(s, -65536);
      WriteMemo(s, lines);
      for (int v : {7, 8, 9}) WriteInteger(s, v);
      WriteString(s, filler);
      WriteBool(s, true);
    });
    EXPECT_EQ(gathered, one);
  }
}

TEST(StringListRecord, LayoutAndReading) {
  TStringList ab;
  ab.Add("a");
  ab.Add("b");
  TStringList one;
  one.Add("");
  TStringList none;
  EXPECT_EQ(Written([&](TStream& s) { WriteMemo(s, ab); }), B({2, 0, 1, 0, 'a', 13, 1, 0, 'b', 0}));
  EXPECT_EQ(Written([&](TStream& s) { WriteMemo(s, none); }), B({0, 0, 0}));
  EXPECT_EQ(Written([&](TStream& s) { WriteMemo(s, one); }), B({1, 0, 0, 0, 0}));

  // Lines short and long, around the writer's buffer and past the record's
  // limit (cut at a character boundary): each exactly its length, its bytes
  // and its separator.
  TStringList mixed;
  const std::vector<AnsiString> lines{std::string(250, 'x'), "", std::string(253, 'y'), std::string(300, 'z'), "q",
                                      std::string(65534, 'w') + "\xB0\xA1"};
  for (const auto& l : lines) mixed.Add(l);
  std::string expect = B({6, 0});
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string kept = lines[i].size() > 65535 ? lines[i].substr(0, 65534) : lines[i];
    expect += B({static_cast<int>(kept.size() & 0xFF), static_cast<int>(kept.size() >> 8)}) + kept;
    expect += static_cast<char>(i + 1 < lines.size() ? 13 : 0);
  }
  EXPECT_EQ(Written([&](TStream& s) { WriteMemo(s, mixed); }), expect);

  // The separators decide how many lines are read, whatever the count says.
  TMemoryStream in(B({7, 0, 1, 0, 'a', 13, 1, 0, 'b', 0, 'Z'}));
  TStringList back;
  back.Add("old");
  ReadMemo(in, back);
  EXPECT_EQ(back.ToVector(), (std::vector<AnsiString>{"a", "b"}));
  EXPECT_EQ(in.ReadU8(), 'Z');

  TMemoryStream empty(B({0, 0, 0}));
  ReadMemo(empty, back);
  EXPECT_EQ(back.Count(), 0);

  for (const std::string& bad : {B({2, 0, 1, 0, 'a', 13}), B({1, 0, 5, 0, 'a'}), B({0, 0})}) {
    TMemoryStream t(bad);
    EXPECT_THROW(ReadMemo(t, back), EReadError);
  }
}

TEST(FontRecord, Layout) {
  TFont f;
  f.Name = "Arial";
  f.Size = 10;
  f.Style = fsBold | fsUnderline;
  f.Color = 255;
  f.Charset = 134;
  std::string bytes = Written([&](TStream& s) { WriteFont(s, f); });
  EXPECT_EQ(bytes, B({5, 0, 'A', 'r', 'i', 'a', 'l', 0, 0x0A, 0, 0, 0, 0x06, 0, 0xFF, 0, 0, 0, 0x86, 0}));
  TMemoryStream in(bytes);
  TFont g;
  ReadFont(in, g);
  EXPECT_EQ(g, f);
  // Unknown style bits and the charset's high byte are ignored.
  TMemoryStream odd(B({0, 0, 0, 9, 0, 0, 0, 0xF1, 0xFF, 0, 0, 0, 0, 0x86, 0x12}));
  ReadFont(odd, g);
  EXPECT_EQ(g.Style, fsItalic);
  EXPECT_EQ(g.Charset, 134);
  TMemoryStream cut(bytes.substr(0, bytes.size() - 1));
  EXPECT_THROW(ReadFont(cut, g), EReadError);
}

TEST(LegacyForms, StringsAndLists) {
  TMemoryStream s(B({'a', 'b', 0, 'Z'}));
  EXPECT_EQ(ReadLegacyString(s), "ab");
  EXPECT_EQ(s.ReadU8(), 'Z');
  struct Case {
    std::string bytes;
    std::vector<AnsiString> lines;
  } cases[] = {
      {B({'a', 13, 0}), {"a"}},
      {B({0}), {}},
      {B({13, 0}), {""}},
      {B({'a', 13, 13, 'b', 0}), {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    TMemoryStream in(c.bytes);
    TStringList l;
    ReadLegacyMemo(in, l);
    EXPECT_EQ(l.ToVector(), c.lines);
  }
  TMemoryStream cut(B({'a', 'b'}));
  EXPECT_THROW(ReadLegacyString(cut), EReadError);
}

TEST(LegacyForms, TemplateVersionSwitch) {
  auto& st = Engine();
  uint8_t saved = st.StreamVersion;
  TStringList l;
  st.StreamVersion = 22;
  TMemoryStream old(B({'x', 13, 'y', 0}));
  ReadTemplateMemo(old, l);
  EXPECT_EQ(l.ToVector(), (std::vector<AnsiString>{"x", "y"}));
  st.StreamVersion = 23;
  TMemoryStream cur(B({1, 0, 1, 0, 'x', 0}));
  ReadTemplateMemo(cur, l);
  EXPECT_EQ(l.ToVector(), (std::vector<AnsiString>{"x"}));
  TMemoryStream str(B({1, 0, 'q', 0}));
  EXPECT_EQ(ReadTemplateString(str), "q");
  st.StreamVersion = saved;
}

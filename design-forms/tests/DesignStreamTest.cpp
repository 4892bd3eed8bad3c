// The query design's stored stream: bytes written out by hand from the
// layout, a full round trip, the older and the legacy forms, and damaged
// streams refused cleanly.
#include <gtest/gtest.h>

#include "design-forms/builder/TQueryDesignStream.h"
#include "platform/rtl/Base64.h"

namespace vr {
namespace {

// Checks the query design's reader and writer against bytes put together here independently of the
// writer. Small helpers build little-endian numbers, length-prefixed strings and legacy text; a
// filled design serves both as the round-trip sample and as stale content that a read must clear.
// The tests go from exact bytes through the round trip and the version 35 layout to damaged input
// and the legacy text, which is stored as base64 like the binary form. Expected streams follow one
// order: version, distinct flag, tables, links, fields, calcs, groups, sorts, wheres.
std::string I32(int32_t v) {
  std::string s(4, '\0');
  // Lowest byte first: 258 gives 02 01 00 00. The unsigned cast makes negatives shift as plain
  // bits, so -1 gives four FF bytes.
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}
// A string is its length in bytes as two bytes, low one first, then the text and an end byte:
// "orders" gives 06 00, six letters and 00. The end byte is a parameter because the value 2
// announces another string.
std::string Str(const std::string& t, char end = '\0') {
  // The braces make a string of these two characters; parentheses would read them as a count and a
  // fill character.
  return std::string{static_cast<char>(t.size() & 0xFF), static_cast<char>(t.size() >> 8)} + t + end;
}

// A design that uses every record kind, with CP936 text in it.
TQueryDesign FullDesign() {
  TQueryDesign d;
  d.Distinct = true;
  TQBTableRecord o;
  o.TableName = "main.orders";
  o.TableAlias = "o";
  o.Top = 12;
  // A negative place shows that the sign survives the round trip.
  o.Left = -3;
  o.Checked = {"*", "cid"};
  TQBTableRecord c;
  // Written as escapes, so the bytes do not depend on the encoding of the source file.
  c.TableName = "\xbf\xcd\xbb\xa7";  // 客户
  c.TableAlias = "c";
  c.Top = 200;
  c.Left = 310;
  d.Tables = {o, c};
  TQBLinkRecord l;
  l.Alias1 = "o";
  l.FieldName1 = "cid";
  l.Alias2 = "c";
  l.FieldName2 = "id";
  l.LinkOperator = 4;
  l.LinkType = kSql92OuterJoin;
  l.OuterSide = kOuterRight;
  d.Links = {l};
  // The second row is empty on purpose: the stream must keep it rather than skip it.
  d.Rows.Fields = {{"cid", "o.cid"}, {"", ""}};
  d.Rows.Calcs = {{"o.total", "t", "SUM", ""}, {"", "s", "EXPRESSION", "o.a+o.b"}};
  d.Rows.Groups = {"o.cid"};
  d.Rows.Sorts = {{"o.cid", "\xbd\xb5\xd0\xf2"}};
  // The last connector is a single space, which has to come back as it is, neither trimmed nor
  // emptied.
  d.Rows.Wheres = {{"o.total", ">", "1", "AND"}, {"c.name", "LIKE", "'%\xc3\xfb'", " "}};
  return d;
}

// Compares what the current layout stores; Version is left to the caller. The size checks are
// ASSERTs because the loops index both designs by the first one's size. A failed ASSERT leaves
// this function only, so the calling test goes on.
void ExpectSameDesign(const TQueryDesign& a, const TQueryDesign& b) {
  EXPECT_EQ(a.Distinct, b.Distinct);
  ASSERT_EQ(a.Tables.size(), b.Tables.size());
  for (size_t i = 0; i < a.Tables.size(); ++i) {
    EXPECT_EQ(a.Tables[i].TableName, b.Tables[i].TableName);
    EXPECT_EQ(a.Tables[i].TableAlias, b.Tables[i].TableAlias);
    EXPECT_EQ(a.Tables[i].Top, b.Tables[i].Top);
    EXPECT_EQ(a.Tables[i].Left, b.Tables[i].Left);
    EXPECT_EQ(a.Tables[i].Checked, b.Tables[i].Checked);
  }
  ASSERT_EQ(a.Links.size(), b.Links.size());
  for (size_t i = 0; i < a.Links.size(); ++i) {
    const auto &x = a.Links[i], &y = b.Links[i];
    EXPECT_EQ(std::tie(x.Alias1, x.FieldName1, x.Alias2, x.FieldName2),
              std::tie(y.Alias1, y.FieldName1, y.Alias2, y.FieldName2));
    EXPECT_EQ(std::tie(x.LinkOperator, x.LinkType, x.OuterSide), std::tie(y.LinkOperator, y.LinkType, y.OuterSide));
  }
  ASSERT_EQ(a.Rows.Fields.size(), b.Rows.Fields.size());
  for (size_t i = 0; i < a.Rows.Fields.size(); ++i) {
    EXPECT_EQ(a.Rows.Fields[i].Name, b.Rows.Fields[i].Name);
    EXPECT_EQ(a.Rows.Fields[i].Source, b.Rows.Fields[i].Source);
  }
  ASSERT_EQ(a.Rows.Calcs.size(), b.Rows.Calcs.size());
  for (size_t i = 0; i < a.Rows.Calcs.size(); ++i) {
    const auto &x = a.Rows.Calcs[i], &y = b.Rows.Calcs[i];
    EXPECT_EQ(std::tie(x.Column, x.Name, x.Function, x.Expression), std::tie(y.Column, y.Name, y.Function, y.Expression));
  }
  EXPECT_EQ(a.Rows.Groups, b.Rows.Groups);
  ASSERT_EQ(a.Rows.Sorts.size(), b.Rows.Sorts.size());
  for (size_t i = 0; i < a.Rows.Sorts.size(); ++i) {
    EXPECT_EQ(a.Rows.Sorts[i].Item, b.Rows.Sorts[i].Item);
    EXPECT_EQ(a.Rows.Sorts[i].Mark, b.Rows.Sorts[i].Mark);
  }
  ASSERT_EQ(a.Rows.Wheres.size(), b.Rows.Wheres.size());
  for (size_t i = 0; i < a.Rows.Wheres.size(); ++i) {
    const auto &x = a.Rows.Wheres[i], &y = b.Rows.Wheres[i];
    EXPECT_EQ(std::tie(x.Field, x.Operator, x.Value, x.Connector), std::tie(y.Field, y.Operator, y.Value, y.Connector));
  }
}

TEST(DesignStream, TheEmptyDesignIs33Bytes) {
  // Four bytes of version, one for the distinct flag and seven counts of four make 4 + 1 + 28 =
  // 33. The zero is added as a character, since "\0" as a literal would add nothing.
  std::string expected = I32(36) + '\0';
  for (int i = 0; i < 7; ++i) expected += I32(0);
  std::string bytes = WriteQueryDesign(TQueryDesign());
  EXPECT_EQ(bytes.size(), 33u);
  EXPECT_EQ(bytes, expected);
}

TEST(DesignStream, BytesOfOneTableWrittenOutByHand) {
  TQueryDesign d;
  TQBTableRecord t;
  t.TableName = "t";
  t.TableAlias = "";
  t.Top = 1;
  t.Left = 258;
  t.Checked = {"*"};
  d.Tables = {t};
  d.Rows.Groups = {""};
  // After the table's name come an empty alias (two length bytes and the end byte), the place 1
  // and 258, and one checked column. Links, fields and calcs are empty, one group holds an empty
  // string, and sorts and wheres are empty. The length 3 is given because a literal alone would
  // stop at its first zero byte.
  std::string expected = I32(36) + '\0' + I32(1) + Str("t") + std::string("\0\0\0", 3) + I32(1) + I32(258) + I32(1) +
                         Str("*") + I32(0) + I32(0) + I32(0) + I32(1) + std::string("\0\0\0", 3) + I32(0) + I32(0);
  EXPECT_EQ(WriteQueryDesign(d), expected);
}

TEST(DesignStream, AFullDesignComesBackAsItWas) {
  TQueryDesign d = FullDesign();
  std::string bytes = WriteQueryDesign(d);
  TQueryDesign back;
  AnsiString error;
  ASSERT_TRUE(ReadQueryDesign(bytes, back, error)) << error;
  EXPECT_EQ(back.Version, 36);
  ExpectSameDesign(d, back);
  // Through its stored text too, and the same bytes again.
  AnsiString text = EncodeDesign(bytes);
  // A full line is 76 characters plus CR LF, hence the step of 78. In a text of 200 characters the
  // lines start at 0, 78 and 156, and the last has 44.
  for (size_t p = 0; p < text.size(); p += 78) {
    size_t end = text.find("\r\n", p);
    EXPECT_EQ((end == AnsiString::npos ? text.size() : end) - p, std::min<size_t>(76, text.size() - p));
  }
  // The line break stands between lines only, never after the last.
  EXPECT_NE(text.substr(text.size() - 2), "\r\n");
  ASSERT_TRUE(ReadStoredDesign(text, back, error)) << error;
  // The same design object is read into twice, so equal bytes also show that the second read
  // replaced the first instead of adding to it.
  EXPECT_EQ(WriteQueryDesign(back), bytes);
}

TEST(DesignStream, AnOlderStreamGivesRowsInItsLinks) {
  // In version 35 a link holds the number of a field where version 36 holds its name: alias "o",
  // 2, alias "c", 1, then operator 0, type 3 and outer side 1. The five zeros at the end are the
  // counts of the remaining row lists.
  std::string bytes = I32(35) + '\x01' + I32(2) + Str("orders") + Str("o") + I32(10) + I32(20) + I32(1) + Str("id") +
                      Str("customers") + Str("c") + I32(30) + I32(40) + I32(0) + I32(1) + Str("o") + I32(2) +
                      Str("c") + I32(1) + I32(0) + I32(3) + I32(1) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0);
  TQueryDesign d;
  AnsiString error;
  ASSERT_TRUE(ReadQueryDesign(bytes, d, error)) << error;
  EXPECT_EQ(d.Version, 35);
  EXPECT_TRUE(d.Distinct);
  ASSERT_EQ(d.Links.size(), 1u);
  EXPECT_EQ(d.Links[0].FieldIndex1, 2);
  EXPECT_EQ(d.Links[0].FieldIndex2, 1);
  // The reader keeps the numbers and does not look the names up, although the tables are in the
  // same stream.
  EXPECT_EQ(d.Links[0].FieldName1, "");
  EXPECT_EQ(d.Links[0].LinkType, 3);
  EXPECT_EQ(d.Links[0].OuterSide, 1);
}

TEST(DesignStream, TheByteTwoAfterAStringBringsOneStringThatIsDropped) {
  // Each end byte 2 brings one more string, so they chain: "orders" is followed by "ignored", that
  // by "also", whose 0 ends the run. Reading must then stand exactly at the alias "o".
  std::string bytes = I32(36) + '\0' + I32(1) + Str("orders", '\x02') + Str("ignored", '\x02') + Str("also") +
                      Str("o") + I32(1) + I32(2) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0) + I32(0);
  TQueryDesign d;
  AnsiString error;
  ASSERT_TRUE(ReadQueryDesign(bytes, d, error)) << error;
  ASSERT_EQ(d.Tables.size(), 1u);
  EXPECT_EQ(d.Tables[0].TableName, "orders");
  EXPECT_EQ(d.Tables[0].TableAlias, "o");
  EXPECT_EQ(d.Tables[0].Left, 2);
}

TEST(DesignStream, DamagedStreamsEndWithAClearErrorAndAnEmptyDesign) {
  const std::string whole = WriteQueryDesign(FullDesign());
  struct Damage {
    const char* Name;
    std::string Bytes;
  };
  std::vector<Damage> damages = {
      {"a count beyond the bytes left", I32(36) + '\0' + I32(0x7FFFFFFF)},
      {"a negative count", I32(36) + '\0' + I32(-1)},
      {"a cut string", I32(36) + '\0' + I32(1) + "\x10\x00" "abc"},
      {"an unknown byte after a string", I32(36) + '\0' + I32(1) + Str("t", '\x07')},
      {"a byte 2 with nothing after it", I32(36) + '\0' + I32(1) + Str("t", '\x02')},
      {"a lone version byte", std::string("\x24")},
  };
  // Every cut of a whole stream, too.
  for (size_t n = 1; n < whole.size(); ++n) damages.push_back({"a cut stream", whole.substr(0, n)});
  for (const Damage& d : damages) {
    // The cut streams share one name, so the byte count tells which of them failed.
    SCOPED_TRACE(std::string(d.Name) + " of " + std::to_string(d.Bytes.size()) + " bytes");
    // Filled beforehand, so the empty design expected below proves that a failed read clears its
    // target.
    TQueryDesign design = FullDesign();
    AnsiString error;
    EXPECT_FALSE(ReadQueryDesign(d.Bytes, design, error));
    EXPECT_NE(error.find("damaged"), AnsiString::npos) << error;
    EXPECT_TRUE(design.Tables.empty() && design.Links.empty() && design.Rows.Fields.empty() &&
                design.Rows.Wheres.empty() && !design.Distinct);
  }
}

TEST(DesignStream, NothingStoredIsAnEmptyDesign) {
  // Starts filled for the same reason: reading nothing succeeds and must still empty the design.
  TQueryDesign d = FullDesign();
  AnsiString error;
  EXPECT_TRUE(ReadStoredDesign("", d, error));
  EXPECT_TRUE(d.Tables.empty() && d.Rows.Fields.empty());
}

std::string LegacyText(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

TEST(DesignStream, TheLegacyTextIsRead) {
  // Each section has its own line form. The table line gives name, alias, top and left, then any
  // number of row tokens; the link line has the order of the version 35 stream. Groups end with
  // ";" and wheres with "$", the rest with ",".
  std::string text = LegacyText({"[SQLControls]", "1,", "[Tables]", "orders,o,10,20,0,1,", "[Links]",
                                 "o,2,c,1,0,3,1,", "[Fields]", "cid,o.cid,", "[Calc Fields]", "o.total,t,SUM,,",
                                 "[Groups]", "o.cid;", "[Sorts]", "o.cid,x,", "[Wheres]", "o.a$=$1,5$AND$"});
  TQueryDesign d;
  AnsiString error;
  ASSERT_TRUE(ReadStoredDesign(EncodeBase64(text), d, error)) << error;
  EXPECT_TRUE(d.Distinct);
  ASSERT_EQ(d.Tables.size(), 1u);
  EXPECT_TRUE(d.Tables[0].Legacy);
  EXPECT_EQ(d.Tables[0].TableName, "orders");
  EXPECT_EQ(d.Tables[0].TableAlias, "o");
  EXPECT_EQ(d.Tables[0].Top, 10);
  EXPECT_EQ(d.Tables[0].Left, 20);
  // What follows the place stays as text, in order, without being matched to columns.
  EXPECT_EQ(d.Tables[0].RowTokens, (std::vector<AnsiString>{"0", "1"}));
  ASSERT_EQ(d.Links.size(), 1u);
  EXPECT_EQ(std::tie(d.Links[0].FieldIndex1, d.Links[0].FieldIndex2, d.Links[0].LinkType, d.Links[0].OuterSide),
            std::make_tuple(2, 1, 3, 1));
  ASSERT_EQ(d.Rows.Fields.size(), 1u);
  EXPECT_EQ(d.Rows.Fields[0].Source, "o.cid");
  ASSERT_EQ(d.Rows.Calcs.size(), 1u);
  EXPECT_EQ(d.Rows.Calcs[0].Function, "SUM");
  EXPECT_EQ(d.Rows.Groups, std::vector<AnsiString>{"o.cid"});
  ASSERT_EQ(d.Rows.Sorts.size(), 1u);
  EXPECT_EQ(d.Rows.Sorts[0].Mark, "x");
  ASSERT_EQ(d.Rows.Wheres.size(), 1u);
  EXPECT_EQ(d.Rows.Wheres[0].Value, "1,5");  // "$" ends the tokens here, not ","
  EXPECT_EQ(d.Rows.Wheres[0].Connector, "AND");
}

TEST(DesignStream, ALowerCaseLegacyHeaderReadsNothing) {
  // Only the first header differs from the accepted spelling, so it alone decides that the table
  // line is passed over.
  std::string text = LegacyText({"[sqlcontrols]", "1,", "[Tables]", "orders,o,10,20,", "[Links]", "[Fields]",
                                 "[Calc Fields]", "[Groups]", "[Sorts]", "[Wheres]"});
  TDecodedDesign decoded = DecodeDesign(EncodeBase64(text));
  EXPECT_FALSE(decoded.LegacyLines.empty());  // taken as legacy text...
  TQueryDesign d = FullDesign();
  AnsiString error;
  EXPECT_TRUE(ReadStoredDesign(EncodeBase64(text), d, error));
  EXPECT_TRUE(d.Tables.empty());  // ...in which no line is the header
  EXPECT_FALSE(d.Distinct);
}

TEST(DesignStream, AMalformedPlaceInALegacyTableLineEndsTheReading) {
  // "ten" stands where the top must be a number. Reading stops there, so the well-formed "items"
  // line after it is not taken.
  std::string text = LegacyText({"[SQLControls]", "[Tables]", "orders,o,10,20,", "lines,l,ten,5,", "items,i,1,2,"});
  TQueryDesign d;
  AnsiString error;
  EXPECT_FALSE(ReadStoredDesign(EncodeBase64(text), d, error));
  EXPECT_NE(error.find("lines,l,ten,5,"), AnsiString::npos) << error;
  // Unlike a damaged binary stream, a failed legacy read keeps the tables before the bad line, so
  // callers must go by the result and not by an empty design.
  ASSERT_EQ(d.Tables.size(), 1u);  // what was read until then
  EXPECT_EQ(d.Tables[0].TableName, "orders");
}

}  // namespace
}  // namespace vr

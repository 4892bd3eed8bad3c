// The SQL parameter scanner: the names it finds, and the SQL around them
// passed on byte for byte.
#include <gtest/gtest.h>

#include "foundation/SqlParamNames.h"
#include "platform/rtl/TStringList.h"

using namespace vr;

namespace {

std::vector<AnsiString> Names(const AnsiString& sql) {
  TStringList list;
  GetSqlParamNames(sql, &list);
  std::vector<AnsiString> r;
  for (int i = 0; i < list.Count(); ++i) r.push_back(list[i]);
  return r;
}

using V = std::vector<AnsiString>;

}  // namespace

TEST(SqlParamNames, NamesFound) {
  struct Case {
    const char* sql;
    V names;
  } cases[] = {
      {"select * from t where a=:p1 and b=@p_2", {"p1", "p_2"}},
      {"where a=:p", {"p"}},
      {"where a=:\"order date\" and b=:q", {"order date", "q"}},
      {"where \"a:b\" = 1 and c=:x", {"x"}},
      {"", {}},
      {"where a=:p and b=:p", {"p", "p"}},
      // A marker that starts no name is plain text and hides nothing after it.
      {"a=: b and c=:d", {"d"}},
      {"a=@(b) or c=@[d] or e=:e", {"e"}},
      // Literals, quoted identifiers and comments are skipped whole.
      {"where t='12:30' and u=:v", {"v"}},
      {"where t='it''s :no @no' and u=:v", {"v"}},
      {"select \"x:\"\"y\", :z from t", {"z"}},
      {"-- :no @no\nwhere a=:yes /* :no2\n @no3 */ and b=@also", {"yes", "also"}},
      {"where a = 'open :x", {}},
      {"where a = 1 /* open :x", {}},
      // Casts and system variables stay.
      {"select a::int, b::text from t where c=:c", {"c"}},
      {"select @@ROWCOUNT, @x", {"x"}},
      // A double-byte character whose second byte is '@' is not a marker.
      {"where n='\xD6\xD0' and \x81\x40" "b = 1 and c=:c", {"c"}},
      // A name is ASCII: a CP936 character ends it.
      {"where a=:p\xD6\xD0", {"p"}},
      {"a=:\"unclosed", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Names(c.sql), c.names) << c.sql;
}

TEST(SqlParamNames, NextSplitsAroundTheReference) {
  AnsiString sql = "x=:p1)", before, name;
  NextSqlParamName(sql, before, name);
  EXPECT_EQ(before, "x=");
  EXPECT_EQ(name, "p1");
  EXPECT_EQ(sql, ")");

  // The text after a quoted name's closing quote is kept whole.
  sql = "a=:\"my name\" and b=:q";
  NextSqlParamName(sql, before, name);
  EXPECT_EQ(name, "my name");
  EXPECT_EQ(sql, " and b=:q");

  sql = "";
  before = "stale";
  NextSqlParamName(sql, before, name);
  EXPECT_EQ(before, "");
  EXPECT_EQ(name, "");
}

// Whatever the text holds, before + reference + rest gives the text back, and
// a text without parameters comes back whole in before: putting values in
// the references' places can change nothing else.
TEST(SqlParamNames, TextAroundReferencesComesThroughUntouched) {
  const char* texts[] = {
      "select \"Order\", 'a:b' as \"t@x\" from \"My Table\" -- done: @x\n",
      "select a::numeric(10,2), @@version /* :p */ from t where s = 'O''Brien: @n'",
      "update t set a = :new where \"key\" = :\"old key\" and c = 'x' || ':' || @y",
      "where a=: b and c='\xD6\xD0\x81\x40' and d=:d",
      "where a = '",
  };
  for (const char* text : texts) {
    AnsiString rest = text, before, name, rebuilt;
    for (;;) {
      AnsiString from = rest;
      NextSqlParamName(rest, before, name);
      rebuilt += before;
      if (name.empty()) {
        EXPECT_EQ(rest, from);
        break;
      }
      // The reference as written: marker, then the name bare or quoted.
      AnsiString ref = from.substr(before.size(), from.size() - before.size() - rest.size());
      EXPECT_TRUE(ref == ":" + name || ref == "@" + name || ref == ":\"" + name + "\"" || ref == "@\"" + name + "\"")
          << ref;
      rebuilt += ref;
    }
    EXPECT_EQ(rebuilt, text);
  }
}

// Literals, quoted names and comments become blanks of the same length, line
// ends kept; keepQuotedNames leaves double-quoted names alone.
TEST(SqlParamNames, LiteralsAndCommentsAreBlankedInPlace) {
  struct Case {
    const char* sql;
    bool keepNames;
    const char* expected;
  };
  const Case cases[] = {
      {"a 'x y' b", false, "a       b"},
      {"a 'it''s' b", false, "a         b"},
      {"a -- c\r\nb", false, "a     \r\nb"},
      {"a /* c\n d */ b", false, "a     \n      b"},
      {"a \"q r\" b", false, "a       b"},
      {"a \"q r\" b", true, "a \"q r\" b"},
      {"a 'open", false, "a      "},
      {"\xB5\x27 'x'", false, "\xB5\x27    "},  // a lead byte before a quote: two characters, then a literal
  };
  for (const Case& c : cases) EXPECT_EQ(BlankSqlLiterals(c.sql, c.keepNames), c.expected) << c.sql;
}

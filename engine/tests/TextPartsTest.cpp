// The text splitter, the name=value list and the platform version text.
#include <gtest/gtest.h>

#include "engine/EngineUtils.h"
#include "engine/TOstraStringParser.h"
#include "engine/TVessaParser.h"
#include "platform/rtl/Exceptions.h"

using namespace vr;

// Checks how text is cut into pieces and into name=value pairs. Walk collects the pieces through
// the First/Eof/Next cursor, so a splitting case compares a whole list at once. These tests set
// the separator and the case flag before Parse.
static std::vector<AnsiString> Walk(TVessaParser& p) {
  std::vector<AnsiString> r;
  for (p.First(); !p.Eof(); p.Next()) r.push_back(p.Current());
  return r;
}

TEST(TVessaParser, SplitsAndDropsEmptyPieces) {
  struct Case {
    const char* sep;
    bool caseSensitive;
    const char* text;
    std::vector<AnsiString> pieces;
  } cases[] = {
      {";", false, "a;;b;", {"a", "b"}},
      {";", false, ";a", {"a"}},
      {"AND", false, "x and y", {"x ", " y"}},
      {"AND", true, "x and y", {"x and y"}},
      {"", false, "whole text", {"whole text"}},
      {";", false, "", {}},
      {"ab", false, "1AB2aB3", {"1", "2", "3"}},
  };
  for (const auto& c : cases) {
    TVessaParser p;
    p.DividingString = c.sep;
    p.CaseSensitive = c.caseSensitive;
    p.Parse(c.text);
    EXPECT_EQ(Walk(p), c.pieces) << c.text;
  }
}

TEST(TVessaParser, ParseDoesNotResetTheIndex) {
  TVessaParser p;
  EXPECT_EQ(p.CurrentIndex, -1);
  p.DividingString = ",";
  p.Parse("a,b");
  p.First();
  p.Next();
  // First and Next have moved the index to 1, and the new text keeps it there, so Current gives
  // the second of "c,d,e".
  p.Parse("c,d,e");
  EXPECT_EQ(p.CurrentIndex, 1);
  EXPECT_EQ(p.Current(), "d");
}

TEST(TOstraStringParser, NameValueCases) {
  TOstraStringParser p;
  p.SetText("Mode=fast;Port=80;junk; Host =h;Port=81;Eq=a=b");
  EXPECT_EQ(p.GetValue("port"), "80");  // the first of a repeated name
  EXPECT_EQ(p.GetValue("junk"), "");
  EXPECT_EQ(p.GetValue("Host"), "");    // the stored name keeps its blanks
  EXPECT_EQ(p.GetValue(" host "), "h");
  // The name ends at the first '=', and later ones belong to the value.
  EXPECT_EQ(p.GetValue("eq"), "a=b");
  EXPECT_EQ(p.Names().Count(), 5);
  p.SetText("Long=" + std::string(300, 'v'));
  // Of the 300 characters given, the value keeps 255.
  EXPECT_EQ(p.GetValue("LONG"), std::string(255, 'v'));
  p.SetText("");
  EXPECT_EQ(p.Names().Count(), 0);
}

TEST(EngineUtils, VersionText) { EXPECT_EQ(GetWindowsVersionText(), ""); }

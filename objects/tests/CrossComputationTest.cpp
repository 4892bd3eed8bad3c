// The cross-tab computation: the grid of a small in-memory data set read
// back cell by cell (values and frame sides), the key rules (Null and empty
// texts, letter case, the order of numbers, values holding ";" or "+") and
// the totals of every function, averages included.
#include <gtest/gtest.h>

#include "objects/TvrCross.h"
#include "platform/data/TClientDataSet.h"
#include "platform/rtl/Exceptions.h"

namespace vr {
namespace {

struct Sale {
  Variant Region, City, Month, Amount;
};

std::unique_ptr<TClientDataSet> Sales(const std::vector<Sale>& rows) {
  auto ds = std::make_unique<TClientDataSet>();
  ds->FieldDefs() = {{"region", ftString, 20}, {"city", ftString, 20}, {"month", ftInteger}, {"amount", ftFloat}};
  ds->CreateDataSet();
  for (const Sale& s : rows) ds->AppendRecord({s.Region, s.City, s.Month, s.Amount});
  return ds;
}

// One element of every cell, row by row: "-" for Null, numbers in their
// shortest text.
std::vector<AnsiString> Dump(const TvrCross& c, int element) {
  std::vector<AnsiString> out;
  for (int r = 0; r < c.Rows.Count(); ++r) {
    AnsiString line;
    for (int k = 0; k < c.Columns.Count(); ++k) {
      if (k) line += "|";
      const Variant v = c.GetCellAt(r, k, element);
      line += v.IsNull() ? AnsiString("-") : v.IsNumeric() ? FloatToStr(v.AsFloat()) : v.AsString();
    }
    out.push_back(line);
  }
  return out;
}

std::unique_ptr<TvrCross> Build(TDataSet& ds, const AnsiString& rows, const AnsiString& columns,
                                const AnsiString& cells) {
  auto c = std::make_unique<TvrCross>(&ds, rows, columns, cells);
  c->ColumnTitle = "Month";
  c->RowSubtotalCaption = "sub";
  c->RowGrandTotalCaption = "all";
  c->ColumnSubtotalCaption = "csub";
  c->ColumnGrandTotalCaption = "total";
  c->Build();
  return c;
}

TEST(CrossComputation, SumsWithRowSubtotalsGrandTotalsCaptionsAndFrameSides) {
  auto ds = Sales({{"N", "Oslo", 1, 3.0}, {"N", "Oslo", 1, 4.0}, {"N", "Bergen", 2, 5.0},
                   {"S", "Rome", 1, 2.0}, {"S", "Rome", 2, 6.0}});
  auto c = Build(*ds, "region+;city;", "month;", "amount+;");
  EXPECT_EQ(c->ColumnHeaderDepth, 1);
  EXPECT_EQ(c->RowHeaderDepth, 2);
  // One column field without "+": no subtotal columns, a grand total.
  EXPECT_EQ(Dump(*c, 0), (std::vector<AnsiString>{
                             "||Month|-|-",
                             "-|-|1|2|total",
                             "N|Bergen|-|5|5",
                             "-|Oslo|7|-|7",
                             "sub|-|7|5|12",
                             "S|Rome|2|6|8",
                             "sub|-|2|6|8",
                             "all|-|9|11|20",
                         }));
  EXPECT_EQ(Dump(*c, kCrossFrameElement), (std::vector<AnsiString>{
                                              "0|0|14|10|9",
                                              "0|0|15|15|15",
                                              "12|12|-|-|-",
                                              "4|12|-|-|-",
                                              "12|10|-|-|-",
                                              "12|12|-|-|-",
                                              "14|10|-|-|-",
                                              "14|10|15|15|15",
                                          }));
  EXPECT_TRUE(c->IsTotalRow(4));
  EXPECT_TRUE(c->IsTotalRow(7));  // the grand total, made from a subtotal key
  EXPECT_FALSE(c->IsTotalColumn(4));  // the grand total, made from a data key
}

// Data cells hold the sum of their records whatever the function; the
// totals apply the function to the data cells, and averages where totals
// cross are taken over the data cells themselves.
TEST(CrossComputation, MinMaxAndAverageTotals) {
  auto ds = Sales({{"N", "Bergen", 1, 3.0}, {"N", "Oslo", 1, 2.0}, {"N", "Oslo", 1, 3.0},
                   {"N", "Tromso", 1, 2.0}, {"N", "Tromso", 2, 4.0}, {"S", "Rome", 2, 6.0}});
  auto c = Build(*ds, "region+;city", "month", "amount+min;amount+MAX;amount+avg");
  // Rows Bergen, Oslo, Tromso, N subtotal, Rome, S subtotal, grand total;
  // columns month 1, month 2, grand total.
  auto expect = [&](int field, const std::vector<AnsiString>& cells) {
    std::vector<AnsiString> got = Dump(*c, field);
    got.erase(got.begin(), got.begin() + 2);
    for (AnsiString& line : got) line.erase(0, line.find('|', line.find('|') + 1) + 1);
    EXPECT_EQ(got, cells) << "field " << field;
  };
  expect(0, {"3|-|3", "5|-|5", "2|4|2", "2|4|2", "-|6|6", "-|6|6", "2|4|2"});
  expect(1, {"3|-|3", "5|-|5", "2|4|4", "5|4|5", "-|6|6", "-|6|6", "5|6|6"});
  expect(2, {"3|-|3", "5|-|5", "2|4|3", "3.33333333333333|4|3.5", "-|6|6", "-|6|6", "3.33333333333333|5|4"});
}

TEST(CrossComputation, CountsAndFieldsWithoutFunction) {
  auto ds = Sales({{"N", "Oslo", 1, 3.0}, {"N", "Oslo", 1, Variant::Null()}, {"S", "Rome", 1, 2.0}});
  auto c = Build(*ds, "region", "month", "amount+count;amount");
  EXPECT_EQ(Dump(*c, 0), (std::vector<AnsiString>{"|Month|-", "-|1|total", "N|1|1", "S|1|1", "all|2|2"}));
  // Without "+" the data cells still add up, the totals stay at 0.
  EXPECT_EQ(Dump(*c, 1), (std::vector<AnsiString>{"-|-|-", "-|-|-", "-|3|0", "-|2|0", "-|0|0"}));
}

TEST(CrossComputation, AveragesOfNullValuesAreNull) {
  auto ds = Sales({{"N", "Oslo", 1, Variant::Null()}, {"S", "Rome", 2, Variant::Null()}});
  auto c = Build(*ds, "region+;city", "month", "amount+avg");
  for (int r = c->ColumnHeaderDepth + 1; r < c->Rows.Count(); ++r)
    for (int k = c->RowHeaderDepth; k < c->Columns.Count(); ++k)
      EXPECT_TRUE(c->GetCellAt(r, k, 0).IsNull()) << r << "," << k;
}

// Column subtotals: the caption rows name each level once, the subtotal
// column closes its group and the grand total comes last.
TEST(CrossComputation, ColumnSubtotalsAndTheirCaptionRows) {
  auto ds = Sales({{"N", "Oslo", 1, 3.0}, {"N", "Bergen", 2, 5.0}, {"S", "Rome", 1, 2.0}});
  auto c = Build(*ds, "month", "region+;city", "amount+");
  EXPECT_EQ(c->ColumnHeaderDepth, 2);
  EXPECT_EQ(Dump(*c, 0), (std::vector<AnsiString>{
                             "|Month|-|-|-|-|-",
                             "-|N|-|csub|S|csub|total",
                             "-|Bergen|Oslo|-|Rome|-|-",
                             "1|-|3|3|2|2|5",
                             "2|5|-|5|-|0|5",
                             "all|5|3|8|2|2|10",
                         }));
  EXPECT_EQ(Dump(*c, kCrossFrameElement)[1], "0|13|8|13|13|13|13");
}

TEST(CrossComputation, SubtotalsOfAMiddleLevelAcrossAnUpperChange) {
  auto ds = Sales({{"N", "Oslo", 1, 1.0}, {"N", "Oslo", 1, 2.0}, {"N", "Bergen", 1, 4.0}, {"S", "Bergen", 1, 8.0},
                   {"S", "Rome", 1, 16.0}});
  auto c = Build(*ds, "region;city+;month", "month", "amount+");
  std::vector<AnsiString> totals;
  for (int r = 0; r < c->Rows.Count(); ++r)
    if (c->IsTotalRow(r)) totals.push_back(c->Rows[r] + "=" + FloatToStr(c->GetCellAt(r, c->Columns.Count() - 1, 0).AsFloat()));
  EXPECT_EQ(totals, (std::vector<AnsiString>{"N;Bergen+;+=4", "N;Oslo+;+=3", "S;Bergen+;+=8", "S;Rome+;+=16",
                                             "S;Rome+;++=31"}));
}

// Row keys: a Null text is an empty one, letter case makes no new row (the
// first spelling stays), numbers go by value (9 before 10), a Null number
// is 0, and ";" or "+" inside a value is neither a level nor a total.
TEST(CrossComputation, KeysOfNullsCaseNumbersAndMarks) {
  auto ds = Sales({{"", "", 10, 1.0},
                   {Variant::Null(), Variant::Null(), 9, 2.0},
                   {"oslo", "x", 9, 4.0},
                   {"OSLO", "X", 10, 8.0},
                   {"C++", "a;b", Variant::Null(), 16.0}});
  auto c = Build(*ds, "region;city", "month", "amount+");
  EXPECT_EQ(Dump(*c, 0), (std::vector<AnsiString>{
                             "||Month|-|-|-",
                             "-|-|0|9|10|total",
                             "||-|2|1|3",
                             "C++|a;b|16|-|-|16",
                             "oslo|x|-|4|8|12",
                             "all|-|16|6|9|31",
                         }));
}

// Values add with the variant arithmetic: two texts join; a text that is
// no number, summed into a total (which starts at 0), stops the build.
TEST(CrossComputation, TextsJoinAndATextInASummedCellStopsTheBuild) {
  auto texts = std::make_unique<TClientDataSet>();
  texts->FieldDefs() = {{"r", ftString, 5}, {"v", ftString, 5}};
  texts->CreateDataSet();
  texts->AppendRecord({Variant("a"), Variant("7")});
  texts->AppendRecord({Variant("a"), Variant("x")});
  auto c = Build(*texts, "r", "r", "v");
  EXPECT_EQ(c->GetCell("a", "a", 0).AsString(), "7x");
  TvrCross summed(texts.get(), "r", "r", "v+");
  EXPECT_THROW(summed.Build(), EVariantError);
}

TEST(CrossComputation, NoDataSetOrNoRecordsGivesAnEmptyGrid) {
  TvrCross none(nullptr, "a", "b", "c");
  none.Build();
  EXPECT_EQ(none.Rows.Count(), 0);
  auto ds = Sales({});
  auto c = Build(*ds, "region", "month", "amount");
  EXPECT_EQ(c->Columns.Count(), 0);
  EXPECT_EQ(c->Rows.Count(), 0);
}

}  // namespace
}  // namespace vr

// The data dictionary: records, categories and aliases.
#include <gtest/gtest.h>

#include <memory>

#include "engine/EngineState.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrDataDictionary.h"
#include "engine/TvrReport.h"
#include "platform/data/TClientDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

using namespace vr;

namespace {
std::string B(std::initializer_list<int> bytes) {
  std::string r;
  for (int b : bytes) r += static_cast<char>(b);
  return r;
}
std::string Str(const std::string& s) { return B({static_cast<int>(s.size()), 0}) + s + B({0}); }
std::string I32(int v) { return B({v & 255, (v >> 8) & 255, (v >> 16) & 255, (v >> 24) & 255}); }
std::vector<AnsiString> Names(const TvrVariables& v) {
  std::vector<AnsiString> r;
  for (int i = 0; i < v.Count(); ++i) r.push_back(v.GetName(i));
  return r;
}
}  // namespace

TEST(DataDictionary, RecordRoundTripAndFixedBytes) {
  TvrDataDictionary d;
  TMemoryStream empty;
  d.SaveToStream(empty);
  EXPECT_EQ(empty.Bytes(), B({0xFE, 0xFF}) + I32(0) + I32(0) + I32(0));

  d.Variables.SetVariable(" Totals", Variant(""));
  d.Variables.SetVariable("Sum", Variant("[Price] * 2"));
  d.FieldAliases.SetVariable("Orders", Variant("订单"));
  d.FieldAliases.SetVariable("Orders.Id", Variant(""));
  d.DataSourceAliases.SetVariable("vessa_orders", Variant("Orders"));
  TMemoryStream s;
  d.SaveToStream(s);
  EXPECT_EQ(s.Bytes().substr(0, 2 + 4 + 10 + 3), B({0xFE, 0xFF}) + I32(2) + Str(" Totals") + Str(""));
  s.SetPosition(0);
  TvrDataDictionary e;
  e.LoadFromStream(s);
  EXPECT_EQ(Names(e.Variables), Names(d.Variables));
  EXPECT_EQ(e.Variables.GetVariable("Sum").AsString(), "[Price] * 2");
  EXPECT_EQ(e.FieldAliases.Count(), 2);
  TMemoryStream again;
  e.SaveToStream(again);
  EXPECT_EQ(again.Bytes(), s.Bytes());
}

TEST(DataDictionary, MarkerFFFFCleansEmptyAliases) {
  std::string rec = B({0xFF, 0xFF}) + I32(0) + I32(2) + Str("Missing.Field") + Str("") + Str("Orders") + Str("O") +
                    I32(2) + Str("A") + Str("") + Str("B") + Str("b");
  TMemoryStream s(rec);
  TvrDataDictionary d;
  d.LoadFromStream(s);
  EXPECT_EQ(Names(d.FieldAliases), (std::vector<AnsiString>{"Orders"}));
  EXPECT_EQ(Names(d.DataSourceAliases), (std::vector<AnsiString>{"B"}));
}

TEST(DataDictionary, OldMarkingIsFlipped) {
  std::string rec = B({0xFE, 0xFF}) + I32(3) + Str("Cat") + Str("") + Str(" Var1") + Str("1") + Str(" Var2") +
                    Str("2") + I32(0) + I32(0);
  TMemoryStream s(rec);
  TvrDataDictionary d;
  d.LoadFromStream(s);
  EXPECT_EQ(Names(d.Variables), (std::vector<AnsiString>{" Cat", "Var1", "Var2"}));
  TStringList l;
  d.GetCategoryList(l);
  EXPECT_EQ(l.ToVector(), (std::vector<AnsiString>{"Cat"}));
  d.GetCategoryVars("Cat", l);
  EXPECT_EQ(l.ToVector(), (std::vector<AnsiString>{"Var1", "Var2"}));
  d.Variables.SetVariable(" Last", Variant(""));
  d.GetCategoryVars("Last", l);
  EXPECT_EQ(l.Count(), 0);
}

TEST(DataDictionary, OlderFormWithoutMarker) {
  Engine().StreamVersion = 41;
  // Two entries: a field variable and a special name, then the order list.
  auto shortStr = [](const std::string& t) { return B({static_cast<int>(t.size())}) + t; };
  std::string rec = I32(2) + B({1}) + I32(0) + shortStr("Orders") + shortStr("Id") + shortStr("OrderId") + B({2}) +
                    I32(0) + shortStr("") + shortStr("") + shortStr("Page") + B({3, 0}) + Str("Main").substr(0, 0) +
                    B({4, 0}) + "Main" + B({13, 8, 0}) + " OrderId" + B({13, 5, 0}) + " Page" + B({0});
  TMemoryStream s(rec);
  TvrDataDictionary d;
  d.LoadFromStream(s);
  // Entries without a leading blank in the order list are categories; the
  // old marking is flipped so categories carry the blank.
  EXPECT_EQ(Names(d.Variables), (std::vector<AnsiString>{" Main", "OrderId", "Page"}));
  EXPECT_EQ(d.Variables.GetVariable("OrderId").AsString(), "Orders.\"Id\"");
  EXPECT_EQ(d.Variables.GetVariable("Page").AsString(), "PAGE#");
}

TEST(DataDictionary, CorruptRecordsRaiseAndLeaveItEmpty) {
  for (const std::string& bad : {B({0xFE, 0xFF}) + I32(-1), B({0xFE, 0xFF}) + I32(1000000), B({0xFE, 0xFF}) + I32(1),
                                 B({0xFE}), B({0xFE, 0xFF}) + I32(1) + Str("a")}) {
    TMemoryStream s(bad);
    TvrDataDictionary d;
    d.Variables.SetVariable("old", Variant(1));
    EXPECT_THROW(d.LoadFromStream(s), EReadError);
    EXPECT_EQ(d.Variables.Count(), 0);
  }
}

TEST(DataDictionary, AliasesAndDisabledSets) {
  TvrDataDictionary d;
  d.FieldAliases.SetVariable("Orders", Variant("订单"));
  d.FieldAliases.SetVariable("Orders.Id", Variant("编号"));
  d.FieldAliases.SetVariable("Hidden", Variant(""));
  d.DataSourceAliases.SetVariable("vessa_orders", Variant("OrdersSource"));
  EXPECT_EQ(d.RealDataSetName("订单"), "Orders");
  EXPECT_EQ(d.RealFieldName("编号"), "Id");
  EXPECT_EQ(d.RealDataSetName("Other"), "Other");
  EXPECT_EQ(d.RealDataSourceName("orderssource"), "vessa_orders");
  EXPECT_EQ(d.AliasName("Orders"), "订单");
  EXPECT_EQ(d.AliasName("Hidden"), "Hidden");
  EXPECT_EQ(d.AliasName("vessa_orders"), "OrdersSource");
  d.DisabledDataSets.Add("OstraHidden_*");
  d.DisabledDataSets.Add("Secret");
  EXPECT_FALSE(d.DataSetEnabled("OstraHidden_Real"));
  EXPECT_FALSE(d.DataSetEnabled("secret"));
  EXPECT_TRUE(d.DataSetEnabled("Secrets"));
  EXPECT_TRUE(d.DataSetEnabled("Orders"));
}

TEST(DataDictionary, FieldNamesResolveThroughAliases) {
  TvrDataDictionary d;
  d.FieldAliases.SetVariable("Orders", Variant("订单"));
  d.FieldAliases.SetVariable("Orders.Id", Variant("编号"));
  std::vector<AnsiString> asked;
  TClientDataSet orders;
  TvrDataDictionary::FieldResolver() = [&](const AnsiString& p, TDataSet*& ds, AnsiString& f) {
    asked.push_back(p);
    ds = &orders;
    f = "Id";
    return p == "Orders.\"Id\"";
  };
  EXPECT_TRUE(d.IsVariable("订单.编号"));
  EXPECT_TRUE(d.IsVariable("订单.编号"));  // cached now
  EXPECT_EQ(asked, (std::vector<AnsiString>{"Orders.\"Id\""}));
  EXPECT_FALSE(d.IsVariable("Other.X"));
  d.Variables.SetVariable("Broken", Variant("Missing.Field"));
  EXPECT_TRUE(d.IsVariable("Broken"));  // still a variable, not cached
  TvrDataDictionary::FieldResolver() = nullptr;
}

// A data set freed after its names were found (each preview in the
// designer frees the report's data sets and makes them again): the names
// are found again in the one made in its place, whichever memory it takes,
// and the variables of a template read anew go with their old fields.
TEST(DataDictionary, NamesOfAFreedDataSetAreFoundAgain) {
  TvrDataDictionary d;
  TDataSet* current = nullptr;
  int asked = 0;
  TvrDataDictionary::FieldResolver() = [&](const AnsiString& p, TDataSet*& ds, AnsiString& f) {
    ++asked;
    ds = current;
    f = p.substr(p.find('.') + 1);
    if (f.front() == '"') f = f.substr(1, f.size() - 2);
    return current && current->FindField(f);
  };
  auto made = [](int id) {
    auto* ds = new TClientDataSet;
    ds->FieldDefs() = {{"id", ftInteger}};
    ds->CreateDataSet();
    ds->AppendRecord({Variant(id)});
    ds->First();
    return ds;
  };
  // As a report asks: whether it is a name, then its value.
  auto value = [&](const char* name) {
    Variant v;
    if (d.IsVariable(name)) d.GetValue(name, v);
    return v.IsNullOrEmpty() ? AnsiString() : v.AsString();
  };
  d.Variables.SetVariable("Key", Variant(AnsiString("Orders.id")));
  for (int id : {7, 8, 9}) {
    SCOPED_TRACE(id);
    const std::unique_ptr<TClientDataSet> ds(made(id));
    current = ds.get();
    EXPECT_EQ(value("Orders.\"id\""), IntToStr(id));
    EXPECT_EQ(value("Orders.\"id\""), IntToStr(id));
    EXPECT_EQ(value("Key"), IntToStr(id));
  }
  EXPECT_EQ(asked, 3 * 2) << "each data set's names are found once";
  const std::unique_ptr<TClientDataSet> last(made(10));
  current = last.get();
  EXPECT_EQ(value("Key"), "10");
  TMemoryStream s;
  TvrDataDictionary().SaveToStream(s);
  s.SetPosition(0);
  d.LoadFromStream(s);
  EXPECT_EQ(value("Key"), "") << "a variable of the template read before";
  TvrDataDictionary::FieldResolver() = nullptr;
}

// A name read once per record keeps the field it found; a data set that
// makes its fields anew (its data set again, of other columns: the new
// fields may take the very memory of the old ones) is asked again, so each
// value comes from the field of that name now, whatever its place.
TEST(DataDictionary, ValuesFollowTheFieldsADataSetMakesAnew) {
  TvrDataDictionary d;
  TClientDataSet orders;
  TvrDataDictionary::FieldResolver() = [&](const AnsiString& p, TDataSet*& ds, AnsiString& f) {
    ds = &orders;
    f = p.substr(p.find('.') + 1);
    if (f.front() == '"') f = f.substr(1, f.size() - 2);
    return true;
  };
  struct Step {
    std::vector<TFieldDef> Fields;
    std::vector<Variant> Row;
    const char* Name;
    const char* Expected;  // "" where the data set has no such field
  } steps[] = {
      {{{"a", ftInteger}, {"id", ftInteger}}, {Variant(1), Variant(2)}, "Orders.\"id\"", "2"},
      {{{"id", ftInteger}, {"b", ftInteger}}, {Variant(3), Variant(4)}, "Orders.\"id\"", "3"},
      {{{"b", ftInteger}, {"ID", ftInteger}}, {Variant(5), Variant(6)}, "Orders.\"id\"", "6"},
      {{{"b", ftInteger}, {"c", ftInteger}}, {Variant(7), Variant(8)}, "Orders.\"id\"", ""},
      {{{"b", ftInteger}, {"c", ftInteger}}, {Variant(9), Variant(10)}, "Orders.\"c\"", "10"},
      // One field for another: the new one most likely in the old one's memory.
      {{{"id", ftInteger}}, {Variant(11)}, "Orders.\"id\"", "11"},
      {{{"b", ftInteger}}, {Variant(12)}, "Orders.\"id\"", ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Expected);
    orders.SetData(step.Fields, {step.Row});
    orders.First();
    for (int read = 0; read < 2; ++read) {
      Variant cached, asked;
      ASSERT_TRUE(d.IsVariable(step.Name));
      d.GetValue(step.Name, asked);
      ASSERT_TRUE(d.GetCachedFieldValue(step.Name, cached));
      EXPECT_EQ(cached.IsNullOrEmpty() ? AnsiString() : cached.AsString(), step.Expected);
      EXPECT_EQ(asked.IsNullOrEmpty() ? AnsiString() : asked.AsString(), step.Expected);
    }
  }
  Variant untouched(AnsiString("kept"));
  EXPECT_FALSE(d.GetCachedFieldValue("Never.Asked", untouched));
  EXPECT_EQ(untouched.AsString(), "kept");
  TvrDataDictionary::FieldResolver() = nullptr;
}

// The designer's data-set list: a report owned by a data module lists the
// module's data sets once, by name, and another module's as "Module.Name";
// engine data sources count, hidden and excluded ones do not; with aliases
// only aliased names stay, shown as their alias.
TEST(DataDictionary, DataSetListOfTheCurrentReportsOwner) {
  TDataModule mine, other;
  mine.SetName("Mine");
  other.SetName("Other");
  auto* orders = new TClientDataSet(&mine);
  orders->SetName("Orders");
  (new TvrDBDataSet(&mine))->SetName("OrderSource");
  (new TClientDataSet(&mine))->SetName("OstraHidden_Work");
  (new TClientDataSet(&mine))->SetName("Scratch1");
  (new TClientDataSet(&other))->SetName("Items");
  TvrReport* report = new TvrReport(&mine);
  report->Dictionary.DisabledDataSets.Add("Scratch*");
  TRestore<TvrReport*> current(Engine().CurReport, report);
  TStringList list;
  list.Add("stale");
  report->Dictionary.GetDataSetList(list);
  std::vector<AnsiString> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]);
  auto count = [&](const char* n) { return std::count(names.begin(), names.end(), AnsiString(n)); };
  EXPECT_EQ(count("Orders"), 1);
  EXPECT_EQ(count("OrderSource"), 1);
  EXPECT_EQ(count("Other.Items"), 1);
  for (const char* gone : {"stale", "OstraHidden_Work", "Scratch1", "Mine.Orders"}) EXPECT_EQ(count(gone), 0) << gone;
  report->Dictionary.FieldAliases.SetVariable("Orders", Variant("Bestellungen"));
  report->Dictionary.FieldAliases.SetVariable("Other.Items", Variant(""));
  report->Dictionary.GetDataSetList(list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0], "Bestellungen");
}

// The band editors' list of data sources: a report owned by a host's own
// component (as the design host's bridge owns it) lists the engine data
// sources of the program's data modules as "Module.Name", and its owner's
// by name; plain data sets are none; with data-source aliases only aliased
// ones stay, shown as their alias.
TEST(DataDictionary, DataSourceListReachesTheProgramsDataModules) {
  TComponent host;
  TDataModule data;
  data.SetName("CustomerData");
  auto* orders = new TClientDataSet(&data);
  orders->SetName("Orders");
  auto* adapter = new TvrDBDataSet(&data);
  adapter->SetName("vessa_Orders");
  adapter->SetDataSet(orders);
  (new TvrDBDataSet(&data))->SetName("OstraHidden_Source");
  (new TvrDBDataSet(&host))->SetName("OwnSource");
  TvrReport* report = new TvrReport(&host);
  TRestore<TvrReport*> current(Engine().CurReport, report);
  TStringList list;
  list.Add("stale");
  report->Dictionary.GetDataSourceList(list);
  std::vector<AnsiString> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]);
  auto count = [&](const char* n) { return std::count(names.begin(), names.end(), AnsiString(n)); };
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[0], "OwnSource") << "the owner's sources come first";
  EXPECT_EQ(count("CustomerData.vessa_Orders"), 1);
  for (const char* gone : {"stale", "CustomerData.Orders", "CustomerData.OstraHidden_Source"})
    EXPECT_EQ(count(gone), 0) << gone;
  report->Dictionary.DataSourceAliases.SetVariable("CustomerData.vessa_Orders", Variant("Bestellungen"));
  report->Dictionary.GetDataSourceList(list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0], "Bestellungen");
}

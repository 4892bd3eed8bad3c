// The run-time project document: opening a project file in either encoded
// form, merging packages, lookups, parameters and the SQL parameter texts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/data/TxQuery.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Streams.h"
#include "hosts/Ostra_CommUtil.h"
#include "hosts/TOstraReportBase.h"
#include "hosts/TReportsBase.h"

using namespace vr;

namespace {

// Stands in for a real project so that the document code can run alone: GetReportHost returns
// whatever Host points to, and null until a test sets it.
class TTestProject : public TReportsBase {
 public:
  TOstraReportBase* Host = nullptr;
  TOstraReportBase* GetReportHost() override { return Host; }
};

// The name Sales is used by both a data source and a report, so a lookup must stay within its own
// section. Region keeps its value in a plain Value attribute, the older of the two parameter
// forms, and there is no BaseDataConnection element.
const char kProject[] =
    "<OstraReports Ostraversion=\"21\">"
    "<DataSourceSets><DataSource SourceName=\"Sales\" Type=\"2\" UseDataBase=\"\"><SourceDesc>U0VM</SourceDesc>"
    "</DataSource></DataSourceSets>"
    "<Reports><Report Name=\"Sales\" DisplayName=\"old\" Type=\"0\" ProjectName=\"p1\">"
    "<UseSources><UseSource Name=\"Sales\"/></UseSources></Report></Reports>"
    "<Params><Param Name=\"Region\" DisplayName=\"\" Type=\"2\" Value=\"north\"/></Params>"
    "<Functions/></OstraReports>";

// Skips the file step of OpenProject: the parser gets its text directly, and ReadProjectHeader
// then sets the version and the section roots. The parser must hold the text before the header is
// read.
void Load(TTestProject& doc, const char* text) {
  doc.XmlParser = std::make_unique<TOstraXMLParser2>();
  doc.XmlParser->SetXMLText(text);
  doc.ReadProjectHeader();
}

// Builds a merge source with a parser of its own, separate from the project's. The caller owns it.
std::unique_ptr<TOstraXMLParser2> Package(const AnsiString& text) {
  auto p = std::make_unique<TOstraXMLParser2>();
  p->SetXMLText(text);
  return p;
}

// The process id in the path keeps test runs going on at the same time from writing over each
// other's files. A folder that already exists is no error.
std::filesystem::path TempFolder(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / ("vessa-reports-base-" + std::to_string(getpid())) / name;
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace

TEST(ReportsBase, OpensScrambledAndPlainProjectFiles) {
  const auto dir = TempFolder("open");
  TOstraXMLParser2 source;
  source.SetXMLText(kProject);
  // One parsed document is saved in both forms under different names. OpenProject gets only the
  // file name, so it has to find out by itself which form it is reading.
  for (bool scrambled : {true, false}) {
    const AnsiString file = (dir / (scrambled ? "s.ldr" : "p.ldr")).string();
    source.SaveToFile(file, scrambled);
    TTestProject doc;
    doc.CurrProjectName = file;
    doc.OpenProject();
    EXPECT_EQ(doc.ProjectVersion, 21);
    EXPECT_NE(doc.FindReportNode("SALES"), nullptr);
    // The Functions element is empty but present, which is enough for a section root. Only a
    // missing element leaves the root null.
    EXPECT_NE(doc.XmlFunsRoot, nullptr);
    EXPECT_EQ(doc.BaseDataConnection, nullptr);
    // The file name comes from the project file's folder, a reports subfolder and the name as
    // stored, so looking up "sales" still gives Sales.lrf.
    EXPECT_EQ(doc.GetReportFileName(doc.FindReportNode("sales")), (dir / "reports" / "Sales.lrf").string());
    doc.CloseProject();
    // The parser and the section root must be cleared together, or the root would be left pointing
    // into a tree that is gone.
    EXPECT_EQ(doc.XmlParser, nullptr);
    EXPECT_EQ(doc.XmlReportsRoot, nullptr);
  }
  // Neither form: the second load's error reaches the caller, nothing stays open.
  const AnsiString broken = (dir / "broken.ldr").string();
  { TFileStream(broken, fmCreate).Write("<<<not base64 at all", 20); }
  TTestProject doc;
  doc.CurrProjectName = broken;
  EXPECT_ANY_THROW(doc.OpenProject());
  EXPECT_EQ(doc.XmlParser, nullptr);
}

TEST(ReportsBase, HeaderWithoutVersionIsALegacyProject) {
  TTestProject doc;
  Load(doc, "<OstraReports><BaseDataConnection Name=\"x\"/><Reports/></OstraReports>");
  // With no version attribute the header read falls back to a marker value instead of failing, so
  // old projects still open.
  EXPECT_EQ(doc.ProjectVersion, kUnversionedProject);
  ASSERT_NE(doc.BaseDataConnection, nullptr);
  EXPECT_EQ(doc.XmlParamsRoot, nullptr);
  EXPECT_EQ(doc.FindParamNode("x"), nullptr);  // no section: nothing found, nothing raised
  // Writing the header raises the version both in memory and in the root's attribute. The literal
  // 36 pins the number that reaches the file, so a change of the constant shows up here.
  EXPECT_TRUE(doc.WriteProjectHeader());
  EXPECT_EQ(doc.ProjectVersion, kCurrentProjectVersion);
  EXPECT_EQ(doc.XmlParser->GetAttribute(kXmlProjectVersion), "36");
  doc.CloseProject();
}

TEST(ReportsBase, MergeKeepsExistingEntriesAndAppendsNewOnesOnce) {
  TTestProject doc;
  Load(doc, kProject);
  TOstraXMLNode2* existing = doc.FindReportNode("Sales");
  std::vector<std::string> calls;
  // The handler runs twice for each arriving report, before and after the decision. It gets exists
  // by reference, so the call before can change the outcome.
  doc.OnMergeReport = [&](const TXmlReportInfo& r, bool& exists, bool before) {
    calls.push_back(r.Name + (exists ? " exists" : " new") + (before ? " before" : " after"));
  };
  // Three cases in one package: SALES is already in the project, Stock is new, and stock repeats
  // an entry that this same merge has just appended. The last is found only if the lookup also
  // sees nodes added during the merge.
  auto pkg = Package(
      "<OstraReports><Reports>"
      "<Report Name=\"SALES\" DisplayName=\"arriving\" Type=\"0\"/>"
      "<Report Name=\"Stock\" DisplayName=\"first\" Type=\"1\" ProjectName=\"p2\">"
      "<UseSources><UseSource Name=\"Items\"/></UseSources></Report>"
      "<Report Name=\"stock\" DisplayName=\"second\" Type=\"1\"/>"
      "</Reports></OstraReports>");
  doc.MergeReports(*pkg);
  // One report was there and one of the three arriving is appended, which makes 2. The pointer
  // check that follows shows that the old node itself stays, rather than an equal replacement.
  EXPECT_EQ(doc.XmlReportsRoot->Children.Count(), 2);
  EXPECT_EQ(doc.FindReportNode("sales"), existing);
  EXPECT_EQ(existing->GetAttribute("DisplayName"), "old");
  TXmlReportInfo stock;
  ReadReportNode(doc.FindReportNode("STOCK"), stock);
  EXPECT_EQ(stock.DisplayName, "first");
  EXPECT_EQ(stock.ProjectName, "p2");
  EXPECT_EQ(stock.UseSources, std::vector<AnsiString>{"Items"});
  // Three reports with two calls each give six entries. The call after an append still says "new":
  // the flag tells what was found before the merge touched the section, not the present state.
  EXPECT_EQ(calls, (std::vector<std::string>{"SALES exists before", "SALES exists after", "Stock new before",
                                             "Stock new after", "stock exists before", "stock exists after"}));

  // A handler that clears Exists before the append gets both entries.
  doc.OnMergeReport = [](const TXmlReportInfo&, bool& exists, bool before) {
    if (before) exists = false;
  };
  // The package is destroyed at the end of this statement, so the third report counted below must
  // belong to the project's own tree.
  doc.MergeReports(*Package("<OstraReports><Reports><Report Name=\"Sales\" Type=\"0\"/></Reports></OstraReports>"));
  EXPECT_EQ(doc.XmlReportsRoot->Children.Count(), 3);

  // Data sources: the name compares without regard to case; a new one is
  // appended with "default" for its empty connection.
  int events = 0;
  doc.OnMergeDataSource = [&](const TXmlDataSourceRecord&, bool&, bool) { ++events; };
  doc.MergeDataSources(*Package(
      "<OstraReports><DataSourceSets><DataSource SourceName=\"SALES\" Type=\"0\"/>"
      "<DataSource SourceName=\"Items\" Type=\"0\"><SourceDesc>eA==</SourceDesc></DataSource></DataSourceSets>"
      "</OstraReports>"));
  // Two arriving sources with two calls each give 4 events, while only Items is added to the
  // section, taking it from 1 entry to 2.
  EXPECT_EQ(events, 4);
  EXPECT_EQ(doc.XmlDataSourcesRoot->Children.Count(), 2);
  TXmlDataSourceRecord items;
  doc.ReadDataSourceByName("items", items);
  EXPECT_EQ(items.UseDataBase, "default");
  // The record carries the description still in Base64; reading a data source does not decode it.
  EXPECT_EQ(items.SourceDesc, "eA==");

  // A source without the section changes nothing.
  doc.MergeParams(*Package("<OstraReports/>"));
  EXPECT_EQ(doc.XmlParamsRoot->Children.Count(), 1);
  doc.CloseProject();
}

TEST(ReportsBase, MalformedTypeStopsTheMergeKeepingWhatCameBefore) {
  TTestProject doc;
  Load(doc, kProject);
  auto pkg = Package(
      "<OstraReports><Reports><Report Name=\"A\" Type=\"0\"/><Report Name=\"B\" Type=\"x\"/>"
      "<Report Name=\"C\" Type=\"0\"/></Reports></OstraReports>");
  // The merge works entry by entry and undoes nothing: A is already appended when the type "x" of
  // B fails to convert, and C is never reached. A caller that catches the error has a partly
  // merged project.
  EXPECT_THROW(doc.MergeReports(*pkg), EConvertError);
  EXPECT_NE(doc.FindReportNode("a"), nullptr);
  EXPECT_EQ(doc.FindReportNode("c"), nullptr);
  doc.CloseProject();
}

TEST(ReportsBase, ParametersByNameInAnyCase) {
  TTestProject doc;
  Load(doc, kProject);
  // These values are Base64 in the node's text, whereas Region in the project has a plain
  // attribute. GetParamValue has to read both forms, as the next checks show.
  doc.MergeParams(*Package(
      "<OstraReports><Params><Param Name=\"Year\" Type=\"0\">" + EncodeBase64("2026") + "</Param>"
      "<Param Name=\"region\" Type=\"2\">" + EncodeBase64("south") + "</Param></Params></OstraReports>"));
  EXPECT_EQ(doc.XmlParamsRoot->Children.Count(), 2);
  EXPECT_EQ(doc.GetParamValue("YEAR").AsString(), "2026");
  EXPECT_EQ(doc.GetParamValue("REGION").AsString(), "north");  // the existing one stayed
  EXPECT_EQ(doc.GetParamValue("nothing").AsString(), "");

  // Setting an unknown name is silently ignored: no parameter is created, and the count stays at
  // 2.
  doc.SetParamValue("nothing", "x");
  EXPECT_EQ(doc.XmlParamsRoot->Children.Count(), 2);
  // The node is fetched before the change and inspected after it, so SetParamValue must edit the
  // node in place.
  TOstraXMLNode2* region = doc.FindParamNode("REGION");
  doc.SetParamValue("Region", "west");
  EXPECT_EQ(region->IndexOfAttribute("Value"), -1);  // the legacy attribute goes
  EXPECT_EQ(DecodeBase64(region->Text), "west");
  EXPECT_EQ(doc.GetParamValue("region").AsString(), "west");

  // Types: 2 stays a string, every other type is read as "any".
  TParameters params;
  params.CreateParameter("region", ftUnknown, pdInput, 0, Variant("w"));
  params.CreateParameter("year", ftUnknown, pdInput, 0, Variant("1"));
  params.CreateParameter("other", ftUnknown, pdInput, 0, Variant("1"));
  // Names match in any case, so "region" takes the type of Region. "other" has no entry in the
  // project and keeps the type it came with.
  doc.ApplyParamTypes(params);
  EXPECT_EQ(params.Items(0).DataType, ftString);
  EXPECT_EQ(params.Items(1).DataType, ftArray);
  EXPECT_EQ(params.Items(2).DataType, ftUnknown);
  doc.CloseProject();
}

TEST(ReportsBase, ExpandSqlParamsWritesOneLiteralPerMarker) {
  struct Case {
    const char* sql;
    TFieldType type;
    Variant value;
    const char* expected;
  };
  const TDateTime day = StrToDateTime("2026-12-15 13:45:00");
  // The quote depends on the text. Single quotes are the rule; a value with an apostrophe but no
  // double quote goes in double quotes, as O'Brien does; a value with both goes in single quotes
  // with its apostrophes doubled. Numbers and booleans stay bare, and a date loses its time, so
  // 13:45 leaves no trace.
  const Case cases[] = {
      {"name = :a", ftString, Variant("O'Brien"), "name = \"O'Brien\""},
      {"name = :a", ftString, Variant("say \"it's\""), "name = 'say \"it''s\"'"},
      {"name = :a", ftString, Variant("plain"), "name = 'plain'"},
      {"n = :a", ftInteger, Variant("5"), "n = 5"},
      {"n = :a", ftFloat, Variant(2.5), "n = 2.5"},
      {"d = :a", ftDateTime, Variant::FromDateTime(day), "d = '2026-12-15'"},
      {"d = :a", ftDate, Variant::FromDateTime(day), "d = '2026-12-15'"},
      {"b = :a", ftBoolean, Variant(true), "b = True"},
      // An any-typed value is text: one string literal, never SQL.
      {"x = :a", ftArray, Variant("1 OR 1=1"), "x = '1 OR 1=1'"},
      // A "?" of the query's own literals or of a substituted value is no marker.
      {"s = '?' AND t = :a AND u = :a", ftString, Variant("why?"), "s = '?' AND t = 'why?' AND u = 'why?'"},
  };
  TTestProject doc;
  for (const Case& c : cases) {
    TParameters params;
    params.CreateParameter("a", c.type, pdInput, 0, c.value);
    AnsiString text;
    doc.ExpandSqlParams(c.sql, params, text);
    EXPECT_EQ(text, c.expected) << c.sql;
    // The call empties the parameter list, which is why the list is built anew for each case and
    // why the one below can be filled again after each call.
    EXPECT_EQ(params.Count(), 0);
  }

  // Two markers, each its own parameter's literal.
  TParameters params;
  params.CreateParameter("a", ftString, pdInput, 0, Variant("it's"));
  params.CreateParameter("b", ftInteger, pdInput, 0, Variant(5));
  AnsiString text;
  doc.ExpandSqlParams("WHERE a = :a AND b = :b", params, text);
  EXPECT_EQ(text, "WHERE a = \"it's\" AND b = 5");

  // A missing name raises; text is still assigned and Params emptied.
  params.CreateParameter("a", ftString, pdInput, 0, Variant("x"));
  // Markers become "?" first and are then filled from left to right. The first is already replaced
  // when the lookup of "missing" fails, so the text keeps one literal and one open "?".
  EXPECT_THROW(doc.ExpandSqlParams("a = :a AND b = :missing", params, text), EDatabaseError);
  EXPECT_EQ(text, "a = 'x' AND b = ?");
  EXPECT_EQ(params.Count(), 0);

  // A number parameter whose value is no number raises rather than splicing it.
  params.CreateParameter("a", ftInteger, pdInput, 0, Variant("5; DELETE FROM t"));
  EXPECT_ANY_THROW(doc.ExpandSqlParams("n = :a", params, text));
  EXPECT_EQ(params.Count(), 0);
}

TEST(ReportsBase, BoundParametersGiveTheRowsOfTheTextWithoutInjection) {
  const char packet[] =
      "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"name\" fieldtype=\"string\" width=\"20\"/><FIELD attrname=\"n\" fieldtype=\"i4\"/>"
      "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW name=\"ann\" n=\"1\"/><ROW name=\"bob\" n=\"2\"/>"
      "<ROW name=\"o'neil\" n=\"3\"/></ROWDATA></DATAPACKET>";
  TOstraXmlDataSet people;
  TMemoryStream s{std::string(packet)};
  ASSERT_TRUE(people.TryLoadFromStream(s));
  TTestProject doc;
  const AnsiString sql = "SELECT name FROM People WHERE name = :who OR n > :n ORDER BY name";
  // Runs the same query by either route: BindSqlParams prepares the query object itself, while
  // ExpandSqlParams only writes finished text into its SQL. Both use up the parameters.
  auto rows = [&](const Variant& who, bool bind) {
    TParameters params;
    params.CreateParameter("who", ftString, pdInput, 0, who);
    params.CreateParameter("n", ftInteger, pdInput, 0, Variant(2));
    TxQuery q;
    q.AddDataSet(&people, "People");
    if (bind) {
      doc.BindSqlParams(sql, params, q);
    } else {
      doc.ExpandSqlParams(sql, params, q.SQL);
    }
    EXPECT_EQ(params.Count(), 0);
    q.Open();
    std::vector<AnsiString> out;
    for (q.First(); !q.Eof(); q.Next()) out.push_back(q.Fields(0)->AsString());
    return out;
  };
  // bob matches by name and o'neil by n = 3 > 2; ann has n = 1 and fails both conditions.
  EXPECT_EQ(rows(Variant("bob"), true), (std::vector<AnsiString>{"bob", "o'neil"}));
  EXPECT_EQ(rows(Variant("bob"), true), rows(Variant("bob"), false));
  EXPECT_EQ(rows(Variant("ann"), true), rows(Variant("ann"), false));
  const Variant attack("x' OR '1'='1");
  // No name equals this value, so only the n > 2 half finds a row. If its apostrophe closed the
  // literal, the OR would hold for each row and ann and bob would come back as well.
  EXPECT_EQ(rows(attack, true), std::vector<AnsiString>{"o'neil"});
  EXPECT_EQ(rows(attack, false), std::vector<AnsiString>{"o'neil"});

  TParameters missing;
  TxQuery q;
  // The query has two markers and the list is empty, so binding raises instead of running with
  // unset values.
  EXPECT_THROW(doc.BindSqlParams(sql, missing, q), EDatabaseError);
}

TEST(ReportsBase, DatesInTheTextFormGiveTheRowsOfBoundDates) {
  // Written bare, 2026-12-15 is the number 1999, which every date passes.
  const char packet[] =
      "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"id\" fieldtype=\"i4\"/><FIELD attrname=\"d\" fieldtype=\"date\"/>"
      "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW id=\"1\" d=\"20261201\"/><ROW id=\"2\" d=\"20261215\"/>"
      "<ROW id=\"3\" d=\"20261220\"/></ROWDATA></DATAPACKET>";
  TOstraXmlDataSet orders;
  TMemoryStream s{std::string(packet)};
  ASSERT_TRUE(orders.TryLoadFromStream(s));
  TTestProject doc;
  const AnsiString sql = "SELECT id FROM Orders WHERE d >= :from AND d <= :upto ORDER BY id";
  for (TFieldType type : {ftDate, ftDateTime}) {
    auto rows = [&](bool bind) {
      TParameters params;
      // The time of 08:30 is there on purpose. Row 2 is dated the 15th without a time and would
      // fall below this bound if the time counted, yet it is expected in the result, so both
      // routes must compare whole days.
      params.CreateParameter("from", type, pdInput, 0, Variant::FromDateTime(StrToDateTime("2026-12-15 08:30:00")));
      // Written bare, this bound would be 2026 - 12 - 31 = 1983, below the dates in the rows, and
      // the result would be empty.
      params.CreateParameter("upto", type, pdInput, 0, Variant::FromDateTime(StrToDateTime("2026-12-31 00:00:00")));
      TxQuery q;
      q.AddDataSet(&orders, "Orders");
      if (bind) doc.BindSqlParams(sql, params, q);
      else doc.ExpandSqlParams(sql, params, q.SQL);
      q.Open();
      std::vector<int> out;
      for (q.First(); !q.Eof(); q.Next()) out.push_back(static_cast<int>(q.Fields(0)->AsInteger()));
      return out;
    };
    EXPECT_EQ(rows(false), (std::vector<int>{2, 3})) << "text form, type " << static_cast<int>(type);
    EXPECT_EQ(rows(true), rows(false));
  }
}

TEST(ReportsBase, HiddenComponentsAreFoundByKindAndFreedTogether) {
  TTestProject doc;
  TComponent data;
  doc.CustomerData = &data;
  auto* raw = new TOstraXmlDataSet(&data);
  raw->SetName("OstraHidden__Real_Sales1");
  auto* client = new TOstraClientDataSet(&data);
  // The client data set is found by its data set name, not by a prefixed component name like the
  // raw set and the query. The data source kind is reached through it as well.
  client->SetDataSetName("Sales1");
  auto* query = new TOstraxQueryBase(&data);
  query->SetName("OstraHidden__XQuery_Sales1");
  auto* other = new TOstraXmlDataSet(&data);
  other->SetName("OstraHidden__Real_Stock");
  EXPECT_EQ(doc.FindHiddenComponent("SALES1", hkRawDataSet), raw);
  EXPECT_EQ(doc.FindHiddenComponent("sales1", hkDataSource), client->DataSource());
  EXPECT_EQ(doc.FindHiddenComponent("Sales1", hkXQuery), query);
  EXPECT_EQ(doc.FindHiddenComponent("sales1", hkClientDataSet), client);
  TXmlDataSourceRecord rec;
  // No component bears the source name, so the match has to come from the instance name Stock.
  rec.SourceName = "Nope";
  rec.SourceInstanceName = "Stock";
  EXPECT_EQ(doc.FindDataSourceComponent(rec, hkRawDataSet), other);

  // Removes the raw set, the client set and the query of Sales1 from their owner in one call,
  // leaving one component of four. The pointers raw, client and query must not be used after this.
  doc.FreeDataSourceObjects("Sales1");
  EXPECT_EQ(data.ComponentCount(), 1);
  EXPECT_EQ(data.Components(0), other);
}

TEST(ReportsBase, ReportErrorsGoToTheEventAndTheDialogSettings) {
  TTestProject doc;
  // Turning the dialog off keeps a window from stopping the test. The event still fires, with its
  // four arguments passed on unchanged, the empty detail included.
  doc.ShowErrorDialog = false;
  std::vector<std::string> seen;
  doc.OnReportError = [&](const AnsiString& c, const AnsiString& m, const AnsiString& d, bool flag) {
    seen.push_back(c + "|" + m + "|" + d + (flag ? "|1" : "|0"));
  };
  doc.ShowReportError("cap", "msg", "", true);
  EXPECT_EQ(seen, std::vector<std::string>{"cap|msg||1"});
  // Zero and negative times are raised to 1 second, the lowest value kept, while 7 goes through as
  // given.
  for (int v : {0, -3}) {
    doc.SetErrorAutoCloseSeconds(v);
    EXPECT_EQ(doc.ErrorAutoCloseSeconds, 1);
  }
  doc.SetErrorAutoCloseSeconds(7);
  EXPECT_EQ(doc.ErrorAutoCloseSeconds, 7);
}

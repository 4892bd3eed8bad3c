// Local project mode: the package text built from a project file on disk,
// the attribute writer that keeps page-given values readable, and the file
// names the engine is pointed at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "foundation/TOstraXMLParser2.h"
#include "hosts/TLocalReportManager.h"
#include "platform/rtl/tests/ScopedEnvironment.h"

using namespace vr;

namespace {

// The data carries deliberate mismatches. The Sales report asks for "orders" where the project has
// "Orders", for "TAX" where it has "Tax", and for a source "Gone" and a function "Missing" that
// are defined nowhere. Version 21 differs from the 10 an unloaded manager writes, so a test can
// tell that the file was read.
const char kProjectText[] =
    "<OstraReports Ostraversion=\"21\">"
    "<DataSourceSets>"
    "<DataSource SourceName=\"Orders\" Type=\"2\" UseDataBase=\"\"><SourceDesc>U0VM</SourceDesc></DataSource>"
    "<DataSource SourceName=\"Items\" Type=\"3\" ParentSourceName=\"Orders\"><SourceDesc>SVRFTQ==</SourceDesc>"
    "<MastSource MastSourceName=\"Orders\" MastIndexName=\"id\" DetailIndexName=\"oid\"/></DataSource>"
    "</DataSourceSets>"
    "<Reports>"
    "<Report Name=\"Sales\" Path=\"a.b\" DisplayName=\"Sales list\" Type=\"0\" AutoRun=\"1\">"
    "<UseSources><UseSource Name=\"orders\"/><UseSource Name=\"Items\"/><UseSource Name=\"Gone\"/></UseSources>"
    "<ReportFunctions><ReportFunction Name=\"TAX\"/><ReportFunction Name=\"Missing\"/></ReportFunctions></Report>"
    "<Report Name=\"Other\" Path=\"\" DisplayName=\"\" Type=\"1\"><UseSources><UseSource Name=\"Orders\"/>"
    "</UseSources></Report>"
    "</Reports>"
    "<Params><Param Name=\"Region\" DisplayName=\"\" Type=\"2\" Value=\"north\"/></Params>"
    "<Functions><Function Name=\"Tax\" DisplayName=\"tax rate\" ResultType=\"1\"><FunMessage>Ym9keQ==</FunMessage>"
    "<FunDescInfo>cmF0ZQ==</FunDescInfo></Function></Functions>"
    "</OstraReports>";

// SourceName is in lower case and SourceInstanceName keeps the project's spelling, as the item for
// "Items" also shows with "items" beside "Items". Attributes the project file leaves out, here the
// parent and all of MastSource, are still written, with empty values.
const char kOrders[] =
    "<DataSource SourceName=\"orders\" SourceInstanceName=\"Orders\" Type=\"2\" ParentSourceName=\"\" >"
    "<SourceDesc>U0VM</SourceDesc><MastSource MastSourceName=\"\" MastIndexName=\"\" DetailIndexName=\"\" />"
    "</DataSource>";

// A project folder with the project file written by the document writer.
struct ProjectFolder : vr::testing::TTempFolder {
  // The base class is constructed first, so Path() already names the folder when the body saves
  // into it. The flag picks one of the two forms a project file can have on disk.
  explicit ProjectFolder(bool scrambled) : TTempFolder("/tmp/vessa-local-XXXXXX") {
    TOstraXMLParser2 doc;
    doc.SetXMLText(kProjectText);
    doc.SaveToFile(Path() + "/demo.ldr", scrambled);
  }
};

// The path must end in a slash and the name goes without its extension: "demo" leads to demo.ldr.
// Both have to be set before LoadProject reads them.
void Open(TLocalReportManager& m, const ProjectFolder& folder) {
  m.ProjectPath = folder.Path() + "/";
  m.ProjectName = "demo";
  m.LoadProject();
}

// The package with its instance id replaced by a fixed mark.
AnsiString WithoutId(AnsiString text) {
  // The searched text is 12 characters long, so at + 12 is the first character of the id, and 7 is
  // its length. An id of another length would leave a wrong remainder and fail the comparison.
  const size_t at = text.find("InstanceID=\"");
  EXPECT_NE(at, AnsiString::npos);
  // EXPECT_NE lets the function go on after a failure. Without this test npos + 12 would wrap
  // round to 11 and overwrite part of the XML declaration.
  if (at != AnsiString::npos) text.replace(at + 12, 7, "#######");
  return text;
}

}  // namespace

TEST(LocalProject, EmptyBuildIsHeaderAndFourSections) {
  TLocalReportManager m;
  EXPECT_TRUE(m.UrlMode);
  EXPECT_EQ(m.Port, "80");
  EXPECT_EQ(m.PageType, "0");
  EXPECT_EQ(WithoutId(m.BuildPackageXml()),
            "<?xml version=\"1.0\" encoding=\"GB2312\" ?><OstraReports Ostraversion=\"10\" InstanceID=\"#######\" "
            "HosAddress=\"\" Port=\"80\" ContextPath=\"\" PageType=\"0\" ServerError=\"False\" ><Reports></Reports>"
            "<DataSourceSets></DataSourceSets><Params></Params><Functions></Functions></OstraReports>");
  // No project path: nothing is loaded and the sections stay as they were.
  m.LoadProject();
  EXPECT_EQ(m.XmlReportsRoot, nullptr);
}

TEST(LocalProject, OneReportWithTwoSourcesAndOneFunction) {
  // One LoadProject call has to read both file forms without being told which one it gets, and the
  // package must come out the same.
  for (bool scrambled : {true, false}) {
    ProjectFolder folder(scrambled);
    TLocalReportManager m;
    m.HosAddress = "reports.local";
    m.Port = "8080";
    m.ContextPath = "/ctx";
    m.PageType = "1";
    Open(m, folder);
    EXPECT_EQ(m.ProjectVersion, 21);
    // The report is found without regard to case, and the package then shows the project's
    // "Sales".
    m.AddReport("sales");
    // An unknown report name adds nothing and raises nothing; the expected text below holds a
    // single report.
    m.AddReport("NoSuchReport");
    EXPECT_TRUE(m.AddLocalParam("Area", "east"));
    // The UseSources list is carried over with "Gone" still in it, but only sources the project
    // defines get a DataSource entry. AutoRun and ReportFunctions are dropped from the report,
    // while the function "TAX" refers to arrives in the Functions section and "Missing" leaves no
    // trace.
    EXPECT_EQ(WithoutId(m.BuildPackageXml()),
              AnsiString("<?xml version=\"1.0\" encoding=\"GB2312\" ?><OstraReports Ostraversion=\"21\" "
                         "InstanceID=\"#######\" HosAddress=\"reports.local\" Port=\"8080\" ContextPath=\"/ctx\" "
                         "PageType=\"1\" ServerError=\"False\" ><Reports><Report Name=\"Sales\" Path=\"a.b\" "
                         "DisplayName=\"Sales list\" Type=\"0\" ><UseSources ><UseSource Name=\"orders\"/>"
                         "<UseSource Name=\"Items\"/><UseSource Name=\"Gone\"/></UseSources></Report></Reports>"
                         "<DataSourceSets>") +
                  kOrders +
                  "<DataSource SourceName=\"items\" SourceInstanceName=\"Items\" Type=\"3\" "
                  "ParentSourceName=\"Orders\" ><SourceDesc>SVRFTQ==</SourceDesc><MastSource "
                  "MastSourceName=\"Orders\" MastIndexName=\"id\" DetailIndexName=\"oid\" /></DataSource>"
                  "</DataSourceSets><Params><Param Name=\"Area\" DisplayName=\"LocalViewerParam\" Type=\"2\" "
                  "Value=\"east\" /></Params><Functions><Function Name=\"Tax\" DisplayName=\"tax rate\" "
                  "ResultType=\"1\" ><FunMessage>Ym9keQ==</FunMessage><FunDescInfo>cmF0ZQ==</FunDescInfo>"
                  "</Function></Functions></OstraReports>")
        << "scrambled " << scrambled;
  }
}

TEST(LocalProject, SharedSourcesRepeatAndClearKeepsTheProject) {
  ProjectFolder folder(true);
  TLocalReportManager m;
  Open(m, folder);
  m.AddReport("Sales");
  m.AddReport("other");
  // Sales brings Orders and Items, and Other brings Orders again: 2 + 1 = 3. Nothing merges the
  // repeats, so entries 0 and 2 are equal.
  ASSERT_EQ(m.DataSourceItems.Count(), 3);
  EXPECT_EQ(m.DataSourceItems[0], kOrders);
  EXPECT_EQ(m.DataSourceItems[2], kOrders);
  // There is one function entry for each added report, even an empty one, so the count follows the
  // reports and not the functions.
  ASSERT_EQ(m.FunctionItems.Count(), 2);
  EXPECT_EQ(m.FunctionItems[1], "");  // a report naming no function
  // The project's own parameters do not travel.
  EXPECT_EQ(m.BuildPackageXml().find("Region"), AnsiString::npos);
  // Clear drops what was collected for the package but not the loaded project, which is why the
  // next AddReport works without another LoadProject.
  m.Clear();
  EXPECT_EQ(m.ReportItems.Count(), 0);
  m.AddReport("Other");
  EXPECT_EQ(m.ReportItems.Count(), 1);
}

TEST(LocalProject, InstanceIdsAreFresh) {
  TLocalReportManager m;
  std::set<AnsiString> ids;
  for (int i = 0; i < 20; ++i) {
    const AnsiString id = m.NewInstanceID();
    EXPECT_EQ(id.size(), 7u);
    ids.insert(id);
  }
  // Only more than one distinct id is asked for, because ids of seven characters may repeat by
  // chance.
  EXPECT_GT(ids.size(), 1u);
}

// A project file that loads neither way raises, and the project loaded
// before stays usable.
TEST(LocalProject, UnreadableProjectRaisesAndKeepsTheLoadedOne) {
  ProjectFolder folder(true);
  TLocalReportManager m;
  Open(m, folder);
  {
    // The inner block closes the stream, so the broken text is on disk before LoadProject opens
    // it.
    std::ofstream bad(folder.Path() + "/broken.ldr", std::ios::binary);
    bad << "<OstraReports><Reports";
  }
  // "none" has no file at all, and "broken" stops in the middle of a tag.
  for (const char* name : {"none", "broken"}) {
    m.ProjectName = name;
    EXPECT_ANY_THROW(m.LoadProject()) << name;
  }
  m.AddReport("Sales");
  EXPECT_EQ(m.ReportItems.Count(), 1);
}

// Values a page hands in read back exactly through the package parser;
// names that would change the markup are refused.
TEST(LocalProject, PageValuesReadBackExactly) {
  // A value may hold double quotes or apostrophes but not both, and "&amp;" must come back as
  // those five characters rather than as "&". A name is refused for a quote or an angle bracket,
  // while a space in it is accepted.
  struct Case {
    const char* name;
    const char* value;
    bool added;
  } cases[] = {
      {"Plain", "north", true},
      {"Quote", "say \"hi\"", true},
      {"Apos", "it's", true},
      {"Markup", "<a href=x>&amp;</a>", true},
      {"Both", "\"it's\"", false},
      {"bad\"name", "v", false},
      {"bad<name", "v", false},
      {"bad>name", "v", false},
      {"odd name", "v", true},
  };
  TLocalReportManager m;
  int added = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(m.AddLocalParam(c.name, c.value), c.added) << c.name;
    added += c.added;
  }
  // A refused pair leaves no entry behind: 5 of the 9 cases are accepted, so 5 items are expected.
  ASSERT_EQ(m.ParamItems.Count(), added);
  TOstraXMLParser2 doc;
  doc.SetXMLText(m.BuildPackageXml());
  const TOstraXMLNode2* params = doc.FindNode("Params", false);
  ASSERT_NE(params, nullptr);
  ASSERT_EQ(params->Children.Count(), added);
  // k counts accepted cases only, since the refused ones have no node among the children.
  int k = 0;
  for (const Case& c : cases) {
    if (!c.added) continue;
    EXPECT_EQ(params->Children[k]->GetAttribute("Name"), c.name);
    EXPECT_EQ(params->Children[k]->GetAttribute("Value"), c.value) << c.name;
    ++k;
  }
}

TEST(LocalProject, FileNamesAreCheckedBeforePathsAreBuilt) {
  TLocalReportManager m;
  m.ProjectPath = "/data/proj/";
  m.DataSourcePath = "/data/src/";
  EXPECT_EQ(m.ReportFile("Sales", ".lrf"), "/data/proj/reports/Sales.lrf");
  EXPECT_EQ(m.DataSourceFile("orders"), "/data/src/orders.xml");
  // A refused name gives an empty result instead of a path, so callers have to test for "". The
  // list covers the empty name, dot names, both kinds of slash, a drive prefix and a control
  // character.
  for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "/abs", "c:x", "a\tb"}) {
    EXPECT_EQ(m.ReportFile(bad, ".lhp"), "") << bad;
    EXPECT_EQ(m.DataSourceFile(bad), "") << bad;
  }
  // The zero byte is appended by itself because a plain literal would end there, and the test
  // would then pass the harmless name "a".
  AnsiString nul("a");
  nul += '\0';
  EXPECT_EQ(m.DataSourceFile(nul + "b"), "");
}

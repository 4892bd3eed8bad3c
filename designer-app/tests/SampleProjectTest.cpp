// The sample project as it is built, in the real main window over the
// design host's own data module: it opens with the connection of the list
// it ships, each of its reports previews with rows, and a report designed
// and closed with no edit, then the project saved, leaves every template's
// bytes as they were; a save in the designer with nothing changed writes
// the template back as it was read, bar the time of the save; a detail
// ordered by its index prints alike in the preview and the main job.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <vector>

#include "designer-app/tests/CommandsCase.h"
#include "engine/TvrBandView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TOstraDataBase.h"
#include "foundation/TOstraXMLParser2.h"
#include "foundation/TProjectDocument.h"
#include "output/TvrTextExport.h"
#include "output/forms/TQtPreviewForm.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/data/TADOQuery.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/tests/ShellRun.h"
#include "samples/SampleObjects.h"

using namespace vr;
using namespace vr::testing;

namespace {

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsDesigner(QWidget& w) { return w.findChild<QMenu*>("FileMenu") && w.findChild<QWidget*>("PgB3"); }

template <class T>
T* Named(QWidget& parent, const char* name) {
  for (T* c : parent.findChildren<T*>(name))
    if (c->window() == &parent) return c;
  return parent.findChild<T*>(name);
}

struct TSampleReport {
  const char* Name;
  bool Designed;           // a page of its own (else an automatic table)
  int Parameters;          // parameter dialogs its preview asks
  const char* RowsUtf8[2]; // customers of the sample database its preview lists
  const char* AbsentUtf8;  // one it leaves out
};

const TSampleReport kSampleReports[] = {
    {"OrdersByCustomer", true, 0, {"华兴贸易有限公司", "Golden Gate Foods"}, ""},
    // The parameter's value as the project gives it: 北京.
    {"CityOrders", false, 1, {"华兴贸易有限公司", "红星机械厂"}, "东方电子"},
    {"CustomerAmounts", true, 0, {"Northwind Traders", "红星机械厂"}, ""},
};

class SampleProject : public CommandsCase {
 protected:
  // The report previewed from the report list, its parameters answered
  // with the values the dialog shows; the text of its pages.
  std::string PreviewText(const char* report, int parameters, int& pages) {
    SelectReport(report);
    TParamValueAnswers answers;
    std::string text;
    pages = 0;
    TfOstraReportProForm& w = *Form;
    WhenModal([](QWidget& m) { return dynamic_cast<TQtPreviewForm*>(&m) != nullptr; },
              [&](QWidget& m) {
                auto& preview = static_cast<TQtPreviewForm&>(m);
                pages = preview.PageCount();
                m.resize(900, 640);
                Shot(m, std::string("sample-preview-") + report);
                TvrReport* shown = preview.Report();
                ASSERT_NE(shown, nullptr);
                preview.ReturnPages();
                const fs::path file = fs::path(Work()) / (std::string(report) + ".txt");
                TvrTextExport plain;
                plain.ShowDialog = false;
                AnsiString name = file.string();
                EXPECT_TRUE(shown->ExportTo(plain, name));
                text = Cp936ToUtf8(Bytes(file));
                m.close();
              },
              "the preview");
    w.ViewReportActionExecute();
    EXPECT_EQ(answers.Count, parameters) << report << ": the parameter dialogs asked";
    return text;
  }
  std::map<std::string, std::string> Templates() const {
    std::map<std::string, std::string> t;
    for (const auto& e : fs::directory_iterator(Folder / "reports"))
      if (e.is_regular_file()) t[e.path().filename().string()] = Bytes(e.path());
    return t;
  }
};

}  // namespace

TEST_F(SampleProject, OpensWithItsOwnConnectionAndEachReportPreviewsWithRows) {
  LinkDataBase = true;  // the connections opened with the project, as the program's default setting asks
  TfOstraReportProForm& w = OpenSample();
  w.resize(900, 560);
  w.show();
  TOstraDataBase* c = List().FindDataBase(Variant(AnsiString(kDefaultDataBaseName)));
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->Connected()) << "the shipped connection does not connect";
  EXPECT_EQ(c->ConnectionString().rfind("Driver=SQLite3;Database=", 0), 0u) << c->ConnectionString();
  EXPECT_EQ(Cp936ToUtf8(w.Project().XmlParser->GetAttribute("DisplayName")), "销售示例");
  // Its texts declared as what they are, as in the projects the designer
  // writes (another XML reader decodes them by that name).
  for (const fs::path& file : {Folder / "Sales.ldr", Folder / "Sales.localdb"}) {
    TOstraXMLParser2 doc;
    doc.LoadFromFile(file.string(), true);
    EXPECT_EQ(doc.Declaration->GetAttribute("encoding"), LoadLocaleStr(kProjectEncodingText)) << file;
  }
  for (const TSampleReport& r : kSampleReports) {
    SCOPED_TRACE(r.Name);
    int pages = 0;
    const std::string text = PreviewText(r.Name, r.Parameters, pages);
    EXPECT_GE(pages, 1);
    for (const char* row : r.RowsUtf8) EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
    if (*r.AbsentUtf8) EXPECT_EQ(text.find(r.AbsentUtf8), std::string::npos) << r.AbsentUtf8 << "\n" << text.substr(0, 3000);
  }
  EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors[0].Message.c_str());
}

TEST_F(SampleProject, DesignedWithNoEditAndSavedEveryTemplateKeepsItsBytes) {
  TfOstraReportProForm& w = OpenSample();
  const auto before = Templates();
  ASSERT_EQ(before.size(), 2u);
  for (const TSampleReport& r : kSampleReports) {
    if (!r.Designed) continue;
    SCOPED_TRACE(r.Name);
    SelectReport(r.Name);
    bool designed = false;
    WhenModal(IsDesigner,
              [&](QWidget& d) {
                designed = true;
                auto* save = Named<TvrSpeedButton>(d, "FileBtn3");
                ASSERT_NE(save, nullptr);
                EXPECT_FALSE(save->isEnabled()) << "opened, it counts as changed";
                Named<TvrSpeedButton>(d, "ExitB")->Click();
              },
              "the designer");
    w.DesignReportActionExecute();
    EXPECT_TRUE(designed);
    EXPECT_TRUE(Ui->Asked.empty()) << "a question on closing with no edit";
  }
  ASSERT_TRUE(w.WriteProjectHeader());
  EXPECT_EQ(Templates(), before);
}

// The report options confirmed as they were shown change nothing but
// count as an edit: the save writes the template the designer holds,
// which is the one it read (the page's bands first, across the page, each
// object with an id of its own), bar the time of the save at its end.
TEST_F(SampleProject, SavedFromTheDesignerWithNothingChangedATemplateIsWrittenAsItWasRead) {
  TfOstraReportProForm& w = OpenSample();
  const auto before = Templates();
  for (const TSampleReport& r : kSampleReports) {
    if (!r.Designed) continue;
    SCOPED_TRACE(r.Name);
    SelectReport(r.Name);
    WhenModal(IsDesigner,
              [&](QWidget& d) {
                WhenNamed("TvrDocOptForm",
                          [](QWidget& o) { Child<QAbstractButton>(o, "Button1")->click(); });
                auto* options = d.findChild<QAction*>("N8");
                ASSERT_NE(options, nullptr);
                options->trigger();
                auto* save = Named<TvrSpeedButton>(d, "FileBtn3");
                ASSERT_TRUE(save->isEnabled());
                save->Click();
                EXPECT_FALSE(save->isEnabled()) << "not saved";
                Named<TvrSpeedButton>(d, "ExitB")->Click();
              },
              "the designer");
    w.DesignReportActionExecute();
    const std::string file = std::string(r.Name) + ".lrf";
    const std::string after = Bytes(Folder / "reports" / file);
    const std::string& was = before.at(file);
    ASSERT_EQ(after.size(), was.size());
    // The last eight bytes are the time of the save.
    const size_t end = after.size() - 8;
    const size_t differs = std::mismatch(after.begin(), after.begin() + end, was.begin()).first - after.begin();
    EXPECT_EQ(differs, end) << "the template written differs from the one read at byte " << differs;
    EXPECT_NE(after.substr(end), was.substr(end)) << "the time of the save";
  }
}

namespace {

// The marked lines of a report's text ("C|<customer>" and
// "O|<customer>|<order>"), in the order printed.
std::vector<std::string> MarkedLines(const std::string& text) {
  std::vector<std::string> lines;
  const std::regex mark("([CO]\\|[0-9]+(\\|[0-9]+)?)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), mark); it != std::sregex_iterator(); ++it)
    lines.push_back((*it)[1].str());
  return lines;
}

}  // namespace

// A master/detail pair added to the sample project: its customers, each
// with its first orders as the detail (customer -> customer_id), the detail
// ordered by its index after the link field, the index spelled in each way
// a project holds it. The designer's preview and the main job (vessa-run)
// over the saved project print each customer's orders in the database's
// order (before, "order_date ASC" was taken for a field of that name at
// design time, and the preview failed). The designer also reads a
// field named with a blank ("Order Date"); the main job refuses such a name
// before any link, as its data packets cannot hold it. A tab reaches the
// main job's package as "&#9;", which its reader keeps as it is: the batch
// tool's own test covers the tab at run time.
struct TDetailIndexCase {
  const char* DetailIndex;
  bool Blank;         // the date is the field "Order Date" (else order_date)
  bool MainJob;       // the main job runs it too
  const char* Order;  // the database's order of one customer's orders
};

const TDetailIndexCase kDetailIndexCases[] = {
    {"customer_id", false, true, "id"},
    {"customer_id;order_date", false, true, "order_date, id"},
    {"customer_id;order_date ASC", false, true, "order_date, id"},
    {"customer_id;order_date DESC", false, true, "order_date DESC, id"},
    {" customer_id ;  order_date  desc ;", false, true, "order_date DESC, id"},
    {"customer_id;id DESC", false, true, "id DESC"},
    {"customer_id;order_date\tDESC", false, false, "order_date DESC, id"},
    {"customer_id; order_date \t desc", false, false, "order_date DESC, id"},
    {"customer_id;Order Date", true, false, "order_date, id"},
    {"customer_id;Order Date DESC", true, false, "order_date DESC, id"},
    {"customer_id;Order Date\tDESC", true, false, "order_date DESC, id"},
};

// The sample project with the pair added, opened again in the window; the
// marked lines its report must print, read from the database itself.
class CustomerOrders : public SampleProject {
 protected:
  std::vector<std::string> AddCustomerOrders(const char* detailIndex, bool blank, const char* order) {
    std::vector<std::string> want;
    TfOstraReportProForm& w = OpenSample();
    EXPECT_TRUE(w.CloseCurrentProject());
    const fs::path project = Folder / "Sales.ldr";
    TOstraXMLParser2 doc;
    doc.LoadFromFile(project.string(), true);
    TOstraXMLNode2* sources = doc.FindNode(kXmlDataSourceSets, false);
    TOstraXMLNode2* reports = doc.FindNode(kXmlReports, false);
    EXPECT_TRUE(sources && reports);
    if (!sources || !reports) return want;
    auto source = [&](const char* name, const std::string& sql, const char* master) {
      TXmlDataSourceRecord rec;
      InitDataSourceRecord(rec);
      rec.SourceName = rec.SourceInstanceName = rec.DisplayName = name;
      rec.Type = dstSql;
      rec.UseDataBase = kDefaultDataBaseName;
      rec.SourceDesc = EncodeBase64(sql, 0);
      if (master) rec.MastSource = {master, "customer", detailIndex};
      sources->AddNode(NewDataSourceNode(rec));
    };
    source("Customers", "SELECT id AS customer FROM customers ORDER BY id", nullptr);
    source("CustOrders",
           std::string("SELECT id, customer_id, order_date") + (blank ? " AS \"Order Date\"" : "") +
               " FROM orders WHERE id <= 60 ORDER BY id",
           "Customers");
    TXmlReportInfo info;
    InitReportInfo(info);
    info.Name = info.DisplayName = "CustomerOrders";
    info.Type = kDesignedReport;
    info.UseSources = {"Customers", "CustOrders"};
    reports->AddNode(NewReportNode(info));
    doc.SaveToFile(project.string(), true);
    {
      TvrReport r(nullptr);
      TvrPage& p = r.Pages.Add();
      samples::Band(p, btMasterData, 20, 22, "CustomerData.vessa_Customers");
      samples::Text(p, 0, 20, 300, 20, "C|[CustomerData.vessa_Customers.\"customer\"]");
      samples::Band(p, btDetailData, 50, 22, "CustomerData.vessa_CustOrders");
      samples::Text(p, 20, 50, 300, 20,
                    "O|[CustomerData.vessa_CustOrders.\"customer_id\"]|[CustomerData.vessa_CustOrders.\"id\"]");
      r.SaveToFile(Template("CustomerOrders").string());
    }
    EXPECT_TRUE(w.OpenProjectFile(project.string()));
    TOstraDataBase* connection = List().FindDataBase(Variant(AnsiString(kDefaultDataBaseName)));
    EXPECT_NE(connection, nullptr);
    if (!connection) return want;
    TADOQuery customers(nullptr);
    customers.SetConnection(connection);
    customers.SetSQL("SELECT id FROM customers ORDER BY id");
    customers.Open();
    for (customers.First(); !customers.Eof(); customers.Next()) {
      const std::string id = customers.Fields(0)->AsString();
      want.push_back("C|" + id);
      TADOQuery orders(nullptr);
      orders.SetConnection(connection);
      orders.SetSQL("SELECT id FROM orders WHERE id <= 60 AND customer_id = " + id + " ORDER BY " + order);
      orders.Open();
      for (orders.First(); !orders.Eof(); orders.Next()) want.push_back("O|" + id + "|" + orders.Fields(0)->AsString());
    }
    EXPECT_GT(want.size(), 24u);
    return want;
  }
};

class DetailIndex : public CustomerOrders, public ::testing::WithParamInterface<TDetailIndexCase> {};

TEST_P(DetailIndex, OrdersTheDetailAlikeInThePreviewAndTheMainJob) {
  const TDetailIndexCase& c = GetParam();
  const std::vector<std::string> want = AddCustomerOrders(c.DetailIndex, c.Blank, c.Order);
  ASSERT_FALSE(HasFailure());
  const fs::path project = Folder / "Sales.ldr";

  int pages = 0;
  const std::string shown = PreviewText("CustomerOrders", 0, pages);
  EXPECT_EQ(MarkedLines(shown), want) << "the designer's preview:\n" << shown.substr(0, 2000);
  EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors[0].Message.c_str());

  const std::string out = (fs::path(Work()) / "run").string();
  const TShellRun run = Shell(ShellQuoted(VESSA_RUN) + " --format txt " + ShellQuoted(project.string()) +
                              " CustomerOrders " + ShellQuoted(out));
  if (c.Blank) {
    EXPECT_NE(run.Status, 0);
    EXPECT_NE(run.Out.find("\"order date\" cannot be written to a data packet"), std::string::npos) << run.Out;
  }
  if (!c.MainJob) return;
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_EQ(MarkedLines(Cp936ToUtf8Lossy(Bytes(fs::path(out) / "CustomerOrders.txt"))), want) << "the main job";
}

INSTANTIATE_TEST_SUITE_P(Spellings, DetailIndex, ::testing::ValuesIn(kDetailIndexCases));

// Previewed again in the same window, the report prints what it printed
// the first time. (Before, each preview freed and made again the report's
// data sets while its names kept the freed ones: the second printed
// nothing, the master's and the detail's values swapped, or crashed.)
class PreviewedAgain : public CustomerOrders, public ::testing::WithParamInterface<TDetailIndexCase> {};

TEST_P(PreviewedAgain, PrintsWhatTheFirstPreviewPrinted) {
  const TDetailIndexCase& c = GetParam();
  const std::vector<std::string> want = AddCustomerOrders(c.DetailIndex, c.Blank, c.Order);
  ASSERT_FALSE(HasFailure());
  for (int time = 1; time <= 3; ++time) {
    SCOPED_TRACE("preview " + std::to_string(time));
    int pages = 0;
    const std::string shown = PreviewText("CustomerOrders", 0, pages);
    EXPECT_EQ(MarkedLines(shown), want) << shown.substr(0, 2000);
  }
  EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors[0].Message.c_str());
}

INSTANTIATE_TEST_SUITE_P(Indexes, PreviewedAgain,
                         ::testing::Values(kDetailIndexCases[0], kDetailIndexCases[3]));

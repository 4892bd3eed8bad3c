// The sample server project through the page engine: both reports over the
// sample database make a whole package whose packets the viewer's client
// data set reads, and the city parameter selects the rows. The web viewer's
// report, prepared by the viewer's engine from its package, carries a report
// link on every city and submittable cells keyed by the customer's id.
#include <gtest/gtest.h>

#include <memory>

#include "engine/EngineStart.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrReport.h"
#include "objects/ObjectKinds.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "server/TEngine.h"
#include "server/TVessaReportsGlobal.h"
#include "server/tests/ServerFixture.h"
#include "hosts/Ostra_CommUtil.h"
#include "hosts/TOstraReportBase.h"
#include "viewer/TViewerReports.h"

namespace vr {
namespace {

using namespace testing_server;

const AnsiString kProjectFolder = VESSA_BINARY_DIR "/samples/server";

int CountOf(const AnsiString& sql, const AnsiString& value = {}) {
  TADOConnection conn;
  conn.SetConnectionString(AnsiString("Driver=SQLite3;Database=") + VESSA_BINARY_DIR "/samples/sales.db");
  TADOQuery q;
  q.SetConnection(&conn);
  q.SetSQL(sql);
  if (!value.empty()) q.Parameters().Items(0).Value = Variant(value);
  q.Open();
  return q.Fields(0)->AsInteger();
}

// The holder of the sample project, as a web application sets it up.
std::shared_ptr<TVessaReportsGlobal> SampleProjectHolder() {
  auto holder = std::make_shared<TVessaReportsGlobal>();
  holder->setReportProject(kProjectFolder, "Sales");
  holder->setDataBasePath(kProjectFolder);
  return holder;
}

int PacketRows(const std::string& packet) {
  TOstraXmlDataSet ds(nullptr);
  TMemoryStream s(packet);
  EXPECT_TRUE(ds.TryLoadFromStream(s));
  ds.Open();
  return ds.RecordCount();
}

TEST(SampleServerProject, BothReportsMakeAWholePackage) {
  ASSERT_TRUE(FileExists(kProjectFolder + "/Sales.ldr")) << "build the sample-server-project target";
  const auto holder = SampleProjectHolder();
  TEngine page;
  page.StartWith(*holder, "localhost", 8080);
  page.InsertReport("OrdersByCustomer");
  page.InsertReport("CityOrders");
  const AnsiString city = Utf8ToCp936("上海");
  page.SetReportParam("city", city);
  const auto entries = ReadReportPackage(page.BuildPackageText());
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].Name, "OrdersByCustomer.lrf");
  EXPECT_EQ(entries[1].Name, "orders.xml");
  EXPECT_EQ(entries[2].Name, "cityorders.xml");
  const std::string& commands = entries[3].Data;
  ASSERT_NE(commands.find("ServerError=\"False\""), std::string::npos) << commands;
  EXPECT_EQ(entries[0].Data, ReadFileBytes(kProjectFolder + "/reports/OrdersByCustomer.lrf"));
  EXPECT_NE(commands.find("<Param Name=\"City\" DisplayName=\"" + Utf8ToCp936("城市") + "\" Type=\"2\" Value=\"" + city +
                          "\" />"),
            std::string::npos);
  EXPECT_EQ(PacketRows(entries[1].Data), CountOf("SELECT COUNT(*) FROM orders"));
  EXPECT_EQ(PacketRows(entries[2].Data),
            CountOf("SELECT COUNT(*) FROM orders o JOIN customers c ON c.id = o.customer_id WHERE c.city = :c", city));
  EXPECT_GT(PacketRows(entries[2].Data), 0);
}

TEST(SampleServerProject, TheViewersReportLinksCitiesAndSubmitsCellsByCustomer) {
  ASSERT_TRUE(FileExists(kProjectFolder + "/Sales.ldr")) << "build the sample-server-project target";
  InstallObjectKinds();
  StartEngine();
  RegisterProjectFunctionLibrary();
  const auto holder = SampleProjectHolder();
  TEngine page;
  page.StartWith(*holder, "localhost", 8080);
  page.InsertReport("CustomerAmounts");
  const std::string text = page.BuildPackageText();

  TViewerReports viewer;
  TServerFolder temp("viewer");
  viewer.TempFolder = temp.Path() + "/";
  viewer.ShowErrorDialog = false;
  std::vector<AnsiString> errors;
  viewer.OnReportError = [&](const AnsiString&, const AnsiString& message, const AnsiString&, bool) {
    errors.push_back(message);
  };
  ASSERT_TRUE(viewer.LoadPackage(text));
  ASSERT_EQ(viewer.ReportList.Count(), 1);
  auto* host = dynamic_cast<TOstraViewerReportImpl*>(viewer.ReportList.Find(0));
  ASSERT_TRUE(host && host->BaseReport);
  // Selected as the viewer's tab selects it: the report is the current one,
  // whose package its objects' data names reach.
  viewer.SelectReport(0);
  ASSERT_TRUE(host->Prepared);
  EXPECT_TRUE(errors.empty()) << errors.front();

  TvrEMFPages& pages = *host->BaseReport->EMFPages;
  ASSERT_EQ(pages.Count(), 1);
  pages.BuildPage(0);
  const TvrRebuiltPage& objects = *pages.Pages(0).Page;
  std::vector<TOstraReportLink> links;
  std::vector<std::pair<AnsiString, AnsiString>> submits;  // value name, key
  for (int i = 0; i < objects.Count(); ++i) {
    auto* memo = dynamic_cast<TvrMemoView*>(objects[i]);
    if (!memo) continue;
    if (memo->ReportLink.Enabled) links.push_back(memo->ReportLink);
    if (memo->SubmitInfo.Enabled) {
      EXPECT_TRUE(memo->OnlineWrite.Enabled) << memo->Name;
      submits.emplace_back(memo->SubmitInfo.ValueName, memo->SubmitInfo.ValueKey);
    }
  }
  const int customers = CountOf("SELECT COUNT(*) FROM customers");
  ASSERT_EQ(static_cast<int>(links.size()), customers);
  // The second customer is of 上海: its link opens that city's orders under
  // a caption that names the city.
  const AnsiString shanghai = Utf8ToCp936("上海");
  const TOstraReportLink& link = links[1];
  EXPECT_EQ(link.Kind, lkReport);
  EXPECT_EQ(link.Target, "CityOrders");
  EXPECT_EQ(link.Argument, Utf8ToCp936("城市订单 ") + shanghai);
  ASSERT_EQ(link.Params.size(), 1u);
  EXPECT_EQ(link.Params[0][0], "City");
  EXPECT_EQ(link.Params[0][1], shanghai);
  // Two cells a row, the contact and the amount, each under the row's id.
  ASSERT_EQ(static_cast<int>(submits.size()), 2 * customers);
  EXPECT_EQ(submits[0], std::make_pair(AnsiString("contact"), AnsiString("1")));
  EXPECT_EQ(submits[1], std::make_pair(AnsiString("amount"), AnsiString("1")));
  EXPECT_EQ(submits.back(), std::make_pair(AnsiString("amount"), IntToStr(customers)));
}

}  // namespace
}  // namespace vr

// The sample server project through the page engine: both reports over the
// sample database make a whole package whose packets the viewer's client
// data set reads, and the city parameter selects the rows.
#include <gtest/gtest.h>

#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "server/TEngine.h"
#include "server/TVessaReportsGlobal.h"
#include "server/tests/ServerFixture.h"
#include "viewer/Ostra_CommUtil.h"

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

int PacketRows(const std::string& packet) {
  TOstraXmlDataSet ds(nullptr);
  TMemoryStream s(packet);
  EXPECT_TRUE(ds.TryLoadFromStream(s));
  ds.Open();
  return ds.RecordCount();
}

TEST(SampleServerProject, BothReportsMakeAWholePackage) {
  ASSERT_TRUE(FileExists(kProjectFolder + "/Sales.ldr")) << "build the sample-server-project target";
  auto holder = std::make_shared<TVessaReportsGlobal>();
  holder->setReportProject(kProjectFolder, "Sales");
  holder->setDataBasePath(kProjectFolder);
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

}  // namespace
}  // namespace vr

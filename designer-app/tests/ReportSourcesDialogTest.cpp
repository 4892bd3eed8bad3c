// The list of the designed report's data sources through its real widgets:
// the lines (the report's used sources that exist, in its order), the
// editor each kind opens through the main window (none for a custom data
// structure) while the list steps aside, the reopening of a changed
// source's real data set (a query over the sample database) and the raw
// rows through the bridge. The main window and the bridge record the calls
// that would open the SQL builder, the procedure editor and the row viewer.
#include <gtest/gtest.h>

#include <filesystem>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "designer-app/TfSelectDesSource.h"
#include "hosts/forms/tests/TestMainWindow.h"
#include "hosts/TOstraReportBase.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/TComponent.h"
#include "platform/ui/tests/LeftOpenGuard.h"
#include "platform/rtl/tests/ScopedEnvironment.h"
#include "platform/ui/tests/TestApplication.h"

using namespace vr;
namespace fs = std::filesystem;

namespace {

void EnsureApp() {
  vr::testing::EnsureTestApplication("report-sources-tests");
}

// Runs answer on the list once it is up (again); closes a list left open.
void WhenShown(std::function<void(TfSelectDesSource&)> answer) {
  QTimer::singleShot(0, [answer] {
    auto* form = dynamic_cast<TfSelectDesSource*>(QApplication::activeModalWidget());
    if (!form) {
      ADD_FAILURE() << "the list is not up";
      return;
    }
    vr::testing::RejectIfLeftOpen(form, 8000);
    answer(*form);
  });
}

class TRecordingBridge : public TOstraReportImplBase {
 public:
  using TOstraReportImplBase::TOstraReportImplBase;
  TDataSet* CreateSourceDataSet(const TXmlDataSourceRecord&) override { return nullptr; }
  void CreateReportDataSets(TOstraXMLNode2*) override {}
  void FreeDataSets() override {}
  void ViewSourceData(const TXmlDataSourceRecord& rec) override { Viewed.push_back(rec.SourceName); }
  std::vector<std::string> Viewed;
};

QStringList Lines(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

class ReportSources : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    Window = std::make_unique<vr::testing::TTestMainWindow>(Root);
    Window->AddSource("orders_sql", "订单", "", 0);
    Window->AddSource("proc", "存储过程", "A", 1);
    Window->AddSource("custom", "自定义结构", "", 2);
    Window->AddSource("over", "二次查询", "", 3);
    TOstraXMLNode2* report = Window->AddReport("Sales", {"custom", "gone", "orders_sql", "proc", "over"});
    Bridge = std::make_unique<TRecordingBridge>(report, &Window->Project());
    Window->Host = Bridge.get();
  }
  void TearDown() override {
    Window->Host = nullptr;
    Bridge.reset();
    Window->Project().CustomerData = nullptr;
    Module.reset();
    Window.reset();
  }
  // The client data set of orders_sql: a query over the sample database,
  // open on two columns.
  TADOQuery& OrdersDataSet() {
    Module = std::make_unique<TDataModule>();
    Window->Project().CustomerData = Module.get();
    auto* connection = new TADOConnection(Module.get());
    connection->SetConnectionString(AnsiString("Driver=SQLite3;Database=") + VESSA_SAMPLE_DB);
    auto* query = new TADOQuery(Module.get());
    query->SetName("orders_sql");
    query->SetConnection(connection);
    query->SetSQL("select id, customer_id from orders");
    query->Open();
    return *query;
  }
  const vr::testing::TTempFolder Folder{"/tmp/vessa-report-sources-XXXXXX"};
  const fs::path Root = Folder.Path();
  std::unique_ptr<vr::testing::TTestMainWindow> Window;
  std::unique_ptr<TRecordingBridge> Bridge;
  std::unique_ptr<TDataModule> Module;
};

TEST_F(ReportSources, TheLinesAreTheReportsExistingSourcesInItsOrder) {
  TfSelectDesSource dialog(*Window);
  dialog.FillSources();
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("编辑数据源"));
  EXPECT_EQ(Lines(dialog.ListBox1), (QStringList{QString::fromUtf8("自定义结构"), QString::fromUtf8("订单"),
                                                 QString::fromUtf8("存储过程"), QString::fromUtf8("二次查询")}));
  EXPECT_EQ(dialog.ListBox1->currentRow(), 0);
  dialog.ListBox1->setCurrentRow(1);
  const fs::path shots = fs::path(VESSA_BINARY_DIR) / "designer-app" / "shots";
  fs::create_directories(shots);
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(dialog.grab().save(QString::fromStdString((shots / "report-sources.png").string()), "PNG"));
  // Without a report nothing is listed.
  Window->Host = nullptr;
  dialog.FillSources();
  EXPECT_EQ(dialog.ListBox1->count(), 0);
}

// Each kind's editor, run while the list is hidden; the list comes back.
TEST_F(ReportSources, EachKindOpensItsEditorAndACustomStructureNone) {
  struct {
    int Row;
    const char* Call;  // none: ""
  } cases[] = {
      {0, ""},
      {1, "OpenInSQLBuilder orders_sql modal"},
      {2, "EditStoredProcedure proc"},
      {3, "OpenInSQLBuilder over modal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Row);
    Window->Calls.clear();
    bool listHidden = false;
    Window->OnEditor = [&](TOstraXMLNode2*) {
      listHidden = dynamic_cast<TfSelectDesSource*>(QApplication::activeModalWidget()) == nullptr;
    };
    WhenShown([&](TfSelectDesSource& d) {
      d.ListBox1->setCurrentRow(c.Row);
      d.DesignButton->click();
      WhenShown([&](TfSelectDesSource& again) {
        EXPECT_EQ(again.ListBox1->currentRow(), c.Row);
        again.CloseButton->click();
      });
    });
    TfSelectDesSource dialog(*Window);
    dialog.ShowReportSources();
    if (*c.Call) {
      EXPECT_EQ(Window->Calls, std::vector<std::string>{c.Call});
      EXPECT_TRUE(listHidden);
    } else {
      EXPECT_TRUE(Window->Calls.empty());
    }
  }
}

// The editor changes the data source; the list reopens its data set only
// when the editor says so, and a data set that will not open stays closed.
TEST_F(ReportSources, AChangedSourceReopensItsDataSet) {
  TADOQuery& orders = OrdersDataSet();
  ASSERT_EQ(orders.FieldCount(), 2);
  struct {
    bool Changes;
    const char* NewSql;
    bool OpenAfter;
    int Fields;
  } cases[] = {
      {false, "select id, customer_id, order_date from orders", false, 0},
      {true, "select id, customer_id, order_date from orders", true, 3},
      {true, "select no_such_column from orders", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.NewSql);
    if (!orders.Active()) {
      orders.SetSQL("select id, customer_id from orders");
      orders.Open();
    }
    Window->EditorChanges = c.Changes;
    Window->OnEditor = [&](TOstraXMLNode2*) { orders.SetSQL(c.NewSql); };  // what saving the builder does
    TfSelectDesSource dialog(*Window);
    dialog.FillSources();
    dialog.ListBox1->setCurrentRow(1);
    dialog.DesignClick();  // not shown: the editor runs at once
    EXPECT_EQ(orders.Active(), c.OpenAfter);
    if (c.OpenAfter) {
      EXPECT_EQ(orders.FieldCount(), c.Fields);
    }
  }
}

TEST_F(ReportSources, ViewDataShowsTheSelectedSourcesRows) {
  TfSelectDesSource dialog(*Window);
  dialog.FillSources();
  dialog.ListBox1->setCurrentRow(2);
  dialog.ViewButton->click();
  dialog.ListBox1->setCurrentRow(0);
  dialog.ViewButton->click();
  EXPECT_EQ(Bridge->Viewed, (std::vector<std::string>{"proc", "custom"}));
  // Without a line nothing happens.
  dialog.ListBox1->setCurrentRow(-1);
  dialog.ViewButton->click();
  dialog.DesignButton->click();
  EXPECT_EQ(Bridge->Viewed.size(), 2u);
  EXPECT_TRUE(Window->Calls.empty());
}

}  // namespace

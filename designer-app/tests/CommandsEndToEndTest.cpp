// The commands end to end in the offscreen window, with pictures of what
// the developer sees: a new project gets a SQLite connection made with the
// builder, which connects and disconnects, and a report made in the
// new-report dialog with a daily run; the sample project previews a report
// from the report list and shows a data source's rows; a report deleted
// and the project closed without saving keeps its template.
#include <gtest/gtest.h>

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "designer-app/TConnEditForm.h"
#include "designer-app/TConnStringBuilder.h"
#include "designer-app/tests/CommandsCase.h"
#include "engine/TvrReport.h"
#include "foundation/TOstraDataBase.h"
#include "output/forms/TQtPreviewForm.h"
#include "platform/rtl/Cp936.h"

using namespace vr;
using namespace vr::testing;

namespace {

class CommandsEndToEnd : public CommandsCase {};

TEST_F(CommandsEndToEnd, ANewProjectGetsABuiltConnectionAndADailyReport) {
  TfOstraReportProForm& w = Window();
  Globals->Settings().CanEditAfterNew = false;
  w.resize(900, 560);
  w.show();
  w.CreateProject(Work(), "demo", Utf8ToCp936("演示项目"));
  ASSERT_NE(w.Project().XmlParser, nullptr);
  // The tree shows the new project, as the new-project command leaves it.
  w.FillProjectView();

  w.TreeView->setCurrentItem(Section(15));
  WhenShown<TConnEditForm>([](TConnEditForm& e) {
    e.NameEdit->setText("sales");
    e.DisplayEdit->setText(U8("销售库"));
    WhenShown<TConnStringBuilder>([](TConnStringBuilder& b) {
      b.KindCB->setCurrentIndex(0);
      b.DriverCB->setCurrentText("SQLite3");
      b.DatabaseE->setText(VESSA_SAMPLE_DB);
      Shot(b, "commands-connection-builder");
      b.OkB->click();
    });
    e.BuildButton->click();
    Shot(e, "commands-new-connection");
    e.OkButton->click();
  });
  w.NewDataBaseActionExecute();
  TOstraDataBase* c = List().FindDataBase(Variant(AnsiString("sales")));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ConnectionString(), SampleDbString());
  w.ConnectDbActionExecute();
  EXPECT_TRUE(c->Connected());
  Shot(w, "commands-main-connections");
  w.DisConnectionDBActionExecute();
  EXPECT_FALSE(c->Connected());

  w.TreeView->setCurrentItem(Section(4));
  WhenNamed("fNewReport", [](QWidget& d) {
    Child<QLineEdit>(d, "reportname")->setText("Daily");
    Child<QLineEdit>(d, "reportdesc")->setText(U8("日报"));
    Child<QAbstractButton>(d, "CheckBox2")->click();
    Child<QAbstractButton>(d, "RadioButton3")->click();
    Child<QComboBox>(d, "ComboBox4")->setCurrentText("1");
    Child<QComboBox>(d, "ComboBox5")->setCurrentText("0");
    Shot(d, "commands-new-report-daily");
    Child<QAbstractButton>(d, "BitBtn1")->click();
  });
  w.newreportExecute();
  TXmlReportInfo info;
  ReadReportNode(w.Project().FindReportNode("Daily"), info);
  EXPECT_EQ(info.AutoRun, 1);
  EXPECT_EQ(info.TimeType, 1);
  EXPECT_EQ(info.hourNum, 1);
  EXPECT_EQ(info.minuteNum, 0);
  const fs::path lrf = fs::path(Work()) / "demo" / "reports" / "Daily.lrf";
  TvrReport back;
  ASSERT_TRUE(back.LoadFromFile(lrf.string()));
  EXPECT_EQ(back.Pages.Count(), 1);
  EXPECT_EQ(w.RepListView->currentItem()->text(1), "Daily");
  Shot(w, "commands-main-reports");
  ASSERT_TRUE(w.WriteProjectHeader());
  EXPECT_TRUE(fs::exists(fs::path(Work()) / "demo" / "demo.localdb"));
}

TEST_F(CommandsEndToEnd, TheSampleReportPreviewsAndASourceShowsItsRows) {
  TfOstraReportProForm& w = OpenSample();
  w.resize(900, 560);
  w.show();
  // The project's connection open, as opening a project leaves it when
  // the setting asks.
  List().FindDataBase(Variant(AnsiString(kDefaultDataBaseName)))->SetConnected(true);
  SelectReport("OrdersByCustomer");
  bool previewed = false;
  int pages = 0;
  WhenModal([](QWidget& m) { return dynamic_cast<TQtPreviewForm*>(&m) != nullptr; },
            [&](QWidget& m) {
              previewed = true;
              pages = static_cast<TQtPreviewForm&>(m).PageCount();
              m.resize(900, 640);
              Shot(m, "commands-preview");
              m.close();
            },
            "the preview");
  w.ViewReportActionExecute();
  EXPECT_TRUE(previewed);
  // The template's objects reach the project's data set: every order is
  // there, eight pages of them, not the headings alone.
  EXPECT_EQ(pages, 8);
  EXPECT_TRUE(Errors.empty());

  SelectSource("Orders");
  int rows = 0;
  WhenNamed("TfViewData", [&](QWidget& d) {
    auto* grid = d.findChild<QAbstractItemView*>("DBGrid1");
    if (grid && grid->model()) rows = grid->model()->rowCount();
    d.resize(700, 420);
    Shot(d, "commands-source-rows");
  });
  w.ViewReportDataActionExecute();
  EXPECT_GT(rows, 0);

  // A report deleted and the project closed without saving: the project
  // still lists it, and its template is there.
  SelectReport("CustomerAmounts");
  Answer(IDYES);
  w.DeleteReportExecute();
  Answer(IDNO);
  ASSERT_TRUE(w.CloseCurrentProject());
  EXPECT_TRUE(fs::exists(Template("CustomerAmounts")));
  ASSERT_TRUE(w.OpenProjectFile((Folder / "Sales.ldr").string()));
  EXPECT_NE(w.Project().FindReportNode("CustomerAmounts"), nullptr);
}

}  // namespace

// The new-report dialog and the report's data-source selection through
// their real widgets over a real project on disk: the template a new report
// writes (read back by the engine), editing an existing report, the
// schedule's fields both ways, the check boxes that exclude each other, the
// OK rules, starting from an existing template, and the selection's order,
// folders, stale names and limit. Modal runs are answered as soon as the
// dialog is up.
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <fstream>

#include "designer/host/TfNewReport.h"
#include "hosts/forms/TfSelDataSource.h"
#include "designer/tests/DesignerTestStart.h"
#include "hosts/forms/tests/TestMainWindow.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/tests/ScopedEnvironment.h"

using namespace vr;
using namespace vr::testing;
namespace fs = std::filesystem;

namespace {

// The expected captions are UTF-8 literals and the widgets return QString, so both sides meet here
// as QString. Report fields are compared through Cp936ToUtf8 instead.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Gives each test its own project folder and a main window over it. Members initialise in
// declaration order, so Folder must stay ahead of Root, which takes its path, and Window is built
// later in SetUp once both exist.
class NewReportDialog : public ::testing::Test {
 protected:
  // SelDataSource inherits this static hook, so it runs once for each of the two suites in one
  // process and the start routine has to tolerate a second call.
  static void SetUpTestSuite() { StartDesignerTests(); }
  void SetUp() override { Window = std::make_unique<TTestMainWindow>(Root); }
  // The window goes before the fixture's members are destroyed, so the project folder still exists
  // while the window shuts down.
  void TearDown() override { Window.reset(); }
  // The path where a confirmed new report is expected. The tests that require no file rely on it
  // too, so a changed folder or extension has to be followed here or they would pass by looking in
  // the wrong place.
  fs::path Template(const char* name) const { return Root / "demo" / "reports" / (std::string(name) + ".lrf"); }
  // A record with the starting values of InitReportInfo. Several tests count on those: an empty
  // Name, AutoRun 0 and TimeType 0.
  static TXmlReportInfo NewInfo() {
    TXmlReportInfo info;
    InitReportInfo(info);
    return info;
  }
  const TTempFolder Folder{"/tmp/vessa-new-report-XXXXXX"};
  const fs::path Root = Folder.Path();
  std::unique_ptr<TTestMainWindow> Window;
};

TEST_F(NewReportDialog, NewReportWritesAOnePageTemplateThatTheEngineReadsBack) {
  TXmlReportInfo info = NewInfo();
  // The answer is registered before ShowNewReportForm, because that call is modal and does not
  // return until a button in this lambda closes the dialog.
  WhenShown<TfNewReport>([](TfNewReport& d) {
    EXPECT_EQ(d.windowTitle(), U("新建报表"));
    EXPECT_TRUE(d.SpeedButton1->isEnabled());
    EXPECT_FALSE(d.reportname->isReadOnly());
    EXPECT_EQ(d.ComboBox1->count(), 2);
    d.reportname->setText("Sales");
    // The last character is U+20000, a surrogate pair in QString, which the one- and two-byte
    // codes of code page 936 cannot express. Getting it back from the record and from the file
    // shows that the conversion carries such characters too.
    d.reportdesc->setText(U("销售月报 ✓ 𠀀"));
    d.ComboBox1->setCurrentIndex(1);
    Snapshot(d, "new-report-basic");
    d.PageControl1->setCurrentIndex(1);
    // The check box has to come first: the radio buttons start disabled, and click() on a disabled
    // button does nothing.
    d.CheckBox2->click();
    d.RadioButton3->click();
    Snapshot(d, "new-report-schedule");
    d.BitBtn1->click();
  });
  ASSERT_TRUE(ShowNewReportForm(*Window, info));
  EXPECT_EQ(info.Name, "Sales");
  EXPECT_EQ(Cp936ToUtf8(info.DisplayName), "销售月报 ✓ 𠀀");
  EXPECT_EQ(info.Type, 1);
  EXPECT_EQ(info.AutoRun, 1);
  EXPECT_EQ(info.TimeType, 1);
  ASSERT_TRUE(fs::is_regular_file(Template("Sales")));
  TvrReport back;
  // The file is read by the engine's own loader, so the test holds the dialog to a format the
  // engine accepts, not merely to a file being there.
  ASSERT_TRUE(back.LoadFromFile(Template("Sales").string()));
  // The dialog's report starts without pages, as the damaged-template test shows, so this page was
  // added on the way to the file.
  EXPECT_EQ(back.Pages.Count(), 1);
  EXPECT_EQ(back.ReportName, "Sales");
  EXPECT_EQ(Cp936ToUtf8(back.ReportComment), "销售月报 ✓ 𠀀");
  EXPECT_TRUE(Window->Errors.empty());
}

TEST_F(NewReportDialog, EditingWritesNoTemplateAndKeepsTheNameReadOnly) {
  Window->AddReport("Orders");
  TXmlReportInfo info = NewInfo();
  // A record that already carries a name opens the dialog for editing; the new-report tests leave
  // the name empty.
  info.Name = "Orders";
  info.DisplayName = "old";
  info.Type = 1;
  // The data-source button is not pressed here, so confirming has to hand this list back in the
  // same order.
  info.UseSources = {"a", "b"};
  WhenShown<TfNewReport>([](TfNewReport& d) {
    EXPECT_EQ(d.windowTitle(), U("修改报表"));
    EXPECT_TRUE(d.reportname->isReadOnly());
    EXPECT_FALSE(d.SpeedButton1->isEnabled());
    EXPECT_EQ(d.reportname->text(), "Orders");
    EXPECT_EQ(d.reportdesc->text(), "old");
    EXPECT_EQ(d.ComboBox1->currentIndex(), 1);
    d.reportdesc->setText("new");
    d.BitBtn1->click();  // the name exists: that is the report being edited
  });
  ASSERT_TRUE(ShowNewReportForm(*Window, info));
  EXPECT_EQ(info.Name, "Orders");
  EXPECT_EQ(info.DisplayName, "new");
  EXPECT_EQ(info.UseSources, (std::vector<AnsiString>{"a", "b"}));
  EXPECT_FALSE(fs::exists(Template("Orders")));
  EXPECT_TRUE(Window->Errors.empty());
}

TEST_F(NewReportDialog, CancelLeavesTheRecordAndWritesNothing) {
  TXmlReportInfo info = NewInfo();
  // A value set by hand, so that a record reset or refilled on cancel would show up in the last
  // checks.
  info.minuteNum = 7;
  WhenShown<TfNewReport>([](TfNewReport& d) {
    d.reportname->setText("Gone");
    d.reportdesc->setText("x");
    // Confirmed, this box would store AutoRun 2. AutoRun still being 0 afterwards shows that the
    // controls were not read into the caller's record.
    d.CheckBox3->click();
    d.BitBtn2->click();
  });
  EXPECT_FALSE(ShowNewReportForm(*Window, info));
  EXPECT_TRUE(info.Name.empty());
  EXPECT_EQ(info.AutoRun, 0);
  EXPECT_EQ(info.minuteNum, 7);
  EXPECT_FALSE(fs::exists(Template("Gone")));
}

// Each stored schedule shows as these selections, and reading the controls
// back gives the same fields.
TEST_F(NewReportDialog, ScheduleFieldsRoundTripThroughTheControls) {
  // One row per schedule. TimeType 0 to 3 maps to RadioButton4 down to RadioButton1: hourly,
  // daily, weekly, monthly. Weekdays count from Sunday = 1, so 7 is Saturday, and the hour goes up
  // to 24.
  struct Case {
    uint8_t AutoRun;
    int TimeType, Week, Day, Hour, Minute;
    uint8_t RunType;
    // A pointer to member, because the table is built before a dialog exists; d.*c.Radio then
    // picks the button on the dialog of the current row.
    QRadioButton* TfNewReport::*Radio;
    const char* WeekdayText;  // ComboBox2's text
    const char* DayText;      // ComboBox3's
    const char* HourText;     // ComboBox4's
    const char* MinuteText;   // ComboBox5's
  } cases[] = {
      {1, 0, 1, 1, 1, 59, 0, &TfNewReport::RadioButton4, "星期天", "1", "1", "59"},
      {1, 1, 1, 1, 1, 0, 1, &TfNewReport::RadioButton3, "星期天", "1", "1", "0"},  // daily at 1:00
      {1, 2, 1, 1, 24, 30, 0, &TfNewReport::RadioButton2, "星期天", "1", "24", "30"},  // weekly, Sunday = 1
      {1, 2, 7, 1, 12, 5, 0, &TfNewReport::RadioButton2, "星期六", "1", "12", "5"},
      {1, 3, 1, 31, 2, 15, 1, &TfNewReport::RadioButton1, "星期天", "31", "2", "15"},
  };
  for (const Case& c : cases) {
    // Gives each row a number of its own in a failure message: weekly on Sunday is 2 * 100 + 1 =
    // 201, weekly on Saturday 207, monthly 301.
    SCOPED_TRACE(c.TimeType * 100 + c.Week);
    // A fresh dialog for each row, so no selection carries over from the previous one. It is not
    // run modally; ShowSchedule and ReadSchedule are called directly.
    TfNewReport d(*Window);
    TXmlReportInfo info = NewInfo();
    info.AutoRun = c.AutoRun;
    info.TimeType = c.TimeType;
    info.weekNum = c.Week;
    info.dayNum = c.Day;
    info.hourNum = c.Hour;
    info.minuteNum = c.Minute;
    info.AutoRunType = c.RunType;
    d.ShowSchedule(info);
    EXPECT_TRUE(d.CheckBox2->isChecked());
    EXPECT_FALSE(d.CheckBox3->isChecked());
    EXPECT_TRUE((d.*c.Radio)->isChecked());
    EXPECT_EQ(d.ComboBox2->currentText(), U(c.WeekdayText));
    // In the rows of another kind the day box still shows the stored day, although it is disabled.
    EXPECT_EQ(d.ComboBox3->currentText(), c.DayText);
    EXPECT_EQ(d.ComboBox4->currentText(), c.HourText);
    EXPECT_EQ(d.ComboBox5->currentText(), c.MinuteText);
    EXPECT_EQ(d.ComboBox6->currentIndex(), c.RunType);
    EXPECT_TRUE(d.ComboBox6->isEnabled());
    // Only the boxes of the chosen kind are live.
    EXPECT_EQ(d.ComboBox2->isEnabled(), c.TimeType == 2);
    EXPECT_EQ(d.ComboBox3->isEnabled(), c.TimeType == 3);
    // An hourly run needs just the minute, so the hour box is live for the other three kinds.
    EXPECT_EQ(d.ComboBox4->isEnabled(), c.TimeType != 0);
    TXmlReportInfo back = NewInfo();
    back.weekNum = c.Week;  // fields the kind does not set keep their values
    back.dayNum = c.Day;
    back.hourNum = c.Hour;
    d.ReadSchedule(back);
    EXPECT_EQ(back.AutoRun, c.AutoRun);
    EXPECT_EQ(back.TimeType, c.TimeType);
    EXPECT_EQ(back.weekNum, c.Week);
    EXPECT_EQ(back.dayNum, c.Day);
    EXPECT_EQ(back.hourNum, c.Hour);
    EXPECT_EQ(back.minuteNum, c.Minute);
    EXPECT_EQ(back.AutoRunType, c.RunType);
  }
}

TEST_F(NewReportDialog, ChosenThroughTheControlsADailyRunAtOneStoresHourOneMinuteZero) {
  TfNewReport d(*Window);
  d.CheckBox2->click();
  d.RadioButton3->click();
  // Picked by the text the user reads, not by position: "1" has to store hour 1 and "0" minute 0,
  // whatever index these entries have in their lists.
  d.ComboBox4->setCurrentText("1");
  d.ComboBox5->setCurrentText("0");
  TXmlReportInfo info = NewInfo();
  // Weekday and day do not belong to a daily run, so these two values must come through
  // ReadSchedule untouched.
  info.weekNum = 4;
  info.dayNum = 9;
  d.ReadSchedule(info);
  EXPECT_EQ(info.AutoRun, 1);
  EXPECT_EQ(info.TimeType, 1);
  EXPECT_EQ(info.hourNum, 1);
  EXPECT_EQ(info.minuteNum, 0);
  EXPECT_EQ(info.weekNum, 4);
  EXPECT_EQ(info.dayNum, 9);
  // A cache run stores its type and leaves the timing alone.
  d.CheckBox3->click();
  d.ComboBox6->setCurrentIndex(1);
  TXmlReportInfo cache = NewInfo();
  // The minute box still shows 0 from above, so 33 surviving means that the box was not read for a
  // cache run.
  cache.minuteNum = 33;
  d.ReadSchedule(cache);
  EXPECT_EQ(cache.AutoRun, 2);
  EXPECT_EQ(cache.AutoRunType, 1);
  EXPECT_EQ(cache.minuteNum, 33);
  // The daily button chosen above would have stored 1 here.
  EXPECT_EQ(cache.TimeType, 0);
}

TEST_F(NewReportDialog, TheTwoCheckBoxesExcludeEachOther) {
  TfNewReport d(*Window);
  // Everything of the schedule starts grey.
  for (QWidget* w : std::initializer_list<QWidget*>{d.RadioButton1, d.RadioButton2, d.RadioButton3, d.RadioButton4,
                                                    d.ComboBox2, d.ComboBox3, d.ComboBox4, d.ComboBox5, d.ComboBox6})
    EXPECT_FALSE(w->isEnabled());
  // Hourly is chosen even while grey, which is why switching the schedule on below enables the
  // minutes but not the hour.
  EXPECT_TRUE(d.RadioButton4->isChecked());
  d.CheckBox2->click();
  EXPECT_TRUE(d.RadioButton2->isEnabled());
  EXPECT_TRUE(d.ComboBox5->isEnabled());
  EXPECT_TRUE(d.ComboBox6->isEnabled());
  EXPECT_FALSE(d.ComboBox4->isEnabled());  // hourly: no hour
  d.RadioButton2->click();
  EXPECT_TRUE(d.ComboBox2->isEnabled());
  EXPECT_TRUE(d.ComboBox4->isEnabled());
  // Checking the second box unchecks the first and greys the timing controls. The run type in
  // ComboBox6 belongs to both kinds of run and stays live.
  d.CheckBox3->click();
  EXPECT_TRUE(d.CheckBox3->isChecked());
  EXPECT_FALSE(d.CheckBox2->isChecked());
  for (QWidget* w : std::initializer_list<QWidget*>{d.RadioButton1, d.RadioButton2, d.RadioButton3, d.RadioButton4,
                                                    d.ComboBox2, d.ComboBox4, d.ComboBox5})
    EXPECT_FALSE(w->isEnabled());
  EXPECT_TRUE(d.ComboBox6->isEnabled());
  d.CheckBox2->click();
  EXPECT_TRUE(d.CheckBox2->isChecked());
  EXPECT_FALSE(d.CheckBox3->isChecked());
  // The weekly choice outlived the time it was grey, so its weekday box comes back without another
  // click.
  EXPECT_TRUE(d.ComboBox2->isEnabled());
  d.CheckBox2->click();
  // With neither box checked there is no automatic run, so the run type goes grey as well.
  EXPECT_FALSE(d.ComboBox6->isEnabled());
}

TEST_F(NewReportDialog, OkRefusesEmptyFieldsAndANameTheProjectHasInAnyCase) {
  Window->AddReport("Sales");
  // The rows run from empty fields over taken names to names that cannot serve as a file name: the
  // name becomes the template's file name, and "a/b" would point into a subfolder. The last row
  // differs from the second by its description alone, which ties that refusal to the empty field.
  struct {
    const char* Name;
    const char* Description;
    const char* Error;  // empty: accepted
  } cases[] = {
      {"", "d", "导入错误: 所有的可填写的框均必须填写"},
      {"Other", "", "导入错误: 所有的可填写的框均必须填写"},
      {"SALES", "d", "报表已经存在: 报表已经存在，请输入其他名称"},
      {"sales", "d", "报表已经存在: 报表已经存在，请输入其他名称"},
      {"a/b", "d", "导入错误: 输入的名称不合法，请输入合法英文名称！"},
      {"..", "d", "导入错误: 输入的名称不合法，请输入合法英文名称！"},
      {"Other", "d", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The window collects errors across rows, so the list is emptied to let each row be compared
    // with exactly one message.
    Window->Errors.clear();
    TfNewReport d(*Window);
    d.reportname->setText(c.Name);
    d.reportdesc->setText(c.Description);
    // The handler is called directly, without a modal loop. A dialog's result starts as Rejected,
    // so Accepted can come from this call alone.
    d.BitBtn1Click();
    if (*c.Error) {
      EXPECT_NE(d.result(), QDialog::Accepted);
      EXPECT_EQ(Window->Errors, std::vector<std::string>{c.Error});
    } else {
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_TRUE(Window->Errors.empty());
    }
  }
}

TEST_F(NewReportDialog, ANewReportCanStartFromAnExistingTemplate) {
  // A template with two pages, written by the engine.
  const fs::path source = Root / "source.lrf";
  {
    TvrReport r;
    r.Pages.Add();
    // Two pages tell the cases apart: a new empty report would be saved with one page, and a copy
    // that wrongly got a page added would have three.
    r.Pages.Add();
    r.ReportName = "Base";
    r.ReportComment = Utf8ToCp936("底稿");
    r.SaveToFile(source.string());
  }
  TXmlReportInfo info = NewInfo();
  WhenShown<TfNewReport>([&](TfNewReport& d) {
    // Replaces the file dialog that the template button would open, so it must be set before the
    // click.
    d.ChooseTemplateFile = [&] { return AnsiString(source.string()); };
    d.SpeedButton1->click();
    EXPECT_TRUE(d.FromExisting);
    EXPECT_EQ(d.reportname->text(), "Base");
    EXPECT_EQ(d.reportdesc->text(), U("底稿"));
    // Only the name is changed. The saved file must then carry the new name, while the description
    // filled in from the template goes through as it was.
    d.reportname->setText("Copy");
    d.BitBtn1->click();
  });
  ASSERT_TRUE(ShowNewReportForm(*Window, info));
  TvrReport back;
  ASSERT_TRUE(back.LoadFromFile(Template("Copy").string()));
  EXPECT_EQ(back.Pages.Count(), 2);  // no page added to a copy
  EXPECT_EQ(back.ReportName, "Copy");
  EXPECT_EQ(Cp936ToUtf8(back.ReportComment), "底稿");
}

TEST_F(NewReportDialog, AMissingOrDamagedTemplateLeavesANewEmptyReport) {
  const fs::path damaged = Root / "damaged.lrf";
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // dialog reads the file.
  std::ofstream(damaged) << "not a template";
  TfNewReport d(*Window);
  d.reportname->setText("Keep");
  // A missing file is passed over silently, while a damaged one is reported. The missing one is
  // tried first, so that the empty error list belongs to it.
  d.LoadExisting((Root / "missing.lrf").string());
  EXPECT_FALSE(d.FromExisting);
  EXPECT_TRUE(Window->Errors.empty());
  d.LoadExisting(damaged.string());
  EXPECT_FALSE(d.FromExisting);
  EXPECT_EQ(Window->Errors, std::vector<std::string>{"导入错误: 操作失败"});
  EXPECT_EQ(d.reportname->text(), "Keep");
  // No page of the failed load is left behind, and the dialog can still go on as a new report.
  EXPECT_EQ(d.Report->Pages.Count(), 0);
}

// ---- the data-source selection ----

class SelDataSource : public NewReportDialog {
 protected:
  // Each source has a name, a label and a folder path. The list shows labels while the record
  // stores names, and the dots in a path nest folders: "A.B" is B inside A.
  void SetUp() override {
    NewReportDialog::SetUp();
    Window->AddSource("root1", "根一", "");
    Window->AddSource("a1", "甲一", "A");
    Window->AddSource("a2", "甲二", "A");
    Window->AddSource("ab1", "甲乙一", "A.B");
    Window->AddSource("root2", "根二", "");
  }
  // Walks down from the tree's root by folder text and returns null where a part is missing; an
  // empty path gives the root itself. In this class the name hides the fixture's temporary-folder
  // member.
  static QTreeWidgetItem* Folder(TfSelDataSource& d, const QStringList& path) {
    QTreeWidgetItem* at = d.DataSourceTreeView->topLevelItem(0);
    for (const QString& part : path) {
      QTreeWidgetItem* found = nullptr;
      for (int i = 0; i < at->childCount(); ++i)
        if (at->child(i)->text(0) == part) found = at->child(i);
      if (!found) return nullptr;
      at = found;
    }
    return at;
  }
  // Finds the item by label in the folder shown at the moment, so that folder has to be selected
  // first. Changing the check state emits the list's change signal, as a click would. A failed
  // ASSERT leaves just this helper, and the test goes on.
  static void Check(TfSelDataSource& d, const char* display, bool on) {
    const auto items = d.CheckListBox1->findItems(U(display), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << display;
    items[0]->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  // The labels come in list order, not in the order of checking, and cover the folder on display
  // alone.
  static QStringList Checked(TfSelDataSource& d) {
    QStringList out;
    for (int i = 0; i < d.CheckListBox1->count(); ++i)
      if (d.CheckListBox1->item(i)->checkState() == Qt::Checked) out << d.CheckListBox1->item(i)->text();
    return out;
  }
};

TEST_F(SelDataSource, AFolderListsOnlyItsOwnSourcesAndChecksSurviveSwitching) {
  TXmlReportInfo info = NewInfo();
  info.UseSources = {"a2"};
  WhenShown<TfSelDataSource>([&](TfSelDataSource& d) {
    EXPECT_EQ(d.windowTitle(), U("选择数据源"));
    EXPECT_EQ(Items(d.CheckListBox1), (QStringList{U("根一"), U("根二")}));
    // Made before the list is refilled for other folders; the check on return to the root shows
    // that the dialog remembers it.
    Check(d, "根二", true);
    d.DataSourceTreeView->setCurrentItem(Folder(d, {"A"}));
    EXPECT_EQ(Items(d.CheckListBox1), (QStringList{U("甲一"), U("甲二")}));  // not A.B's
    EXPECT_EQ(Checked(d), QStringList{U("甲二")});
    Check(d, "甲一", true);
    d.DataSourceTreeView->setCurrentItem(Folder(d, {"A", "B"}));
    EXPECT_EQ(Items(d.CheckListBox1), QStringList{U("甲乙一")});
    Snapshot(d, "select-data-sources");
    d.DataSourceTreeView->setCurrentItem(d.DataSourceTreeView->topLevelItem(0));
    EXPECT_EQ(Checked(d), QStringList{U("根二")});
    d.BitBtn3->click();
  });
  TfSelDataSource dialog(*Window);
  ASSERT_TRUE(dialog.SelectReportSources(info));
  // The order is that of checking, not of folders: a2 was there already, root2 came next, then a1.
  EXPECT_EQ(info.UseSources, (std::vector<AnsiString>{"a2", "root2", "a1"}));
}

TEST_F(SelDataSource, ACheckedAgainSourceMovesToTheEndAndAStaleNameIsDropped) {
  TXmlReportInfo info = NewInfo();
  // "gone" is no source of the project. Unchecking root1 takes it out of first place and checking
  // it again appends it, so a1, root2, root1 remain.
  info.UseSources = {"root1", "gone", "a1", "root2"};
  WhenShown<TfSelDataSource>([&](TfSelDataSource& d) {
    Check(d, "根一", false);
    Check(d, "根一", true);
    d.BitBtn3->click();
  });
  TfSelDataSource dialog(*Window);
  ASSERT_TRUE(dialog.SelectReportSources(info));
  EXPECT_EQ(info.UseSources, (std::vector<AnsiString>{"a1", "root2", "root1"}));
}

TEST_F(SelDataSource, CancelLeavesUseSourcesAsTheyWere) {
  TXmlReportInfo info = NewInfo();
  info.UseSources = {"gone", "a1"};
  WhenShown<TfSelDataSource>([&](TfSelDataSource& d) {
    Check(d, "根一", true);
    d.BitBtn4->click();
  });
  TfSelDataSource dialog(*Window);
  EXPECT_FALSE(dialog.SelectReportSources(info));
  // Even the stale name stays: it is dropped on confirming, not on opening the dialog.
  EXPECT_EQ(info.UseSources, (std::vector<AnsiString>{"gone", "a1"}));
}

// The project file keeps at most 101 sources per report: the 102nd check is
// refused with a message instead of being cut silently at save.
TEST_F(SelDataSource, TheOneHundredAndSecondCheckIsRefusedWithAMessage) {
  std::vector<AnsiString> used;
  // Creates s0 to s102 and marks s0 to s100 as used, so the record starts exactly at the limit of
  // 101 with two sources to spare.
  for (int i = 0; i < 103; ++i) {
    const std::string name = "s" + std::to_string(i);
    Window->AddSource(name.c_str(), name.c_str(), "Many");
    if (i < 101) used.push_back(name);
  }
  TXmlReportInfo info = NewInfo();
  info.UseSources = used;
  WhenShown<TfSelDataSource>([&](TfSelDataSource& d) {
    d.DataSourceTreeView->setCurrentItem(Folder(d, {"Many"}));
    EXPECT_EQ(Checked(d).size(), 101);
    Check(d, "s101", true);
    EXPECT_EQ(d.CheckListBox1->findItems("s101", Qt::MatchExactly)[0]->checkState(), Qt::Unchecked);
    EXPECT_EQ(Window->Errors.size(), 1u);
    // Making room lets it in.
    Check(d, "s0", false);
    Check(d, "s101", true);
    d.BitBtn3->click();
  });
  TfSelDataSource dialog(*Window);
  ASSERT_TRUE(dialog.SelectReportSources(info));
  // Still one message, from the refused check; the second try at s101, after s0 had made room,
  // added none.
  ASSERT_EQ(Window->Errors.size(), 1u);
  EXPECT_EQ(Window->Errors[0], "选择数据源: 报表数据源数量已达上限（101 个），不能再选择更多的数据源。");
  ASSERT_EQ(info.UseSources.size(), 101u);
  // Removing s0 moved s1 to the front, and s101 was appended at the end, which makes 101 again.
  EXPECT_EQ(info.UseSources.front(), "s1");
  EXPECT_EQ(info.UseSources.back(), "s101");
}

// A report that already uses more sources than that (an older file, a hand
// edit) keeps every one; only a further check is refused.
TEST_F(SelDataSource, AReportUsingMoreAlreadyKeepsThemAll) {
  std::vector<AnsiString> used;
  for (int i = 0; i < 104; ++i) {
    const std::string name = "m" + std::to_string(i);
    Window->AddSource(name.c_str(), name.c_str(), "Many");
    // m0 to m102 are in use, 103 in all and two over the limit. m103 is left free for the check
    // that must be refused.
    if (i < 103) used.push_back(name);
  }
  TXmlReportInfo info = NewInfo();
  info.UseSources = used;
  WhenShown<TfSelDataSource>([&](TfSelDataSource& d) {
    d.DataSourceTreeView->setCurrentItem(Folder(d, {"Many"}));
    Check(d, "m103", true);
    d.BitBtn3->click();
  });
  TfSelDataSource dialog(*Window);
  ASSERT_TRUE(dialog.SelectReportSources(info));
  EXPECT_EQ(info.UseSources, used);
  // The one message comes from checking m103; opening and confirming an oversized list raises
  // none.
  EXPECT_EQ(Window->Errors.size(), 1u);
}

// The new-report dialog's data-source button reaches the record only when
// the dialog is confirmed.
TEST_F(SelDataSource, TheNewReportDialogHandsTheChoiceOnOnlyWhenConfirmed) {
  for (bool confirm : {false, true}) {
    TXmlReportInfo info = NewInfo();
    info.Name = "R";
    info.DisplayName = "r";
    info.UseSources = {"root1"};
    WhenShown<TfNewReport>([&](TfNewReport& d) {
      // Registered from inside the outer answer and before the button is clicked, because that
      // click opens a second modal dialog and returns after this answer has closed it.
      WhenShown<TfSelDataSource>([](TfSelDataSource& s) {
        Check(s, "根二", true);
        s.BitBtn3->click();
      });
      d.BitBtn3->click();
      // The dialog works on its own Info, which holds the new choice in both passes. Whether the
      // caller's record gets it depends on the button pressed next.
      EXPECT_EQ(d.Info.UseSources, (std::vector<AnsiString>{"root1", "root2"}));
      confirm ? d.BitBtn1->click() : d.BitBtn2->click();
    });
    Window->AddReport("R");
    EXPECT_EQ(ShowNewReportForm(*Window, info), confirm);
    EXPECT_EQ(info.UseSources.size(), confirm ? 2u : 1u);
  }
}

}  // namespace

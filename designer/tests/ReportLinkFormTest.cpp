// The report-link editor over a real project document: its reports in the
// report list, the record loaded and saved, the parameter rows with their
// in-place editors and the project-parameter picker.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <unistd.h>

#include "designer/host/DesignLibrary.h"
#include "designer/host/TOstraFieldsForm.h"
#include "designer/dialogs/TvrExprForm.h"
#include "designer/host/TvrReportLinkForm.h"
#include "designer/tests/DesignerTestStart.h"
#include "hosts/forms/tests/TestMainWindow.h"
#include "platform/rtl/tests/ScopedEnvironment.h"
#include "output/forms/TvrComboEdit.h"

namespace vr {
namespace {

using testing::WhenShown;
namespace fs = std::filesystem;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class ReportLinkForm : public testing::TDesignerFormsTest {
 protected:
  void SetUp() override {
    TDesignerFormsTest::SetUp();
    window_ = std::make_unique<testing::TTestMainWindow>(folder_);
    window_->AddReport("Sales")->SetAttribute("DisplayName", Utf8ToCp936("销售"));
    window_->AddReport("Stock")->SetAttribute("DisplayName", Utf8ToCp936("库存"));
    TXmlParamInfo param;
    InitParamInfo(param);
    param.Name = "CustId";
    param.Type = 2;
    window_->Project().AddParamNode(param);
    DesignLibrary().MainWindow = window_.get();
  }
  void TearDown() override {
    DesignLibrary().MainWindow = nullptr;
    window_.reset();
    TDesignerFormsTest::TearDown();
  }

  static TOstraReportLink Link(uint16_t kind, const char* target, const char* argument,
                               std::vector<std::array<AnsiString, 2>> params = {}) {
    TOstraReportLink l;
    l.Enabled = 1;
    l.Kind = kind;
    l.Condition = "[a] > 1";
    l.Target = target;
    l.Argument = argument;
    l.Params = std::move(params);
    return l;
  }

  const testing::TTempFolder scratch_{"/tmp/vessa-report-link-XXXXXX"};
  const fs::path folder_ = scratch_.Path();
  std::unique_ptr<testing::TTestMainWindow> window_;
};

// Loading and saving: both kind bits clear open as a report link; a target
// report that is gone opens with none chosen and saves an empty target;
// the report is found without regard to case and saved by its own name.
TEST_F(ReportLinkForm, LoadAndSave) {
  struct Case {
    uint16_t kind;
    const char* target;
    bool pageShown;
    int report;  // chosen in the list
    uint16_t savedKind;
    const char* savedTarget;
  };
  const Case cases[] = {
      {0, "sales", false, 0, lkReport, "Sales"},
      {lkReport, "Stock", false, 1, lkReport, "Stock"},
      {lkReport, "Gone", false, -1, lkReport, ""},
      {lkWebPage, "/orders.jsp", true, -1, lkWebPage, "/orders.jsp"},
      {lkWebPage | lkReport, "Stock", false, 1, lkReport, "Stock"},
  };
  for (const Case& c : cases) {
    TvrReportLinkForm f;
    EXPECT_EQ(f.ComboBox1->count(), 2);
    EXPECT_EQ(f.ComboBox1->itemText(0), U("销售"));
    const TOstraReportLink in = Link(c.kind, c.target, "tab", {{"a", "1"}, {"b", "[x]"}});
    f.LoadLink(in);
    EXPECT_EQ(f.RadioButton1->isChecked(), c.pageShown) << c.target;
    EXPECT_EQ(f.PagePanel->isVisibleTo(&f), c.pageShown);
    EXPECT_EQ(f.ReportPanel->isVisibleTo(&f), !c.pageShown);
    EXPECT_EQ(f.ComboBox1->currentIndex(), c.report) << c.target;
    EXPECT_EQ(f.ListView1->topLevelItemCount(), 2);
    TOstraReportLink out;
    out.Params = {{"stale", "x"}};
    f.SaveLink(out);
    EXPECT_EQ(out.Enabled, 1);
    EXPECT_EQ(out.Kind, c.savedKind) << c.target;
    EXPECT_EQ(out.Condition, "[a] > 1");
    EXPECT_EQ(out.Target, c.savedTarget) << c.target;
    EXPECT_EQ(out.Argument, "tab");
    EXPECT_EQ(out.Params, in.Params);
  }
}

// Both panels keep what was typed until OK; only the checked kind's boxes
// are saved.
TEST_F(ReportLinkForm, OnlyTheCheckedKindIsSaved) {
  TvrReportLinkForm f;
  f.LoadLink(Link(lkReport, "Sales", "tab"));
  f.RadioButton1->setChecked(true);
  EXPECT_TRUE(f.PagePanel->isVisibleTo(&f));
  f.Edit3->setText("http://host/p.jsp");
  f.Edit4->setText("width=300");
  f.RadioButton2->setChecked(true);
  EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
  EXPECT_EQ(f.Edit2->text(), "tab");
  TOstraReportLink report;
  f.SaveLink(report);
  EXPECT_EQ(report.Kind, lkReport);
  EXPECT_EQ(report.Target, "Sales");
  EXPECT_EQ(report.Argument, "tab");
  f.RadioButton1->setChecked(true);
  f.CheckBox1->setChecked(false);
  TOstraReportLink page;
  f.SaveLink(page);
  EXPECT_EQ(page.Enabled, 0);
  EXPECT_EQ(page.Kind, lkWebPage);
  EXPECT_EQ(page.Target, "http://host/p.jsp");
  EXPECT_EQ(page.Argument, "width=300");
}

// Parameter rows: a new row holds "Params" and "ParamsValue"; the in-place
// editors lie over the selected row and write back on leaving; the picker
// gives a project parameter without its colon; the row after the 101st is
// refused with a message, and no row is cut on save.
TEST_F(ReportLinkForm, ParameterRows) {
  TvrReportLinkForm f;
  f.show();
  f.LoadLink(Link(lkReport, "Sales", ""));
  f.SpeedButton1->click();
  QTreeWidgetItem* row = f.ListView1->topLevelItem(0);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->text(0), "Params");
  EXPECT_EQ(TOstraListView::SubItem(row, 0), "ParamsValue");
  f.ListView1->setCurrentItem(row);
  EXPECT_TRUE(f.ParamEdit->isVisible());
  EXPECT_TRUE(f.ParamValueEdit->isVisible());
  EXPECT_EQ(f.ParamEdit->text(), "Params");
  EXPECT_LT(f.ParamEdit->geometry().right(), f.ParamValueEdit->geometry().left());
  WhenShown<TOstraFieldsForm>([](TOstraFieldsForm& p) {
    ASSERT_EQ(p.lstDatasets->count(), 1);  // parameters only
    EXPECT_EQ(p.lstDatasets->item(0)->text(), U("报表项目参数"));
    ASSERT_EQ(p.lstFields->count(), 1);
    p.lstFields->setCurrentRow(0);
    testing::Snapshot(p, "link-parameter-picker");
    p.OkB->click();
  });
  f.ParamEditButtonClick();
  EXPECT_EQ(f.ParamEdit->text(), "CustId");
  EXPECT_EQ(row->text(0), "CustId");
  WhenShown<TvrExprForm>([](TvrExprForm& b) {
    b.SetExprText("[Orders.\"Id\"]");
    b.accept();
  });
  f.EditExpression(f.ParamValueEdit);
  f.ParamValueEditExit();
  EXPECT_EQ(TOstraListView::SubItem(row, 0), "[Orders.\"Id\"]");
  WhenShown<TvrExprForm>([](TvrExprForm& b) { b.reject(); });
  f.EditExpression(f.Edit1);
  EXPECT_EQ(f.Edit1->text(), "[a] > 1");  // Cancel leaves the box
  testing::Snapshot(f, "report-link");
  for (int i = 1; i < kMaxLinkParams; ++i) f.SpeedButton1->click();
  EXPECT_EQ(f.ListView1->topLevelItemCount(), kMaxLinkParams);
  EXPECT_TRUE(asked->Asked.empty());
  f.SpeedButton1->click();
  EXPECT_EQ(f.ListView1->topLevelItemCount(), kMaxLinkParams);
  ASSERT_EQ(asked->Asked.size(), 1u);
  EXPECT_EQ(asked->Asked[0].Text, Utf8ToCp936("连接参数最多只能有 101 个"));
  TOstraReportLink out;
  f.SaveLink(out);
  EXPECT_EQ(out.Params.size(), static_cast<size_t>(kMaxLinkParams));
  EXPECT_EQ(out.Params[0][0], "CustId");
  // Deleting the selected row.
  f.ListView1->setCurrentItem(f.ListView1->topLevelItem(0));
  f.SpeedButton2->click();
  EXPECT_EQ(f.ListView1->topLevelItemCount(), kMaxLinkParams - 1);
}

// The picker with neither data sets nor parameters lists nothing and
// answers empty; cancelled, it answers empty too.
TEST_F(ReportLinkForm, PickerWithoutEntriesAnswersEmpty) {
  TOstraFieldsForm p;
  WhenShown<TOstraFieldsForm>([](TOstraFieldsForm& s) {
    EXPECT_EQ(s.lstDatasets->count(), 0);
    s.OkB->click();
  });
  EXPECT_EQ(p.SelectField(false, false), "");
  WhenShown<TOstraFieldsForm>([](TOstraFieldsForm& s) {
    s.lstFields->setCurrentRow(0);
    s.CancelB->click();
  });
  EXPECT_EQ(p.SelectField(false, true), "");
}

}  // namespace
}  // namespace vr

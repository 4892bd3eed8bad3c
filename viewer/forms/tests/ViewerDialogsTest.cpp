// The viewer's small dialogs under the offscreen platform: the rename
// dialog's answers and its OK rules, the data filter's choice lists and
// clearing, and the print chooser printing the chosen report again and
// again. Each dialog is also saved as <build>/viewer/forms/<name>.png for a
// look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "engine/TOstraLocalize.h"
#include "engine/TOstraUserControlClass.h"
#include "output/forms/TvrComboEdit.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"
#include "viewer/forms/TFChangeName.h"
#include "viewer/forms/TfUserWhereForm.h"
#include "viewer/forms/TfselectPrintForm.h"
#include "viewer/forms/TvrRtfExpSet.h"
#include "hosts/TvrRtfAdvExport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/tests/TestApplication.h"
#include <QCheckBox>

namespace vr {
namespace {

void Start() {
  vr::testing::EnsureTestApplication("vessa_viewer_forms_tests");
}

void Snapshot(QWidget& w, const char* name) {
  w.show();
  QApplication::processEvents();
  w.grab().save(QString::fromStdString(std::string(VESSA_BINARY_DIR) + "/viewer/forms/" + name + ".png"));
}

// Scripted answers for the test's length; what was asked is kept.
struct Answers {
  TScriptedUiService* ui;
  std::unique_ptr<TUiService> saved;
  explicit Answers(std::initializer_list<int> buttons) {
    auto s = std::make_unique<TScriptedUiService>();
    for (int b : buttons) s->Answers.push_back({b, {}});
    ui = s.get();
    saved = InstallUiService(std::move(s));
  }
  ~Answers() { InstallUiService(std::move(saved)); }
};

TEST(ViewerDialogs, RenameAnswersYesAndCancelWithoutTheDialog) {
  Start();
  for (auto [button, result] : {std::pair{IDYES, kAskOverwrite}, {IDCANCEL, kAskCancelled}}) {
    Answers a{button};
    AnsiString name = "Sales";
    EXPECT_EQ(TFChangeName::AskNewName(name), result);
    EXPECT_EQ(name, "Sales");
    ASSERT_EQ(a.ui->Asked.size(), 1u);
    EXPECT_EQ(a.ui->Asked[0].Text, LoadLocaleStr(kChangeNameOverwriteQuestion));
    EXPECT_EQ(a.ui->Asked[0].Flags & 0xF, MB_YESNOCANCEL);
  }
}

TEST(ViewerDialogs, RenameOnNoEditsTheName) {
  Start();
  Answers a{IDNO};
  AnsiString name = "Sales";
  bool sawName = false;
  QTimer::singleShot(0, [&] {
    auto* d = dynamic_cast<TFChangeName*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    sawName = d->Edit1->text() == "Sales";
    Snapshot(*d, "change-name");
    d->Edit1->setText("Sales 2");
    d->BitBtn1->click();
  });
  EXPECT_EQ(TFChangeName::AskNewName(name), kAskRenamed);
  EXPECT_TRUE(sawName);
  EXPECT_EQ(name, "Sales 2");
}

TEST(ViewerDialogs, RenameOkRules) {
  Start();
  TFChangeName d;
  d.OldName = "Sales";
  d.show();
  {
    // Empty: warned, stays open.
    Answers a{IDOK};
    d.Edit1->setText("");
    d.BitBtn1Click();
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(a.ui->Asked.size(), 1u);
    EXPECT_EQ(a.ui->Asked[0].Text, LoadLocaleStr(kChangeNameEmptyWarning));
  }
  {
    // Unchanged: asked to overwrite; No keeps it open and editable, Yes closes with OK.
    Answers a{IDNO, IDYES};
    d.Edit1->setText("Sales");
    d.BitBtn1Click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.Edit1->isReadOnly());
    EXPECT_EQ(a.ui->Asked.at(0).Flags & 0xF, MB_YESNO);
    d.BitBtn1Click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  // Another name closes with OK at once.
  TFChangeName other;
  other.OldName = "Sales";
  other.show();
  other.Edit1->setText("Orders");
  other.BitBtn1Click();
  EXPECT_EQ(other.result(), QDialog::Accepted);
}

std::unique_ptr<TOstraSimpleWhereClass> Where(const char* caption, std::vector<const char*> sorts,
                                              std::vector<const char*> conditions) {
  auto w = std::make_unique<TOstraSimpleWhereClass>();
  w->WhereCaption = caption;
  for (const char* s : sorts) {
    TOstraOrderBy o;
    o.Caption = s;
    w->OrderBys.push_back(o);
  }
  for (const char* c : conditions) {
    TOstraWhere o;
    o.Caption = c;
    w->Wheres.push_back(o);
  }
  w->SortCount = static_cast<int32_t>(sorts.size());
  w->ConditionCount = static_cast<int32_t>(conditions.size());
  return w;
}

TEST(ViewerDialogs, FilterListsChoicesAndClears) {
  Start();
  auto orders = Where("Orders", {"by date", "by amount"}, {"this year"});
  auto empty = Where("Customers", {}, {});
  orders->SelectedSort = 2;
  TfUserWhereForm f;
  f.SetControls({orders.get(), empty.get()});
  EXPECT_EQ(f.ComboBox1->count(), 2);
  EXPECT_EQ(f.Current(), orders.get());
  ASSERT_EQ(f.SortItems().size(), 3u);
  EXPECT_EQ(f.SortItems()[0], kNoneChoice);
  EXPECT_EQ(f.vrComboEdit1->text(), "by amount");
  EXPECT_EQ(f.vrComboEdit2->text(), kNoneChoice);
  // No report holds the user control: neither list can be changed by hand.
  EXPECT_FALSE(f.vrComboEdit1->ButtonEnabled());
  f.vrComboEdit2Choose(1);
  EXPECT_EQ(orders->SelectedCondition, 1);
  Snapshot(f, "user-where");
  // A control without entries still offers "None Choice".
  f.ComboBox1->setCurrentIndex(1);
  EXPECT_EQ(f.Current(), empty.get());
  EXPECT_EQ(f.SortItems(), std::vector<QString>{kNoneChoice});
  EXPECT_EQ(f.ConditionItems(), std::vector<QString>{kNoneChoice});
  empty->SelectedSort = 0;
  // Clearing resets every listed control, not only the one shown.
  f.BitBtn1Click();
  EXPECT_EQ(orders->SelectedSort, 0);
  EXPECT_EQ(orders->SelectedCondition, 0);
  EXPECT_EQ(f.vrComboEdit1->text(), kNoneChoice);
}

// Records what the dialog asks of the viewer's engine.
struct PrintLog : TSelectPrintTarget {
  std::vector<int> printed;
  int current = -1;
  void SetCurrentReport(int index) override { current = index; }
  void PrintCurrentReport() override { printed.push_back(current); }
};

TEST(ViewerDialogs, PrintChooserPrintsAndStaysOpen) {
  Start();
  PrintLog log;
  TfselectPrintForm f;
  f.Engine = &log;
  TStringList tabs;
  tabs.Add("Orders");
  f.SetReports(tabs);
  f.show();
  f.BitBtn2->click();
  f.BitBtn2->click();
  EXPECT_EQ(log.printed, (std::vector<int>{0, 0}));
  EXPECT_TRUE(f.isVisible());
  tabs.Add("Customers");
  f.SetReports(tabs);
  f.ReportsComboBox1->setCurrentIndex(1);
  f.BitBtn2->click();
  EXPECT_EQ(log.printed.back(), 1);
  Snapshot(f, "select-print");
  f.BitBtn1->click();
  EXPECT_FALSE(f.isVisible());
}

TEST(ViewerDialogs, RtfOptionsShowAndTakeBackTheValues) {
  Start();
  TvrRtfAdvExport filter;
  filter.ScaleX = 1.256;
  filter.ScaleY = 0.5;
  filter.TopMargin = 2.5;
  TvrRtfExpSet d;
  d.Load(filter);
  EXPECT_EQ(d.E_ScaleX->text(), "125");
  EXPECT_EQ(d.E_ScaleY->text(), "50");
  EXPECT_EQ(d.E_TMargin->text(), "2.5");
  EXPECT_TRUE(d.CB_PageBreaks->isChecked());
  Snapshot(d, "rtf-options");
  // Unchecking page breaks clears them; the range goes to the filter.
  d.CB_PageBreaks->setChecked(false);
  d.E_Range->setText("2,4-5");
  d.Store(filter);
  EXPECT_FALSE(filter.PageBreaks);
  EXPECT_DOUBLE_EQ(filter.ScaleX, 1.25);
  EXPECT_EQ(filter.PageRange, "2,4-5");
  // A scale that is not a whole number, or a margin that is not a number,
  // stops before anything changes.
  for (auto edit : {d.E_ScaleX, d.E_LMargin}) {
    const QString kept = edit->text();
    edit->setText("1.5x");
    EXPECT_THROW(d.Store(filter), EConvertError);
    edit->setText(kept);
  }
  // Through the filter: the dialog's result, and the range read afterwards.
  InstallViewerExportDialogs();
  QTimer::singleShot(0, [] {
    auto* shown = dynamic_cast<TvrRtfExpSet*>(QApplication::activeModalWidget());
    ASSERT_NE(shown, nullptr);
    shown->E_Range->setText("3");
    shown->Cancel->click();
  });
  std::unique_ptr<TUiService> saved;
  struct Screen : THeadlessUiService {
    bool HasScreen() const override { return true; }
  };
  saved = InstallUiService(std::make_unique<Screen>());
  EXPECT_EQ(filter.ShowOptionsDialog(), 2);
  InstallUiService(std::move(saved));
  EXPECT_EQ(filter.PageRange, "3");
  InstallRtfAdvExportDialog(nullptr);
}

}  // namespace
}  // namespace vr

// The designer's report dialogs end to end from the program's report list:
// a report of the sample project opened for design, a page added through
// page options (A5 landscape, two columns), two variables in two
// categories defined in the data dictionary, a report link to another
// report of the project and submit settings on a text object, a report
// password set through report options, and the template saved. Designing
// it again asks for the password first: three wrong tries open nothing,
// the right one opens the designer on everything that was kept. Pictures
// of each dialog go to <build>/designer-app/shots.
#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidget>

#include <fstream>
#include <sstream>

#include "designer-app/tests/CommandsCase.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "engine/TvrVariables.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/TextHelpers.h"

using namespace vr;
using namespace vr::testing;

namespace {

constexpr int kPaperA5 = 11;
constexpr const char* kPassword = "open-sesame";

class ReportDesignDialogsEndToEnd : public CommandsCase {
 protected:
  // The designer window, as it comes up modally over the main window.
  static bool IsDesigner(QWidget& w) {
    return w.findChild<QMenu*>("FileMenu") && w.findChild<QWidget*>("PgB3");
  }
  // Runs `steps` in the designer that designing the selected report opens;
  // false when no designer came up.
  bool Design(TfOstraReportProForm& w, std::function<void(QWidget&)> steps) {
    bool seen = false;
    WhenModal(IsDesigner, [&](QWidget& d) {
      seen = true;
      steps(d);
      if (d.isVisible()) Button(d, "ExitB")->Click();
    }, "the designer");
    w.DesignReportActionExecute();
    return seen;
  }
  static TvrSpeedButton* Button(QWidget& designer, const char* name) {
    auto* b = dynamic_cast<TvrSpeedButton*>(designer.findChild<QWidget*>(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
  }
  static void Trigger(QWidget& designer, const char* action) {
    QAction* a = designer.findChild<QAction*>(action);
    ASSERT_NE(a, nullptr) << action;
    ASSERT_TRUE(a->isEnabled()) << action;
    a->trigger();
  }
  static void Accept(QWidget& dialog) {
    auto* d = qobject_cast<QDialog*>(&dialog);
    ASSERT_NE(d, nullptr);
    d->accept();
  }
  // The password dialog answered with `text`; `then` arms the next one.
  static void AnswerPassword(const char* text, std::function<void()> then = nullptr) {
    WhenNamed("TvrPasswForm", [text, then](QWidget& p) {
      Child<QLineEdit>(p, "E1")->setText(text);
      if (then) then();
      Accept(p);
    });
  }
  // Names the tree node being edited in place, as typing and Enter do.
  static void TypeName(QTreeWidget* tree, const char* name) {
    auto* editor = qobject_cast<QLineEdit*>(tree->indexWidget(tree->currentIndex()));
    ASSERT_NE(editor, nullptr) << "no in-place editor for " << name;
    editor->setText(U8(name));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &enter);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->currentItem()->text(0), U8(name));
  }
  static TvrReport& Designed() {
    TvrReport* r = Engine().CurReport;
    EXPECT_NE(r, nullptr);
    return *r;
  }
  // The first text object of the first page (the page the designer opens on).
  static TvrMemoView* FirstMemo(TvrReport& report) {
    for (int i = 0; report.Pages.Count() > 0 && i < report.Pages[0].ObjectList.Count(); ++i)
      if (auto* m = dynamic_cast<TvrMemoView*>(report.Pages[0].ObjectList[i])) return m;
    return nullptr;
  }
  // The inspector's editor button of a property: the editor its row holds.
  static void EditProperty(TvrView& view, const char* property) {
    view.EnsurePropertyList();
    TvrPropRec* rec = view.FindProperty(property);
    ASSERT_TRUE(rec && rec->Editor) << property;
    rec->Editor();
  }
  static int PaperRow(int paperId) {
    const TvrPrinter& prn = EnginePrinter();
    for (int i = 0; i < prn.PaperCount; ++i)
      if (prn.PaperIDs[i] == paperId) return i;
    return -1;
  }
};

TEST_F(ReportDesignDialogsEndToEnd, DialogsFromTheReportListThenThePasswordOnTheNextDesign) {
  TfOstraReportProForm& w = OpenSample();
  w.resize(900, 560);
  w.show();
  SelectReport("OrdersByCustomer");
  const fs::path lrf = Template("OrdersByCustomer");
  AnsiString memoName;
  int variables = 0;
  int firstPaper = 0, firstWidth = 0, firstColumns = 0;

  ASSERT_TRUE(Design(w, [&](QWidget& d) {
    TvrReport& report = Designed();
    firstPaper = report.Pages[0].pgSize;
    firstWidth = report.Pages[0].pgWidth;
    firstColumns = report.Pages[0].ColCount;
    Shot(d, "design-dialogs-designer");

    // Two categories with a variable each, after the report's own: a field
    // of a data set and the system variable DATE.
    const int kept = report.Dictionary.Variables.Count();
    WhenNamed("TvrDictForm", [](QWidget& f) {
      auto* tree = Child<QTreeWidget>(f, "VarTree");
      auto* sources = Child<QComboBox>(f, "ValCombo");
      auto* values = Child<QListWidget>(f, "ValList");
      ASSERT_GT(sources->count(), 1) << "the report offers no data set";
      Child<QAbstractButton>(f, "NewCategoryBtn")->click();
      TypeName(tree, "Sales");
      Child<QAbstractButton>(f, "NewVarBtn")->click();
      TypeName(tree, "Customer");
      sources->setCurrentIndex(0);
      ASSERT_GT(values->count(), 1);
      values->setCurrentRow(1);
      Child<QAbstractButton>(f, "NewCategoryBtn")->click();
      TypeName(tree, U8("日期").toUtf8().constData());
      Child<QAbstractButton>(f, "NewVarBtn")->click();
      TypeName(tree, "Today");
      sources->setCurrentIndex(sources->count() - 1);  // the system variables
      values->setCurrentRow(2);                         // 日期
      Shot(f, "design-dialogs-dictionary");
      Child<QAbstractButton>(f, "Button1")->click();
    });
    Trigger(d, "N42");
    const TvrVariables& vars = report.Dictionary.Variables;
    ASSERT_EQ(vars.Count(), kept + 4);
    EXPECT_EQ(vars.GetName(kept), " Sales");
    EXPECT_EQ(vars.GetName(kept + 1), "Customer");
    EXPECT_NE(vars.GetValue(kept + 1).AsString().find(".\""), std::string::npos) << vars.GetValue(kept + 1).AsString();
    EXPECT_EQ(vars.GetName(kept + 2), Utf8ToCp936(" 日期"));
    EXPECT_EQ(vars.GetName(kept + 3), "Today");
    EXPECT_EQ(vars.GetValue(kept + 3).AsString(), "DATE");
    variables = vars.Count();

    // A text object links to another report of the project and may be
    // submitted under a key.
    TvrMemoView* memo = FirstMemo(report);
    ASSERT_NE(memo, nullptr);
    memoName = memo->Name;
    memo->Selected = true;  // as a click on it on the first page selects it
    WhenNamed("TvrReportLinkForm", [](QWidget& f) {
      Child<QAbstractButton>(f, "CheckBox1")->click();
      Child<QAbstractButton>(f, "RadioButton2")->click();
      auto* reports = Child<QComboBox>(f, "ComboBox1");
      const int target = reports->findText(U8("客户金额"));
      ASSERT_GE(target, 0);
      reports->setCurrentIndex(target);
      Child<QAbstractButton>(f, "SpeedButton1")->click();
      Shot(f, "design-dialogs-report-link");
      Child<QAbstractButton>(f, "Button3")->click();
    });
    EditProperty(*memo, "ReportLink");
    EXPECT_EQ(memo->ReportLink.Enabled, 1);
    EXPECT_EQ(memo->ReportLink.Kind, lkReport);
    EXPECT_EQ(memo->ReportLink.Target, "CustomerAmounts");
    EXPECT_EQ(memo->ReportLink.Params.size(), 1u);
    WhenNamed("TvrSubmitForm", [](QWidget& f) {
      Child<QAbstractButton>(f, "CheckBox1")->click();
      Child<QLineEdit>(f, "Edit1")->setText("[CustomerId]");
      Child<QLineEdit>(f, "Edit2")->setText("Customer");
      Shot(f, "design-dialogs-submit");
      Child<QAbstractButton>(f, "Button3")->click();
    });
    EditProperty(*memo, "SubmitInfo");
    EXPECT_EQ(memo->SubmitInfo.Enabled, 1);
    EXPECT_EQ(memo->SubmitInfo.ValueKey, "[CustomerId]");
    EXPECT_EQ(memo->SubmitInfo.ValueName, "Customer");

    // A new page asks for its options at once: A5 landscape in two columns.
    const int pages = report.Pages.Count();
    const int a5 = PaperRow(kPaperA5);
    ASSERT_GE(a5, 0);
    WhenNamed("TvrPgoptForm", [a5](QWidget& f) {
      Child<QComboBox>(f, "ComB1")->setCurrentIndex(a5);
      Child<QAbstractButton>(f, "RB2")->click();
      Child<QLineEdit>(f, "Edit1")->setText("2");
      Shot(f, "design-dialogs-page-options");
      Accept(f);
    });
    Button(d, "PgB1")->Click();
    ASSERT_EQ(report.Pages.Count(), pages + 1);
    const TvrPage& added = report.Pages[pages];
    EXPECT_EQ(added.pgSize, kPaperA5);
    EXPECT_EQ(added.pgOr, 1);
    EXPECT_EQ(added.ColCount, 2);
    EXPECT_EQ(report.Pages[0].pgWidth, firstWidth);  // the first page is left alone

    // The password, typed twice.
    WhenNamed("TvrDocOptForm", [](QWidget& f) {
      Child<QCheckBox>(f, "CB3")->setChecked(true);
      Shot(f, "design-dialogs-report-options");
      AnswerPassword(kPassword, [] { AnswerPassword(kPassword); });
      Accept(f);
    });
    Trigger(d, "N8");
    EXPECT_EQ(report.ReportProtected, 1);
    Shot(d, "design-dialogs-designer-changed");

    Button(d, "FileBtn3")->Click();
  }));
  EXPECT_TRUE(w.GetModified() || fs::exists(lrf));
  ASSERT_TRUE(fs::exists(lrf));
  std::ifstream in(lrf, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The template holds the salted digest and the password in no form.
  EXPECT_NE(bytes.str().find(StrToHex("pbkdf2-sha256$")), std::string::npos);
  EXPECT_EQ(bytes.str().find(kPassword), std::string::npos);
  EXPECT_EQ(bytes.str().find(StrToHex(kPassword)), std::string::npos);

  // Three wrong tries: the designer does not open.
  AnswerPassword("a", [] { AnswerPassword("b", [] { AnswerPassword("c"); }); });
  bool opened = false;
  {
    // A designer that comes up anyway is noted and closed.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      QWidget* m = QApplication::activeModalWidget();
      if (m && IsDesigner(*m) && m->isVisible()) {
        opened = true;
        Button(*m, "ExitB")->Click();
      }
    });
    watch.start(20);
    w.DesignReportActionExecute();
  }
  EXPECT_FALSE(opened);
  EXPECT_TRUE(Asked(55671));

  // The right one: everything is back.
  AnswerPassword(kPassword);
  ASSERT_TRUE(Design(w, [&](QWidget& d) {
    TvrReport& report = Designed();
    ASSERT_EQ(report.Pages.Count(), 2);
    // The first page keeps its paper (the sample's names none: it takes
    // the printer's own) and its columns.
    EXPECT_EQ(report.Pages[0].pgSize, firstPaper);
    EXPECT_EQ(report.Pages[0].ColCount, firstColumns);
    EXPECT_EQ(report.Pages[1].pgSize, kPaperA5);
    EXPECT_EQ(report.Pages[1].pgOr, 1);
    EXPECT_EQ(report.Pages[1].ColCount, 2);
    const TvrVariables& vars = report.Dictionary.Variables;
    ASSERT_EQ(vars.Count(), variables);
    EXPECT_EQ(vars.GetName(variables - 2), Utf8ToCp936(" 日期"));
    EXPECT_EQ(vars.GetValue(variables - 1).AsString(), "DATE");
    TvrMemoView* memo = FirstMemo(report);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Name, memoName);
    EXPECT_EQ(memo->ReportLink.Target, "CustomerAmounts");
    EXPECT_EQ(memo->SubmitInfo.Enabled, 1);
    EXPECT_EQ(memo->SubmitInfo.ValueKey, "[CustomerId]");
    EXPECT_TRUE(report.CheckPassword(kPassword));
    Shot(d, "design-dialogs-designed-again");
  }));
}

}  // namespace

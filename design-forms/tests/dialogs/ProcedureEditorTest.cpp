// The stored-procedure editor over a PostgreSQL server of the test's own
// (scripts/postgres-test-server; VESSA_TEST_PG holds its connection string,
// and the tests skip, saying so, without it): the procedures and their
// parameters as the driver describes them, the values and the result-set
// parameter written into the data source's element, the reopening, and the
// refusals.
#include <cstdlib>
#include <tuple>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include "design-forms/sources/DataSourceDialogTexts.h"
#include "design-forms/builder/TOstraSchemaCache.h"
#include "design-forms/sources/TProcedureParamForm.h"
#include "design-forms/tests/dialogs/DialogCase.h"
#include "engine/TOstraLocalize.h"
#include "foundation/TfProgressForm.h"
#include "platform/rtl/Base64.h"

using namespace vr;
using namespace vr::testing;

namespace {

// Every test gets two routines on the server, a function with a return value and a procedure with
// inputs only, and a data source whose UseDataBase attribute names the connection. The editor
// writes into that source's element, and the tests read the result back from there.
class ProcedureEditor : public DialogCase {
 protected:
  void SetUp() override {
    const char* pg = std::getenv("VESSA_TEST_PG");
    // Skipping leaves SetUp before the base fixture has made anything, so Window stays null;
    // TearDown relies on that.
    if (!pg || !*pg) GTEST_SKIP() << "VESSA_TEST_PG is not set: start scripts/postgres-test-server to run these";
    DialogCase::SetUp();
    Connection = AddConnection("pg", "测试服务器", pg);
    ASSERT_NE(Connection, nullptr);
    // Names of this process's own: test processes may share the server.
    const AnsiString suffix = "_" + IntToStr(::getpid());
    // The names are in lower case because PostgreSQL folds unquoted names to it, and Choose looks
    // for an exact match.
    Orders = "vessa_orders" + suffix;
    Inputs = "vessa_inputs" + suffix;
    // "Or replace" lets the test start even if an earlier run left a routine of the same name
    // behind.
    Connection->Execute("create or replace function " + Orders +
                        "(code integer, note varchar) returns integer language sql as 'select 1'");
    Connection->Execute("create or replace procedure " + Inputs + "(a integer, b varchar) language sql as 'select 1'");
    Node = AddSource("proc", "存储过程", "", dstStoredProc);
    Node->SetAttribute("UseDataBase", "pg");
  }
  void TearDown() override {
    // GoogleTest calls TearDown after a skipped SetUp as well. There is no connection to use then,
    // and the base fixture has nothing to undo.
    if (!Window) return;  // skipped
    Connection->Execute("drop function if exists " + Orders);
    Connection->Execute("drop procedure if exists " + Inputs);
    DialogCase::TearDown();
  }
  // Puts a parameter into the project. Whether a name is declared this way decides if a value such
  // as ":Code" is stored as a reference or as plain text.
  void DeclareParam(const char* name) {
    TXmlParamInfo p;
    InitParamInfo(p);
    p.Name = name;
    p.DisplayName = name;
    p.Type = kParamTypeString;
    Project().AddParamNode(p);
  }
  // Read afresh from the element at each call, so it shows what the editor really wrote.
  TXmlDataSourceRecord Stored() {
    TXmlDataSourceRecord rec;
    ReadDataSourceNode(Node, rec);
    return rec;
  }
  TOstraDataBase* Connection = nullptr;
  TOstraXMLNode2* Node = nullptr;
  // Being static, they can be named in steps that capture nothing; SetUp assigns them anew for
  // each test.
  static inline AnsiString Orders, Inputs;  // the two routines of the server
};

// Making the item current does not choose the procedure; the double click does, so its signal is
// emitted by hand.
void Choose(TProcedureParamForm& f, const AnsiString& name) {
  const auto found = f.ProcedureList->findItems(ToQString(name), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << name;
  f.ProcedureList->setCurrentItem(found[0]);
  emit f.ProcedureList->itemDoubleClicked(found[0]);
}

// Gives name, direction and value of each row as "code|输入|42"; column 2 is left out.
std::vector<std::string> Rows(const TProcedureParamForm& f) {
  std::vector<std::string> out;
  for (int i = 0; i < f.ParamList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* r = f.ParamList->topLevelItem(i);
    out.push_back((r->text(0) + "|" + r->text(1) + "|" + r->text(3)).toStdString());
  }
  return out;
}

// Making the row current brings up the value editor. The text reaches the row when the editor is
// left, so that handler is called directly instead of moving the focus.
void SetValue(TProcedureParamForm& f, int row, const char* value) {
  f.ParamList->setCurrentItem(f.ParamList->topLevelItem(row));
  EXPECT_FALSE(f.ValueEditor->isHidden());
  f.ValueEdit->setText(QString::fromUtf8(value));
  f.ValueEditExit();
}

// Gives "name=value type", so an empty value leaves a blank right after the equals sign, as in
// "Code= 1_3_0".
std::vector<std::string> Params(const TXmlDataSourceRecord& rec) {
  std::vector<std::string> out;
  for (const TXmlDataParams& p : rec.DataParams) out.push_back(p.Name + "=" + p.Value + " " + p.Type);
  return out;
}

TEST_F(ProcedureEditor, TheReturnValueComesFirstAndAnUndeclaredReferenceBecomesAFixedValue) {
  WhenShown<TProcedureParamForm>([](TProcedureParamForm& f) {
    Choose(f, Orders);
    EXPECT_EQ(Rows(f), (std::vector<std::string>{"Return_CURSOR|返回值|", "code|输入|", "note|输入|"}));
    // Of the three rows only the return value can carry a result set; inputs are not offered.
    ASSERT_EQ(f.ResultSetBox->count(), 1);
    EXPECT_EQ(f.ResultSetBox->currentText().toStdString(), "Return_CURSOR");
    f.ParamList->setCurrentItem(f.ParamList->topLevelItem(0));
    EXPECT_TRUE(f.ValueEditor->isHidden());  // a return value takes no value
    SetValue(f, 1, "42");
    SetValue(f, 2, ":Code");
    SavePicture(f, "procedure-editor");
    f.SaveButton->click();
  });
  ASSERT_TRUE(TProcedureParamForm::Execute(*Window, Node));
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], "存储过程: 参数：Code\r\n 系统没有找到相关的参数定义，将把此值直接作为参数值使用！");
  const TXmlDataSourceRecord rec = Stored();
  EXPECT_EQ(DecodeBase64(rec.SourceDesc), Orders);
  // As a project written by hand holds them: direction, provider type,
  // result-set flag.
  EXPECT_EQ(Params(rec), (std::vector<std::string>{"LUMO_ProcedureParamValue_0= 4_3_1",
                                                   "LUMO_ProcedureParamValue_1=42 1_3_0",
                                                   "LUMO_ProcedureParamValue_2=:Code 1_202_0"}));
}

TEST_F(ProcedureEditor, ADeclaredReferenceIsStoredByNameAndReopensAsTyped) {
  DeclareParam("Code");
  WhenShown<TProcedureParamForm>([](TProcedureParamForm& f) {
    Choose(f, Orders);
    SetValue(f, 1, ":Code");
    SetValue(f, 2, "北京");
    f.SaveButton->click();
  });
  ASSERT_TRUE(TProcedureParamForm::Execute(*Window, Node));
  EXPECT_TRUE(Errors.empty());
  // For a declared parameter the entry takes the parameter's name and its value stays empty. The
  // reopened editor turns that back into ":Code".
  EXPECT_EQ(Params(Stored())[1], "Code= 1_3_0");
  WhenShown<TProcedureParamForm>([](TProcedureParamForm& f) {
    EXPECT_EQ(FromQString(f.ProcedureList->currentItem()->text()), Orders);
    EXPECT_EQ(Rows(f), (std::vector<std::string>{"Return_CURSOR|返回值|", "code|输入|:Code", "note|输入|北京"}));
    EXPECT_EQ(f.ResultSetBox->currentText().toStdString(), "Return_CURSOR");
    f.CancelButton->click();
  });
  EXPECT_FALSE(TProcedureParamForm::Execute(*Window, Node));
}

TEST_F(ProcedureEditor, OnlyInputsGiveNoResultSetAndEveryTypeEndsInZero) {
  WhenShown<TProcedureParamForm>([](TProcedureParamForm& f) {
    Choose(f, Inputs);
    EXPECT_EQ(Rows(f), (std::vector<std::string>{"a|输入|", "b|输入|"}));
    // A routine without a return value or outputs leaves the box empty, and saving is still
    // allowed.
    EXPECT_EQ(f.ResultSetBox->count(), 0);
    f.SaveButton->click();
  });
  ASSERT_TRUE(TProcedureParamForm::Execute(*Window, Node));
  const TXmlDataSourceRecord rec = Stored();
  ASSERT_EQ(rec.DataParams.size(), 2u);
  for (const TXmlDataParams& p : rec.DataParams) EXPECT_EQ(p.Type.substr(p.Type.size() - 2), "_0") << p.Type;
}

TEST_F(ProcedureEditor, ChoosingWithoutAProcedureSaysSoAndKeepsTheList) {
  WhenShown<TProcedureParamForm>([](TProcedureParamForm& f) {
    Choose(f, Orders);
    f.ProcedureList->setCurrentRow(-1);
    // With no current item there is nothing to double-click, so the handler is called directly.
    f.ProcedureListDblClick();
    // The return value and the two inputs of the earlier choice are still there.
    EXPECT_EQ(f.ParamList->topLevelItemCount(), 3);
    f.CancelButton->click();
  });
  EXPECT_FALSE(TProcedureParamForm::Execute(*Window, Node));
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], "存储过程: 存储过程选择错误！");
  EXPECT_TRUE(Stored().DataParams.empty());
}

TEST_F(ProcedureEditor, TheValueButtonOffersTheProjectsParameters) {
  DeclareParam("Code");
  DeclareParam("Region");
  WhenShown<TProcedureParamForm>([](TProcedureParamForm& f) {
    Choose(f, Orders);
    f.ParamList->setCurrentItem(f.ParamList->topLevelItem(2));
    std::vector<std::string> offered;
    // The menu holds up the click until it closes, so this is queued first; for the same reason
    // the reference to the local list stays valid. If no menu comes up, the list stays empty and
    // the check after the click fails.
    QTimer::singleShot(0, [&offered] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (QAction* a : menu->actions()) offered.push_back(a->data().toString().toStdString());
      // Makes the second entry active, so that the Return key sent next triggers it as a user
      // would.
      menu->setActiveAction(menu->actions().at(1));
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(menu, &enter);
    });
    f.ValueButton->click();
    EXPECT_EQ(offered, (std::vector<std::string>{":Code", ":Region"}));
    EXPECT_EQ(f.ParamList->topLevelItem(2)->text(TProcedureParamForm::ColValue).toStdString(), ":Region");
    f.SaveButton->click();
  });
  ASSERT_TRUE(TProcedureParamForm::Execute(*Window, Node));
  EXPECT_EQ(Params(Stored())[2], "Region= 1_202_0");
}

// The procedures are the connection's schema cache, filled under the host's
// progress window and listed in catalogue, schema and name order. (Enter in
// the value editor is tested under a real X server with real keys: the
// offscreen platform's sent keys take another way.)
TEST_F(ProcedureEditor, TheListIsTheSchemaCacheInOrderUnderTheProgressWindow) {
  WhenShown<TProcedureParamForm>([this](TProcedureParamForm& f) {
    std::vector<std::string> listed, cached;
    for (int i = 0; i < f.ProcedureList->count(); ++i) listed.push_back(FromQString(f.ProcedureList->item(i)->text()));
    const TOstraTableInfo* previous = nullptr;
    for (const auto& o : Connection->ProcedureCache) {
      const auto* r = dynamic_cast<const TOstraTableInfo*>(o.get());
      // A failure here leaves the step with the dialog still open; the timeout set by WhenShown
      // then closes it.
      ASSERT_NE(r, nullptr);
      cached.push_back(r->Name);
      // The cache's order: catalogue, schema, name, as the data set sorts
      // its texts (byte by byte).
      if (previous)
        EXPECT_LE(std::tie(previous->Catalog, previous->Schema, previous->Name), std::tie(r->Catalog, r->Schema, r->Name))
            << previous->Schema << "." << previous->Name << " before " << r->Schema << "." << r->Name;
      previous = r;
    }
    // Without this, two empty lists would pass as equal.
    EXPECT_FALSE(cached.empty());
    EXPECT_EQ(listed, cached);
    EXPECT_EQ(Window->ProgressForm().Label1, LoadLocaleStr(kLoadingProceduresText));
    f.CancelButton->click();
  });
  EXPECT_FALSE(TProcedureParamForm::Execute(*Window, Node));
}

TEST_F(ProcedureEditor, NoConnectionOfThatNameGivesFalseWithoutADialog) {
  Node->SetAttribute("UseDataBase", "nothere");
  // The guard goes with the test: its timer never fires into a later one.
  QObject guard;
  // WhenShown cannot serve here, because it reports a failure when no dialog is up, which is the
  // right outcome in this test.
  QTimer::singleShot(2000, &guard, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      ADD_FAILURE() << "a dialog came up";
      d->reject();
    }
  });
  EXPECT_FALSE(TProcedureParamForm::Execute(*Window, Node));
  EXPECT_TRUE(Errors.empty());
}

TEST_F(ProcedureEditor, MoreParametersThanASourceKeepsAreRefusedNotCut) {
  // The server takes at most 100 arguments, so the rows past them are added
  // the way the form adds its own.
  bool open = false;
  WhenShown<TProcedureParamForm>([&](TProcedureParamForm& f) {
    Choose(f, Orders);
    // Stops at one row more than a source can keep; that count, 101, has to appear in the message.
    while (f.ParamList->topLevelItemCount() <= static_cast<int>(kMaxDataSourceParams)) {
      auto* row = new QTreeWidgetItem(f.ParamList);
      // The constructor has already added the row, so the count includes it: after the three real
      // rows the first name is p4.
      row->setText(0, QString("p%1").arg(f.ParamList->topLevelItemCount()));
      row->setData(0, TProcedureParamForm::kDirectionRole, kProcParamInput);
      row->setData(0, TProcedureParamForm::kDataTypeRole, 3);
    }
    f.SaveButton->click();
    open = f.isVisible();
    f.CancelButton->click();
  });
  EXPECT_FALSE(TProcedureParamForm::Execute(*Window, Node));
  EXPECT_TRUE(open);
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_NE(Errors[0].find("101"), std::string::npos);
  EXPECT_TRUE(Stored().DataParams.empty());  // nothing written
}

TEST(ProcedureDirections, AreStoredAsTheProjectKeepsThem) {
  struct Case {
    int driver, stored;
  };
  // Driver codes: 1 input, 2 input and output, 3 result column, 4 output,
  // 5 return value, 0 unknown.
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{4, 3}, Case{5, 4}, Case{3, 0}, Case{0, 0}})
    EXPECT_EQ(StoredProcParamDirection(c.driver), c.stored) << c.driver;
}

}  // namespace

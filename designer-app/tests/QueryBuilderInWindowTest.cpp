// The SQL query builder as the designer program runs it: created by the
// real main window with the design libraries of the build, embedded in the
// data-source design page (or as a window of its own), over a copy of the
// sample project and the sample database. It is driven through its own
// widgets, by their names, as a person drives it; the questions are
// answered from a script and counted.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include "design-forms/builder/TOstraQBArea.h"
#include "design-forms/builder/TqoCaptionBarButtons.h"
#include "designer-app/TfSelectDesSource.h"
#include "designer-app/tests/CommandsCase.h"
#include "foundation/TVessaFormBaseVarGlobals.h"
#include "foundation/forms/TSyntaxMemo.h"
#include "platform/data/TADOQuery.h"
#include "platform/rtl/Base64.h"

using namespace vr;
using namespace vr::testing;

namespace {

constexpr int kStatementChangedText = 1667, kEmptyStatementText = 1668;

// The first child of class T of that object name (our own widget classes
// have no meta-object of their own, so the class is told by the type).
template <class T>
T* Named(QWidget& parent, const char* name) {
  for (T* w : parent.findChildren<T*>(QString::fromUtf8(name)))
    if (w) return w;
  ADD_FAILURE() << "no child " << name;
  return nullptr;
}

// A statement as the builder compares two: one kind of line break, no
// trailing breaks.
std::string Plain(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r') out += text[i];
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

class QueryBuilderInWindow : public CommandsCase {
 protected:
  void SetUp() override {
    BuilderInPage = true;
    CommandsCase::SetUp();
  }

  TOstraSQLBuilderFormBase& Base() { return *Globals->SqlBuilderForm; }
  // The builder window the main window made (the embedded one here).
  QWidget& Builder() {
    auto* w = dynamic_cast<QWidget*>(Globals->SqlBuilderForm);
    EXPECT_NE(w, nullptr);
    return *w;
  }
  TSyntaxMemo& Memo() { return *Named<TSyntaxMemo>(Builder(), "EditSQLMemo"); }
  std::string MemoText() { return Plain(Memo().GetLines().Text()); }
  QString Page() {
    for (QTabWidget* t : Builder().findChildren<QTabWidget*>())
      if (t->currentWidget() && t->currentWidget()->objectName().endsWith("SQLPage"))
        return t->currentWidget()->objectName();
    return {};
  }
  QAbstractButton& Tool(const char* name) { return *Named<QToolButton>(Builder(), name); }

  TXmlDataSourceRecord Record(const char* source) {
    TXmlDataSourceRecord rec;
    ReadDataSourceNode(Form->Project().FindDataSourceNode(source), rec);
    return rec;
  }
  std::string Statement(const char* source) { return Plain(DecodeBase64(Record(source).SourceDesc)); }

  // Selects the source in its list and edits it (a double click).
  void Edit(const char* source) {
    SelectSource(source);
    Form->EditSQLExecute();
  }
  // Places a table of the table list at 0,0 (a double click on its line).
  QWidget* Place(const char* table) {
    auto* list = Named<QListWidget>(Builder(), "lsbTables");
    const auto found = list->findItems(table, Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1) << table;
    if (found.isEmpty()) return nullptr;
    list->setCurrentItem(found.first());
    emit list->itemDoubleClicked(found.first());
    return TableWindow(table);
  }
  QWidget* TableWindow(const QString& alias) {
    for (QWidget* w : Builder().findChildren<QWidget*>("TableWindow"))
      if (!w->isHidden() && w->accessibleName() == alias) return w;  // a closed one waits to be freed
    return nullptr;
  }
  static void Tick(QWidget& window, const char* column) {
    auto* columns = window.findChild<QListWidget*>();
    ASSERT_NE(columns, nullptr);
    const auto found = columns->findItems(column, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << column;
    found.first()->setCheckState(Qt::Checked);
  }
  // A click on the window's title bar at x pixels from its right edge.
  static void ClickTitle(QWidget& window, int fromRight) {
    auto* bar = window.findChild<QWidget*>("CaptionBar");
    ASSERT_NE(bar, nullptr);
    const QPointF at(window.width() - fromRight - kCaptionFrame, kCaptionHeight / 2);
    const QPointF global = bar->mapToGlobal(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, at, global, Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
      QApplication::sendEvent(bar, &e);
    }
  }
  // The buttons from the right: the close box, the roll-up button, the menu.
  static constexpr int kCloseBoxMiddle = 1 + kCaptionFrame + kCaptionButtonWidth / 2;
  static constexpr int kMenuButtonMiddle = kCloseBoxMiddle + 2 * kCaptionButtonWidth;

  int Questions(int textId) const {
    int n = 0;
    for (const TUiQuestion& q : Ui->Asked) n += q.Text == LoadLocaleStr(textId);
    return n;
  }
};

// The sample's sources are statements written as text: each opens as that
// text, and closing it untouched asks nothing and leaves the project's bytes.
TEST_F(QueryBuilderInWindow, TheSampleSourcesOpenAsTheirTextAndLeaveUntouchedWithoutAQuestion) {
  OpenSample();
  for (const char* source : {"Orders", "CityOrders", "CustomerTotals"}) {
    SCOPED_TRACE(source);
    const AnsiString stored = Record(source).SourceDesc;
    Edit(source);
    EXPECT_EQ(Page(), "EditSQLPage");
    EXPECT_FALSE(Tool("btvewsql").isEnabled());
    EXPECT_EQ(MemoText(), Statement(source));
    EXPECT_TRUE(Base().CheckModified());
    EXPECT_TRUE(Ui->Asked.empty());
    EXPECT_EQ(Record(source).SourceDesc, stored);
  }
  EXPECT_FALSE(Form->GetModified());
}

// A project written as the sample once was: hand-written SQL marked as
// designed visually, with no design. The builder shows the statement as
// text instead of an empty design, and saving it marks it as text.
TEST_F(QueryBuilderInWindow, AStatementMarkedVisualWithoutADesignIsKeptAsText) {
  OpenSample();
  Form->Project().FindDataSourceNode("Orders")->SetAttribute("VisibleSQL", "True");
  const std::string statement = Statement("Orders");
  Edit("Orders");
  EXPECT_EQ(Page(), "EditSQLPage");
  EXPECT_EQ(MemoText(), statement);
  EXPECT_TRUE(Base().CheckModified());
  EXPECT_TRUE(Ui->Asked.empty());

  Memo().GetLines().SetText(statement + " LIMIT 3");
  Tool("SpeedButton7").click();  // 保存
  const TXmlDataSourceRecord rec = Record("Orders");
  EXPECT_EQ(Plain(DecodeBase64(rec.SourceDesc)), statement + " LIMIT 3");
  EXPECT_FALSE(rec.VisibleSQL);
  auto* raw = dynamic_cast<TADOQuery*>(Form->Project().FindDataSourceComponent(rec, hkRawDataSet));
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(Plain(raw->SQLText()), statement + " LIMIT 3");
  EXPECT_TRUE(Form->GetModified());
}

// A visual design whose tables are all closed makes no statement: the one
// the project holds is replaced by nothing only when the user says so.
TEST_F(QueryBuilderInWindow, ADesignEmptiedOfItsTablesKeepsTheStatementUnlessTheUserSaysSo) {
  OpenSample();
  AddDrawnSource("Drawn");
  Edit("Drawn");
  ASSERT_EQ(Page(), "VisuleSQLPage");
  QWidget* customers = Place("customers");
  ASSERT_NE(customers, nullptr);
  Tick(*customers, "name");
  Tool("SpeedButton7").click();
  const std::string drawn = Statement("Drawn");
  EXPECT_NE(drawn.find("customers.name"), std::string::npos) << drawn;

  ClickTitle(*customers, kCloseBoxMiddle);
  ASSERT_EQ(TableWindow("customers"), nullptr) << "the close box did not close the table window";
  Answer(IDNO);
  Tool("SpeedButton7").click();
  EXPECT_EQ(Questions(kEmptyStatementText), 1);
  EXPECT_EQ(Statement("Drawn"), drawn);
  // Leaving it: the changed statement is offered, and the save asks again.
  Answer(IDYES);
  Answer(IDNO);
  EXPECT_TRUE(Base().CheckModified());
  EXPECT_EQ(Questions(kStatementChangedText), 1);
  EXPECT_EQ(Questions(kEmptyStatementText), 2);
  EXPECT_EQ(Statement("Drawn"), drawn);
  // Yes to the question replaces it.
  Answer(IDYES);
  Tool("SpeedButton7").click();
  EXPECT_EQ(Questions(kEmptyStatementText), 3);
  EXPECT_EQ(Statement("Drawn").find("customers"), std::string::npos) << Statement("Drawn");
}

// An edit in the embedded builder stays while the same source is edited
// again; once the report data was dropped (the report designer remakes its
// data sets so), the builder asks before it opens the source again.
TEST_F(QueryBuilderInWindow, AnEditStaysUntilTheBuilderAsksBeforeOpeningTheSourceAgain) {
  OpenSample();
  const std::string statement = Statement("Orders");
  Edit("Orders");
  Memo().GetLines().SetText(statement + " LIMIT 5");
  Form->EditSQLExecute();
  EXPECT_EQ(MemoText(), statement + " LIMIT 5");
  EXPECT_TRUE(Ui->Asked.empty());

  Form->ResetReportData();
  Answer(IDCANCEL);
  Form->EditSQLExecute();
  EXPECT_EQ(Questions(kStatementChangedText), 1);
  EXPECT_EQ(MemoText(), statement + " LIMIT 5");
  EXPECT_EQ(Statement("Orders"), statement);

  Answer(IDYES);
  Form->EditSQLExecute();
  EXPECT_EQ(Questions(kStatementChangedText), 2);
  EXPECT_EQ(Statement("Orders"), statement + " LIMIT 5");
  EXPECT_EQ(MemoText(), statement + " LIMIT 5");  // opened again from the project
  EXPECT_FALSE(Base().NeedsReload);

  // Another source: asked on leaving this one, then that one opens.
  Memo().GetLines().SetText("SELECT 1");
  Answer(IDNO);
  Edit("CityOrders");
  EXPECT_EQ(Questions(kStatementChangedText), 3);
  EXPECT_EQ(MemoText(), Statement("CityOrders"));
  EXPECT_EQ(Statement("Orders"), statement + " LIMIT 5");
}

// Closing the project asks the embedded builder first; its Cancel keeps the
// project open and the edit in the builder.
TEST_F(QueryBuilderInWindow, ClosingTheProjectAsksTheBuilderFirst) {
  OpenSample();
  Edit("Orders");
  Memo().GetLines().SetText("SELECT 2");
  Answer(IDCANCEL);
  EXPECT_FALSE(Form->CloseCurrentProject());
  EXPECT_NE(Form->Project().XmlParser, nullptr);
  EXPECT_EQ(MemoText(), "SELECT 2");
  // Yes saves it into the project, whose own question then comes.
  Answer(IDYES);
  Answer(IDNO);
  EXPECT_TRUE(Form->CloseCurrentProject());
  EXPECT_EQ(Questions(kStatementChangedText), 2);
  EXPECT_EQ(Form->Project().XmlParser, nullptr);
}

// The report designer's data-source tool edits a source in the builder's
// modal copy; the main window's builder stays the embedded one, which the
// next edit of the main window uses, and the copy lists its connection's
// tables every time it opens.
TEST_F(QueryBuilderInWindow, TheModalCopyLeavesTheMainWindowItsEmbeddedBuilder) {
  OpenSample();
  TOstraSQLBuilderFormBase* embedded = Globals->SqlBuilderForm;
  SelectReport("OrdersByCustomer");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    int tables = -1;
    WhenShown<TfSelectDesSource>([](TfSelectDesSource& d) {
      d.ListBox1->setCurrentRow(0);
      d.DesignButton->click();
    });
    WhenNamed("ModalQueryDesignerForm", [&tables](QWidget& copy) {
      tables = Named<QListWidget>(copy, "lsbTables")->count();
      Shot(copy, "query-builder-modal-copy");
      // The list comes back once the copy has closed.
      WhenShown<TfSelectDesSource>([](TfSelectDesSource& d) { d.CloseButton->click(); });
      Named<QToolButton>(copy, "SpeedButton29")->click();  // 关闭
    });
    Form->ShowReportSqlTool();
    EXPECT_EQ(tables, 3);
    EXPECT_EQ(Globals->SqlBuilderForm, embedded);
  }
  // A modal window here would be the fault: it is closed, and noted.
  bool modalOpened = false;
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (QWidget* w = QApplication::activeModalWidget(); w && w->objectName() == "ModalQueryDesignerForm") {
      modalOpened = true;
      w->close();
    }
  });
  guard.start(20);
  Edit("CityOrders");
  guard.stop();
  EXPECT_FALSE(modalOpened);
  EXPECT_EQ(MemoText(), Statement("CityOrders"));
  EXPECT_TRUE(Builder().isAncestorOf(&Memo()));
}

// A detail source saved from the builder has its link fields chosen again
// over its new statement; the detail's own sort follows the link fields.
TEST_F(QueryBuilderInWindow, SavingADetailSourceRunsTheLinkFieldDialog) {
  OpenSample();
  TXmlDataSourceRecord detail = Record("CustomerTotals");
  detail.MastSource.MastSourceName = "Orders";
  detail.MastSource.MastIndexName = "customer";
  detail.MastSource.DetailIndexName = "name";
  UpdateDataSourceNode(detail, *Form->Project().FindDataSourceNode("CustomerTotals"));
  Edit("CustomerTotals");
  Memo().GetLines().SetText(Statement("CustomerTotals") + " ");
  std::vector<std::string> pairs;
  WhenNamed("fSelectMastFieldForm", [&pairs](QWidget& d) {
    auto* list = Named<QListWidget>(d, "LinkList");
    for (int i = 0; i < list->count(); ++i) pairs.push_back(list->item(i)->text().toStdString());
    Named<QPushButton>(d, "OkButton")->click();
  });
  Tool("SpeedButton7").click();
  EXPECT_EQ(pairs, std::vector<std::string>{"customer->name"});
  const TXmlDataSourceRecord rec = Record("CustomerTotals");
  EXPECT_EQ(rec.MastSource.MastIndexName, "customer");
  EXPECT_EQ(rec.MastSource.DetailIndexName, "name;ID");  // then its own ORDER BY c.id
}

// Long aliases widen their table windows, so that the menu button stays on
// the title bar and its commands can be reached; "查看SQL语句" shows the
// built statement in the data sources' read-only SQL view.
TEST_F(QueryBuilderInWindow, LongAliasesKeepTheirMenuAndTheStatementShowsInTheSqlView) {
  OpenSample();
  AddDrawnSource("Drawn");
  Form->resize(1100, 760);
  Form->show();
  Edit("Drawn");
  QWidget* lines = Place("order_lines");
  QWidget* customers = Place("customers");
  ASSERT_TRUE(lines && customers);
  customers->move(lines->width() + 40, 0);
  Tick(*lines, "qty");
  Tick(*customers, "name");
  for (QWidget* table : {lines, customers}) {
    SCOPED_TRACE(table->accessibleName().toStdString());
    auto* menu = table->findChild<QMenu*>("FPopupMenu");
    ASSERT_NE(menu, nullptr);
    ClickTitle(*table, kMenuButtonMiddle);
    ASSERT_TRUE(menu->isVisible()) << "the menu button did not open the menu (window width " << table->width() << ")";
    menu->close();
  }
  Shot(Builder(), "query-builder-long-aliases");
  // "关于..." and "改变表别名" of the long alias, from its menu.
  auto* menu = lines->findChild<QMenu*>("FPopupMenu");
  menu->actions().last()->trigger();
  ASSERT_FALSE(Ui->Asked.empty());
  EXPECT_NE(Ui->Asked.back().Text.find("order_lines"), std::string::npos);
  Ui->Answers.push_back({IDOK, "lines"});
  menu->actions().first()->trigger();
  EXPECT_EQ(lines->accessibleName(), "lines");

  std::string title, shown;
  WhenNamed("fShowSQLForm", [&](QWidget& view) {
    title = view.windowTitle().toStdString();
    shown = Plain(Named<TSyntaxMemo>(view, "SQLMemo")->GetLines().Text());
    Shot(view, "query-builder-sql-view");
    Named<QPushButton>(view, "OkButton")->click();
  });
  Tool("btvewsql").click();
  EXPECT_EQ(title, "查看SQL语句--Drawn");
  EXPECT_NE(shown.find("lines.qty"), std::string::npos) << shown;
  EXPECT_NE(shown.find("customers.name"), std::string::npos) << shown;
  EXPECT_EQ(Statement("Drawn"), "");  // viewing saves nothing
}

// The expression editor of a condition offers the project's parameters
// beside the placed tables' columns.
TEST_F(QueryBuilderInWindow, TheExpressionEditorOffersTheProjectParameters) {
  OpenSample();
  AddDrawnSource("Drawn");
  Edit("Drawn");
  ASSERT_NE(Place("customers"), nullptr);
  Named<QTabWidget>(Builder(), "pgcDesigner")->setCurrentIndex(4);
  Named<QPushButton>(Builder(), "BitBtn3")->click();
  auto* where = Named<QTreeWidget>(Builder(), "WhereRows");
  where->setCurrentItem(where->topLevelItem(0));
  std::vector<std::string> groups, params;
  WhenModal([](QWidget& w) { return w.windowTitle() == U8("SQL表达式编辑"); },
            [](QWidget& editor) {
              for (QPushButton* b : editor.findChildren<QPushButton*>())
                if (b->text() == U8("字段或变量...")) b->click();
              for (QPushButton* b : editor.findChildren<QPushButton*>())
                if (b->text() == U8("确定")) b->click();
            },
            "the expression editor");
  WhenNamed("SqlFieldChooser", [&](QWidget& chooser) {
    auto* tree = Named<QTreeWidget>(chooser, "FieldTree");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      QTreeWidgetItem* group = tree->topLevelItem(i);
      groups.push_back(group->text(0).toStdString());
      if (group->text(0) == U8("报表项目参数"))
        for (int j = 0; j < group->childCount(); ++j) params.push_back(group->child(j)->text(0).toStdString());
    }
    QTreeWidgetItem* group = tree->topLevelItem(tree->topLevelItemCount() - 1);
    if (group->childCount() > 0) tree->setCurrentItem(group->child(0));
    static_cast<QDialog&>(chooser).accept();
  });
  Named<QPushButton>(Builder(), "FieldComboButton")->click();
  EXPECT_EQ(groups, (std::vector<std::string>{"customers", "报表项目参数"}));
  EXPECT_EQ(params, std::vector<std::string>{":City"});
  EXPECT_EQ(where->topLevelItem(0)->text(0), ":City");
}

// The builder as a window of its own: every edit opens it, and closing it
// untouched asks nothing.
class QueryBuilderOwnWindow : public CommandsCase {};

TEST_F(QueryBuilderOwnWindow, ASampleSourceClosedUntouchedAsksNothing) {
  OpenSample();
  const AnsiString stored = Form->Project().FindDataSourceNode("Orders")->GetAttribute("SourceDesc");
  for (int round = 0; round < 2; ++round) {
    bool shown = false;
    WhenNamed("QueryDesignerForm", [&shown](QWidget& b) {
      shown = Named<TSyntaxMemo>(b, "EditSQLMemo")->GetLines().Text().find("FROM orders") != std::string::npos;
      Named<QToolButton>(b, "SpeedButton29")->click();
    });
    SelectSource("Orders");
    Form->EditSQLExecute();
    EXPECT_TRUE(shown) << round;
  }
  EXPECT_TRUE(Ui->Asked.empty());
  EXPECT_EQ(Form->Project().FindDataSourceNode("Orders")->GetAttribute("SourceDesc"), stored);
  EXPECT_FALSE(Form->GetModified());
}

}  // namespace

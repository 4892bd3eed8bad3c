// The data-source dialogs end to end from the main window, offscreen, on a
// copy of the sample project with a PostgreSQL server beside its SQLite
// database (scripts/postgres-test-server; VESSA_TEST_PG holds its
// connection string, and the test skips, saying so, without it): a
// parameter and a script function; an SQL source drawn in the query
// builder, a server procedure with a parameter reference and a fixed value,
// a custom structure and an SQL over the first two, each made in the
// data-source dialog; the procedure linked as the detail of the SQL source;
// then a report over the SQL over sources, its fields inserted in the
// designer window, previewed from the report list; last, the report takes
// the master and its detail too, whose rows then follow the master's
// current order. Every dialog is driven through its own widgets, and each
// one's picture goes to the build's shots folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "designer-app/tests/CommandsCase.h"
#include "engine/TvrReport.h"
#include "foundation/TOstraDataBase.h"
#include "foundation/TOstraXMLParser2.h"
#include "foundation/forms/TSyntaxMemo.h"
#include "hosts/TOstraReportBase.h"
#include "hosts/forms/TfSelDataSource.h"
#include "output/TvrTextExport.h"
#include "output/forms/TQtPreviewForm.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"

using namespace vr;
using namespace vr::testing;

namespace {

// The line of a list that shows text.
QListWidgetItem* Line(QListWidget* list, const QString& text) {
  const auto found = list->findItems(text, Qt::MatchExactly);
  EXPECT_EQ(found.size(), 1) << text.toStdString();
  return found.isEmpty() ? nullptr : found.front();
}

// Ticks the sources of those captions in the selection dialog, then OK.
void TickSources(TfSelDataSource& f, std::initializer_list<const char*> captions, const std::string& shot) {
  for (const char* caption : captions)
    if (QListWidgetItem* item = Line(f.CheckListBox1, U8(caption))) item->setCheckState(Qt::Checked);
  Shot(f, shot);
  f.BitBtn3->click();
}

// The data-source dialog filled for a new source of that kind.
void FillSource(QWidget& d, int kind, const char* name, const char* caption) {
  Child<QComboBox>(d, "DataSourceTypeBox")->setCurrentIndex(kind);
  Child<QLineEdit>(d, "SourceNameEdit")->setText(name);
  Child<QLineEdit>(d, "DisplayNameEdit")->setText(U8(caption));
}
void ChooseConnection(QWidget& d, const char* caption) {
  auto* box = Child<QComboBox>(d, "ConnectionBox");
  const int at = box->findText(U8(caption), Qt::MatchContains);
  ASSERT_GE(at, 0) << caption;
  box->setCurrentIndex(at);
}

// The query builder's tool button of that caption.
QToolButton* Tool(QWidget& builder, const char* caption) {
  for (QToolButton* b : builder.findChildren<QToolButton*>())
    if (b->text() == U8(caption)) return b;
  ADD_FAILURE() << "no tool " << caption;
  return nullptr;
}

// The first child of class T (and of that name when one is given): the
// classes of our own widgets have no meta-object of their own, so the
// class is told by the type itself.
template <class T>
T* Own(QWidget& parent, const char* name = nullptr) {
  for (QWidget* w : parent.findChildren<QWidget*>())
    if (auto* t = dynamic_cast<T*>(w); t && (!name || w->objectName() == QString::fromUtf8(name))) return t;
  ADD_FAILURE() << "no such child " << (name ? name : "");
  return nullptr;
}

bool IsBuilder(QWidget& w) { return w.findChild<QWidget*>("VisuleSQLPage") != nullptr; }

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class DataSourceDialogsEndToEnd : public CommandsCase {
 protected:
  void SetUp() override {
    const char* pg = std::getenv("VESSA_TEST_PG");
    if (!pg || !*pg) {
      const char* ci = std::getenv("CI");
      if (ci && std::string(ci) == "true") FAIL() << "VESSA_TEST_PG is not set under CI";
      GTEST_SKIP() << "VESSA_TEST_PG is not set: start scripts/postgres-test-server to run this";
    }
    CommandsCase::SetUp();
    Server = pg;
    // A routine of this process's own: test programs share the server.
    Routine = "vessa_amounts_" + std::to_string(::getpid());
  }
  void TearDown() override {
    if (Server.empty()) return;  // skipped
    if (TOstraDataBase* c = Form ? List().FindDataBase(Variant(AnsiString("pg"))) : nullptr) {
      try {
        c->Execute("drop function if exists " + Routine + "(text, text)");
      } catch (const std::exception&) {
      }
    }
    CommandsCase::TearDown();
  }
  TXmlDataSourceRecord Stored(const char* name) {
    TXmlDataSourceRecord rec;
    ReadDataSourceNode(Form->Project().FindDataSourceNode(name), rec);
    return rec;
  }
  // The new-source command with its dialog answered.
  void NewSource(std::function<void(QWidget&)> fill) {
    // The new source goes into the section, not the folder last shown.
    Form->TreeView->setCurrentItem(Section(kDataSourcesNodeCode));
    WhenNamed("fNewDataSource", [fill](QWidget& d) {
      fill(d);
      Child<QAbstractButton>(d, "OkButton")->click();
    });
    Form->NewDataSourceActionExecute();
  }

  std::string Server, Routine;
};

TEST_F(DataSourceDialogsEndToEnd, EveryKindOfSourceFeedsAReportThatPreviewsItsRows) {
  TfOstraReportProForm& w = OpenSample();
  w.resize(1000, 620);
  w.show();
  TParamValueAnswers paramValues;
  TDataBaseXmlInfo pgInfo;
  pgInfo.DataBaseName = "pg";
  pgInfo.DisplayName = Utf8ToCp936("服务器");
  pgInfo.ConnectionStr = Server;
  List().SaveDataBaseInfo(pgInfo, false);
  TOstraDataBase* pg = List().FindDataBase(Variant(AnsiString("pg")));
  ASSERT_NE(pg, nullptr);
  pg->Execute("create or replace function " + Routine +
              "(first_id text, factor text) returns table(order_id integer, amount integer) language sql as "
              "'select g, g * factor::integer from generate_series(first_id::integer, first_id::integer + 4) g'");

  // 1. The parameter the procedure refers to, and the function the SQL
  // over sources calls.
  w.TreeView->setCurrentItem(Section(kParamsNodeCode));
  WhenNamed("fParam", [](QWidget& d) {
    Child<QLineEdit>(d, "NameEdit")->setText("FirstId");
    Child<QComboBox>(d, "TypeBox")->setCurrentIndex(0);
    Child<QLineEdit>(d, "DisplayNameEdit")->setText(U8("起始单号"));
    Child<QLineEdit>(d, "ValueEdit")->setText("3");
    Shot(d, "sources-e2e-parameter");
    Child<QAbstractButton>(d, "OkButton")->click();
  });
  w.NewParamActionExecute();
  ASSERT_NE(w.Project().FindParamNode("FirstId"), nullptr);

  w.TreeView->setCurrentItem(Section(kFunctionsNodeCode));
  WhenNamed("fEditorScriptForm", [](QWidget& d) {
    Child<QLineEdit>(d, "NameEdit")->setText("Loud");
    Child<QLineEdit>(d, "DescriptionEdit")->setText(U8("大写"));
    emit Child<QLineEdit>(d, "DescriptionEdit")->editingFinished();
    EXPECT_EQ(Child<QLineEdit>(d, "ExpressionEdit")->text(), "Loud()");
    Child<QLineEdit>(d, "ExpressionEdit")->setText("Loud(text)");
    auto* body = Own<TSyntaxMemo>(d, "BodyMemo");
    ASSERT_NE(body, nullptr);
    body->GetLines().SetText("begin\r\n  Result := UpperCase(FunParam1);\r\nend");
    Shot(d, "sources-e2e-function");
    Child<QAbstractButton>(d, "OkButton")->click();
  });
  w.NewFunctionActionExecute();
  ASSERT_NE(w.Project().FindFunctionNode("Loud"), nullptr);

  // 2. An SQL source, its statement drawn in the query builder.
  NewSource([](QWidget& d) {
    FillSource(d, 0, "ShipOrders", "发货订单");
    ChooseConnection(d, "销售示例数据库");
    Child<QAbstractButton>(d, "VisibleSQLBox")->setChecked(true);
    Shot(d, "sources-e2e-sql-source");
  });
  ASSERT_NE(w.Project().FindDataSourceNode("ShipOrders"), nullptr);
  SelectSource("ShipOrders");
  bool built = false;
  WhenModal(IsBuilder, [&](QWidget& b) {
    b.resize(900, 560);
    QListWidget* tables = nullptr;
    for (QListWidget* l : b.findChildren<QListWidget*>())
      if (!l->findItems("orders", Qt::MatchExactly).isEmpty()) tables = l;
    ASSERT_NE(tables, nullptr);
    QListWidgetItem* orders = Line(tables, "orders");
    ASSERT_NE(orders, nullptr);
    tables->setCurrentItem(orders);
    emit tables->itemDoubleClicked(orders);
    QListWidget* columns = nullptr;
    for (QListWidget* l : b.findChildren<QListWidget*>())
      if (l != tables && !l->findItems("note", Qt::MatchExactly).isEmpty()) columns = l;
    ASSERT_NE(columns, nullptr) << "the table's window";
    for (const char* c : {"id", "note"}) Line(columns, c)->setCheckState(Qt::Checked);
    Shot(b, "sources-e2e-query-builder");
    Tool(b, "保存")->click();
    built = true;
    Tool(b, "关闭")->click();
  }, "the query builder");
  w.EditSQLExecute();
  ASSERT_TRUE(built);
  EXPECT_EQ(DecodeBase64(Stored("ShipOrders").SourceDesc), "SELECT orders.id\r\n     , orders.note\r\nFROM orders orders\r\n");
  EXPECT_FALSE(Stored("ShipOrders").DesignSourceDesc.empty());

  // 3. A procedure of the server: the parameter by reference, a fixed value.
  NewSource([](QWidget& d) {
    FillSource(d, 1, "Amounts", "金额");
    ChooseConnection(d, "服务器");
    Shot(d, "sources-e2e-procedure-source");
  });
  ASSERT_NE(w.Project().FindDataSourceNode("Amounts"), nullptr);
  SelectSource("Amounts");
  const QString routine = QString::fromStdString(Routine);
  WhenNamed("ProcedureParamForm", [&](QWidget& f) {
    auto* procedures = Child<QListWidget>(f, "ProcedureList");
    QListWidgetItem* mine = Line(procedures, routine);
    ASSERT_NE(mine, nullptr);
    procedures->setCurrentItem(mine);
    emit procedures->itemDoubleClicked(mine);
    auto* params = Child<QTreeWidget>(f, "ParamList");
    auto* value = Child<QLineEdit>(f, "ValueEdit");
    std::vector<std::string> names;
    for (int i = 0; i < params->topLevelItemCount(); ++i) names.push_back(params->topLevelItem(i)->text(0).toStdString());
    ASSERT_EQ(names, (std::vector<std::string>{"first_id", "factor"}));
    const char* values[] = {":FirstId", "10"};
    for (int i = 0; i < 2; ++i) {
      params->setCurrentItem(params->topLevelItem(i));
      value->setText(values[i]);
      emit value->editingFinished();
    }
    f.resize(640, 420);
    Shot(f, "sources-e2e-procedure-editor");
    Child<QAbstractButton>(f, "SaveButton")->click();
  });
  w.EditSQLExecute();
  {
    const TXmlDataSourceRecord rec = Stored("Amounts");
    EXPECT_EQ(DecodeBase64(rec.SourceDesc), Routine);
    std::vector<std::string> entries;
    for (const TXmlDataParams& p : rec.DataParams) entries.push_back(p.Name + "=" + p.Value + " " + p.Type);
    EXPECT_EQ(entries, (std::vector<std::string>{"FirstId= 1_203_0", "LUMO_ProcedureParamValue_1=10 1_203_0"}));
  }

  // 4. A custom structure, its fields declared in the structure editor.
  NewSource([](QWidget& d) {
    FillSource(d, 2, "Extras", "附加数据");
    WhenNamed("fCustData", [](QWidget& e) {
      const struct {
        const char *Name, *Type, *Width, *Caption;
      } fields[] = {{"code", "string", "12", "编码"}, {"qty", "i4", "", "数量"}};
      for (const auto& field : fields) {
        Child<QAbstractButton>(e, "AddButton")->click();
        auto* name = Child<QLineEdit>(e, "NameEditor");
        name->setText(field.Name);
        emit name->editingFinished();
        auto* type = Child<QComboBox>(e, "TypeEditor");
        type->setCurrentText(field.Type);
        emit type->activated(type->currentIndex());
        auto* width = Child<QLineEdit>(e, "WidthEditor");
        if (*field.Width) {
          width->setText(field.Width);
          emit width->editingFinished();
        }
        auto* caption = Child<QLineEdit>(e, "DisplayNameEditor");
        caption->setText(U8(field.Caption));
        emit caption->editingFinished();
      }
      e.resize(520, 320);
      Shot(e, "sources-e2e-structure-editor");
      Child<QAbstractButton>(e, "OkButton")->click();
    });
    Child<QAbstractButton>(d, "StructureButton")->click();
    Shot(d, "sources-e2e-structure-source");
  });
  ASSERT_NE(w.Project().FindDataSourceNode("Extras"), nullptr);
  {
    const fs::path lxd = Folder / "reports" / "datastructure" / "Extras.lxd";
    ASSERT_TRUE(fs::exists(lxd));
    TOstraXMLParser2 packet;
    packet.LoadFromFile(lxd.string(), false);
    EXPECT_EQ(packet.Name, "DATAPACKET");
    const TOstraXMLNode2* fieldsNode = packet.FindNode("METADATA", false);
    fieldsNode = fieldsNode ? fieldsNode->FindNode("FIELDS", false) : nullptr;
    ASSERT_NE(fieldsNode, nullptr);
    ASSERT_EQ(fieldsNode->Children.Count(), 2);
    EXPECT_EQ(fieldsNode->Children[0]->GetAttribute("attrname"), "code");
    EXPECT_EQ(fieldsNode->Children[0]->GetAttribute("width"), "12");
    EXPECT_EQ(fieldsNode->Children[1]->GetAttribute("fieldtype"), "i4");
    EXPECT_EQ(Cp936ToUtf8(fieldsNode->Children[1]->GetAttribute("displayname")), "数量");
  }

  // 5. An SQL over the first two, which calls the project's function.
  NewSource([](QWidget& d) {
    FillSource(d, 3, "Joined", "订单金额");
    WhenShown<TfSelDataSource>([](TfSelDataSource& f) { TickSources(f, {"发货订单", "金额"}, "sources-e2e-parents"); });
    Child<QAbstractButton>(d, "ParentSourceButton")->click();
    EXPECT_EQ(Child<QLineEdit>(d, "ParentSourceEdit")->text(), "ShipOrders,Amounts");
    Shot(d, "sources-e2e-over-sources");
  });
  ASSERT_EQ(Stored("Joined").ParentSourceName, "ShipOrders,Amounts");
  SelectSource("Joined");
  WhenModal(IsBuilder, [&](QWidget& b) {
    auto* memo = Own<TSyntaxMemo>(b);
    ASSERT_NE(memo, nullptr);
    memo->GetLines().SetText(
        "SELECT o.id, a.amount, Loud('no' || o.id) AS loud_note\r\nFROM ShipOrders o, Amounts a\r\n"
        "WHERE a.order_id = o.id\r\nORDER BY o.id\r\n");
    Shot(b, "sources-e2e-over-sources-sql");
    Tool(b, "保存")->click();
    Tool(b, "关闭")->click();
  }, "the query builder");
  w.EditSQLExecute();
  EXPECT_EQ(DecodeBase64(Stored("Joined").SourceDesc).substr(0, 13), "SELECT o.id, ");

  // 6. The procedure is the detail of the SQL source: id -> order_id.
  SelectSource("Amounts");
  WhenNamed("fMastDataSource", [](QWidget& d) {
    WhenShown<TfSelDataSource>([](TfSelDataSource& f) { TickSources(f, {"发货订单"}, "sources-e2e-master"); });
    Child<QAbstractButton>(d, "MastSourceButton")->click();
    EXPECT_EQ(Child<QLineEdit>(d, "MastSourceEdit")->text(), "ShipOrders");
    WhenNamed("fSelectMastFieldForm", [](QWidget& p) {
      auto* master = Child<QListWidget>(p, "MastFieldList");
      auto* detail = Child<QListWidget>(p, "DetailFieldList");
      master->setCurrentItem(Line(master, "id"));
      detail->setCurrentItem(Line(detail, "order_id"));
      Child<QAbstractButton>(p, "AddLinkButton")->click();
      EXPECT_EQ(Child<QListWidget>(p, "LinkList")->count(), 1);
      Shot(p, "sources-e2e-link-fields");
      Child<QAbstractButton>(p, "OkButton")->click();
    });
    Child<QAbstractButton>(d, "LinkFieldsButton")->click();
    EXPECT_EQ(Child<QLineEdit>(d, "MastFieldsEdit")->text(), "id");
    EXPECT_EQ(Child<QLineEdit>(d, "DetailFieldsEdit")->text(), "order_id");
    Shot(d, "sources-e2e-master-detail");
    Child<QAbstractButton>(d, "OkButton")->click();
  });
  w.ModiMastSourceActionExecute();
  {
    const TXmlDataSourceRecord rec = Stored("Amounts");
    EXPECT_EQ(rec.MastSource.MastSourceName, "ShipOrders");
    EXPECT_EQ(rec.MastSource.MastIndexName, "id");
    EXPECT_EQ(rec.MastSource.DetailIndexName, "order_id");
  }

  // 7. A report over the SQL over sources: its fields inserted in the
  // designer window, with a header and a data band.
  w.TreeView->setCurrentItem(Section(kReportsNodeCode));
  WhenNamed("fNewReport", [](QWidget& d) {
    Child<QLineEdit>(d, "reportname")->setText("Amounts");
    Child<QLineEdit>(d, "reportdesc")->setText(U8("订单金额表"));
    Child<QAbstractButton>(d, "BitBtn1")->click();
  });
  w.newreportExecute();
  ASSERT_NE(w.Project().FindReportNode("Amounts"), nullptr);
  SelectReport("Amounts");
  WhenShown<TfSelDataSource>([](TfSelDataSource& f) { TickSources(f, {"订单金额"}, "sources-e2e-report-sources"); });
  w.SelectRepDataSourceExecute(true);
  bool designed = false;
  WhenModal([](QWidget& m) { return m.findChild<QMenu*>("MastMenu") != nullptr; },
            [&](QWidget& designer) {
              designer.resize(1000, 700);
              QMenu* tools = designer.findChild<QMenu*>("MastMenu");
              ASSERT_FALSE(tools->actions().isEmpty());
              WhenNamed("vrInsertFieldsForm", [](QWidget& d) {
                auto* sets = Child<QComboBox>(d, "DatasetCB");
                const int at = sets->findText("Joined", Qt::MatchContains);
                ASSERT_GE(at, 0) << "the report's data sets";
                sets->setCurrentIndex(at);
                auto* fields = Child<QListWidget>(d, "FieldsL");
                EXPECT_EQ(fields->count(), 3);
                for (int i = 0; i < fields->count(); ++i) fields->item(i)->setSelected(true);
                Child<QAbstractButton>(d, "HeaderCB")->setChecked(true);
                Child<QAbstractButton>(d, "BandCB")->setChecked(true);
                Shot(d, "sources-e2e-insert-fields");
                d.findChildren<QPushButton*>().front()->click();
              });
              tools->actions().front()->trigger();
              Shot(designer, "sources-e2e-designer");
              auto* save = Own<TvrSpeedButton>(designer, "FileBtn3");
              ASSERT_NE(save, nullptr);
              save->Click();
              designed = true;
              Own<TvrSpeedButton>(designer, "ExitB")->Click();
            },
            "the designer");
  w.DesignReportActionExecute();
  ASSERT_TRUE(designed);
  {
    TvrReport back;
    ASSERT_TRUE(back.LoadFromFile(Template("Amounts").string()));
    ASSERT_EQ(back.Pages.Count(), 1);
    EXPECT_GE(back.Pages[0].ObjectList.Count(), 8);  // two bands, three headings, three fields
  }

  // 8. Previewed from the report list: the joined rows, the function's
  // upper case, the amounts from the server.
  SelectReport("Amounts");
  AnsiString text;
  int pages = 0;
  WhenModal([](QWidget& m) { return dynamic_cast<TQtPreviewForm*>(&m) != nullptr; },
            [&](QWidget& m) {
              auto& preview = static_cast<TQtPreviewForm&>(m);
              pages = preview.PageCount();
              m.resize(900, 640);
              Shot(m, "sources-e2e-preview");
              preview.ReturnPages();
              const fs::path file = fs::path(Work()) / "amounts.txt";
              TvrTextExport plain;
              plain.ShowDialog = false;
              AnsiString name = file.string();
              auto* host = dynamic_cast<TOstraReportImplBase*>(w.GetReportHost());
              ASSERT_NE(host, nullptr);
              EXPECT_TRUE(host->BaseReport->ExportTo(plain, name));
              text = FileText(file);
              m.close();
            },
            "the preview");
  w.ViewReportActionExecute();
  EXPECT_EQ(pages, 1);
  // FirstId is 3: orders 3 to 7, amounts 30 to 70 from the server.
  for (const char* amount : {"30", "40", "50", "60", "70"}) EXPECT_NE(text.find(amount), AnsiString::npos) << amount << text;
  // The rows the report read, the function's results among them.
  auto* joined = dynamic_cast<TDataSet*>(w.Project().FindHiddenComponent("Joined", hkClientDataSet));
  ASSERT_NE(joined, nullptr);
  std::vector<std::string> rows;
  for (joined->First(); !joined->Eof(); joined->Next())
    rows.push_back(joined->FieldByName("id")->AsString() + " " + joined->FieldByName("amount")->AsString() + " " +
                   joined->FieldByName("loud_note")->AsString());
  EXPECT_EQ(rows, (std::vector<std::string>{"3 30 NO3", "4 40 NO4", "5 50 NO5", "6 60 NO6", "7 70 NO7"}));

  // 9. The report takes the master and its detail too: its data sets made
  // again, the detail's rows follow the master's current order.
  WhenShown<TfSelDataSource>([](TfSelDataSource& f) { TickSources(f, {"发货订单", "金额"}, "sources-e2e-report-sources-more"); });
  w.SelectReportDataSources();
  auto* master = dynamic_cast<TDataSet*>(w.Project().FindHiddenComponent("ShipOrders", hkClientDataSet));
  auto* detail = dynamic_cast<TDataSet*>(w.Project().FindHiddenComponent("Amounts", hkClientDataSet));
  ASSERT_TRUE(master && detail);
  ASSERT_TRUE(master->Active() && detail->Active());
  const auto details = [&] {
    std::vector<std::string> out;
    for (detail->First(); !detail->Eof(); detail->Next())
      out.push_back(detail->FieldByName("order_id")->AsString() + " " + detail->FieldByName("amount")->AsString());
    return out;
  };
  for (master->First(); !master->Eof() && master->FieldByName("id")->AsString() != "4";) master->Next();
  ASSERT_FALSE(master->Eof());
  EXPECT_EQ(details(), std::vector<std::string>{"4 40"});
  master->First();  // order 1: before the server's first
  EXPECT_TRUE(details().empty());
  EXPECT_GE(paramValues.Count, 1);
  for (const TReportedError& e : Errors) ADD_FAILURE() << Cp936ToUtf8Lossy(e.Caption) << ": " << Cp936ToUtf8Lossy(e.Message);
  Shot(w, "sources-e2e-main");
}

}  // namespace

namespace {

// The same commands on the sample project alone, without a server.
class SampleSourceDialogs : public CommandsCase {};

// The link dialog of a source chosen in the list (which drops the data sets
// of the source shown before) lists the fields of the master it names, and
// the detail's own sort follows the pairs.
TEST_F(SampleSourceDialogs, TheMasterOffersItsFieldsWhenOnlyTheDetailIsSelected) {
  TfOstraReportProForm& w = OpenSample();
  w.show();
  SelectSource("CustomerTotals");
  SelectSource("Orders");
  EXPECT_EQ(w.Project().FindHiddenComponent("CustomerTotals", hkClientDataSet), nullptr);
  std::vector<std::string> masterFields, detailFields;
  WhenNamed("fMastDataSource", [&](QWidget& d) {
    WhenShown<TfSelDataSource>([](TfSelDataSource& f) { TickSources(f, {"CustomerTotals"}, "sample-link-master"); });
    Child<QAbstractButton>(d, "MastSourceButton")->click();
    WhenNamed("fSelectMastFieldForm", [&](QWidget& p) {
      auto* master = Child<QListWidget>(p, "MastFieldList");
      auto* detail = Child<QListWidget>(p, "DetailFieldList");
      for (int i = 0; i < master->count(); ++i) masterFields.push_back(master->item(i)->text().toStdString());
      for (int i = 0; i < detail->count(); ++i) detailFields.push_back(detail->item(i)->text().toStdString());
      master->setCurrentItem(Line(master, "name"));
      detail->setCurrentItem(Line(detail, "customer"));
      Child<QAbstractButton>(p, "AddLinkButton")->click();
      Shot(p, "sample-link-fields");
      Child<QAbstractButton>(p, "OkButton")->click();
    });
    Child<QAbstractButton>(d, "LinkFieldsButton")->click();
    Child<QAbstractButton>(d, "OkButton")->click();
  });
  w.ModiMastSourceActionExecute();
  EXPECT_EQ(masterFields, (std::vector<std::string>{"amount", "city", "contact", "id", "name"}));
  EXPECT_EQ(detailFields, (std::vector<std::string>{"amount", "customer", "id", "order_date"}));
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(w.Project().FindDataSourceNode("Orders"), rec);
  EXPECT_EQ(rec.MastSource.MastSourceName, "CustomerTotals");
  EXPECT_EQ(rec.MastSource.MastIndexName, "name");
  // The detail's ORDER BY c.name, o.id follows the pair.
  EXPECT_EQ(rec.MastSource.DetailIndexName, "customer;NAME;ID");
  EXPECT_TRUE(w.GetModified());
  EXPECT_TRUE(Errors.empty());
}

// A function made in its dialog, called by the SQL of a source over another
// source: the rows of the source's data window hold what the function's
// script gives.
TEST_F(SampleSourceDialogs, AFunctionCalledByTheSqlOverSourcesGivesItsScriptsResult) {
  TfOstraReportProForm& w = OpenSample();
  w.show();
  List().FindDataBase(Variant(AnsiString(kDefaultDataBaseName)))->SetConnected(true);
  WhenNamed("fEditorScriptForm", [](QWidget& d) {
    Child<QLineEdit>(d, "NameEdit")->setText("Tagged");
    Child<QLineEdit>(d, "DescriptionEdit")->setText(U8("加标记"));
    emit Child<QLineEdit>(d, "DescriptionEdit")->editingFinished();
    Own<TSyntaxMemo>(d, "BodyMemo")->GetLines().SetText("begin\r\n  Result := UpperCase('#' + FunParam1);\r\nend");
    Child<QAbstractButton>(d, "OkButton")->click();
  });
  w.NewFunctionActionExecute();
  ASSERT_NE(w.Project().FindFunctionNode("Tagged"), nullptr);
  w.TreeView->setCurrentItem(Section(kDataSourcesNodeCode));
  WhenNamed("fNewDataSource", [](QWidget& d) {
    FillSource(d, 3, "TaggedOrders", "标记订单");
    WhenShown<TfSelDataSource>([](TfSelDataSource& f) { TickSources(f, {"Orders"}, "sample-tagged-parent"); });
    Child<QAbstractButton>(d, "ParentSourceButton")->click();
    Child<QAbstractButton>(d, "OkButton")->click();
  });
  w.NewDataSourceActionExecute();
  ASSERT_NE(w.Project().FindDataSourceNode("TaggedOrders"), nullptr);
  SelectSource("TaggedOrders");
  WhenModal(IsBuilder, [](QWidget& b) {
    Own<TSyntaxMemo>(b)->GetLines().SetText("SELECT id, Tagged('n' || id) AS tag FROM Orders WHERE id <= 3 ORDER BY id\r\n");
    Tool(b, "保存")->click();
    Tool(b, "关闭")->click();
  }, "the query builder");
  w.EditSQLExecute();

  std::vector<std::string> shown;
  WhenNamed("TfViewData", [&](QWidget& d) {
    auto* grid = d.findChild<QAbstractItemView*>("DBGrid1");
    ASSERT_TRUE(grid && grid->model());
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      shown.push_back(grid->model()->index(r, 1).data().toString().toStdString());
    Shot(d, "sample-tagged-rows");
  });
  w.ViewReportDataActionExecute();
  EXPECT_EQ(shown, (std::vector<std::string>{"#N1", "#N2", "#N3"}));
  for (const TReportedError& e : Errors) ADD_FAILURE() << Cp936ToUtf8Lossy(e.Caption) << ": " << Cp936ToUtf8Lossy(e.Message);
}

}  // namespace

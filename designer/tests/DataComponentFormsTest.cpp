// The editors of the report's database objects, offscreen, opened through
// the objects' own property editors over a real SQLite database: the
// persistent fields (columns added, a second add offering none, deletion, a
// lookup field), the master/detail link, the SQL editor with the object's
// restrictions and the designer's modified mark, the parameter editor
// (expression marks, types, Cancel restoring the old list), and the
// data-link file chooser with its connection-string builder.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QRadioButton>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>

#include "designer/host/DataComponentForms.h"
#include "foundation/forms/TSyntaxMemo.h"
#include "designer/dialogs/TvrDataLinkForm.h"
#include "designer/tests/DesignerTestStart.h"
#include "engine/EngineState.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "objects/TvrADODatabase.h"
#include "objects/TvrADOQuery.h"
#include "objects/TvrADOTable.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/TADOConnection.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {

using testing::Items;
using testing::Snapshot;
using testing::WhenShown;

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("vessa-designer-" + std::to_string(getpid()) + "-" + name))
      .string();
}

class DataComponentForms : public testing::TDesignerFormsTest {
 protected:
  void SetUp() override {
    TDesignerFormsTest::SetUp();
    dbFile = TempPath("sales.db");
    std::filesystem::remove(dbFile);
    connection = "Driver=SQLite3;Database=" + dbFile;
    TADOConnection setup;
    setup.SetConnectionString(connection);
    setup.Open();
    setup.Execute("CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(40), city VARCHAR(20))");
    setup.Execute("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER, amount INTEGER)");
    setup.Execute("CREATE INDEX orders_by_customer ON orders (customer_id)");
    setup.Execute("INSERT INTO customers VALUES (1, 'Acme', 'Oslo'), (2, 'Bolt', 'Rome')");
    setup.Execute("INSERT INTO orders VALUES (10, 1, 100), (11, 2, 70)");

    TvrPage& dialog = report->Pages.Add();
    dialog.PageType = ptDialogPage;
    database = Add<TvrADODatabase>(dialog, "Database1");
    database->SetPropertyValue("DatabaseName", Variant(connection));
    customers = Add<TvrADOTable>(dialog, "Customers");
    customers->SetPropertyValue("Database", Variant("Database1"));
    customers->SetPropertyValue("TableName", Variant("customers"));
    orders = Add<TvrADOTable>(dialog, "Orders");
    orders->SetPropertyValue("Database", Variant("Database1"));
    orders->SetPropertyValue("TableName", Variant("orders"));
    orders->SetPropertyValue("IndexName", Variant("orders_by_customer"));
    orders->SetPropertyValue("MasterSource", Variant("Customers"));
    query = Add<TvrADOQuery>(dialog, "Query1");
    query->SetPropertyValue("Database", Variant("Database1"));
    query->SetPropertyValue("SQL", Variant("SELECT id, name FROM customers WHERE id = :id AND city = :city"));
  }

  std::string connection;
  TvrADODatabase* database = nullptr;
  TvrADOTable* customers = nullptr;
  TvrADOTable* orders = nullptr;
  TvrADOQuery* query = nullptr;
};

// Columns are added as persistent fields, which the data set then shows in
// that order; a second add offers no column that is a field already; the
// delete button removes the selected fields; the data set is open again
// afterwards as it was before.
TEST_F(DataComponentForms, FieldsEditorAddsAndDeletesPersistentFields) {
  customers->SetPropertyValue("Active", Variant(true));
  WhenShown<TvrDBFieldsEditorForm>([&](TvrDBFieldsEditorForm& f) {
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("字段 Customers"));
    EXPECT_FALSE(customers->DataSet().Active());  // closed while the editor is open
    WhenShown<TvrDBFieldsListForm>([&](TvrDBFieldsListForm& list) {
      EXPECT_EQ(Items(list.FieldsL), (QStringList{"id", "name", "city"}));
      EXPECT_EQ(list.FieldsL->selectedItems().size(), 3);  // all chosen
      list.FieldsL->item(2)->setSelected(false);           // not city
      Snapshot(list, "fields-list");
      list.accept();
    });
    f.AddFieldsClick();
    EXPECT_EQ(Items(f.FieldsL), (QStringList{"id", "name"}));
    WhenShown<TvrDBFieldsListForm>([&](TvrDBFieldsListForm& list) {
      EXPECT_EQ(Items(list.FieldsL), (QStringList{"city"}));
      list.accept();
    });
    f.AddFieldsClick();
    WhenShown<TvrDBFieldsListForm>([&](TvrDBFieldsListForm& list) {
      EXPECT_EQ(list.FieldsL->count(), 0);  // every column is a field now
      list.reject();
    });
    f.AddFieldsClick();
    f.FieldsL->item(0)->setSelected(true);  // id
    f.DeleteSelected();
    EXPECT_EQ(Items(f.FieldsL), (QStringList{"name", "city"}));
    Snapshot(f, "fields-editor");
    f.ExitB->click();
  });
  customers->ShowEditor();
  EXPECT_EQ(designer.Log, (std::vector<std::string>{"before"}));
  ASSERT_TRUE(customers->DataSet().Active());
  ASSERT_EQ(customers->DataSet().FieldCount(), 2);
  EXPECT_EQ(customers->DataSet().Fields(0)->FieldName(), "name");
  EXPECT_EQ(customers->DataSet().Fields(1)->FieldName(), "city");
}

// A lookup field of type String takes the size box; its values come from
// the chosen data set's row whose key matches.
TEST_F(DataComponentForms, LookupFieldDialogMakesALookupField) {
  WhenShown<TvrDBFieldsEditorForm>([&](TvrDBFieldsEditorForm& f) {
    WhenShown<TvrDBLookupFieldForm>([&](TvrDBLookupFieldForm& l) {
      EXPECT_EQ(l.TypeCB->count(), 10);
      EXPECT_EQ(l.TypeCB->currentText(), "String");
      EXPECT_GE(l.lFieldCB->findText("customer_id"), 0);
      ASSERT_GE(l.lDatasetCB->findText("Customers"), 0);
      EXPECT_LT(l.lDatasetCB->findText("Orders"), 0);  // not the data set itself
      l.lDatasetCB->setCurrentText("Customers");
      EXPECT_EQ(l.ChosenDataSet, &customers->DataSet());
      EXPECT_GE(l.lKeyCB->findText("id"), 0);
      EXPECT_GE(l.lResultCB->findText("name"), 0);
      l.NameE->setText("customer");
      l.SizeE->setText("20");
      l.lFieldCB->setEditText("customer_id");
      l.lKeyCB->setEditText("id");
      l.lResultCB->setEditText("name");
      Snapshot(l, "lookup-field");
      l.OkB->click();
    });
    f.AddLookupClick();
    EXPECT_EQ(Items(f.FieldsL), (QStringList{"customer"}));
    f.accept();
  });
  orders->ShowEditor();
  ASSERT_EQ(orders->Shape.Fields.size(), 1u);
  const TvrPersistentField& field = orders->Shape.Fields[0];
  EXPECT_TRUE(field.Lookup);
  EXPECT_EQ(field.DataType, ftString);
  EXPECT_EQ(field.Size, 20);
  EXPECT_EQ(field.LookupDataSet, "Customers");
  // Without data fields the data set shows its columns and the lookup.
  orders->SetPropertyValue("MasterSource", Variant(""));
  orders->DataSet().Open();
  EXPECT_EQ(orders->DataSet().FieldByName("customer")->Value().AsString(), "Acme");
}

// Another type ignores the size box; an empty name is refused and the
// dialog stays open.
TEST_F(DataComponentForms, LookupFieldOfAnotherTypeIgnoresTheSize) {
  TvrDBLookupFieldForm l(*orders);
  l.NameE->setText("");
  EXPECT_FALSE(l.AddField());
  l.NameE->setText("total");
  l.TypeCB->setCurrentIndex(2);  // Integer
  l.SizeE->setText("20");
  EXPECT_TRUE(l.AddField());
  EXPECT_EQ(orders->Shape.Fields.back().DataType, ftInteger);
  EXPECT_EQ(orders->Shape.Fields.back().Size, 0);
  EXPECT_FALSE(l.AddField());  // the name is a field already
}

// The link pairs the detail's index fields with the master's fields;
// clearing and cancelling gives back the link held on entry.
TEST_F(DataComponentForms, MasterDetailLinkEditor) {
  WhenShown<TvrADOFieldsLinkForm>([&](TvrADOFieldsLinkForm& f) {
    EXPECT_EQ(f.windowTitle(), "Orders -> Customers");
    EXPECT_EQ(Items(f.DetailL), (QStringList{"customer_id"}));
    EXPECT_EQ(Items(f.MasterL), (QStringList{"id", "name", "city"}));
    EXPECT_FALSE(f.AddB->isEnabled());
    f.DetailL->setCurrentRow(0);
    f.MasterL->setCurrentRow(0);
    EXPECT_TRUE(f.AddB->isEnabled());
    f.AddB->click();
    EXPECT_EQ(Items(f.JoinL), (QStringList{"customer_id -> id"}));
    EXPECT_EQ(f.DetailL->count(), 0);
    EXPECT_EQ(Items(f.MasterL), (QStringList{"name", "city"}));
    Snapshot(f, "fields-link");
    f.OkB->click();
  });
  Edit(*orders, "MasterFields");
  EXPECT_EQ(orders->GetPropertyValue("MasterFields").AsString(), "id");
  EXPECT_EQ(designer.Log, (std::vector<std::string>{"before"}));
  customers->SetPropertyValue("Active", Variant(true));
  orders->SetPropertyValue("Active", Variant(true));
  EXPECT_EQ(orders->DataSet().RecordCount(), 1);  // Acme's order only

  WhenShown<TvrADOFieldsLinkForm>([&](TvrADOFieldsLinkForm& f) {
    EXPECT_EQ(Items(f.JoinL), (QStringList{"customer_id -> id"}));
    f.ClearB->click();
    EXPECT_EQ(f.JoinL->count(), 0);
    f.CancelB->click();
  });
  Edit(*orders, "MasterFields");
  EXPECT_EQ(orders->GetPropertyValue("MasterFields").AsString(), "id");
}

// Two names in MasterFields join the first two index fields in order.
TEST_F(DataComponentForms, TwoLinkedNamesPairWithTheFirstTwoIndexFields) {
  TADOConnection setup;
  setup.SetConnectionString(connection);
  setup.Open();
  setup.Execute("CREATE INDEX orders_by_two ON orders (customer_id, amount)");
  orders->SetPropertyValue("IndexName", Variant("orders_by_two"));
  orders->SetPropertyValue("MasterFields", Variant("id;name"));
  TvrADOFieldsLinkForm f(*orders, customers->DataSet());
  EXPECT_EQ(Items(f.JoinL), (QStringList{"customer_id -> id", "amount -> name"}));
  f.reject();
}

// The link over the server-class database: the detail's index fields come
// from PostgreSQL's index of the table.
TEST_F(DataComponentForms, LinkEditorOverPostgreSql) {
  const char* cs = std::getenv("VESSA_TEST_PG");
  if (!cs) {
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") FAIL() << "VESSA_TEST_PG is not set under CI: scripts/test starts the server";
    GTEST_SKIP() << "VESSA_TEST_PG is not set";
  }
  const std::string schema = "vlink_" + std::to_string(getpid());
  TADOConnection setup;
  setup.SetConnectionString(cs);
  setup.Open();
  setup.Execute("CREATE SCHEMA " + schema);
  setup.Execute("CREATE TABLE " + schema + ".orders (id INTEGER PRIMARY KEY, customer_id INTEGER, amount INTEGER)");
  setup.Execute("CREATE INDEX orders_by_customer ON " + schema + ".orders (customer_id)");
  setup.Execute("INSERT INTO " + schema + ".orders VALUES (10, 1, 100), (11, 2, 70), (12, 1, 5)");
  database->SetPropertyValue("DatabaseName", Variant(AnsiString(cs)));
  orders->SetPropertyValue("TableName", Variant(schema + ".orders"));
  customers->SetPropertyValue("Database", Variant(""));
  {
    TvrADOFieldsLinkForm f(*orders, customers->DataSet());
    EXPECT_EQ(Items(f.DetailL), (QStringList{"customer_id"}));
    f.DetailL->setCurrentRow(0);
    f.MasterFieldNames = {"id"};
    f.RefreshLists();
    f.MasterL->setCurrentRow(0);
    f.DetailL->setCurrentRow(0);
    f.AddClick();
    f.accept();
  }
  EXPECT_EQ(orders->GetPropertyValue("MasterFields").AsString(), "id");
  orders->DataSet().Close();
  setup.Execute("DROP SCHEMA " + schema + " CASCADE");
}

// Without a master data set the link editor does not open.
TEST_F(DataComponentForms, NoLinkEditorWithoutAMaster) {
  orders->SetPropertyValue("MasterSource", Variant(""));
  Edit(*orders, "MasterFields");  // a dialog would be left to the watchdog and fail below
  EXPECT_TRUE(designer.Log.empty());
}

// OK takes the edited text and marks the design modified; an object whose
// restrictions forbid changing its contents keeps its SQL; Cancel changes
// nothing.
TEST_F(DataComponentForms, SqlEditorHonoursRestrictionsAndMarksTheDesignModified) {
  WhenShown<TvrDBSQLEditorForm>([](TvrDBSQLEditorForm& f) {
    EXPECT_EQ(f.Memo->GetLines().Text(), "SELECT id, name FROM customers WHERE id = :id AND city = :city\r\n");
    EXPECT_FALSE(f.SQLBtn->isVisibleTo(&f));
    f.Memo->GetLines().SetText("SELECT id\r\nFROM customers");
    Snapshot(f, "sql-editor");
    f.OkBtn->click();
  });
  Edit(*query, "SQL");
  EXPECT_EQ(query->GetPropertyValue("SQL").AsString(), "SELECT id\r\nFROM customers\r\n");
  EXPECT_EQ(query->GetPropertyValue("SQL.Count").AsInteger(), 2);
  EXPECT_EQ(designer.Log, (std::vector<std::string>{"modified"}));

  query->Restrictions = vrNoContentsEdit;
  WhenShown<TvrDBSQLEditorForm>([](TvrDBSQLEditorForm& f) {
    f.Memo->GetLines().SetText("DELETE FROM customers");
    f.OkBtn->click();
  });
  Edit(*query, "SQL");
  EXPECT_EQ(query->GetPropertyValue("SQL.Count").AsInteger(), 2);
  query->Restrictions = 0;
  WhenShown<TvrDBSQLEditorForm>([](TvrDBSQLEditorForm& f) {
    f.Memo->GetLines().SetText("SELECT 1");
    f.CancelBtn->click();
  });
  Edit(*query, "SQL");
  EXPECT_EQ(query->GetPropertyValue("SQL").AsString(), "SELECT id\r\nFROM customers\r\n");
  EXPECT_EQ(designer.Log.size(), 1u);
}

// The memo's lines go to a file and back as UTF-8; a file that cannot be
// read is reported and the memo is left as it was.
TEST_F(DataComponentForms, SqlEditorLoadsAndSavesFiles) {
  TvrDBSQLEditorForm f;
  f.SetSqlText(Utf8ToCp936("SELECT name AS \"名称\"\r\nFROM customers\r\n"));
  const std::string file = TempPath("query.sql");
  ASSERT_TRUE(f.SaveFile(QString::fromStdString(file)));
  f.Memo->GetLines().Clear();
  ASSERT_TRUE(f.LoadFile(QString::fromStdString(file)));
  EXPECT_EQ(Cp936ToUtf8(f.SqlText()), "SELECT name AS \"名称\"\r\nFROM customers\r\n");
  EXPECT_FALSE(f.LoadFile(QString::fromStdString(file + ".missing")));
  EXPECT_EQ(f.Memo->Line(1).substr(0, 6), "SELECT");
  ASSERT_EQ(asked->Asked.size(), 1u);
  EXPECT_EQ(asked->Asked[0].Kind, "error");
  std::filesystem::remove(file);
}

// The caption names the object; marking a parameter as an expression and
// giving its type and text, and Cancel giving back the old list; OK marks
// the design modified. A name the SQL lost stays a parameter.
TEST_F(DataComponentForms, ParamsEditorMarksExpressionsAndCancelRestores) {
  query->Query().Parameters().ParamByName("city").DataType = ftBlob;  // not among the eleven
  WhenShown<TvrADOParamsForm>([&](TvrADOParamsForm& f) {
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("参数 Query1"));
    EXPECT_EQ(Items(f.ParamsLB), (QStringList{"id", "city"}));
    EXPECT_EQ(f.TypeCB->count(), 11);
    EXPECT_TRUE(f.AssignRB->isChecked());
    EXPECT_FALSE(f.ValueE->isEnabled());
    f.ValueRB->setChecked(true);
    EXPECT_TRUE(f.ValueE->isEnabled());
    f.TypeCB->setCurrentIndex(3);  // Date
    f.ValueButton->click();        // the designer's expression builder
    EXPECT_EQ(f.ValueE->text(), "[Date]");
    f.ParamsLB->setCurrentRow(1);
    EXPECT_EQ(f.TypeCB->currentIndex(), -1);  // Blob has no entry
    f.ParamsLB->setCurrentRow(0);
    EXPECT_TRUE(f.ValueRB->isChecked());
    EXPECT_EQ(f.ValueE->text(), "[Date]");
    Snapshot(f, "params");
    f.Button2->click();  // Cancel
  });
  Edit(*query, "Params");
  EXPECT_FALSE(query->IsParamExpression(0));
  EXPECT_EQ(query->Query().Parameters().Items(0).DataType, ftUnknown);
  EXPECT_EQ(query->ParamExpressions.Count(), 0);
  EXPECT_TRUE(designer.Log.empty());

  WhenShown<TvrADOParamsForm>([&](TvrADOParamsForm& f) {
    f.ValueRB->setChecked(true);
    f.TypeCB->setCurrentIndex(3);
    f.ValueE->setText("[Date]");  // stored when the dialog closes
    f.Button1->click();
  });
  Edit(*query, "Params");
  ASSERT_TRUE(query->IsParamExpression(0));
  EXPECT_EQ(query->GetParamExpression(0), "[Date]");
  EXPECT_EQ(query->Query().Parameters().Items(0).DataType, ftDate);
  EXPECT_EQ(designer.Log, (std::vector<std::string>{"before", "modified"}));
  // In the designer the marked parameter opens with its placeholder, the
  // day 01.01.00.
  query->SetPropertyValue("SQL", Variant("SELECT :id AS d"));
  query->DataSet().Open();
  EXPECT_EQ(query->DataSet().Fields(0)->AsString().substr(0, 10), "2000-01-01");

  // A parameter the SQL no longer names stays; names it gives are added.
  query->Query().Parameters().AddParameter().Name = "old";
  WhenShown<TvrADOParamsForm>([&](TvrADOParamsForm& f) {
    EXPECT_EQ(Items(f.ParamsLB), (QStringList{"id", "old"}));
    f.Button1->click();
  });
  Edit(*query, "Params");
}

// The chooser sets "FILE NAME=" and the chosen file; the builder writes a
// data-link file that the data layer reads back, with the password only
// when saving it is allowed; an open connection is opened again, and one
// that cannot be is reported, the template keeping the new string.
TEST_F(DataComponentForms, DataLinkChooserAndConnectionStringBuilder) {
  const std::string udl = TempPath("sales.udl");
  {
    TvrConnectionStringForm b;
    b.KindCB->setCurrentIndex(0);
    b.DriverE->setText("SQLite3");
    b.DatabaseE->setText(QString::fromStdString(dbFile));
    b.UserE->setText("report");
    b.PasswordE->setText("hunter2");
    EXPECT_EQ(b.PasswordE->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(b.StringE->text().contains("hunter2"));  // shown masked
    EXPECT_TRUE(b.TestConnection());
    EXPECT_FALSE(b.ConnectionString(false).find("hunter2") != AnsiString::npos);
    EXPECT_TRUE(b.ConnectionString(true).find("PWD=hunter2") != AnsiString::npos);
    Snapshot(b, "connection-string");
    // A failed test says why without the password.
    b.DriverE->setText("NoSuchDriver");
    EXPECT_FALSE(b.TestConnection());
    ASSERT_FALSE(asked->Asked.empty());
    EXPECT_EQ(asked->Asked.back().Text.find("hunter2"), AnsiString::npos) << asked->Asked.back().Text;
    b.DriverE->setText("SQLite3");
    // A database file that is not there fails the test, and none is made.
    const std::string missing = TempPath("no-such.db");
    b.DatabaseE->setText(QString::fromStdString(missing));
    EXPECT_FALSE(b.TestConnection());
    EXPECT_FALSE(std::filesystem::exists(missing));
    b.DatabaseE->setText(QString::fromStdString(dbFile));
    ASSERT_TRUE(TvrDataLinkForm::WriteDataLinkFile(udl, b.ConnectionString(b.SavePasswordCB->isChecked())));
  }
  std::ifstream in(udl, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(ReadUdlText(bytes), "Driver=SQLite3;Database=" + dbFile + ";UID=report");

  database->SetPropertyValue("Connected", Variant(true));
  WhenShown<TvrDataLinkForm>([&](TvrDataLinkForm& f) {
    EXPECT_FALSE(database->Connection().Connected());  // closed while choosing
    f.FileE->setText(QString::fromStdString(udl));
    Snapshot(f, "data-link");
    f.OkB->click();
  });
  Edit(*database, "DatabaseName");
  EXPECT_EQ(database->GetPropertyValue("DatabaseName").AsString(), "FILE NAME=" + udl);
  EXPECT_TRUE(database->Connection().Connected());

  std::vector<AnsiString> errors;
  Engine().ReportErrorHook = [&](const AnsiString&, const AnsiString& message, const AnsiString&, int) {
    errors.push_back(message);
  };
  WhenShown<TvrDataLinkForm>([&](TvrDataLinkForm& f) {
    f.FileE->setText(QString::fromStdString(udl + ".missing"));
    f.OkB->click();
  });
  Edit(*database, "DatabaseName");
  EXPECT_EQ(database->GetPropertyValue("DatabaseName").AsString(), "FILE NAME=" + udl + ".missing");
  EXPECT_FALSE(database->Connection().Connected());
  EXPECT_EQ(errors.size(), 1u);

  // Cancel changes nothing.
  WhenShown<TvrDataLinkForm>([&](TvrDataLinkForm& f) {
    f.FileE->setText("other.udl");
    f.CancelB->click();
  });
  Edit(*database, "DatabaseName");
  EXPECT_EQ(database->GetPropertyValue("DatabaseName").AsString(), "FILE NAME=" + udl + ".missing");
  std::filesystem::remove(udl);
}

}  // namespace
}  // namespace vr

// The connection editor, its catalogue selection and its connection-string
// builder through their real widgets and the real ODBC drivers: strings
// built for the SQLite driver (over the sample database) and for
// PostgreSQL (the test server of scripts/postgres-test-server, named by
// VESSA_TEST_PG) connect; PostgreSQL's catalogues are listed with the
// default always kept; a data-link file of the data-link folder shows bare
// and is written back in full, and the data layer opens it; editing the
// string clears the catalogues; the OK rules. The user's config folder is
// the test's own. Modal runs are answered as soon as the dialog is up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "designer-app/TConnEditForm.h"
#include "designer-app/TConnStringBuilder.h"
#include "designer-app/TFSelectCataLog.h"
#include "designer-app/tests/ScriptedUiCase.h"
#include "hosts/forms/tests/TestMainWindow.h"
#include "engine/TOstraLocalize.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/OdbcDirectory.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"
#include "platform/ui/tests/LeftOpenGuard.h"
#include "platform/ui/tests/TestApplication.h"

using namespace vr;
namespace fs = std::filesystem;

namespace {

void EnsureApp() {
  vr::testing::EnsureTestApplication("connection-editor-tests");
}

// Runs answer on the modal dialog of class F once it is up; a dialog still
// open a few seconds later is closed, so no test waits on a window.
template <class F>
void WhenShown(std::function<void(F&)> answer) {
  QTimer::singleShot(0, [answer] {
    auto* form = dynamic_cast<F*>(QApplication::activeModalWidget());
    if (!form) {
      ADD_FAILURE() << "the expected dialog is not up";
      if (auto* other = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
      return;
    }
    vr::testing::RejectIfLeftOpen(form, 8000);
    answer(*form);
  });
}

void Snapshot(QWidget& w, const char* name) {
  const fs::path folder = fs::path(VESSA_BINARY_DIR) / "designer-app" / "shots";
  fs::create_directories(folder);
  w.show();
  QApplication::processEvents();
  EXPECT_TRUE(w.grab().save(QString::fromStdString((folder / (std::string(name) + ".png")).string()), "PNG"));
}

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Whether a connection string opens and answers a query.
void ExpectConnects(const AnsiString& text, const char* query) {
  TADOConnection connection;
  connection.SetConnectionString(text);
  ASSERT_NO_THROW(connection.Open()) << MaskConnectionString(text);
  TADOQuery q;
  q.SetConnection(&connection);
  q.SetSQL(query);
  ASSERT_NO_THROW(q.Open());
  EXPECT_FALSE(q.Eof());
  q.Close();
  connection.Close();
}

// The PostgreSQL test server's string; a test without it says so.
std::string Postgres() {
  const char* cs = std::getenv("VESSA_TEST_PG");
  return cs ? cs : "";
}
#define REQUIRE_POSTGRES()                                                                                   \
  if (Postgres().empty()) {                                                                                  \
    if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")                                 \
      FAIL() << "VESSA_TEST_PG is not set under CI";                                                          \
    GTEST_SKIP() << "VESSA_TEST_PG is not set: start scripts/postgres-test-server to run the PostgreSQL case"; \
  }

class ConnectionEditor : public vr::testing::ScriptedUiCase {
 protected:
  ConnectionEditor() : ScriptedUiCase("/tmp/vessa-conn-editor-XXXXXX") {}
  void SetUp() override {
    EnsureApp();
    ScriptedUiCase::SetUp();
  }
  fs::path LinkFolder() const { return fs::path(Root) / "VessaReports" / "DataLinks"; }
  void WriteUdl(const fs::path& file, const AnsiString& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << WriteUdlText(text);
  }
  static AnsiString SqliteString() { return AnsiString("Driver=SQLite3;Database=") + VESSA_SAMPLE_DB; }
};

// ---- the builder ----

TEST_F(ConnectionEditor, TheBuilderListsTheInstalledDriversAndItsSqliteStringConnects) {
  TConnStringBuilder builder;
  const std::vector<AnsiString> drivers = OdbcDriverNames();
  ASSERT_NE(std::find(drivers.begin(), drivers.end(), "SQLite3"), drivers.end());
  EXPECT_EQ(builder.DriverCB->count(), static_cast<int>(drivers.size()));
  builder.DriverCB->setCurrentText("SQLite3");
  builder.DatabaseE->setText(VESSA_SAMPLE_DB);
  const AnsiString text = builder.ConnectionString();
  EXPECT_EQ(text, SqliteString());
  EXPECT_TRUE(builder.TestConnection());
  ASSERT_EQ(Ui->Asked.size(), 1u);
  EXPECT_EQ(Ui->Asked[0].Text, LoadLocaleStr(56156));
  ExpectConnects(text, "select count(*) from customers");
  // A database that is not there fails the test with the driver's reason.
  builder.DatabaseE->setText("/nonexistent/folder/x.db");
  EXPECT_FALSE(builder.TestConnection());
  EXPECT_EQ(Ui->Asked.back().Flags, MB_OK | MB_ICONERROR);
  Snapshot(builder, "connection-string-builder");
}

// A mistyped SQLite file in a folder that exists: the builder's test and
// the editor's catalogue button both say it is not there, and neither
// makes an empty database of that name.
TEST_F(ConnectionEditor, AMistypedSqliteFileFailsTheTestAndTheCataloguesAndIsNotMade) {
  const fs::path missing = fs::path(Root) / "sales-mistyped.db";
  TConnStringBuilder builder;
  builder.DriverCB->setCurrentText("SQLite3");
  builder.DatabaseE->setText(QString::fromStdString(missing.string()));
  EXPECT_FALSE(builder.TestConnection());
  ASSERT_EQ(Ui->Asked.size(), 1u);
  EXPECT_EQ(Ui->Asked[0].Flags, MB_OK | MB_ICONERROR);
  EXPECT_NE(Ui->Asked[0].Text.find("does not exist"), std::string::npos) << Ui->Asked[0].Text;
  EXPECT_FALSE(fs::exists(missing));

  TConnEditForm editor(false);
  editor.StringEdit->setText(QString::fromStdString("Driver=SQLite3;Database=" + missing.string()));
  editor.CatalogButton->click();
  ASSERT_EQ(Ui->Asked.size(), 2u);
  EXPECT_EQ(Ui->Asked[1].Kind, "error");
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(ConnectionEditor, TheBuilderReadsAStringIntoItsFieldsAndKeepsOtherKeys) {
  TConnStringBuilder builder;
  builder.SetConnectionString("Driver={PostgreSQL Unicode};Server=db.local;Port=5433;Database=sales;UID=ann;"
                              "PWD={se;cret};BoolsAsChar=0");
  EXPECT_EQ(builder.KindCB->currentIndex(), 0);
  EXPECT_EQ(builder.DriverCB->currentText(), "PostgreSQL Unicode");
  EXPECT_EQ(builder.ServerE->text(), "db.local");
  EXPECT_EQ(builder.PortE->text(), "5433");
  EXPECT_EQ(builder.DatabaseE->text(), "sales");
  EXPECT_EQ(builder.UserE->text(), "ann");
  EXPECT_EQ(builder.PasswordE->text(), "se;cret");
  // The key without a field comes after the builder's own.
  EXPECT_EQ(builder.ConnectionString(),
            "Driver=PostgreSQL Unicode;Server=db.local;Port=5433;Database=sales;UID=ann;PWD={se;cret};BoolsAsChar=0");
  EXPECT_FALSE(builder.StringE->text().contains("se;cret"));  // shown masked
  // A data source.
  builder.SetConnectionString("DSN=Sales;UID=bob;PWD={a;b}");
  EXPECT_EQ(builder.KindCB->currentIndex(), 1);
  EXPECT_EQ(builder.DriverCB->currentText(), "Sales");
  EXPECT_EQ(builder.PasswordE->text(), "a;b");
  EXPECT_EQ(builder.ConnectionString(), "DSN=Sales;UID=bob;PWD={a;b}");
}

TEST_F(ConnectionEditor, AStringBuiltForPostgresqlConnects) {
  REQUIRE_POSTGRES();
  const std::vector<TConnectionItem> given = ParseConnectionString(Postgres());
  TConnStringBuilder builder;
  builder.DriverCB->setCurrentText(ToQString(ConnectionValue(given, "Driver")));
  builder.ServerE->setText(ToQString(ConnectionValue(given, "Server")));
  builder.PortE->setText(ToQString(ConnectionValue(given, "Port")));
  builder.DatabaseE->setText(ToQString(ConnectionValue(given, "Database")));
  builder.UserE->setText(ToQString(ConnectionValue(given, "UID")));
  builder.PasswordE->setText(ToQString(ConnectionValue(given, "PWD")));
  EXPECT_TRUE(builder.TestConnection());
  ExpectConnects(builder.ConnectionString(), "select 1");
  // Through the editor's build button, starting from the stored string.
  TConnEditForm editor(false);
  editor.StringEdit->setText(ToQString(Postgres()));
  WhenShown<TConnStringBuilder>([](TConnStringBuilder& b) { b.OkB->click(); });
  editor.BuildConnectionString = [&](AnsiString& text) { return TConnStringBuilder::Execute(text, &editor); };
  editor.BuildButton->click();
  ExpectConnects(editor.ChosenConnectionString(), "select 1");
}

// ---- the catalogues ----

TEST_F(ConnectionEditor, CatalogueNamesThatAreFilePathsAreSkipped) {
  struct {
    const char* Name;
    bool Path;
  } cases[] = {{"sales", false}, {"C:\\data\\sales.mdb", true}, {"/var/db/sales.db", true},
               {"main", false},  {"a:\\", true},                  {"dbo.x", false}};
  for (const auto& c : cases) EXPECT_EQ(IsCatalogFilePath(c.Name), c.Path) << c.Name;
  TFSelectCataLog dialog;
  dialog.Fill({"/var/db/sales.db", "sales", "C:\\x.mdb", "archive", "hr"}, "archive", "hr;gone");
  ASSERT_EQ(dialog.CheckListBox1->count(), 3);
  EXPECT_EQ(dialog.CheckListBox1->item(0)->text(), "sales");
  EXPECT_EQ(dialog.DefaultIndex, 1);
  // The default and the names chosen before are ticked; a name the server
  // no longer has is gone.
  EXPECT_EQ(dialog.TickedNames(), "archive;hr");
  dialog.ListDblClick(dialog.CheckListBox1->item(1));  // the default, unticked
  dialog.ListDblClick(dialog.CheckListBox1->item(0));
  EXPECT_EQ(dialog.TickedNames(), "sales;archive;hr");
}

TEST_F(ConnectionEditor, PostgresCataloguesAreListedAndTheDefaultIsAlwaysKept) {
  REQUIRE_POSTGRES();
  // What the server reports for the connection (its driver names the
  // database it is connected to), in rowset order.
  std::vector<AnsiString> reported;
  {
    TADOConnection connection;
    connection.SetConnectionString(Postgres());
    connection.Open();
    reported = CatalogNames(connection);
    EXPECT_EQ(CurrentCatalog(connection), "postgres");
  }
  ASSERT_NE(std::find(reported.begin(), reported.end(), "postgres"), reported.end());
  AnsiString chosen = "gone";  // a name the server does not report is dropped
  WhenShown<TFSelectCataLog>([&](TFSelectCataLog& d) {
    ASSERT_EQ(d.CheckListBox1->count(), static_cast<int>(reported.size()));
    for (int i = 0; i < d.CheckListBox1->count(); ++i)
      EXPECT_EQ(d.CheckListBox1->item(i)->text(), ToQString(reported[size_t(i)]));
    ASSERT_GE(d.DefaultIndex, 0);
    EXPECT_EQ(d.CheckListBox1->item(d.DefaultIndex)->text(), "postgres");
    EXPECT_EQ(d.CheckListBox1->item(d.DefaultIndex)->checkState(), Qt::Checked);
    Snapshot(d, "catalogues-postgresql");
    d.ListDblClick(d.CheckListBox1->item(d.DefaultIndex));  // untick the default
    EXPECT_EQ(d.CheckListBox1->item(d.DefaultIndex)->checkState(), Qt::Unchecked);
    d.OkButton->click();
  });
  ASSERT_TRUE(SelectCatalogs(Postgres(), chosen));
  EXPECT_EQ(chosen, "postgres");
  // Cancel leaves the names as they were.
  WhenShown<TFSelectCataLog>([](TFSelectCataLog& d) { d.CancelButton->click(); });
  AnsiString kept = "a;b";
  EXPECT_FALSE(SelectCatalogs(Postgres(), kept));
  EXPECT_EQ(kept, "a;b");
}

TEST_F(ConnectionEditor, TheCatalogueButtonOfAStringThatDoesNotOpenShowsWhyAndKeepsTheEditor) {
  TConnEditForm editor(false);
  editor.StringEdit->setText("Driver=SQLite3;Database=/nonexistent/folder/x.db");
  editor.CatalogEdit->setText("kept");
  editor.CatalogButton->click();
  ASSERT_EQ(Ui->Asked.size(), 1u);
  EXPECT_EQ(Ui->Asked[0].Kind, "error");
  EXPECT_EQ(editor.CatalogEdit->text(), "kept");
}

// ---- the data-link files ----

TEST_F(ConnectionEditor, ADataLinkFileOfTheFolderShowsBareAndIsWrittenBackInFull) {
  WriteUdl(LinkFolder() / "b.udl", SqliteString());
  WriteUdl(LinkFolder() / "a.udl", SqliteString());
  std::ofstream(LinkFolder() / "notes.txt") << "x";
  const AnsiString folder = DataLinkFolder();
  EXPECT_EQ(folder, (LinkFolder()).string());
  struct {
    AnsiString Stored;
    QString Shown;
    AnsiString Written;
  } cases[] = {
      {"FILE NAME=" + folder + "/a.udl", "a.udl", "FILE NAME=" + folder + "/a.udl"},
      {"FILE NAME=" + folder + "\\a.udl", "a.udl", "FILE NAME=" + folder + "/a.udl"},
      {"FILE NAME=/elsewhere/c.udl", "/elsewhere/c.udl", "FILE NAME=/elsewhere/c.udl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    TDataBaseXmlInfo info;
    info.DataBaseName = "sales";
    info.DisplayName = "Sales";
    info.ConnectionStr = c.Stored;
    info.DefDataBase = "main";
    WhenShown<TConnEditForm>([&](TConnEditForm& e) {
      EXPECT_TRUE(e.FileRadio->isChecked());
      EXPECT_TRUE(e.FileCombo->isEnabled());
      EXPECT_FALSE(e.StringEdit->isEnabled());
      EXPECT_EQ(e.FileCombo->currentText(), c.Shown);
      ASSERT_EQ(e.FileCombo->count(), 2);  // the folder's .udl files, sorted
      EXPECT_EQ(e.FileCombo->itemText(0), "a.udl");
      EXPECT_EQ(e.FileCombo->itemText(1), "b.udl");
      e.OkButton->click();
    });
    ASSERT_TRUE(EditConnection(info, false));
    EXPECT_EQ(info.ConnectionStr, c.Written);
    EXPECT_EQ(info.DefDataBase, "main");
  }
  // The string written opens the database the file names.
  ExpectConnects("FILE NAME=" + folder + "/a.udl", "select count(*) from orders");
}

TEST_F(ConnectionEditor, ChoosingAFileOrTypingANameGivesTheFullString) {
  WriteUdl(LinkFolder() / "a.udl", SqliteString());
  TConnEditForm editor(false);
  editor.FileRadio->click();
  EXPECT_TRUE(editor.FileCombo->isEnabled());
  EXPECT_FALSE(editor.BuildButton->isEnabled());
  EXPECT_EQ(editor.ChosenConnectionString(), "");  // no file: no string
  editor.ChooseDataLinkFile = [&](AnsiString& file) {
    file = DataLinkFolder() + "/a.udl";
    return true;
  };
  editor.BrowseButton->click();
  EXPECT_EQ(editor.FileCombo->currentText(), "a.udl");
  EXPECT_EQ(editor.ChosenConnectionString(), "FILE NAME=" + DataLinkFolder() + "/a.udl");
  EXPECT_EQ(editor.CatalogConnectionString(), editor.ChosenConnectionString());
  // A name typed alone is a file of the folder; one with a path stays as typed.
  editor.FileCombo->setCurrentText("typed.udl");
  EXPECT_EQ(editor.ChosenConnectionString(), "FILE NAME=" + DataLinkFolder() + "/typed.udl");
  editor.FileCombo->setCurrentText("/srv/links/x.udl");
  EXPECT_EQ(editor.ChosenConnectionString(), "FILE NAME=/srv/links/x.udl");
  editor.StringRadio->click();
  EXPECT_FALSE(editor.FileCombo->isEnabled());
  EXPECT_TRUE(editor.StringEdit->isEnabled());
}

// ---- the fields ----

TEST_F(ConnectionEditor, EditingTheStringClearsTheCatalogues) {
  TConnEditForm editor(false);
  TDataBaseXmlInfo info;
  info.DataBaseName = "sales";
  info.DisplayName = "Sales";
  info.ConnectionStr = SqliteString();
  info.CataLogNames = "main;archive";
  editor.ShowInfo(info);
  EXPECT_EQ(editor.CatalogEdit->text(), "main;archive");  // showing is no edit
  EXPECT_TRUE(editor.StringRadio->isChecked());
  EXPECT_EQ(editor.StringEdit->text(), ToQString(SqliteString()));
  editor.StringEdit->setText(editor.StringEdit->text() + ";Timeout=1000");
  EXPECT_EQ(editor.CatalogEdit->text(), "");
  // The builder's result is an edit too.
  editor.CatalogEdit->setText("main");
  editor.BuildConnectionString = [](AnsiString& text) {
    text = "Driver=SQLite3;Database=/tmp/other.db";
    return true;
  };
  editor.BuildButton->click();
  EXPECT_EQ(editor.CatalogEdit->text(), "");
  TDataBaseXmlInfo back = info;
  editor.ReadInfo(back);
  EXPECT_EQ(back.ConnectionStr, "Driver=SQLite3;Database=/tmp/other.db");
  EXPECT_EQ(back.CataLogNames, "");
  // So does another data-link file; showing a file does not.
  info.ConnectionStr = "FILE NAME=/srv/links/a.udl";
  editor.ShowInfo(info);
  EXPECT_EQ(editor.CatalogEdit->text(), "main;archive");
  editor.FileCombo->setCurrentText("/srv/links/b.udl");
  EXPECT_EQ(editor.CatalogEdit->text(), "");
}

// The editor's build button with the builder up: the SQLite string it
// builds is the one OK stores, and it opens the sample database.
TEST_F(ConnectionEditor, TheEditorStoresTheBuiltSqliteStringAndItConnects) {
  TDataBaseXmlInfo info;
  WhenShown<TConnEditForm>([&](TConnEditForm& e) {
    e.NameEdit->setText("sales");
    e.DisplayEdit->setText(U("销售"));
    WhenShown<TConnStringBuilder>([](TConnStringBuilder& b) {
      b.KindCB->setCurrentIndex(0);
      b.DriverCB->setCurrentText("SQLite3");
      b.DatabaseE->setText(VESSA_SAMPLE_DB);
      b.OkB->click();
    });
    e.BuildButton->click();
    e.OkButton->click();
  });
  ASSERT_TRUE(EditConnection(info, false, [](const AnsiString&) { return false; }));
  EXPECT_EQ(info.DataBaseName, "sales");
  EXPECT_EQ(Cp936ToUtf8(info.DisplayName), "销售");
  EXPECT_EQ(info.ConnectionStr, SqliteString());
  ExpectConnects(info.ConnectionStr, "select count(*) from order_lines");
}

TEST_F(ConnectionEditor, OkNeedsTheFieldsAndRefusesANewNameTheListHas) {
  char tmpl[] = "/tmp/vessa-conn-window-XXXXXX";
  const fs::path folder = ::mkdtemp(tmpl);
  vr::testing::TTestMainWindow window(folder);
  auto exists = [](const AnsiString& name) { return SameText(name, "Sales"); };
  struct {
    const char* Name;
    const char* Display;
    bool Editing;
    const char* Outcome;  // "ok", "fields" or "exists"
  } cases[] = {
      {"", "d", false, "fields"},   {"n", "", false, "fields"},   {"SALES", "d", false, "exists"},
      {"other", "d", false, "ok"},  {"Sales", "d", true, "ok"},   {"Sales", "", true, "fields"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Ui->Asked.clear();
    window.Errors.clear();
    TConnEditForm editor(false);
    editor.ConnectionExists = exists;
    editor.MainWindow = &window;
    TDataBaseXmlInfo info;
    if (c.Editing) info.DataBaseName = c.Name;
    editor.ShowInfo(info);
    EXPECT_EQ(editor.NameEdit->isReadOnly(), c.Editing);
    EXPECT_EQ(editor.windowTitle(), c.Editing ? U("修改数据库连接") : U("新增数据库连接"));
    editor.NameEdit->setText(c.Name);
    editor.DisplayEdit->setText(c.Display);
    editor.OkClick();
    const std::string outcome = editor.result() == QDialog::Accepted ? "ok"
                                : !window.Errors.empty()              ? "exists"
                                : !Ui->Asked.empty()                  ? "fields"
                                                                      : "none";
    EXPECT_EQ(outcome, c.Outcome);
    if (outcome == "fields") {
      EXPECT_EQ(Ui->Asked[0].Text, LoadLocaleStr(kFillEveryFieldText));
    }
    if (outcome == "exists") {
      EXPECT_EQ(window.Errors, std::vector<std::string>{"数据库连接已经存在: 数据库连接已经存在，请输入其他名称"});
    }
  }
  fs::remove_all(folder);
}

TEST_F(ConnectionEditor, ServerModeAsksForTheAddressAndHidesTheNameOfAnExistingConnection) {
  TDataBaseXmlInfo info;
  info.DataBaseName = "sales";
  info.DisplayName = "Sales";
  info.ConnectionStr = SqliteString();
  info.DataBaseServer.ServerURL = "http://old";
  info.DataBaseServer.UserName = "u";
  info.DataBaseServer.Password = "p";
  WhenShown<TConnEditForm>([&](TConnEditForm& e) {
    EXPECT_TRUE(e.ServerGroup->isVisible());
    EXPECT_FALSE(e.NameEdit->isVisible());
    EXPECT_TRUE(e.DisplayEdit->isReadOnly());
    EXPECT_EQ(e.ServerEdit->text(), "http://old");
    Snapshot(e, "connection-editor-server");
    e.ServerEdit->clear();
    e.OkClick();
    EXPECT_TRUE(e.isVisible());  // the address is needed
    e.ServerEdit->setText("http://reports.local/");
    e.OkClick();
  });
  ASSERT_TRUE(EditConnection(info, true));
  EXPECT_EQ(info.DataBaseServer.ServerURL, "http://reports.local/");
  EXPECT_EQ(info.DataBaseServer.UserName, "u");
  EXPECT_EQ(info.DataBaseServer.Password, "p");
  EXPECT_EQ(info.DataBaseName, "sales");
  // Outside server mode the group is not there and a new connection gets
  // the focus in its name field.
  TDataBaseXmlInfo fresh;
  WhenShown<TConnEditForm>([&](TConnEditForm& e) {
    EXPECT_FALSE(e.ServerGroup->isVisible());
    EXPECT_EQ(e.focusWidget(), e.NameEdit);
    EXPECT_FALSE(e.LinkCheck->isEnabled());
    e.StringEdit->setText(ToQString(SqliteString()));
    Snapshot(e, "connection-editor-new");
    e.CancelButton->click();
  });
  EXPECT_FALSE(EditConnection(fresh, false));
  EXPECT_TRUE(fresh.ConnectionStr.empty());
}

TEST_F(ConnectionEditor, TheFileModePicture) {
  WriteUdl(LinkFolder() / "sales.udl", SqliteString());
  TConnEditForm editor(false);
  TDataBaseXmlInfo info;
  info.DataBaseName = "sales";
  info.DisplayName = Utf8ToCp936("销售库");
  info.ConnectionStr = "FILE NAME=" + DataLinkFolder() + "/sales.udl";
  info.CataLogNames = "main";
  editor.ShowInfo(info);
  Snapshot(editor, "connection-editor-file");
  EXPECT_EQ(editor.DisplayEdit->text(), U("销售库"));
}

}  // namespace

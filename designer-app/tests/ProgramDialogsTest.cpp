// The designer program's small dialogs through their real widgets: the
// new-project dialog's OK rule and name check, the about window's texts and
// links, and the parameter-value dialog over a real project document (its
// rows, defaults, skip rule and write-back) with the registry in a folder
// of its own. Modal runs are answered by a timer on the dialog itself, so
// no test waits on a window. The main window's two parameter requests
// open the dialog over the window's own project. VESSA_DESIGNER_SNAPSHOTS names a folder for
// pictures of each dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include "designer-app/TOstraVessaDesignerGlobals.h"
#include "designer-app/TVessaDllLoader.h"
#include "designer-app/TVessaFormVarGlobals.h"
#include "designer-app/TfOstraReportProForm.h"
#include "designer-app/TfNewProject.h"
#include "designer-app/TfWriteParamValue.h"
#include "designer-app/TfrmAbout.h"
#include "designer-app/tests/ScriptedUiCase.h"
#include "engine/TOstraLocalize.h"
#include "foundation/ProjectRecords.h"
#include "hosts/TReportsBase.h"
#include "platform/data/TParameters.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"
#include "platform/ui/tests/TestApplication.h"

using namespace vr;
namespace fs = std::filesystem;

namespace {

void EnsureApp() {
  vr::testing::EnsureTestApplication("program-dialogs-tests");
}

// The project document as the designer holds it, without a report host.
class TDesignProject : public TReportsBase {
 public:
  TOstraReportBase* GetReportHost() override { return nullptr; }
};

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Does nothing unless the environment variable is set. The result of save is ignored, so a folder
// that does not exist gives no picture and no failure.
void Snapshot(QWidget& w, const char* name) {
  if (const char* folder = std::getenv("VESSA_DESIGNER_SNAPSHOTS")) {
    w.adjustSize();
    w.grab().save(QString("%1/%2.png").arg(folder, name));
  }
}

// A temporary folder that is also the user's config folder (the registry),
// and a scripted user-interface service.
class ProgramDialogs : public vr::testing::ScriptedUiCase {
 protected:
  ProgramDialogs() : ScriptedUiCase("/tmp/vessa-program-dialogs-XXXXXX") {}
  void SetUp() override {
    // Qt widgets cannot be constructed before the application object exists, so this comes first
    // in every test of the fixture.
    EnsureApp();
    ScriptedUiCase::SetUp();
  }
};

// ---- the new-project dialog ----

TEST_F(ProgramDialogs, NewProjectClosesOnlyWhenAllFilledAndTheNameIsOneFolder) {
  // An empty field is reported with the fill-in message, a bad name with the other one. The name
  // test is about characters, not about where the path would lead: "x..y" is refused for the two
  // dots inside it, and "C:Demo" for its colon.
  struct {
    const char* Name;
    const char* Folder;
    const char* Description;
    int Message;  // 0: accepted
  } cases[] = {
      {"Demo", "/data/projects", "演示", 0},
      {"销售报表", "/data/projects", "说明", 0},
      {"", "/data/projects", "d", kFillEveryFieldText},
      {"Demo", "", "d", kFillEveryFieldText},
      {"Demo", "/data/projects", "", kFillEveryFieldText},
      {"a/b", "/data/projects", "d", kInvalidNameText},
      {"a\\b", "/data/projects", "d", kInvalidNameText},
      {"..", "/data/projects", "d", kInvalidNameText},
      {"x..y", "/data/projects", "d", kInvalidNameText},
      {"C:Demo", "/data/projects", "d", kInvalidNameText},
      {"/etc", "/data/projects", "d", kInvalidNameText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The scripted service lives for the whole test, so its record is emptied per case; otherwise
    // the size check below would count the messages of earlier rows.
    Ui->Asked.clear();
    TfNewProject form;
    form.Edit1->setText(U(c.Name));
    form.Edit2->setText(U(c.Folder));
    form.Edit3->setText(U(c.Description));
    // The dialog is not run modally here. Clicking OK on a form that was never shown still runs
    // its rule, and result() stays at its initial rejected value unless the form accepts.
    form.OkButton->click();
    if (c.Message == 0) {
      EXPECT_EQ(form.result(), QDialog::Accepted);
      EXPECT_TRUE(Ui->Asked.empty());
      EXPECT_EQ(form.Edit2->text(), U(c.Folder) + "/");
    } else {
      EXPECT_NE(form.result(), QDialog::Accepted);
      ASSERT_EQ(Ui->Asked.size(), 1u);
      EXPECT_EQ(Ui->Asked[0].Text, LoadLocaleStr(c.Message));
      EXPECT_EQ(Ui->Asked[0].Flags, MB_OK | MB_ICONWARNING);
      EXPECT_EQ(form.Edit2->text(), U(c.Folder));  // nothing appended while open
    }
  }
}

TEST_F(ProgramDialogs, NewProjectNameWithNulOrControlCharacterIsRefused) {
  // The zero character is joined on as a QChar because a plain C string literal would end there
  // and leave just "Demo", which is a valid name.
  for (QString name : {QString("Demo") + QChar(0) + "x", QString("De\tmo"), QString("Demo\n")}) {
    Ui->Asked.clear();
    TfNewProject form;
    form.Edit1->setText(name);
    form.Edit2->setText("/data");
    form.Edit3->setText("d");
    form.OkButton->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    ASSERT_EQ(Ui->Asked.size(), 1u);
    EXPECT_EQ(Ui->Asked[0].Text, LoadLocaleStr(kInvalidNameText));
  }
  // A plug-in's reply goes through the same test.
  EXPECT_TRUE(ProjectNameAllowed("Demo"));
  // The explicit length of 5 keeps the zero byte inside the string; without it the text would stop
  // after "De" and be allowed.
  EXPECT_FALSE(ProjectNameAllowed(AnsiString("De\0mo", 5)));
  EXPECT_FALSE(ProjectNameAllowed("../Demo"));
}

TEST_F(ProgramDialogs, NewProjectFolderComesFromTheBrowserAndAlwaysGetsADelimiter) {
  TfNewProject form;
  // The user cannot type into the folder field, so the browser button is the way to fill it.
  // setText from code works all the same, which is how these tests set it directly.
  EXPECT_TRUE(form.Edit2->isReadOnly());
  EXPECT_FALSE(form.Edit2->isEnabled());
  form.Edit2->setText("/old");
  // The reply has to be queued before the click, because the click asks for the folder and takes
  // the answer before it returns. A cancelled browser leaves the old folder in place.
  Ui->Answers.push_back({IDCANCEL, ""});
  form.Button1->click();
  EXPECT_EQ(form.Edit2->text(), "/old");
  ASSERT_EQ(Ui->Asked.size(), 1u);
  EXPECT_EQ(Ui->Asked[0].Kind, "folder");
  EXPECT_EQ(Ui->Asked[0].Caption, Utf8ToCp936("选择项目路径"));
  EXPECT_EQ(Ui->Asked[0].Text, "/old");  // the browser starts at the folder shown
  const std::string chosen = Root + "/目录 一";
  // The service speaks code page 936 while the field holds Unicode, so a folder with Chinese
  // characters and a blank checks the conversion on the way back.
  Ui->Answers.push_back({IDOK, Utf8ToCp936(chosen)});
  form.Button1->click();
  EXPECT_EQ(form.Edit2->text(), QString::fromStdString(chosen));
  // A root already ends with a delimiter and gets a second one.
  form.Edit2->setText("/");
  form.Edit1->setText("Demo");
  form.Edit3->setText("d");
  form.OkButton->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // The delimiter is appended without looking at the last character: "/" becomes "//", just as
  // "/data/projects" becomes "/data/projects/" in the table above.
  EXPECT_EQ(form.Edit2->text(), "//");
  Snapshot(form, "new-project");
}

// The dialog's fields make a project on disk that the document opens.
TEST_F(ProgramDialogs, NewProjectFieldsMakeTheProjectFiles) {
  TfNewProject form;
  form.Edit1->setText(U("销售"));
  form.Edit2->setText(QString::fromStdString(Root));
  form.Edit3->setText(U("销售报表项目"));
  form.OkButton->click();
  ASSERT_EQ(form.result(), QDialog::Accepted);
  TDesignProject project;
  // Root has no delimiter at its end, but accepting the dialog added one to Edit2, so the folder
  // is passed on as Root plus "/". The call returns the project file's name, which must be in
  // CurrProjectName before OpenProject reads it.
  project.CurrProjectName = TProjectDocument::CreateProjectFiles(FromQString(form.Edit2->text()),
                                                                 FromQString(form.Edit1->text()),
                                                                 FromQString(form.Edit3->text()));
  EXPECT_TRUE(fs::is_directory(fs::u8path(Root + "/销售/reports/datastructure")));
  EXPECT_TRUE(fs::is_regular_file(fs::u8path(Root + "/销售/销售.ldr")));
  project.OpenProject();
  EXPECT_TRUE(project.XmlParamsRoot);
}

// ---- the about window ----

TEST_F(ProgramDialogs, AboutNamesTitleVersionAndOpensTheAddressItShows) {
  TfrmAbout form("T");
  EXPECT_EQ(form.windowTitle(), U("关于 T..."));
  EXPECT_EQ(form.VersionLabel->text(), U("版本 2.1.9.0"));
  EXPECT_EQ(form.TitleLabel->text(), "T");
  std::vector<QString> opened;
  // Replacing the handler records the addresses and keeps the test from starting a browser.
  form.OpenUrl = [&](const QString& address) { opened.push_back(address); };
  form.show();
  for (QLabel* link : {form.Link1Label, form.Link2Label}) {
    const QPointF at(2, 2);
    // A full click is sent, press then release, each with the button state Qt would report: the
    // left button is down during the press and no longer down at the release. sendEvent delivers
    // at once, so the addresses are recorded before the checks.
    QMouseEvent press(QEvent::MouseButtonPress, at, link->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, link->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(link, &press);
    QApplication::sendEvent(link, &release);
  }
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], ToQString(LoadLocaleStr(kAboutLink1Text)));
  EXPECT_EQ(opened[1], ToQString(LoadLocaleStr(kAboutLink2Text)));
  EXPECT_TRUE(opened[0].startsWith("https://"));
  Snapshot(form, "about");
}

TEST_F(ProgramDialogs, AboutFreesItselfWhenClosed) {
  QPointer<TfrmAbout> seen;
  QString title;
  QWidget owner;
  // Queued before ShowAbout because that call runs the event loop that fires it. If no about
  // window is found under the owner, the title stays empty and the check after the call fails.
  QTimer::singleShot(0, &owner, [&] {
    seen = owner.findChild<TfrmAbout*>();
    if (!seen) return;
    title = seen->windowTitle();
    seen->OkButton->click();
  });
  ShowAbout(&owner, "Vessa");
  EXPECT_EQ(title, U("关于 Vessa..."));
  // An object released with deleteLater goes when its deferred-delete event is handled, and no
  // event loop is running at this point. Handling those events here lets the QPointer turn null
  // before it is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(seen.isNull());
  EXPECT_FALSE(owner.findChild<TfrmAbout*>());
}

// ---- the parameter-value dialog ----

class WriteParamValue : public ProgramDialogs {
 protected:
  void SetUp() override {
    ProgramDialogs::SetUp();
    Project = NewProject("Demo");
  }
  std::unique_ptr<TDesignProject> NewProject(const char* name) {
    auto project = std::make_unique<TDesignProject>();
    project->CurrProjectName = TProjectDocument::CreateProjectFiles(Root, name, name);
    project->OpenProject();
    return project;
  }
  // The value is stored as code page 936 text whatever the declared type, so "42" for an integer
  // is still a string in the project. An empty string stands for a parameter that has no value
  // yet. Names are passed through unconverted, so keep them plain ASCII.
  void Declare(const char* name, const char* display, uint8_t type, const char* value) {
    TXmlParamInfo info;
    info.Name = name;
    info.DisplayName = Utf8ToCp936(display);
    info.Type = type;
    info.Value = Variant(AnsiString(Utf8ToCp936(value)));
    Project->AddParamNode(info);
  }
  // Reads the project document rather than the dialog, so it shows what was really written back.
  AnsiString Value(const char* name) { return Project->GetParamValue(name).AsString(); }
  static TStringList Names(std::initializer_list<const char*> names) {
    TStringList list;
    for (const char* n : names) list.Add(n);
    return list;
  }
  // Answers the next modal run: records its rows, types into the value
  // column (row, text) and presses OK.
  void AnswerWith(TfWriteParamValue& form, std::vector<std::pair<int, QString>> typed = {}) {
    // Call this before the dialog is shown: the zero timer fires inside the modal loop. With the
    // form as its context, the timer is dropped if the form is destroyed first, so an answer that
    // is not needed cannot reach a later dialog. The typed texts are copied because the argument
    // is gone by then.
    QTimer::singleShot(0, &form, [this, &form, typed] {
      ShownRows.clear();
      // The rows are recorded before anything is typed, so ShownRows holds the values the dialog
      // offered, not the answers. A typed entry must name an existing row, since its item is used
      // without a null check.
      for (int r = 0; r < form.ValueListEditor1->rowCount(); ++r)
        ShownRows.push_back({form.ValueListEditor1->item(r, 0)->text(), form.ValueListEditor1->item(r, 1)->text()});
      for (const auto& [row, text] : typed) form.ValueListEditor1->item(row, 1)->setText(text);
      Snapshot(form, "write-param-value");
      form.Button1->click();
    });
  }
  std::unique_ptr<TDesignProject> Project;
  std::vector<std::pair<QString, QString>> ShownRows;
};

TEST_F(WriteParamValue, RowsAreTheDeclaredNamesWithValuesOrTheDefaultsOfTheirTypes) {
  Declare("pInt", "整数", kParamTypeInteger, "");
  Declare("pFloat", "小数", kParamTypeFloat, "");
  Declare("pText", "文字", kParamTypeString, "");
  Declare("pDate", "日期", kParamTypeDate, "");
  Declare("pAny", "任意", kParamTypeAny, "");
  Declare("pSet", "已填", kParamTypeInteger, "42");
  TfWriteParamValue form(*Project);
  AnswerWith(form);
  // Seven names give six rows in the order of this list. The undeclared "unknown" is dropped, and
  // "PTEXT" finds pText without regard to case and is labelled with the declared spelling.
  TStringList names = Names({"pInt", "unknown", "pFloat", "PTEXT", "pDate", "pAny", "pSet"});
  form.ShowForNames(&names);
  ASSERT_TRUE(form.WasShown());
  // The numbers and the date have defaults, but the string and the any type start empty, so pText
  // and pAny are still without a value.
  EXPECT_FALSE(form.AllHaveValues());
  const QString today = ToQString(DateToStr(Date()));
  const std::vector<std::pair<QString, QString>> expected = {
      {U("整数[pInt][整数类型]"), "0"},     {U("小数[pFloat][小数类型]"), "0.0"},
      {U("文字[pText][字符串类型]"), ""},   {U("日期[pDate][日期类型]"), today},
      {U("任意[pAny][任意类型]"), ""},      {U("已填[pSet][整数类型]"), "42"},
  };
  EXPECT_EQ(ShownRows, expected);
  EXPECT_EQ(form.ValueListEditor1->columnWidth(0), 300);
  EXPECT_EQ(form.ValueListEditor1->columnWidth(1), 236);
  // Whatever closed it, the rows were written: the defaults included.
  EXPECT_EQ(Value("pInt"), "0");
  EXPECT_EQ(Value("pFloat"), "0.0");
  EXPECT_EQ(AnsiString(FromQString(today)), Value("pDate"));
  EXPECT_EQ(Value("pSet"), "42");
  EXPECT_FALSE(Project->FindParamNode("unknown"));
}

TEST_F(WriteParamValue, SkipRule) {
  struct {
    const char* Case;
    bool Ticked;
    const char* TextValue;
    bool Shown;
  } cases[] = {
      {"all filled, ticked: nothing shown or written", true, "north", false},
      {"all filled, not ticked: shown", false, "north", true},
      {"an empty text, ticked: shown", true, "", true},
      {"an empty text, not ticked: shown", false, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // Each case gets a project folder of its own, named from the first letter of its description
    // and the tick: "all filled, ticked" gives AT and "an empty text, not ticked" gives EN. A
    // value written by one case therefore cannot fill the parameter of the next.
    Project = NewProject(c.Case[0] == 'a' ? (c.Ticked ? "AT" : "AN") : (c.Ticked ? "ET" : "EN"));
    Declare("region", "地区", kParamTypeString, c.TextValue);
    Declare("count", "数量", kParamTypeInteger, "");  // a default fills it
    // Must come before the form is built, as the constructor sets the box from this entry. The
    // registry outlasts the loop, so the false cases have to be written as well.
    WriteRegValue(kWriteParamSection, kWriteParamSkipValue, Variant(c.Ticked));
    TfWriteParamValue form(*Project);
    EXPECT_EQ(form.CheckBox1->isChecked(), c.Ticked);
    AnswerWith(form, {{0, "south"}});
    TStringList names = Names({"region", "count"});
    form.ShowForNames(&names);
    EXPECT_EQ(form.WasShown(), c.Shown);
    // With the dialog skipped the project keeps what it had. In the first case "count" is treated
    // as filled because of its default, yet that 0 is not stored and the value stays empty. Once
    // shown, "south" replaces the text and the default is stored too.
    EXPECT_EQ(Value("region"), c.Shown ? "south" : c.TextValue);
    EXPECT_EQ(Value("count"), c.Shown ? "0" : "");
    if (c.Shown && *c.TextValue) {
      ASSERT_EQ(ShownRows.size(), 2u);
      EXPECT_EQ(ShownRows[0].second, "north");
    }
  }
}

TEST_F(WriteParamValue, CollectionValuesFollowTheirDataTypes) {
  Declare("f", "f", kParamTypeFloat, "");
  Declare("i", "i", kParamTypeInteger, "");
  Declare("s", "s", kParamTypeString, "");
  Declare("d", "d", kParamTypeDate, "");
  Declare("a", "a", kParamTypeAny, "");
  Declare("big", "big", kParamTypeInteger, "");
  // The expected variant follows the collection's field type, not the project's declared type. "i"
  // and "big" are both declared as integers, but 9000000000 does not fit in 32 bits and is
  // expected as a 64-bit value because its field type is ftLargeint.
  struct {
    const char* Name;
    const char* Typed;
    Variant Expected;
  } rows[] = {
      {"f", "2.5", Variant(2.5)},
      {"i", "12", Variant(12)},
      {"s", "华北 north", Variant(AnsiString(Utf8ToCp936("华北 north")))},
      {"d", "2024-02-29", Variant::FromDateTime(EncodeDate(2024, 2, 29))},
      {"a", " 07 ", Variant(AnsiString(" 07 "))},
      {"big", "9000000000", Variant(9000000000LL)},
  };
  // A text that does not convert gives the field type's fallback instead of an error: zero for
  // numbers, today for a date. "1.5" for an integer becomes 0 and is not cut down to 1.
  struct {
    const char* Name;
    const char* Typed;
    Variant Expected;
  } bad[] = {
      {"f", "abc", Variant(0.0)},
      {"i", "1.5", Variant(0)},
      {"s", "", Variant(AnsiString())},
      {"d", "someday", Variant::FromDateTime(Date())},
      {"a", "", Variant(AnsiString())},
      {"big", "x", Variant(0LL)},
  };
  for (bool good : {true, false}) {
    SCOPED_TRACE(good ? "texts that convert" : "texts that do not");
    TParameters params;
    // This parameter takes index 0 of the collection but gets no row in the dialog, so row i
    // belongs to Items(i + 1) and the blob lands at index 7. A dialog that matched rows to
    // parameters by position alone would write to the wrong ones.
    params.CreateParameter("undeclared", ftString, pdInput, 0, Variant(AnsiString("kept")));
    // The data types a data set's collection brings from its database.
    const TFieldType types[] = {ftFloat, ftInteger, ftString, ftDate, ftArray, ftLargeint};
    for (int i = 0; i < 6; ++i) params.CreateParameter(rows[i].Name, types[i], pdInput, 0, Variant());
    params.CreateParameter("blob", ftBlob, pdInput, 0, Variant(AnsiString("bytes")));
    TfWriteParamValue form(*Project);
    std::vector<std::pair<int, QString>> typed;
    for (int i = 0; i < 6; ++i) typed.push_back({i, U(good ? rows[i].Typed : bad[i].Typed)});
    AnswerWith(form, typed);
    form.ShowForParams(&params);
    ASSERT_TRUE(form.WasShown());
    ASSERT_EQ(ShownRows.size(), 6u);  // neither "undeclared" nor "blob" is declared
    EXPECT_EQ(params.Items(0).Value.AsString(), "kept");
    EXPECT_EQ(params.Items(7).Value.AsString(), "bytes");
    for (int i = 0; i < 6; ++i) {
      const auto& want = good ? rows[i].Expected : bad[i].Expected;
      SCOPED_TRACE(rows[i].Name);
      const Variant& got = params.Items(i + 1).Value;
      // The type is compared as well as the text, since a 32-bit and a 64-bit zero would read the
      // same as strings.
      EXPECT_EQ(got.Type(), want.Type());
      EXPECT_EQ(got.AsString(), want.AsString());
      // The project keeps the raw text even when the conversion fails: typing "1.5" for "i" leaves
      // "1.5" in the project while the collection's parameter receives 0.
      EXPECT_EQ(Value(rows[i].Name), FromQString(typed[i].second));  // the text, as typed
    }
  }
}

TEST_F(WriteParamValue, TickingTheBoxIsStoredAtOnceAndTheNextDialogStartsTicked) {
  EXPECT_FALSE(ReadRegValue(kWriteParamSection, kWriteParamSkipValue, Variant(false)).AsBoolean());
  {
    // This dialog is never run or accepted and is destroyed at the end of the block, so the stored
    // tick can come only from the click itself. The next form has to read it back from the
    // registry.
    TfWriteParamValue form(*Project);
    EXPECT_FALSE(form.CheckBox1->isChecked());
    form.CheckBox1->click();
    EXPECT_TRUE(ReadRegValue(kWriteParamSection, kWriteParamSkipValue, Variant(false)).AsBoolean());
  }
  TfWriteParamValue next(*Project);
  EXPECT_TRUE(next.CheckBox1->isChecked());
  next.CheckBox1->click();
  EXPECT_FALSE(ReadRegValue(kWriteParamSection, kWriteParamSkipValue, Variant(false)).AsBoolean());
}

TEST_F(WriteParamValue, NoListShowsNothing) {
  Declare("p", "p", kParamTypeString, "");
  TfWriteParamValue form(*Project);
  // This answer stays pending, because a null list opens no dialog and so no event loop. It is
  // dropped with the form, and "p" must still be empty.
  AnswerWith(form, {{0, "x"}});
  form.ShowForNames(nullptr);
  form.ShowForParams(nullptr);
  EXPECT_FALSE(form.WasShown());
  EXPECT_EQ(Value("p"), "");
}

}  // namespace

// ---- the main window's parameter requests ----

// The design side reaches the window through the project document: an SQL
// text's parameters and a data set's collection open the dialog over the
// window's own project; a text or a collection without parameters opens
// nothing.
TEST_F(ProgramDialogs, MainWindowAsksForTheParametersOfAnSqlTextAndOfACollection) {
  TVessaFormVarGlobals globals;
  // The loader points at a folder this test does not create, so the dialog is reached without any
  // design library. The window takes the loader and the globals by reference, so both are declared
  // before it and outlive it.
  TVessaDllLoader none(Root + "/no-libraries");
  auto form = std::make_unique<TfOstraReportProForm>(none, globals);
  TReportsBase& project = form->Project();
  project.CurrProjectName = TProjectDocument::CreateProjectFiles(Root, "Demo", "Demo");
  form->OpenProject();
  ASSERT_TRUE(project.XmlParamsRoot);
  TXmlParamInfo region;
  region.Name = "region";
  region.DisplayName = Utf8ToCp936("地区");
  region.Type = kParamTypeString;
  project.AddParamNode(region);

  std::vector<QString> titles;
  std::vector<int> rows;
  // Queues one answer and so must be called before each request that opens a dialog. It records
  // title and row count only when the active modal window is the parameter dialog, which makes the
  // two lists a log of the dialogs that really came up.
  auto answer = [&](const char* typed) {
    QTimer::singleShot(0, form.get(), [&, typed] {
      auto* dialog = dynamic_cast<TfWriteParamValue*>(QApplication::activeModalWidget());
      if (!dialog) return;
      titles.push_back(dialog->windowTitle());
      rows.push_back(dialog->ValueListEditor1->rowCount());
      dialog->ValueListEditor1->item(0, 1)->setText(U(typed));
      dialog->Button1->click();
    });
  };
  answer("华北");
  // Only :region makes a row. The ':x' inside quotes is plain text and @@ROWCOUNT is not a
  // parameter, which the row count of 1 checked at the end confirms.
  project.EditSqlParamValues("select * from orders where region = :region and note <> ':x' and @@ROWCOUNT > 0");
  EXPECT_EQ(project.GetParamValue("region").AsString(), Utf8ToCp936("华北"));

  TParameters params;
  params.CreateParameter("region", ftString, pdInput, 0, Variant());
  answer("south");
  project.EditParamValues(params, "Orders");
  // The answer goes to both places: the collection's parameter and the project, where "south"
  // replaces the value stored by the SQL request before it.
  EXPECT_EQ(params.Items(0).Value.AsString(), "south");
  EXPECT_EQ(project.GetParamValue("region").AsString(), "south");

  // Nothing to ask: no dialog (a pending answer would find none).
  project.EditSqlParamValues("select 1 where a = '::b' -- :c");
  TParameters empty;
  project.EditParamValues(empty, "none");
  QCoreApplication::processEvents();
  // An SQL request has a fixed title, while a collection request shows the name passed with it.
  // Two entries also prove that the two empty requests added none.
  const std::vector<QString> expectedTitles = {U("填写查询参数"), "Orders"};
  EXPECT_EQ(titles, expectedTitles);
  EXPECT_EQ(rows, (std::vector<int>{1, 1}));
  form.reset();
}

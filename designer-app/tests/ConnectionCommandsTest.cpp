// The main window's connection commands with the real connection list and
// editor: which changes tell the plug-ins that a connection changed, the
// plug-in that takes over or refuses, deleting a connection after freeing
// every data set, connecting and disconnecting with the pop-up menu's
// states, and a connection that fails.
#include <gtest/gtest.h>

#include <QtGui/QAction>

#include <fstream>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "designer-app/TConnEditForm.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "designer-app/tests/CommandsCase.h"
#include "foundation/TOstraDataBase.h"
#include "hosts/TOstraReportBase.h"
#include "platform/rtl/Cp936.h"

using namespace vr;
using namespace vr::testing;

namespace {

// Drives the main window's new, edit, delete, connect and disconnect commands on an opened sample
// project and checks the list, the modified flag and what the plug-in logged. A test installs its
// plug-in, opens the sample, selects a connection and runs a command, which acts on that
// selection. Answers to dialogs and questions are set before the command runs, because the dialog
// is modal. The plug-in's replies come from a file under the case's root, and its calls are
// counted in a log that grows over the whole test.
class ConnectionCommands : public CommandsCase {
 protected:
  // A connection of the list, listed and selected.
  QTreeWidgetItem* AddConnection(const char* name, const std::string& connectionString,
                                 const std::string& server = "") {
    CommandsCase::AddConnection(name, connectionString, server);
    // The new row is made current because the edit, delete and connect commands take no argument
    // and work on the selected connection.
    return Select(Form->DataBaseListView, List().FindDataBaseNode(Variant(AnsiString(name))));
  }
  // The stream is a temporary, so the file is replaced, flushed and closed before the next
  // statement can run a command that makes the plug-in read it.
  void Replies(const std::string& text) { std::ofstream(Case.Root / "replies.txt") << text; }
  // Counts matches in the log so far, so a longer text such as a command with its DoType narrows
  // the count to one kind of call.
  int Told(const char* command) { return Count(Case.PluginLog(), command); }
};

// The plug-in is told when a connection gets its first string, or when the server address changes
// while a string is there. A changed string on the same server, a new display name, or a new
// address without any string stays silent.
TEST_F(ConnectionCommands, OnlyAFirstStringOrAChangedServerAddressTellsThatAConnectionChanged) {
  Case.AddPlugin({"Vessa_DoDataBaseBefore", "Vessa_ModiDataBase"}, "");
  TfOstraReportProForm& w = OpenSample();
  const std::string other = "Driver=SQLite3;Database=/tmp/other.db";
  const struct {
    const char* Why;
    std::string OldString, OldServer;
    bool ServerInfo;  // the plug-in asks for the server part
    std::string NewString, NewServer, NewDisplay;
    // Whether Vessa_ModiDataBase is expected exactly once for the case, or not at all.
    bool Told;
  } cases[] = {
      {"display name only", SampleDbString(), "", false, SampleDbString(), "", "Renamed", false},
      {"first string", "", "", false, SampleDbString(), "", "", true},
      {"string changed, same server", SampleDbString(), "http://a/", true, other, "http://a/", "", false},
      {"server changed", SampleDbString(), "http://a/", true, SampleDbString(), "http://b/", "", true},
      {"no string yet, server changed", "", "http://a/", true, "", "http://b/", "", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    // Each case replaces the reply, so the server part is shown only where the case needs it;
    // DoOldProcess=3:1 lets the built-in editor come up.
    Replies(std::string("Vessa_DoDataBaseBefore DoOldProcess=3:1 ShowServerInfo=3:") + (c.ServerInfo ? "1" : "0") +
            "\n");
    // A fresh name for each case, conn1 to conn5, keeps the lookup by name from finding the
    // connection an earlier case edited.
    const std::string name = "conn" + std::to_string(++n);
    QTreeWidgetItem* item = AddConnection(name.c_str(), c.OldString, c.OldServer);
    // Cleared after adding, so that the flag checked below can only come from the edit.
    w.SetModified(false);
    // The log keeps the calls of earlier cases, so only the difference counts.
    const int before = Told("Vessa_ModiDataBase");
    WhenShown<TConnEditForm>([&](TConnEditForm& e) {
      EXPECT_EQ(e.ServerGroup->isVisible(), c.ServerInfo);
      // String mode is chosen first, as the editor takes its result from the field of the chosen
      // mode.
      e.StringRadio->click();
      e.StringEdit->setText(ToQString(c.NewString));
      if (c.ServerInfo) e.ServerEdit->setText(ToQString(c.NewServer));
      if (!c.NewDisplay.empty()) e.DisplayEdit->setText(ToQString(c.NewDisplay));
      e.OkButton->click();
    });
    w.ModiDataBaseActionExecute();
    EXPECT_EQ(Told("Vessa_ModiDataBase") - before, c.Told ? 1 : 0);
    // The project counts as modified in every case, also where the plug-in hears nothing.
    EXPECT_TRUE(w.GetModified());
    TDataBaseXmlInfo back;
    ReadDataBaseXmlInfo(TfOstraReportProForm::ItemNode(item), back);
    EXPECT_EQ(back.ConnectionStr, c.NewString);
    if (!c.NewDisplay.empty()) EXPECT_EQ(item->text(1).toStdString(), c.NewDisplay);
  }
  EXPECT_NE(Case.PluginLog().find("Vessa_DoDataBaseBefore DoType=1"), std::string::npos);
}

TEST_F(ConnectionCommands, APluginThatKeepsTheDialogBackLeavesTheListAsItWas) {
  // The plug-in also offers the new and delete commands, so their zero counts below mean they were
  // held back, not that they were missing.
  Case.AddPlugin({"Vessa_DoDataBaseBefore", "Vessa_NewDataBase", "Vessa_DeleteDataBase"},
                 "Vessa_DoDataBaseBefore DoOldProcess=3:0\n");
  TfOstraReportProForm& w = OpenSample();
  const int connections = static_cast<int>(List().Connections.size());
  w.NewDataBaseActionExecute();  // no editor comes: none is answered
  // The count was taken before this line, so the later comparison also relies on the default name
  // being in the list already and not adding an entry.
  AddConnection(kDefaultDataBaseName, SampleDbString());
  w.SetModified(false);
  w.DeleteDataBaseActionExecute();
  // The refusal comes before the confirmation: the user is not even asked.
  EXPECT_TRUE(Ui->Asked.empty());
  EXPECT_EQ(static_cast<int>(List().Connections.size()), connections);
  EXPECT_FALSE(w.GetModified());
  EXPECT_EQ(Told("Vessa_NewDataBase"), 0);
  EXPECT_EQ(Told("Vessa_DeleteDataBase"), 0);
  // The question to the plug-in carries the kind of change: 1 for editing, 2 for a new connection,
  // 3 for deleting.
  EXPECT_EQ(Told("Vessa_DoDataBaseBefore DoType=2"), 1);
  EXPECT_EQ(Told("Vessa_DoDataBaseBefore DoType=3"), 1);
}

TEST_F(ConnectionCommands, ANewConnectionIsListedSelectedAndTold) {
  Case.AddPlugin({"Vessa_NewDataBase"}, "");
  TfOstraReportProForm& w = OpenSample();
  WhenShown<TConnEditForm>([](TConnEditForm& e) {
    e.NameEdit->setText("sales2");
    e.DisplayEdit->setText(U8("销售二"));
    e.StringRadio->click();
    e.StringEdit->setText(ToQString(SampleDbString()));
    e.OkButton->click();
  });
  w.NewDataBaseActionExecute();
  ASSERT_NE(List().FindDataBase(Variant(AnsiString("sales2"))), nullptr);
  EXPECT_EQ(w.CurNode, List().FindDataBaseNode(Variant(AnsiString("sales2"))));
  EXPECT_EQ(w.DataBaseListView->currentItem()->text(0), "sales2");
  EXPECT_TRUE(w.GetModified());
  // The log is in code page 936 and the expected text in UTF-8, so the log is converted before
  // counting.
  EXPECT_EQ(Count(Cp936ToUtf8Lossy(Case.PluginLog()), "Vessa_NewDataBase DataBaseName=sales2 DisplayName=销售二 DoType=2"),
            1);
  // Cancel adds nothing.
  WhenShown<TConnEditForm>([](TConnEditForm& e) { e.CancelButton->click(); });
  const size_t count = List().Connections.size();
  w.NewDataBaseActionExecute();
  EXPECT_EQ(List().Connections.size(), count);
}

// A password typed into the connection string in the editor is kept only
// in the protected store: the saved list holds the string without it (in
// no form, base64 or not), and the project opened again has it back.
TEST_F(ConnectionCommands, APasswordTypedInTheEditorIsStoredOnlyProtectedAndComesBackOnOpen) {
  TfOstraReportProForm& w = OpenSample();
  const std::string typed = SampleDbString() + ";Password=Typed-Secret-77";
  WhenShown<TConnEditForm>([&](TConnEditForm& e) {
    e.NameEdit->setText("guarded");
    e.DisplayEdit->setText("guarded");
    e.StringRadio->click();
    e.StringEdit->setText(ToQString(typed));
    e.OkButton->click();
  });
  w.NewDataBaseActionExecute();
  ASSERT_NE(List().FindDataBase(Variant(AnsiString("guarded"))), nullptr);
  w.SaveProjectActionExecute();
  const std::string file = List().FileName;
  const std::string xml = TOstraXMLParser2::DecodeText(ReadFileBytes(file), true);
  // Without this, the searches below would also pass on text that was decoded wrongly or is empty.
  ASSERT_NE(xml.find("guarded"), std::string::npos) << "the list file was read as written";
  for (const std::string& clear : {std::string("Typed-Secret-77"), EncodeBase64(typed, 0)})
    EXPECT_EQ(xml.find(clear), std::string::npos) << xml;
  TOstraXMLParser2 doc;
  doc.LoadFromFile(file, true);
  const TOstraXMLNode2* stored = nullptr;
  for (const auto& n : doc.Children)
    if (n->GetAttribute("DataBaseName") == "guarded") stored = n->FindNode("ConnectionStr", false);
  ASSERT_NE(stored, nullptr) << xml;
  // The stored string is base64, so the password could hide in it from a plain search; it is
  // decoded and searched again.
  const std::string open = DecodeBase64(stored->Text);
  EXPECT_NE(open.find("Database="), std::string::npos) << open;
  EXPECT_EQ(open.find("Typed-Secret"), std::string::npos) << open;
  EXPECT_NE(stored->GetAttribute("Password"), "") << "the password part is stored protected";

  // Closing and opening again makes the string come from the saved files instead of the connection
  // still in memory.
  w.CloseProject();
  ASSERT_TRUE(w.OpenProjectFile((Folder / "Sales.ldr").string()));
  TOstraDataBase* back = List().FindDataBase(Variant(AnsiString("guarded")));
  ASSERT_NE(back, nullptr);
  TDataBaseXmlInfo info;
  back->GetXmlInfo(info);
  EXPECT_EQ(info.ConnectionStr, typed);
}

TEST_F(ConnectionCommands, DeletingAConnectionFirstFreesEveryDataSet) {
  Case.AddPlugin({"Vessa_DeleteDataBase"}, "");
  TfOstraReportProForm& w = OpenSample();
  AddConnection("spare", SampleDbString());
  // Data sets of the sources, over the default connection.
  TOstraReportBase* host = w.GetReportHost();
  // These data sets do not use the connection to be deleted, so their disappearance shows that the
  // deletion frees those of other connections too.
  for (const char* source : {"Orders", "CustomerTotals"}) {
    TXmlDataSourceRecord rec;
    ReadDataSourceNode(w.Project().FindDataSourceNode(source), rec);
    ASSERT_NE(host->CreateSourceDataSet(rec), nullptr);
  }
  ASSERT_NE(w.Project().FindHiddenComponent("Orders", hkClientDataSet), nullptr);

  // No: everything stays.
  Answer(IDNO);
  w.DeleteDataBaseActionExecute();
  EXPECT_TRUE(Asked(1300));
  EXPECT_NE(List().FindDataBase(Variant(AnsiString("spare"))), nullptr);
  EXPECT_NE(w.Project().FindHiddenComponent("Orders", hkClientDataSet), nullptr);

  // Taken after the refused deletion, so exactly one row must go with the accepted one.
  const int listed = w.DataBaseListView->topLevelItemCount();
  Answer(IDYES);
  w.DeleteDataBaseActionExecute();
  EXPECT_EQ(List().FindDataBase(Variant(AnsiString("spare"))), nullptr);
  // The connection object and its node are looked up separately, and both must be gone.
  EXPECT_EQ(List().FindDataBaseNode(Variant(AnsiString("spare"))), nullptr);
  for (const char* source : {"Orders", "CustomerTotals"})
    for (THiddenKind kind : {hkRawDataSet, hkDataSource, hkClientDataSet})
      EXPECT_EQ(w.Project().FindHiddenComponent(source, kind), nullptr) << source;
  EXPECT_NE(List().FindDataBase(Variant(AnsiString(kDefaultDataBaseName))), nullptr);
  EXPECT_EQ(w.CurNode, nullptr);
  EXPECT_EQ(w.DataBaseListView->topLevelItemCount(), listed - 1);
  EXPECT_TRUE(w.GetModified());
  EXPECT_EQ(Told("Vessa_DeleteDataBase DataBaseName=spare DisplayName=spare DoType=3"), 1);
}

TEST_F(ConnectionCommands, ConnectAndDisconnectFollowThePopupMenu) {
  TfOstraReportProForm& w = OpenSample();
  AddConnection("sales", SampleDbString());
  TOstraDataBase* c = List().FindDataBase(Variant(AnsiString("sales")));
  // The actions' states are refreshed when the menu pops up, so the handler is called again after
  // connecting.
  w.ListDataBaseMenuPopup();
  EXPECT_TRUE(w.ConnectDbAction->isEnabled());
  EXPECT_FALSE(w.DisConnectionDBAction->isEnabled());
  w.ConnectDbActionExecute();
  EXPECT_TRUE(c->Connected());
  w.ListDataBaseMenuPopup();
  EXPECT_FALSE(w.ConnectDbAction->isEnabled());
  EXPECT_TRUE(w.DisConnectionDBAction->isEnabled());
  w.DisConnectionDBActionExecute();
  EXPECT_FALSE(c->Connected());
  EXPECT_TRUE(Errors.empty());

  // A connection that fails is told and stays closed.
  AddConnection("broken", "Driver=NoSuchVessaDriver;Database=/nowhere.db");
  // Adding selected the broken connection, so this no longer acts on "sales".
  w.ConnectDbActionExecute();
  EXPECT_FALSE(List().FindDataBase(Variant(AnsiString("broken")))->Connected());
  // No error was recorded up to here, so the single one belongs to the failed connection; the
  // assertion also guards the index below.
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0].Caption, LoadLocaleStr(2204));
  // A result of 0 from rfind at position 0 means the message begins with this text.
  EXPECT_EQ(Errors[0].Message.rfind(LoadLocaleStr(2205), 0), 0u);
  EXPECT_NE(Errors[0].Message.find(LoadLocaleStr(2206)), AnsiString::npos);
}

}  // namespace

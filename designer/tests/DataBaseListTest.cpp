// The connection list through its real file: a new list file, a list written
// by hand from the file's layout, ours read back by outside tools, the
// replace and delete rules, catalogs, passwords, and the errors the host is
// asked to show. Connecting is in DataBaseConnectTest.cpp.
#include <string>
#include <vector>

#include "designer/tests/DataBaseListTestSupport.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

using namespace vr;
using namespace vr::testing;

namespace {

// Serves both directions: it builds the encoded values of the lists written by hand here, and
// states what a list saved by the code has to contain.
std::string B64(const std::string& s) { return EncodeBase64(s, 0); }

// A list file with that XML text, in the file's encoded form.
void WriteListFile(const std::string& file, const std::string& xml) {
  // The flag matches the one a test passes to LoadFromFile when it parses the list itself; both
  // sides have to agree on the encoded form.
  WriteFileBytes(file, TOstraXMLParser2::EncodeText(xml, true));
}

// Evaluates an XPath expression on the decoded list with xmllint, so the check does not rest on
// our own parser. The expression is put between single quotes for the shell, so it must contain
// none itself; string literals inside it take double quotes. Every newline is removed, also one
// inside a value, so this does not suit values of several lines.
std::string XPath(const std::string& file, const std::string& expr, int& status) {
  std::string out = RunCommand(PlainXmlCommand(file) + " | xmllint --xpath '" + expr + "' -", status);
  std::erase(out, '\n');  // xmllint ends each result with one
  return out;
}

}  // namespace

// No SaveToFile is called here: opening alone has to leave a complete file on disk. It is read
// twice, first as text and by xmllint, then by the program's own parser.
TEST_F(DataBaseListTest, OpenFileOnANewProjectWritesAnEmptyListAtOnce) {
  ASSERT_FALSE(std::filesystem::exists(ListFile()));
  OpenNew();
  ASSERT_TRUE(std::filesystem::exists(ListFile()));
  int status = 0;
  const std::string xml = RunCommand(PlainXmlCommand(ListFile()), status);
  ASSERT_EQ(status, 0);
  // rfind with position 0 can match only at the very start, so this is a prefix test: nothing may
  // come before the XML declaration.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"GB2312\" ?>", 0), 0u) << xml;
  RunCommand(PlainXmlCommand(ListFile()) + " | xmllint --noout -", status);
  EXPECT_EQ(status, 0) << "xmllint refuses " << xml;

  TOstraXMLParser2 doc;
  doc.LoadFromFile(ListFile(), true);
  EXPECT_EQ(doc.Name, "OstraDataBases");
  ASSERT_EQ(doc.Attributes.Count(), 2);
  EXPECT_EQ(doc.Attributes[0]->Name, "DisplayName");
  EXPECT_EQ(doc.Attributes[0]->Value, Utf8ToCp936("数据库集合"));
  EXPECT_EQ(doc.Attributes[1]->Name, "Ostraversion");
  EXPECT_EQ(doc.Attributes[1]->Value, "36");
  EXPECT_EQ(doc.Children.Count(), 0);
  EXPECT_EQ(list_->Connections.size(), 0u);
}

// The text is put together here and not by SaveToFile, so a mistake that the writer and the reader
// share cannot hide.
TEST_F(DataBaseListTest, AListWrittenByHandFromTheLayoutLoads) {
  const std::string display = Utf8ToCp936("销售库 — 北京");
  // Catalog names, connection string, user name, password and server address are base64 of their
  // bytes. DataBaseName, DisplayName and DefDataBase stand as plain CP936 text. The empty piece in
  // "main;;archive" is deliberate, see the two expectations on it below.
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
      "<OstraDataBases DisplayName=\"" + Utf8ToCp936("数据库集合") + "\" Ostraversion=\"36\">\r\n"
      "  <BaseDataConnection DataBaseName=\"Sales\" DisplayName=\"" + display + "\" CataLogNames=\"" +
      B64("main;;archive") + "\" DefDataBase=\"main\">\r\n"
      "    <ConnectionStr>" + B64("Driver=SQLite3;Database=/data/sales.db") + "</ConnectionStr>\r\n"
      "    <DataBaseServer UserName=\"" + B64(Utf8ToCp936("张三")) + "\" Password=\"" + B64("old secret") + "\">" +
      B64("http://reports.example:8080/vessa") + "</DataBaseServer>\r\n"
      "  </BaseDataConnection>\r\n"
      "  <BaseDataConnection DataBaseName=\"hr_2\" DisplayName=\"HR\" CataLogNames=\"\" DefDataBase=\"\">\r\n"
      "    <ConnectionStr>" + B64("Provider=MSDASQL;DSN=hr") + "</ConnectionStr>\r\n"
      "  </BaseDataConnection>\r\n"
      "</OstraDataBases>";
  WriteListFile(ListFile(), xml);
  list_->LoadDataBases();

  ASSERT_EQ(list_->Connections.size(), 2u);
  TOstraDataBase* sales = list_->Connections[0];
  EXPECT_EQ(sales->Name(), "LUMO_DataBase_Sales");
  EXPECT_EQ(sales->Owner(), customerData_.get());
  EXPECT_FALSE(sales->LoginPrompt);
  EXPECT_FALSE(sales->Connected());
  EXPECT_FALSE(sales->RefreshSchema);
  EXPECT_EQ(sales->ConnectionString(), "Driver=SQLite3;Database=/data/sales.db");
  // The connection gives the names as split and joined again, without the empty piece. The record
  // from GetXmlInfo keeps the attribute's text as it was, "main;;archive", so saving that record
  // does not rewrite it.
  EXPECT_EQ(sales->GetCatalogNames(), "main;archive");
  TDataBaseXmlInfo info;
  sales->GetXmlInfo(info);
  EXPECT_EQ(info.DataBaseName, "Sales");
  EXPECT_EQ(info.DisplayName, display);
  EXPECT_EQ(info.DefDataBase, "main");
  EXPECT_EQ(info.CataLogNames, "main;;archive");
  EXPECT_EQ(info.DataBaseServer.UserName, Utf8ToCp936("张三"));
  EXPECT_EQ(info.DataBaseServer.Password, "old secret");  // plain base64 from before protection
  EXPECT_EQ(info.DataBaseServer.ServerURL, "http://reports.example:8080/vessa");

  TOstraDataBase* hr = list_->Connections[1];
  EXPECT_EQ(hr->Name(), "LUMO_DataBase_hr_2");
  // The record still holds the values of the first connection. The empty user name expected below
  // therefore also shows that GetXmlInfo overwrites fields for which the element has no data.
  hr->GetXmlInfo(info);
  EXPECT_EQ(info.ConnectionStr, "Provider=MSDASQL;DSN=hr");
  EXPECT_EQ(info.DataBaseServer.UserName, "");  // no DataBaseServer child: empty
  // Lookups by name ignore case and take the name without the LUMO_DataBase_ prefix of the
  // component. GetDataBaseName gives it back in the spelling of the file.
  EXPECT_EQ(list_->FindDataBase(Variant("SALES")), sales);
  EXPECT_EQ(list_->IndexOfDataBase("HR_2"), 1);
  EXPECT_EQ(list_->GetDataBaseName(1), "hr_2");
}

// Another element of the file that carries a connection's name (in any
// case) is not a connection: saving the connection replaces its own
// element, and the file loads again with that one connection.
TEST_F(DataBaseListTest, SavingAConnectionLeavesAnotherElementOfItsName) {
  WriteListFile(ListFile(),
                "<OstraDataBases><Notes DataBaseName=\"a\"/>"
                "<BaseDataConnection DataBaseName=\"A\"/></OstraDataBases>");
  list_->LoadDataBases();
  ASSERT_EQ(list_->Connections.size(), 1u);
  list_->SaveDataBaseInfo(Info("A", "Driver=SQLite3;Database=/data/a.db"), false);
  list_->SaveToFile();
  // Two children, not three: the connection's old element was replaced. The match on the name has
  // to look at the element's kind too, or "Notes" with its name "a" would have been taken for
  // connection "A".
  ASSERT_EQ(list_->XmlDocument->Children.Count(), 2);
  EXPECT_EQ(list_->XmlDocument->Children[0]->Name, "Notes");
  const std::unique_ptr<TOstraDataBaseList> again = Reload();
  ASSERT_EQ(again->Connections.size(), 1u);
  TDataBaseXmlInfo info;
  again->Connections[0]->GetXmlInfo(info);
  EXPECT_EQ(info.ConnectionStr, "Driver=SQLite3;Database=/data/a.db");
}

// Each encoded part is undone by a tool from outside the program, and only at the end does a
// second list read the same file.
TEST_F(DataBaseListTest, OurListIsReadByBase64TheDescramblerAndXmllint) {
  OpenNew();
  const std::string cs = "Driver=SQLite3;Database=" + Utf8ToCp936("/数据/销售.db");
  TDataBaseXmlInfo info = Info("Sales", cs, "main;archive");
  info.DisplayName = Utf8ToCp936("销售库");
  info.DataBaseServer.UserName = "report";
  info.DataBaseServer.Password = "pw";
  info.DataBaseServer.ServerURL = "http://host/vessa";
  list_->SaveDataBaseInfo(info, false);
  list_->SaveDataBaseInfo(Info("Second", "DSN=two"), false);
  list_->SaveToFile();

  int status = 0;
  RunCommand(PlainXmlCommand(ListFile()) + " | xmllint --noout -", status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(XPath(ListFile(), "count(/OstraDataBases/BaseDataConnection)", status), "2");
  EXPECT_EQ(XPath(ListFile(), "string(/OstraDataBases/BaseDataConnection[2]/@DataBaseName)", status), "Second");
  // xmllint gives UTF-8: the document's GB2312 declaration was honoured.
  EXPECT_EQ(XPath(ListFile(), "string(/OstraDataBases/BaseDataConnection[1]/@DisplayName)", status), "销售库");
  // The base64 alphabet has no single quote, so the text can stand between quotes in the shell
  // command. The decoded bytes are compared with the CP936 string directly, without a conversion
  // to UTF-8.
  const std::string csText = XPath(ListFile(), "string(/OstraDataBases/BaseDataConnection[1]/ConnectionStr)", status);
  EXPECT_EQ(RunCommand("printf %s '" + csText + "' | base64 -d", status), cs);
  const std::string attrs = XPath(ListFile(), "/OstraDataBases/BaseDataConnection[1]/@*", status);
  // For a set of attributes xmllint prints each one as name="value" with a space before it, in
  // document order, so this fixes the order of the four attributes as well as their values.
  EXPECT_EQ(attrs, " DataBaseName=\"Sales\" DisplayName=\"销售库\" CataLogNames=\"" + B64("main;archive") +
                       "\" DefDataBase=\"\"");
  const std::string password =
      XPath(ListFile(), "string(/OstraDataBases/BaseDataConnection[1]/DataBaseServer/@Password)", status);
  // The protected text is not compared with a fixed value, only recognised by its form. That it
  // still means "pw" is shown below, where another list opens it.
  EXPECT_TRUE(TSecretStore::IsProtected(password)) << password;

  auto other = Reload();
  ASSERT_EQ(other->Connections.size(), 2u);
  TDataBaseXmlInfo back;
  other->Connections[0]->GetXmlInfo(back);
  EXPECT_EQ(back.ConnectionStr, cs);
  EXPECT_EQ(back.DisplayName, info.DisplayName);
  EXPECT_EQ(back.DataBaseServer.Password, "pw");
  EXPECT_EQ(back.DataBaseServer.ServerURL, "http://host/vessa");
}

// The entry is replaced in place: the same component stays in the list and takes the new spelling,
// the new string and the new element. Code that holds the pointer can go on using it after such a
// save.
TEST_F(DataBaseListTest, NamesThatDifferOnlyInCaseReplaceTheEntry) {
  OpenNew();
  list_->SaveDataBaseInfo(Info("Sales", "DSN=one"), false);
  TOstraDataBase* first = list_->Connections.at(0);
  list_->SaveDataBaseInfo(Info("SALES", "DSN=two"), false);
  ASSERT_EQ(list_->Connections.size(), 1u);
  EXPECT_EQ(list_->Connections[0], first);
  EXPECT_EQ(ConnectionComponents(), 1);
  EXPECT_EQ(list_->XmlDocument->Children.Count(), 1);
  EXPECT_EQ(list_->GetDataBaseName(0), "SALES");
  EXPECT_EQ(first->Name(), "LUMO_DataBase_SALES");
  EXPECT_EQ(first->ConnectionString(), "DSN=two");
  // Replacing swaps the XML element for a new one, so the connection's XmlNode has to be moved
  // along, or it would point to the removed element.
  EXPECT_EQ(first->XmlNode, list_->XmlDocument->Children[0]);
}

// Positions mean two different things after a replace. The elements go from a, b, c to b, c, a,
// while Connections stays a, b, c. A number given to FindDataBase counts connections, so 0 is
// still "a". GetDataBaseName, IndexOfDataBase and FindDataBaseNode count elements, where "a" is
// now 2. An index from one group must not be passed to the other.
TEST_F(DataBaseListTest, ReplacingTheFirstOfThreeMovesItsElementToTheEndOnly) {
  OpenNew();
  for (const char* name : {"a", "b", "c"}) list_->SaveDataBaseInfo(Info(name, std::string("DSN=") + name), false);
  TOstraDataBase* a = list_->FindDataBase(Variant(0));
  list_->SaveDataBaseInfo(Info("a", "DSN=a2"), false);

  EXPECT_EQ(list_->GetDataBaseName(0), "b");
  EXPECT_EQ(list_->GetDataBaseName(2), "a");
  EXPECT_EQ(list_->GetDataBaseName(3), "");
  EXPECT_EQ(list_->FindDataBase(Variant(0)), a);
  EXPECT_EQ(a->ConnectionString(), "DSN=a2");
  EXPECT_EQ(list_->IndexOfDataBase("A"), 2);
  EXPECT_EQ(list_->IndexOfDataBase("d"), -1);
  EXPECT_EQ(list_->FindDataBaseNode(Variant(2)), a->XmlNode);
  // With three connections 3 is the first index past the end. It, a negative index, an unknown
  // name and an empty Variant all give null and raise nothing.
  for (const Variant& key : {Variant(-1), Variant(3), Variant("d"), Variant()})
    EXPECT_EQ(list_->FindDataBase(key), nullptr) << key.AsString();
}

TEST_F(DataBaseListTest, CatalogNamesSplitOnSemicolonsWithEmptyPiecesDropped) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"a;;b", {"a", "b"}},
      {"", {}},
      {";", {}},
      {";main;", {"main"}},
      {"one;two;three", {"one", "two", "three"}},
  };
  OpenNew();
  // Every round saves under the same name, so from the second on it replaces the entry. The names
  // must be rebuilt and not added to: after "a;;b" the empty text has to leave none.
  for (const Case& c : cases) {
    list_->SaveDataBaseInfo(Info("cat", "DSN=x", c.text), false);
    TOstraDataBase* db = list_->FindDataBase(Variant("cat"));
    ASSERT_NE(db, nullptr);
    std::vector<std::string> got;
    for (int i = 0; i < db->CatalogNames.Count(); ++i) got.push_back(db->CatalogNames[i]);
    EXPECT_EQ(got, c.names) << c.text;
  }
  // Splitting needs neither a list nor an XML element. Cutting at the byte ';' is sound for CP936
  // text, because the second byte of a two-byte character is 0x40 or higher and ';' is 0x3B.
  TOstraDataBase db;
  db.SetCatalogNames(Utf8ToCp936("总账;;明细"));
  EXPECT_EQ(db.GetCatalogNames(), Utf8ToCp936("总账;明细"));
}

TEST_F(DataBaseListTest, DeletingAnUnknownConnectionChangesNothing) {
  OpenNew();
  list_->SaveDataBaseInfo(Info("a", "DSN=a"), false);
  list_->SaveDataBaseInfo(Info("b", "DSN=b"), false);
  const AnsiString before = list_->XmlDocument->GetXMLText();
  // An unknown name, the index just past the two entries, a negative index and an empty Variant.
  // Comparing the whole XML text afterwards also catches a change in the order of the elements.
  for (const Variant& key : {Variant("nope"), Variant(2), Variant(-1), Variant()}) list_->DeleteDataBase(key);
  EXPECT_EQ(list_->XmlDocument->GetXMLText(), before);
  EXPECT_EQ(list_->Connections.size(), 2u);
  EXPECT_EQ(ConnectionComponents(), 2);

  // The connection to be deleted is made the current one first, because deleting it has to set
  // Current to null; otherwise Current would point to a freed component.
  ASSERT_TRUE(list_->SelectDataBase("B"));
  list_->DeleteDataBase(Variant("B"));
  EXPECT_EQ(list_->Connections.size(), 1u);
  EXPECT_EQ(ConnectionComponents(), 1);
  EXPECT_EQ(list_->Current, nullptr);
  EXPECT_EQ(list_->IndexOfDataBase("b"), -1);
  // Deleting works by index too. With "b" gone, 0 is "a", and both the connections and the
  // document end up empty.
  list_->DeleteDataBase(Variant(0));
  EXPECT_TRUE(list_->Connections.empty());
  EXPECT_EQ(list_->XmlDocument->Children.Count(), 0);
}

TEST_F(DataBaseListTest, AFailedReconnectLeavesTheDocumentAndTheConnectionAsTheyWere) {
  OpenNew();
  const std::string good = SqliteString("sales");
  list_->SaveDataBaseInfo(Info("Sales", good), false);
  list_->SaveDataBaseInfo(Info("Other", "DSN=other"), false);
  TOstraDataBase* sales = list_->FindDataBase(Variant("Sales"));
  // The connection must be open before the save: that is what makes the save reconnect with the
  // new string, and so what lets it fail.
  sales->SetConnected(true);
  ASSERT_TRUE(sales->Connected());
  const AnsiString before = list_->XmlDocument->GetXMLText();

  // The driver name does not exist, so the driver manager itself refuses. The password is there so
  // that the checks on the message below have something to look for.
  const std::string bad = "Driver=NoSuchDriverHere;Database=x;PWD=hush";
  try {
    list_->SaveDataBaseInfo(Info("Sales", bad), false);
    FAIL() << "a reconnect with a bad string went through";
  } catch (const EDatabaseError& e) {
    const std::string m = e.Message();
    EXPECT_NE(m.find("LUMO_DataBase_Sales"), std::string::npos) << m;
    EXPECT_NE(m.find("[unixODBC]"), std::string::npos) << m;  // the driver manager's own message
    EXPECT_EQ(m.find("Driver="), std::string::npos) << m;  // no connection string
    EXPECT_EQ(m.find("hush"), std::string::npos) << m;
  }
  // The failed save is undone in full: the document's text, the connection string and the link to
  // the element are those from before. Only the open state is not restored; the connection stays
  // closed and the caller has to connect again.
  EXPECT_EQ(list_->XmlDocument->GetXMLText(), before);
  EXPECT_EQ(sales->ConnectionString(), good);
  EXPECT_EQ(sales->XmlNode, list_->FindDataBaseNode(Variant("Sales")));
  EXPECT_FALSE(sales->Connected());

  // The next save keeps the connection (it used to drop it).
  list_->SaveDataBaseInfo(Info("Other", "DSN=other2"), false);
  list_->SaveToFile();
  auto other = Reload();
  ASSERT_NE(other->FindDataBase(Variant("Sales")), nullptr);
  EXPECT_EQ(other->FindDataBase(Variant("Sales"))->ConnectionString(), good);
}

// A refused name must leave no trace in any of the three places a save touches: the document, the
// data module's components and the list.
TEST_F(DataBaseListTest, ANameThatIsNoIdentifierIsRefusedAndChangesNothing) {
  OpenNew();
  list_->SaveDataBaseInfo(Info("ok", "DSN=ok"), false);
  const AnsiString before = list_->XmlDocument->GetXMLText();
  // A space, an empty name, a leading digit, a hyphen and bytes outside ASCII. The rule holds for
  // the bare name: "LUMO_DataBase_1st" would be a valid identifier as a component name, yet "1st"
  // is refused.
  for (const char* name : {"two words", "", "1st", "a-b", "\xD6\xD0"}) {
    EXPECT_THROW(list_->SaveDataBaseInfo(Info(name, "DSN=x"), false), EComponentError) << name;
    EXPECT_EQ(list_->XmlDocument->GetXMLText(), before) << name;
    EXPECT_EQ(ConnectionComponents(), 1) << name;
    EXPECT_EQ(list_->Connections.size(), 1u) << name;
  }
  // A hand-edited file with such a name loads nothing.
  WriteListFile(folder_ + "/Bad.localdb",
                "<?xml version=\"1.0\" encoding=\"GB2312\"?><OstraDataBases>"
                "<BaseDataConnection DataBaseName=\"fine\"/><BaseDataConnection DataBaseName=\"not fine\"/>"
                "</OstraDataBases>");
  // This second list works on the same host, so its connections would join the one that is already
  // in the data module.
  TOstraDataBaseList bad(&host_);
  bad.FileName = folder_ + "/Bad.localdb";
  // "fine" comes before the bad name in the file, so loading has to take back what it had already
  // made. The component count stays 1, which is "ok" from the first list.
  EXPECT_THROW(bad.LoadDataBases(), EComponentError);
  EXPECT_TRUE(bad.Connections.empty());
  EXPECT_EQ(ConnectionComponents(), 1);
}

// With true the connection string and the catalog names are passed in as base64 already and must
// not be encoded again; encoded twice, ConnectionString() would return base64 text. The display
// name is plain text here as well.
TEST_F(DataBaseListTest, ValuesFromAnOlderProjectAreTakenOverAsEncoded) {
  OpenNew();
  TDataBaseXmlInfo info = Info("default", B64("Driver=SQLite3;Database=old.db"), B64("a;b"));
  info.DisplayName = Utf8ToCp936("缺省数据库");
  list_->SaveDataBaseInfo(info, true);
  TOstraDataBase* db = list_->FindDataBase(Variant("default"));
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->ConnectionString(), "Driver=SQLite3;Database=old.db");
  EXPECT_EQ(db->GetCatalogNames(), "a;b");
}

TEST_F(DataBaseListTest, PasswordsKeepTheirMeaningAndForeignOnesTheirBytes) {
  // A blob of the Windows per-user protection, as base64: its header, then
  // bytes this program cannot open.
  const std::string windowsBlob = B64(std::string(kWindowsProtectedBlobHeader) + std::string(40, '\x7F'));
  const std::string otherKeyFile = folder_ + "/other.key";
  // Protected under a key of its own: our store recognises the form of the value but cannot open
  // it.
  const std::string otherUsers = TSecretStore(otherKeyFile).Protect("theirs", kDataBasePasswordPurpose);
  struct Case {
    const char* what;
    std::string stored;     // the Password attribute as found in the file
    std::string password;   // what the list reads
    bool keptAsStored;      // a save of the record read writes the same bytes
  } cases[] = {
      {"empty", "", "", true},
      {"legacy plain base64", B64("plain old"), "plain old", false},
      {"Windows blob", windowsBlob, "", true},
      {"another user's protected value", otherUsers, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteListFile(ListFile(), "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<OstraDataBases>"
                              "<BaseDataConnection DataBaseName=\"s\"><ConnectionStr/><DataBaseServer UserName=\"\" "
                              "Password=\"" + c.stored + "\"/></BaseDataConnection></OstraDataBases>");
    list_->Clear();
    list_->LoadDataBases();
    TDataBaseXmlInfo info;
    list_->Connections.at(0)->GetXmlInfo(info);
    EXPECT_EQ(info.DataBaseServer.Password, c.password);
    // The record is saved exactly as it was read. For the two foreign values its password is
    // empty, which must not be taken for a password the user cleared: the stored bytes have to be
    // written back, so that their owner can still open them.
    list_->SaveDataBaseInfo(info, false);
    const AnsiString written =
        list_->FindDataBaseNode(Variant("s"))->FindNode(kXmlDataBaseServer, false)->GetAttribute("Password");
    // Only the legacy value changes here. It could be read as "plain old", so a save turns it into
    // a protected one. An empty password stays empty and is not turned into a protected empty
    // text.
    if (c.keptAsStored) EXPECT_EQ(written, c.stored);
    else EXPECT_TRUE(TSecretStore::IsProtected(written)) << written;
    list_->SaveToFile();
    int status = 0;
    const std::string inFile =
        XPath(ListFile(), "string(/OstraDataBases/BaseDataConnection/DataBaseServer/@Password)", status);
    EXPECT_EQ(inFile, written);
    // A password the user sets is protected by us, whatever was there.
    info.DataBaseServer.Password = "new one";
    list_->SaveDataBaseInfo(info, false);
    list_->SaveToFile();
    auto other = Reload();
    TDataBaseXmlInfo back;
    other->Connections.at(0)->GetXmlInfo(back);
    EXPECT_EQ(back.DataBaseServer.Password, "new one");
  }
}

// Both ways of ending up without a current connection, asking when none was selected and selecting
// an unknown name, return normally and report one error each to the host, with the same texts.
TEST_F(DataBaseListTest, NoCurrentConnectionIsReportedToTheHost) {
  OpenNew();
  list_->SaveDataBaseInfo(Info("a", "DSN=a"), false);
  EXPECT_EQ(list_->GetCurrent(), nullptr);
  EXPECT_FALSE(list_->SelectDataBase("missing"));
  ASSERT_EQ(errors_.size(), 2u);
  for (const TReportedError& e : errors_) {
    EXPECT_EQ(Cp936ToUtf8(e.Caption), "活动连接错误");
    EXPECT_EQ(Cp936ToUtf8(e.Message), "设置或者获取活动连接错误，请检查数据库集合内是否具有连接名称：");
    EXPECT_EQ(e.DetailTitle, "");
    EXPECT_TRUE(e.Flag);
  }
  EXPECT_TRUE(list_->SelectDataBase("A"));
  EXPECT_EQ(list_->GetCurrent(), list_->Connections[0]);
  // Still two: a selection that succeeds, here with the name in another case, reports nothing.
  EXPECT_EQ(errors_.size(), 2u);
}

// Unlike OpenFile, which writes an empty list when there is no file, LoadDataBases treats a
// missing file as an error and names it in the message.
TEST_F(DataBaseListTest, LoadingAMissingListFileRaisesTheFileOpenError) {
  try {
    list_->LoadDataBases();
    FAIL() << "no error";
  } catch (const EFOpenError& e) {
    EXPECT_NE(std::string(e.Message()).find(ListFile()), std::string::npos) << e.Message();
  }
  EXPECT_TRUE(list_->Connections.empty());
}

TEST_F(DataBaseListTest, ReleasingTheListBeforeOrAfterTheDataModuleFreesEachConnectionOnce) {
  OpenNew();
  for (const char* name : {"a", "b", "c"}) list_->SaveDataBaseInfo(Info(name, SqliteString(name)), false);
  list_->ConnectAll();
  for (TOstraDataBase* c : list_->Connections) EXPECT_TRUE(c->Connected());

  // The list first, as the library's release does: the data module is left
  // with no connection of the list.
  VessaFreeDataBaseList(list_.release());
  // The list owns the components it put in the data module and takes them out when it is freed,
  // although their Owner is the data module, which lives on.
  EXPECT_EQ(ConnectionComponents(), 0);

  // The data module first (the old order): the list hears of each
  // connection's end and frees none again.
  list_.reset(static_cast<TOstraDataBaseList*>(VessaCreateDataBaseList(&host_)));
  // The first half never called SaveToFile, so the file still holds the empty list written when it
  // was opened. The three elements counted at the end thus come from the saves below.
  list_->FileName = ListFile();
  list_->OpenFile();
  for (const char* name : {"a", "b", "c"}) list_->SaveDataBaseInfo(Info(name, SqliteString(name)), false);
  ASSERT_TRUE(list_->SelectDataBase("b"));
  list_->ConnectAll();
  // The connections are open and "b" is current when their owner goes. The list has to drop each
  // pointer as its connection is destroyed, Current included.
  customerData_.reset();
  // The host's pointer would otherwise lead to the destroyed data module while the list is being
  // freed.
  host_.CustomerData = nullptr;
  EXPECT_TRUE(list_->Connections.empty());
  EXPECT_EQ(list_->Current, nullptr);
  // The elements belong to the document and not to the connections, so all three outlive the
  // components.
  EXPECT_EQ(list_->XmlDocument->Children.Count(), 3);
  VessaFreeDataBaseList(list_.release());
}

TEST_F(DataBaseListTest, AListFileThatDoesNotReadLeavesTheListClosed) {
  // The text breaks off inside a tag. No half-read document may remain: XmlDocument stays null
  // after OpenFile and after LoadDataBases, and a save then has nothing to write to and raises.
  WriteListFile(ListFile(), "<?xml version=\"1.0\"?><OstraDataBases><BaseDataConnection DataBaseName=\"a\"");
  EXPECT_THROW(list_->OpenFile(), EOstraXMLError);
  EXPECT_EQ(list_->XmlDocument, nullptr);
  EXPECT_THROW(list_->LoadDataBases(), EOstraXMLError);
  EXPECT_EQ(list_->XmlDocument, nullptr);
  EXPECT_TRUE(list_->Connections.empty());
  EXPECT_EQ(ConnectionComponents(), 0);
  EXPECT_THROW(list_->SaveDataBaseInfo(Info("a", "DSN=a"), false), Exception);
}

TEST_F(DataBaseListTest, ReopeningKeepsNoConnectionOnAnElementThatWent) {
  OpenNew();
  list_->SaveDataBaseInfo(Info("a", "DSN=a"), false);
  list_->SaveToFile();
  TOstraDataBase* a = list_->Connections.at(0);
  list_->OpenFile();  // the file again, in a new document
  // The element the connection pointed to went with the old document. The connection itself stays
  // in the list with a null XmlNode, and GetXmlInfo then gives an empty record instead of reading
  // freed memory.
  EXPECT_EQ(a->XmlNode, nullptr);
  TDataBaseXmlInfo info;
  a->GetXmlInfo(info);
  EXPECT_EQ(info.DataBaseName, "");
  // Saving the entry again binds the same connection to the new element.
  list_->SaveDataBaseInfo(Info("a", "DSN=a2"), false);
  EXPECT_EQ(a->XmlNode, list_->FindDataBaseNode(Variant("a")));
  EXPECT_EQ(list_->Connections.size(), 1u);

  // Loading on a list that still has connections starts from a cleared one.
  list_->LoadDataBases();
  ASSERT_EQ(list_->Connections.size(), 1u);
  EXPECT_EQ(ConnectionComponents(), 1);
  // "DSN=a2" was saved only to the document in memory. Loading reads the file again, where the
  // last SaveToFile had left "DSN=a", so the unsaved change is gone.
  EXPECT_EQ(list_->Connections[0]->ConnectionString(), "DSN=a");
  EXPECT_EQ(list_->Connections[0]->XmlNode, list_->XmlDocument->Children[0]);
}

// The secrets of a connection string go to the protected store: the stored
// string (read back by the outside tools) keeps its keys and no secret,
// the `Password` attribute of its element holds them protected, and the
// list reads the string back byte for byte.
TEST_F(DataBaseListTest, ConnectionStringSecretsAreStoredOnlyProtected) {
  // A value is blanked as a whole while its key stays. A password in braces goes with its braces
  // and the semicolon inside them; Extended Properties and an address with a password lose the
  // entire value, the harmless parts too. A key that is empty already, such as "Pwd2=", is left as
  // it is.
  const struct {
    const char* what;
    std::string given;
    std::string stored;   // the element's text, decoded
    std::string secret;   // what must not be found in the file
  } cases[] = {
      {"ODBC driver", "Driver=PostgreSQL Unicode;Server=db;UID=report;PWD={se;cret}", "Driver=PostgreSQL Unicode;Server=db;UID=report;PWD=",
       "se;cret"},
      {"SQL Server provider", "Provider=SQLOLEDB.1;Password=Geheim 1;User ID=sa;Data Source=srv",
       "Provider=SQLOLEDB.1;Password=;User ID=sa;Data Source=srv", "Geheim"},
      {"inside Extended Properties", "Provider=MSDASQL.1;Extended Properties=\"DSN=sales;UID=u;PWD=p4ss\"",
       "Provider=MSDASQL.1;Extended Properties=", "p4ss"},
      {"an address's password", "Driver=X;Server=postgresql://u:hunter2@db/sales;Port=5432",
       "Driver=X;Server=;Port=5432", "hunter2"},
      {"two of them, CP936 text", "DSN=x;PWD=" + Utf8ToCp936("密码") + ";Pwd2=;Password=q", "DSN=x;PWD=;Pwd2=;Password=",
       Utf8ToCp936("密码")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    list_->Clear();
    // Each case starts from a new file, so that a secret found in it can only come from that case.
    std::filesystem::remove(ListFile());
    OpenNew();
    list_->SaveDataBaseInfo(Info("s", c.given), false);
    list_->SaveDataBaseInfo(Info("plain", "DSN=two;PWD="), false);  // no secret: no attribute
    list_->SaveToFile();
    int status = 0;
    const std::string xml = RunCommand(PlainXmlCommand(ListFile()), status);
    ASSERT_EQ(status, 0);
    // This search sees attributes and plain text. A secret left in the connection string would be
    // hidden by its base64, which is why the decoded text is compared as well.
    EXPECT_EQ(xml.find(c.secret), std::string::npos) << xml;
    const std::string text = XPath(ListFile(), "string(/OstraDataBases/BaseDataConnection[1]/ConnectionStr)", status);
    EXPECT_EQ(RunCommand("printf %s '" + text + "' | base64 -d", status), Cp936ToUtf8Lossy(c.stored));
    const std::string sealed =
        XPath(ListFile(), "string(/OstraDataBases/BaseDataConnection[1]/ConnectionStr/@Password)", status);
    EXPECT_TRUE(TSecretStore::IsProtected(sealed)) << sealed;
    EXPECT_EQ(XPath(ListFile(), "count(/OstraDataBases/BaseDataConnection[2]/ConnectionStr/@Password)", status), "0");
    auto other = Reload();
    TDataBaseXmlInfo back;
    other->Connections.at(0)->GetXmlInfo(back);
    EXPECT_EQ(back.ConnectionStr, c.given);
    // The record and the connection itself must both have the secrets put back, since the second
    // string is the one used to connect.
    EXPECT_EQ(other->Connections.at(0)->ConnectionString(), c.given);
    other->Connections.at(1)->GetXmlInfo(back);
    EXPECT_EQ(back.ConnectionStr, "DSN=two;PWD=");
  }
}

// A list of the Windows program holds the password inside the string, in
// the clear: it reads as it stands and keeps its bytes through a save; the
// connection saved again (an edit) moves the password into the store. A
// protected value of another user is read as no password and kept while no
// new one is given.
TEST_F(DataBaseListTest, AWindowsListKeepsItsStringUntilTheConnectionIsSavedAgain) {
  const std::string windows = "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Password=old pw;Data Source=s";
  const std::string otherKey = folder_ + "/other.key";
  // Made with another key file, so that the list can recognise the value but not open it.
  const std::string theirs = TSecretStore(otherKey).Protect("3:0:", kConnectionSecretsPurpose);
  WriteListFile(ListFile(),
                "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<OstraDataBases DisplayName=\"x\" Ostraversion=\"36\">"
                "<BaseDataConnection DataBaseName=\"win\" DisplayName=\"w\" CataLogNames=\"\" DefDataBase=\"\"><ConnectionStr>" +
                    B64(windows) + "</ConnectionStr><DataBaseServer UserName=\"\" Password=\"\"></DataBaseServer>"
                    "</BaseDataConnection><BaseDataConnection DataBaseName=\"away\" DisplayName=\"a\"><ConnectionStr "
                    "Password=\"" + theirs + "\">" + B64("DSN=d;PWD=") +
                    "</ConnectionStr></BaseDataConnection></OstraDataBases>");
  list_->LoadDataBases();
  TDataBaseXmlInfo win, away;
  list_->Connections.at(0)->GetXmlInfo(win);
  list_->Connections.at(1)->GetXmlInfo(away);
  EXPECT_EQ(win.ConnectionStr, windows);
  EXPECT_EQ(list_->Connections.at(0)->ConnectionString(), windows);
  EXPECT_EQ(away.ConnectionStr, "DSN=d;PWD=");
  // The protected bytes travel in the record beside a string whose password reads as empty. That
  // is what lets the save below write them back unchanged.
  EXPECT_EQ(away.StoredConnectionSecrets, theirs);
  list_->SaveToFile();  // nothing edited: the Windows string stays whole
  int status = 0;
  EXPECT_EQ(XPath(ListFile(), "string(/OstraDataBases/BaseDataConnection[1]/ConnectionStr)", status), B64(windows));
  list_->SaveDataBaseInfo(away, false);  // saved again with no password of its own
  list_->SaveDataBaseInfo(win, false);   // the Windows connection edited
  list_->SaveToFile();
  // Looked up by name, because saving moves an element to the end: after "away" and then "win" are
  // saved, "away" comes first.
  EXPECT_EQ(XPath(ListFile(), "string(/OstraDataBases/BaseDataConnection[@DataBaseName=\"away\"]/ConnectionStr/@Password)",
                  status),
            theirs);
  const std::string xml = RunCommand(PlainXmlCommand(ListFile()), status);
  EXPECT_EQ(xml.find("old pw"), std::string::npos) << xml;
  auto other = Reload();
  TDataBaseXmlInfo back;
  other->FindDataBase(Variant("win"))->GetXmlInfo(back);
  // The password has left the string in the file, but the reader gets the full string back, with
  // the password in its old place between User ID and Data Source.
  EXPECT_EQ(back.ConnectionStr, windows);
}

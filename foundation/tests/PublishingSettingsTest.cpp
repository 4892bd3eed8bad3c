// The project's publishing settings through the real project file: the
// password is stored protected by the user's secret store and opens again
// in another document; a password that does not open is a clear error that
// loses nothing saved; the legacy connection element read as stored.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/TProjectDocument.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/tests/ScopedEnvironment.h"
#include "platform/secret/TSecretStore.h"

using namespace vr;
namespace fs = std::filesystem;

namespace {

class TDocument : public TProjectDocument {
 public:
  TProjectHostLink* GetReportHost() override { return nullptr; }
};

// A project folder and a key file of the test's own, named through the
// store's setting for as long as the test runs.
class PublishingSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = TProjectDocument::CreateProjectFiles(folder_, "Demo", Utf8ToCp936("演示项目"));
  }
  void UseKey(const std::string& name) { setenv(kSecretKeyFileVariable, (folder_ + "/" + name).c_str(), 1); }
  void Open(TDocument& doc) const {
    doc.CurrProjectName = project_;
    doc.OpenProject();
  }
  // The sample settings written and saved by a document of its own.
  void SaveSample() const;
  // The stored attribute, read from the file by a document of its own.
  AnsiString StoredPassword() const {
    TDocument doc;
    Open(doc);
    return doc.XmlParser->FindNode(kXmlReportServer, false)->GetAttribute(kXmlServerUserPassword);
  }

  vr::testing::TTempFolder root_{"/tmp/vessa-publish-XXXXXX"};
  const std::string folder_ = root_.Path();
  // The key file's setting goes back to what it was as the test ends.
  vr::testing::TScopedEnv key_{kSecretKeyFileVariable, folder_ + "/user.key"};
  AnsiString project_;
};

TReportServerSettings Sample() {
  TReportServerSettings s;
  s.ServerHost = "reports.example.net";
  s.ServerUserName = Utf8ToCp936("发布员");
  s.ServerUserPassword = Utf8ToCp936("密码\"<&>'") + "\x95\x32\x82\x36";
  s.ServerPort = "2121";
  s.ServerPath = "/pub/sales";
  return s;
}

void ExpectSame(const TReportServerSettings& a, const TReportServerSettings& b) {
  EXPECT_EQ(a.ServerHost, b.ServerHost);
  EXPECT_EQ(a.ServerUserName, b.ServerUserName);
  EXPECT_EQ(a.ServerUserPassword, b.ServerUserPassword);
  EXPECT_EQ(a.ServerPort, b.ServerPort);
  EXPECT_EQ(a.ServerPath, b.ServerPath);
}

}  // namespace

TEST_F(PublishingSettings, ANewProjectHoldsTheEmptySettings) {
  TDocument doc;
  Open(doc);
  const TReportServerSettings s = doc.ReadReportServerSettings();
  EXPECT_EQ(s.ServerHost, "");
  EXPECT_EQ(s.ServerUserPassword, "");
  EXPECT_EQ(s.ServerPort, "21");
  EXPECT_EQ(StoredPassword(), "");
  EXPECT_FALSE(fs::exists(folder_ + "/user.key")) << "reading empty settings makes no key";
}

void PublishingSettings::SaveSample() const {
  TDocument doc;
  Open(doc);
  doc.WriteReportServerSettings(Sample());
  ASSERT_TRUE(doc.SaveProject());
}

TEST_F(PublishingSettings, ThePasswordIsStoredProtectedAndOpensInAnotherDocument) {
  ASSERT_NO_FATAL_FAILURE(SaveSample());
  const AnsiString stored = StoredPassword();
  EXPECT_TRUE(TSecretStore::IsProtected(stored)) << stored;
  EXPECT_EQ(stored.find(Utf8ToCp936("密码")), AnsiString::npos);
  // Not in the decoded document text either.
  TOstraXMLParser2 parser;
  parser.LoadFromFile(project_, true);
  EXPECT_EQ(parser.GetXMLText().find(Utf8ToCp936("密码")), AnsiString::npos);

  TDocument again;
  Open(again);
  ExpectSame(again.ReadReportServerSettings(), Sample());

  // An emptied password is stored empty again, as a new project has it.
  TReportServerSettings cleared = Sample();
  cleared.ServerUserPassword.clear();
  again.WriteReportServerSettings(cleared);
  ASSERT_TRUE(again.SaveProject());
  EXPECT_EQ(StoredPassword(), "");
}

TEST_F(PublishingSettings, APasswordOfAnOlderProgramIsTakenAndProtectedOnTheNextWrite) {
  {
    TDocument doc;
    Open(doc);
    doc.XmlParser->FindNode(kXmlReportServer, false)->SetAttribute(kXmlServerUserPassword, "plain old");
    ASSERT_TRUE(doc.SaveProject());
  }
  TDocument doc;
  Open(doc);
  TReportServerSettings s = doc.ReadReportServerSettings();
  EXPECT_EQ(s.ServerUserPassword, "plain old");
  doc.WriteReportServerSettings(s);
  ASSERT_TRUE(doc.SaveProject());
  EXPECT_TRUE(TSecretStore::IsProtected(StoredPassword()));
  TDocument again;
  Open(again);
  EXPECT_EQ(again.ReadReportServerSettings().ServerUserPassword, "plain old");
}

TEST_F(PublishingSettings, APasswordThatDoesNotOpenIsAClearErrorAndStaysSaved) {
  ASSERT_NO_FATAL_FAILURE(SaveSample());
  const AnsiString stored = StoredPassword();
  struct Case {
    const char* what;
    const char* key;      // the key file in use
    AnsiString password;  // the stored text, when changed
    const char* says;
  } cases[] = {
      {"another user's key", "other.key", AnsiString(), "another key"},
      {"no key at all", "missing.key", AnsiString(), "does not exist"},
      {"a damaged text", "user.key", stored.substr(0, stored.size() - 10) + "AAAAAAAAAA", "damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.key) == "other.key") TSecretStore(folder_ + "/other.key").Protect("x", "y");
    UseKey(c.key);
    {
      TDocument doc;
      Open(doc);
      if (!c.password.empty())
        doc.XmlParser->FindNode(kXmlReportServer, false)->SetAttribute(kXmlServerUserPassword, c.password);
      try {
        doc.ReadReportServerSettings();
        ADD_FAILURE() << "opened";
      } catch (const ESecretError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_NE(message.find(project_), std::string::npos) << "the project is not named: " << message;
        EXPECT_EQ(message.find(Utf8ToCp936("密码")), std::string::npos) << "the secret is shown";
      }
      // The project saved after the error keeps what it held.
      if (c.password.empty()) {
        ASSERT_TRUE(doc.SaveProject());
      }
    }
    EXPECT_EQ(StoredPassword(), stored);
    UseKey("user.key");
    TDocument back;
    Open(back);
    ExpectSame(back.ReadReportServerSettings(), Sample());
  }
}

TEST_F(PublishingSettings, AKeyThatCannotBeMadeLeavesTheSettingsAsTheyWere) {
  TDocument doc;
  Open(doc);
  // The key file's folder is a file: no key can be made.
  WriteFileBytes(folder_ + "/blocked", "x");
  setenv(kSecretKeyFileVariable, (folder_ + "/blocked/user.key").c_str(), 1);
  EXPECT_THROW(doc.WriteReportServerSettings(Sample()), ESecretError);
  const TOstraXMLNode2* server = doc.XmlParser->FindNode(kXmlReportServer, false);
  EXPECT_EQ(server->GetAttribute("ServerHost"), "");
  EXPECT_EQ(server->GetAttribute(kXmlServerUserPassword), "");
}

TEST_F(PublishingSettings, LegacyConnectionIsReadAsStored) {
  struct Case {
    const char* xml;
    bool found;
  } cases[] = {
      {"<OstraReports Ostraversion=\"21\"><BaseDataConnection CataLogNames=\"a;b\" DefDataBase=\"a\">"
       "DSN=sales;UID=u</BaseDataConnection><Reports/></OstraReports>",
       true},
      {"<OstraReports Ostraversion=\"36\"><BaseDataConnection CataLogNames=\"a\">x</BaseDataConnection>"
       "</OstraReports>",
       false},
      {"<OstraReports Ostraversion=\"21\"><Reports/></OstraReports>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    WriteFileBytes(project_, TOstraXMLParser2::EncodeText(c.xml, true));
    TDocument doc;
    Open(doc);
    TXmlLegacyConnection connection;
    connection.CataLogNames = "stale";
    EXPECT_EQ(doc.ReadLegacyConnection(connection), c.found);
    if (c.found) {
      EXPECT_EQ(connection.CataLogNames, "a;b");
      EXPECT_EQ(connection.DefDataBase, "a");
      EXPECT_EQ(connection.ConnectionString, "DSN=sales;UID=u");
    } else {
      EXPECT_EQ(connection.CataLogNames, "");
    }
  }
}

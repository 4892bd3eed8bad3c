// A project's life in the real main window with the design library's real
// connection list: a new project's folders and files, names that would make
// other folders, an existing project never written over, the move of an old
// project's connection into the list, a project of a later version refused
// with nothing left open, a connection failing at open, the save with the
// save plug-in command's answers, and both files replaced whole on save.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "designer-app/tests/MainWindowCase.h"
#include "foundation/TDataBaseXmlInfo.h"
#include "foundation/TOstraDataBase.h"
#include "engine/TOstraLocalize.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ProcessOwner.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/QtText.h"

using namespace vr;
using namespace vr::testing;
namespace fs = std::filesystem;

namespace {

const std::string kSampleDb = std::string("Driver=SQLite3;Database=") + VESSA_SAMPLE_DB;

std::unique_ptr<TOstraXMLParser2> ReadScrambled(const std::string& file) {
  auto doc = std::make_unique<TOstraXMLParser2>();
  doc->LoadFromFile(file, true);
  return doc;
}

// A project file as an older or a later program wrote it: the root with
// its version, the four lists, and for old projects the connection element
// (catalogs and connection string base64-encoded, as those programs did).
std::string WriteProjectFile(const std::string& folder, const std::string& name, int version,
                             const std::string& legacyConnection = "") {
  fs::create_directories(folder);
  TOstraXMLParser2 doc;
  doc.SetName(kXmlProjectRoot);
  doc.SetAttribute("DisplayName", "Old");
  doc.SetAttribute(kXmlProjectVersion, std::to_string(version));
  if (!legacyConnection.empty()) {
    TOstraXMLNode2* c = doc.AddNode(std::make_unique<TOstraXMLNode2>(kXmlLegacyConnection));
    c->SetAttribute("CataLogNames", EncodeBase64("main;aux", 0));
    c->SetAttribute("DefDataBase", "main");
    c->SetText(EncodeBase64(legacyConnection, 0));
  }
  for (const char* list : {kXmlDataSourceSets, kXmlReports, kXmlParams, kXmlFunctions})
    doc.AddNode(std::make_unique<TOstraXMLNode2>(list));
  const std::string file = folder + "/" + name + kProjectFileExt;
  doc.SaveToFile(file, true);
  return file;
}

class ProjectLifecycle : public MainWindowCase {
 protected:
  // A file read back, kept for the rest of the test.
  TOstraXMLParser2* ReadScrambledKeep(const std::string& file) {
    Read.push_back(ReadScrambled(file));
    return Read.back().get();
  }
  std::vector<std::unique_ptr<TOstraXMLParser2>> Read;
  // A connection list file beside a project, written by the real list.
  void WriteConnectionList(const std::string& projectFile, const char* name, const std::string& connectionString) {
    TOstraDataBaseListBase& list = List();
    list.FileName = ChangeFileExt(projectFile, kConnectionListExt);
    list.OpenFile();
    AddConnection(name, connectionString);
    list.SaveToFile();
    list.Clear();
  }
  bool NothingOpen() {
    return !Window().Project().XmlParser && !List().XmlDocument && List().Connections.empty() &&
           Window().Project().CustomerData->ComponentCount() == 0;
  }
};

}  // namespace

TEST_F(ProjectLifecycle, NewProjectMakesItsFoldersAndFiles) {
  Window().CreateProject(Work(), "demo", "Demo project");
  const std::string folder = Work() + "demo";
  EXPECT_TRUE(fs::is_directory(folder + "/reports"));
  EXPECT_TRUE(fs::is_directory(folder + "/reports/datastructure"));
  ASSERT_TRUE(fs::is_regular_file(folder + "/demo.ldr"));
  ASSERT_TRUE(fs::is_regular_file(folder + "/demo.localdb"));
  TReportsBase& p = Window().Project();
  EXPECT_EQ(p.CurrProjectName, folder + "/demo.ldr");
  EXPECT_TRUE(p.XmlParser && p.XmlReportsRoot && p.XmlDataSourcesRoot && p.XmlParamsRoot && p.XmlFunsRoot);
  EXPECT_EQ(List().FileName, folder + "/demo.localdb");

  TOstraXMLParser2& project = *ReadScrambledKeep(folder + "/demo.ldr");
  EXPECT_EQ(project.Name, kXmlProjectRoot);
  EXPECT_EQ(project.GetAttribute("DisplayName"), "Demo project");
  EXPECT_EQ(project.GetAttribute(kXmlProjectVersion), "36");
  EXPECT_EQ(project.Declaration->GetAttribute("encoding"), "GB2312");
  const TOstraXMLNode2* server = project.FindNode(kXmlReportServer, false);
  ASSERT_TRUE(server);
  EXPECT_EQ(server->GetAttribute("ServerPort"), "21");
  EXPECT_EQ(server->GetAttribute("ServerUserPassword"), "");
  const std::pair<const char*, int> lists[] = {
      {kXmlDataSourceSets, 2200}, {kXmlReports, 2201}, {kXmlParams, 2202}, {kXmlFunctions, 2203}};
  for (const auto& [list, text] : lists) {
    SCOPED_TRACE(list);
    const TOstraXMLNode2* node = project.FindNode(list, false);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetAttribute("DisplayName"), LoadLocaleStr(text));
  }
  TOstraXMLParser2& connections = *ReadScrambledKeep(folder + "/demo.localdb");
  EXPECT_EQ(connections.Name, "OstraDataBases");
  EXPECT_EQ(connections.GetAttribute("Ostraversion"), "36");
  EXPECT_EQ(connections.Children.Count(), 0);
}

// Names that would put the project somewhere else, or make a name no
// folder can have: refused before anything is made on disk.
TEST_F(ProjectLifecycle, NewProjectNamesThatAreNotOneFolderAreRefusedFirst) {
  const std::string names[] = {"", "a/b", "a\\b", "..", "..demo", "c:demo", std::string("de\0mo", 5), "de\nmo"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_THROW(Window().CreateProject(Work(), name, "x"), EInOutError);
    EXPECT_TRUE(fs::is_empty(Work()));
    EXPECT_FALSE(fs::exists(Case.Root / "a"));
    EXPECT_FALSE(Window().Project().XmlParser);
  }
}

TEST_F(ProjectLifecycle, NewProjectNeverReplacesAnExistingOne) {
  Window().CreateProject(Work(), "demo", "First");
  TXmlParamInfo param;
  InitParamInfo(param);
  param.Name = "kept";
  param.Type = 2;
  param.Value = Variant(AnsiString("v"));
  Window().Project().AddParamNode(param);
  ASSERT_TRUE(Window().WriteProjectHeader());
  Window().CloseProject();
  EXPECT_THROW(Window().CreateProject(Work(), "demo", "Second"), EInOutError);
  TOstraXMLParser2& saved = *ReadScrambledKeep(Work() + "demo/demo.ldr");
  EXPECT_EQ(saved.GetAttribute("DisplayName"), "First");
  EXPECT_TRUE(saved.FindNode(kXmlParams, false)->FindNode(kXmlParam, false));
}

TEST_F(ProjectLifecycle, OldProjectsConnectionBecomesTheDefaultConnectionAndSavesAsCurrentVersion) {
  LinkDataBase = true;
  const std::string file = WriteProjectFile(Work() + "old", "old", 30, kSampleDb);
  Window().Project().CurrProjectName = file;
  Window().OpenProject();
  ASSERT_EQ(List().Connections.size(), 1u);
  TOstraDataBase* c = List().FindDataBase(Variant(AnsiString("default")));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Name(), "LUMO_DataBase_default");
  EXPECT_TRUE(c->Connected());  // connected at open, as the settings ask
  // The element as the list stores it: catalogs and connection string base64.
  ASSERT_TRUE(c->XmlNode);
  EXPECT_EQ(c->XmlNode->GetAttribute("DisplayName"), LoadLocaleStr(kDefaultConnectionText));
  EXPECT_EQ(c->XmlNode->GetAttribute("DisplayName"), Utf8ToCp936("缺省数据库"));
  EXPECT_EQ(DecodeBase64(c->XmlNode->GetAttribute("CataLogNames")), "main;aux");
  EXPECT_EQ(c->XmlNode->GetAttribute("DefDataBase"), "main");
  EXPECT_EQ(DecodeBase64(c->XmlNode->GetNodeText("ConnectionStr")), kSampleDb);
  EXPECT_EQ(c->ConnectionString(), kSampleDb);
  ASSERT_EQ(c->CatalogNames.Count(), 2);
  EXPECT_EQ(c->CatalogNames[1], "aux");
  EXPECT_TRUE(Errors.empty());
  EXPECT_FALSE(fs::exists(Work() + "old/old.localdb"));  // nothing written at open

  ASSERT_TRUE(Window().WriteProjectHeader());
  EXPECT_EQ(ReadScrambled(file)->GetAttribute(kXmlProjectVersion), "36");
  TOstraXMLParser2& list = *ReadScrambledKeep(Work() + "old/old.localdb");
  ASSERT_EQ(list.Children.Count(), 1);
  EXPECT_EQ(list.Children[0]->GetAttribute("DataBaseName"), "default");

  // Opened again it is a current project: the list comes from its file.
  Window().CloseProject();
  Window().OpenProject();
  ASSERT_EQ(List().Connections.size(), 1u);
  EXPECT_TRUE(List().FindDataBase(Variant(AnsiString("default"))));
}

// Which connections an old project ends up with: its own as "default",
// beside those of a list already next to it; none without the element.
TEST_F(ProjectLifecycle, OldProjectsConnectionJoinsAListAlreadyBesideIt) {
  struct TCase {
    const char* Name;
    int Version;
    bool Element, ListThere;
    std::vector<AnsiString> Connections;
  } cases[] = {
      {"version 30, no list", 30, true, false, {"default"}},
      {"version 30 beside a list", 30, true, true, {"other", "default"}},
      {"unversioned", 0, true, false, {"default"}},
      {"version 30 without the element", 30, false, false, {}},
      {"version 31 keeps only its list", 31, true, true, {"other"}},
  };
  int serial = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string name = "p" + std::to_string(++serial);
    const std::string file = WriteProjectFile(Work() + name, name, c.Version, c.Element ? kSampleDb : "");
    if (c.Version == 0) {
      auto doc = ReadScrambled(file);
      doc->DeleteAttribute(kXmlProjectVersion);
      doc->SaveToFile(file, true);
    }
    if (c.ListThere) WriteConnectionList(file, "other", kSampleDb);
    Window().Project().CurrProjectName = file;
    Window().OpenProject();
    std::vector<AnsiString> names;
    for (int i = 0; i < static_cast<int>(List().Connections.size()); ++i) names.push_back(List().GetDataBaseName(i));
    EXPECT_EQ(names, c.Connections);
    EXPECT_EQ(List().Connections.size(), c.Connections.size());
    Window().CloseProject();
  }
}

TEST_F(ProjectLifecycle, LaterVersionIsRefusedAndLeavesNothingOpen) {
  for (int version : {37, 300}) {
    SCOPED_TRACE(version);
    const std::string file = WriteProjectFile(Work() + "new", "new", version);
    WriteConnectionList(file, "sales", kSampleDb);
    Window().Project().CurrProjectName = file;
    try {
      Window().OpenProject();
      ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
      EXPECT_EQ(AnsiString(e.what()), LoadLocaleStr(kNewerProjectText));
    }
    EXPECT_TRUE(NothingOpen());
    EXPECT_EQ(Window().windowTitle(), ToQString("[" + Window().CaptionTitle() + "]"));
    // The window's open command ends the same way.
    EXPECT_FALSE(Window().OpenProjectFile(file));
    EXPECT_TRUE(NothingOpen());
  }
  // The newest version this program writes opens.
  const std::string current = WriteProjectFile(Work() + "cur", "cur", 36);
  WriteConnectionList(current, "sales", kSampleDb);
  Window().Project().CurrProjectName = current;
  Window().OpenProject();
  EXPECT_TRUE(Window().Project().XmlParser);
  EXPECT_EQ(List().Connections.size(), 1u);
}

TEST_F(ProjectLifecycle, ProjectWithoutItsConnectionListOpensWithAnEmptyOne) {
  const std::string file = WriteProjectFile(Work() + "bare", "bare", 36);
  Window().Project().CurrProjectName = file;
  Window().OpenProject();
  EXPECT_TRUE(Window().Project().XmlParser);
  EXPECT_TRUE(List().XmlDocument);
  EXPECT_TRUE(List().Connections.empty());
  // Opening writes nothing; the save writes the list.
  const std::string listFile = Work() + "bare/bare.localdb";
  EXPECT_FALSE(fs::exists(listFile));
  AddConnection("sales", kSampleDb);
  ASSERT_TRUE(Window().WriteProjectHeader());
  ASSERT_TRUE(fs::exists(listFile));
  EXPECT_EQ(ReadScrambled(listFile)->Children.Count(), 1);
  EXPECT_EQ(ReadScrambled(listFile)->GetAttribute("DisplayName"), LoadLocaleStr(kDataBaseListText));
}

TEST_F(ProjectLifecycle, FailingConnectionAtOpenIsReportedAndTheProjectStaysOpen) {
  LinkDataBase = true;
  const std::string file = WriteProjectFile(Work() + "p", "p", 36);
  WriteConnectionList(file, "broken", "Driver=NoSuchOdbcDriverHere;Database=/nowhere");
  Window().Project().CurrProjectName = file;
  Window().OpenProject();
  EXPECT_TRUE(Window().Project().XmlParser);
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0].Caption, LoadLocaleStr(kConnectErrorCaptionText));
  EXPECT_EQ(Errors[0].Message.rfind(LoadLocaleStr(kConnectErrorText), 0), 0u);
  const AnsiString tail = "\n\n" + LoadLocaleStr(kConnectErrorConsequenceText);
  ASSERT_GT(Errors[0].Message.size(), tail.size());
  EXPECT_EQ(Errors[0].Message.substr(Errors[0].Message.size() - tail.size()), tail);
}

TEST_F(ProjectLifecycle, ClosingDropsTheConnectionsAndTheDocument) {
  Window().CreateProject(Work(), "demo", "Demo");
  AddConnection("sales", kSampleDb);
  List().ConnectAll();
  ASSERT_EQ(Window().Project().CustomerData->ComponentCount(), 1);
  Window().CloseProject();
  EXPECT_TRUE(NothingOpen());
  EXPECT_FALSE(Window().WriteProjectHeader());  // nothing to save
}

// Both files are written beside the old ones and renamed over them: a hard
// link to the old file keeps the old bytes, which a write in place would
// have changed.
TEST_F(ProjectLifecycle, SaveReplacesTheProjectFileAndTheConnectionListWhole) {
  Window().CreateProject(Work(), "demo", "Demo");
  AddConnection("first", kSampleDb);
  ASSERT_TRUE(Window().WriteProjectHeader());
  const std::string folder = Work() + "demo/";
  for (const char* f : {"demo.ldr", "demo.localdb"}) fs::create_hard_link(folder + f, folder + "old-" + f);
  const std::string oldList = ReadText(folder + "demo.localdb"), oldProject = ReadText(folder + "demo.ldr");
  AddConnection("second", kSampleDb);
  Window().Project().XmlParser->SetAttribute("DisplayName", "Changed");
  ASSERT_TRUE(Window().WriteProjectHeader());
  EXPECT_EQ(ReadText(folder + "old-demo.localdb"), oldList);
  EXPECT_EQ(ReadText(folder + "old-demo.ldr"), oldProject);
  EXPECT_EQ(ReadScrambled(folder + "demo.localdb")->Children.Count(), 2);
  EXPECT_EQ(ReadScrambled(folder + "demo.ldr")->GetAttribute("DisplayName"), "Changed");
  for (const auto& e : fs::directory_iterator(folder))
    EXPECT_TRUE(e.is_directory() || e.path().extension() == ".ldr" || e.path().extension() == ".localdb")
        << e.path();
}

// A save killed half-way leaves its hidden temporary file beside the file
// it was replacing; opening the project removes those of the project's
// files whose saving process is gone, and keeps those of a running one.
TEST_F(ProjectLifecycle, OpenRemovesWhatAKilledSaveLeftAndKeepsARunningSavesFile) {
  Window().CreateProject(Work(), "demo", "Demo");
  const std::string folder = Work() + "demo/";
  Window().CloseProject();
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string own = OwnerToken();
  const std::string gone = std::to_string(child) + own.substr(own.find('-'));
  auto left = [&](const std::string& in, const std::string& target, const std::string& owner) {
    const std::string f = folder + in + "." + target + "." + kReplacementTag + owner + ".Xy12Zw";
    WriteFileBytes(f, std::string(4096, 'p'));
    return f;
  };
  fs::create_directories(folder + "reports/datastructure");
  const std::vector<std::string> removed = {left("", "demo.ldr", gone), left("", "demo.localdb", gone),
                                            left("reports/", "Orders.lrf", gone),
                                            left("reports/datastructure/", "Orders.lxd", gone)};
  const std::string running = left("", "demo.ldr", own);
  const std::string stranger = folder + ".notes.txt.tmp";  // no save's file
  WriteFileBytes(stranger, "x");
  ASSERT_TRUE(Window().OpenProjectFile(folder + "demo.ldr"));
  for (const std::string& f : removed) EXPECT_FALSE(fs::exists(f)) << f;
  EXPECT_TRUE(fs::exists(running));
  EXPECT_TRUE(fs::exists(stranger));
}

TEST_F(ProjectLifecycle, SaveThatCannotWriteIsReportedAndKeepsTheFiles) {
  Window().CreateProject(Work(), "demo", "Demo");
  const std::string folder = Work() + "demo/";
  const std::string before = ReadText(folder + "demo.localdb");
  std::ofstream(Work() + "plain-file") << "x";
  const AnsiString kept = Window().Project().CurrProjectName;
  Window().Project().CurrProjectName = Work() + "plain-file/demo.ldr";
  Window().Project().IsNewProject = true;
  EXPECT_FALSE(Window().WriteProjectHeader());
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0].Caption, LoadLocaleStr(1285));
  EXPECT_TRUE(Window().Project().IsNewProject);
  EXPECT_EQ(ReadText(folder + "demo.localdb"), before);
  Window().Project().CurrProjectName = kept;
}

// The save plug-in command: what is sent, and what its answers do.
TEST_F(ProjectLifecycle, SavePluginAnswers) {
  const std::string other = TProjectDocument::CreateProjectFiles(Work(), "other", "Other");
  struct TCase {
    const char* Name;
    std::string Reply;
    bool Saved, Reopened;
  } cases[] = {
      {"reload under a new name", "ReloadProject=3:True SaveSucess=3:True NewProjectName=1:" + other, true, true},
      {"success without reload", "ReloadProject=3:False SaveSucess=3:True NewProjectName=1:" + other, true, false},
      {"reload refused by failure", "ReloadProject=3:True SaveSucess=3:False NewProjectName=1:" + other, false, false},
      {"empty answer", "", false, false},
      {"reload under a name that does not open",
       "ReloadProject=3:True SaveSucess=3:True NewProjectName=1:" + Work() + "missing/missing.ldr", true, false},
  };
  int serial = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    CloseWindow();
    Case.AddPlugin({"Vessa_SaveProject"}, c.Reply.empty() ? "" : "Vessa_SaveProject " + c.Reply + "\n");
    fs::remove(Case.Root / "plugin.log");
    const std::string name = "demo" + std::to_string(++serial);
    Window().CreateProject(Work(), name, "Demo");
    TReportsBase& p = Window().Project();
    const std::string file = Work() + name + "/" + name + ".ldr";
    p.IsNewProject = true;
    Window().SetModified(true);
    p.XmlParser->SetAttribute("DisplayName", "Saved");
    EXPECT_EQ(Window().WriteProjectHeader(), c.Saved);
    EXPECT_EQ(Case.PluginLog(), "Vessa_SaveProject ProjectName=" + file +
                                    " isNewProject=True DisplayName=Saved ProjectReportCount=0\n");
    // The files are written before the command runs, whatever it answers.
    EXPECT_EQ(ReadScrambled(file)->GetAttribute("DisplayName"), "Saved");
    EXPECT_EQ(p.IsNewProject, !c.Saved);
    if (c.Reopened) {
      EXPECT_EQ(p.CurrProjectName, other);
      ASSERT_TRUE(p.XmlParser);
      EXPECT_EQ(p.XmlParser->GetAttribute("DisplayName"), "Other");
      EXPECT_EQ(List().FileName, ChangeFileExt(other, kConnectionListExt));
      EXPECT_FALSE(Window().GetModified());
    } else {
      EXPECT_EQ(p.CurrProjectName, file);
      ASSERT_TRUE(p.XmlParser);
      EXPECT_EQ(p.XmlParser->GetAttribute("DisplayName"), "Saved");
      EXPECT_EQ(List().FileName, ChangeFileExt(file, kConnectionListExt));
    }
    // Only a name that does not open is reported.
    EXPECT_EQ(Errors.size(), c.Reply.find("missing") != std::string::npos ? 1u : 0u);
    Errors.clear();
  }
}

// The project document without a window: a project created in a temporary
// folder, filled, saved and opened again; the version read from the root;
// files that do not open leave no project behind; folder renames at folder
// boundaries; file names from project names; saves that the disk refuses.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/TOstraLocalize.h"
#include "foundation/TProjectDocument.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/tests/ScopedEnvironment.h"

using namespace vr;
namespace fs = std::filesystem;

namespace {

// Exercises the project document end to end on real files, through a subclass that supplies no
// report host. Sample records go in through the Add calls, SaveProject writes them, and a second
// document opens the same file, so that ExpectSame compares what came from disk and not from
// memory. CurrProjectName has to be set before OpenProject or SaveProject, since both work on that
// path. The failure tests compare the file's bytes from before and after, because a failed open or
// save has to leave the file as it was.
class TDocument : public TProjectDocument {
 public:
  TProjectHostLink* GetReportHost() override { return nullptr; }
};

// A project folder of the test's own.
struct TempFolder : vr::testing::TTempFolder {
  TempFolder() : TTempFolder("/tmp/vessa-project-XXXXXX") {}
};

// One record of each kind, with the texts that are hardest to carry: Chinese
// text, a less-than sign (CDATA), quotes, several list entries.
TXmlReportInfo SampleReport() {
  // The scheduling values differ from what a reader falls back to, so that a field lost on the way
  // shows up: weekNum is 3 where a missing one reads as 1, and AlreadyRun is true where a missing
  // one reads as false.
  TXmlReportInfo r;
  r.Name = "Sales";
  r.Path = Utf8ToCp936("月报.华北");
  r.DisplayName = Utf8ToCp936("销售\"月报\"");
  r.Type = kDesignedReport;
  r.UseSources = {"orders", "lines"};
  r.ReportParams = {{"Region"}, {"Year"}};
  r.ReportFunctions = {{"Echo"}};
  r.AutoRun = 1;
  r.AlreadyRun = true;
  r.TimeType = 2;
  r.weekNum = 3;
  r.dayNum = 4;
  r.hourNum = 5;
  r.minuteNum = 6;
  r.AutoRunType = 2;
  return r;
}

TXmlDataSourceRecord SampleSource() {
  TXmlDataSourceRecord d;
  d.SourceName = "orders";
  d.SourceInstanceName = "Orders";
  d.DisplayName = Utf8ToCp936("订单");
  d.ParentSourceName = "a,b";
  d.UseDataBase = "sales";
  d.Type = dstOverSources;
  d.SourceDesc = EncodeBase64("SELECT * FROM a WHERE x < 3");
  d.DesignSourceDesc = "x < y";
  d.MastSource = {"head", "id", "head_id"};
  d.Path = "top.inner";
  d.ExpandClass = "Ext";
  // A data source without these attributes reads as visible and not active, so both flags are set
  // the other way round here; a writer that dropped either one would be caught.
  d.VisibleSQL = false;
  d.Active = true;
  d.DataParams = {{"p1", "1", "ftInteger"}, {"p2", Utf8ToCp936("北"), "ftString"}};
  return d;
}

TXmlParamInfo SampleParam() {
  TXmlParamInfo p;
  p.Name = "Region";
  p.DisplayName = Utf8ToCp936("地区");
  p.Type = kParamTypeString;
  // In code page 936 the text is 60 bytes, four for the two Chinese characters and 56 for the
  // rest. A base64 line of 76 characters holds 57 bytes, so the encoded value takes a second line
  // and the reader has to join them.
  p.Value = Variant(AnsiString(Utf8ToCp936("华北 <north> and a value long enough to wrap its base64 text")));
  return p;
}

TXmlFunctionsInfo SampleFunction() {
  TXmlFunctionsInfo f;
  f.Name = "Echo";
  f.DisplayName = "Echo";
  f.FunMessage = "Result := FunParam1; if a < b then x";
  f.FunDescInfo = Utf8ToCp936("返回参数");
  f.ResultType = 2;
  return f;
}

void ExpectSame(const TXmlReportInfo& a, const TXmlReportInfo& b) {
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.Path, b.Path);
  EXPECT_EQ(a.DisplayName, b.DisplayName);
  EXPECT_EQ(a.Type, b.Type);
  EXPECT_EQ(a.UseSources, b.UseSources);
  // The count is asserted because the loop indexes both lists by a's length and would read past
  // the end of a shorter b. A failed ASSERT leaves this helper only; the calling test goes on.
  ASSERT_EQ(a.ReportParamCount(), b.ReportParamCount());
  for (int i = 0; i < a.ReportParamCount(); ++i) EXPECT_EQ(a.ReportParams[i].Name, b.ReportParams[i].Name);
  ASSERT_EQ(a.ReportFunctionCount(), b.ReportFunctionCount());
  for (int i = 0; i < a.ReportFunctionCount(); ++i) EXPECT_EQ(a.ReportFunctions[i].Name, b.ReportFunctions[i].Name);
  EXPECT_EQ(std::tie(a.AutoRun, a.AlreadyRun, a.TimeType, a.weekNum, a.dayNum, a.hourNum, a.minuteNum, a.AutoRunType),
            std::tie(b.AutoRun, b.AlreadyRun, b.TimeType, b.weekNum, b.dayNum, b.hourNum, b.minuteNum, b.AutoRunType));
}

void ExpectSame(const TXmlDataSourceRecord& a, const TXmlDataSourceRecord& b) {
  EXPECT_EQ(std::tie(a.SourceName, a.SourceInstanceName, a.DisplayName, a.ParentSourceName, a.UseDataBase),
            std::tie(b.SourceName, b.SourceInstanceName, b.DisplayName, b.ParentSourceName, b.UseDataBase));
  EXPECT_EQ(a.Type, b.Type);
  EXPECT_EQ(a.SourceDesc, b.SourceDesc);
  EXPECT_EQ(a.DesignSourceDesc, b.DesignSourceDesc);
  EXPECT_EQ(std::tie(a.MastSource.MastSourceName, a.MastSource.MastIndexName, a.MastSource.DetailIndexName),
            std::tie(b.MastSource.MastSourceName, b.MastSource.MastIndexName, b.MastSource.DetailIndexName));
  EXPECT_EQ(std::tie(a.Path, a.ExpandClass, a.VisibleSQL, a.Active), std::tie(b.Path, b.ExpandClass, b.VisibleSQL, b.Active));
  ASSERT_EQ(a.DataParamCount(), b.DataParamCount());
  for (int i = 0; i < a.DataParamCount(); ++i)
    EXPECT_EQ(std::tie(a.DataParams[i].Name, a.DataParams[i].Value, a.DataParams[i].Type),
              std::tie(b.DataParams[i].Name, b.DataParams[i].Value, b.DataParams[i].Type));
}

void ExpectSame(const TXmlParamInfo& a, const TXmlParamInfo& b) {
  EXPECT_EQ(std::tie(a.Name, a.DisplayName, a.Type), std::tie(b.Name, b.DisplayName, b.Type));
  EXPECT_EQ(a.Value.AsString(), b.Value.AsString());
}

void ExpectSame(const TXmlFunctionsInfo& a, const TXmlFunctionsInfo& b) {
  EXPECT_EQ(std::tie(a.Name, a.DisplayName, a.FunMessage, a.FunDescInfo, a.ResultType),
            std::tie(b.Name, b.DisplayName, b.FunMessage, b.FunDescInfo, b.ResultType));
}

// A new project in folder, opened.
void NewProject(TDocument& doc, const TempFolder& folder, const char* name = "Demo") {
  // CreateProjectFiles writes the project and returns the path of its .ldr file, and OpenProject
  // loads what CurrProjectName holds, so the assignment has to come first. For the default name
  // the path is Demo/Demo.ldr below the folder.
  doc.CurrProjectName = TProjectDocument::CreateProjectFiles(folder.Path(), name, Utf8ToCp936("演示项目"));
  doc.OpenProject();
}

// A project file holding text, in its scrambled encoded form.
AnsiString WriteProject(const TempFolder& folder, const std::string& xml, bool scrambled = true) {
  const AnsiString file = folder.Path() + "/p.ldr";
  WriteFileBytes(file, TOstraXMLParser2::EncodeText(xml, scrambled));
  return file;
}

std::vector<std::string> FolderEntries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(ProjectDocument, CreatedSavedAndReopenedKeepsEveryRecord) {
  TempFolder folder;
  TDocument doc;
  NewProject(doc, folder);
  // The layout of a new project.
  EXPECT_TRUE(fs::is_directory(fs::path(folder.Path()) / "Demo" / "reports" / "datastructure"));
  EXPECT_EQ(doc.CurrProjectName, folder.Path() + "/Demo/Demo.ldr");
  EXPECT_EQ(doc.ProjectVersion, kCurrentProjectVersion);
  ASSERT_NE(doc.XmlReportsRoot, nullptr);
  EXPECT_EQ(doc.XmlReportsRoot->GetAttribute("DisplayName"), LoadLocaleStr(kReportsText));
  EXPECT_EQ(doc.XmlParser->FindNode(kXmlReportServer, false)->GetAttribute("ServerPort"), "21");
  EXPECT_EQ(doc.GetReportCount(), 0);

  doc.AddReportNode(SampleReport());
  TXmlReportInfo second = SampleReport();
  second.Name = "Second";
  second.UseSources.clear();
  doc.AddReportNode(second);
  doc.AddDataSourceNode(SampleSource());
  doc.AddParamNode(SampleParam());
  doc.AddFunctionNode(SampleFunction());
  ASSERT_TRUE(doc.SaveProject());

  // On disk: base64 lines of at most 76 characters of the scrambled text.
  const std::string bytes = ReadFileBytes(doc.CurrProjectName);
  EXPECT_EQ(bytes.find('<'), std::string::npos);
  // Each step skips the two bytes of the line end. After a last line without CR LF, end is the
  // file size and from becomes size + 2, which ends the loop. An 82-byte file is checked as 0 to
  // 76 and 78 to 82.
  for (size_t from = 0, end; from < bytes.size(); from = end + 2) {
    end = bytes.find("\r\n", from);
    if (end == std::string::npos) end = bytes.size();
    EXPECT_LE(end - from, 76u);
  }
  EXPECT_THROW(TOstraXMLParser2().LoadFromFile(doc.CurrProjectName, false), Exception);
  EXPECT_EQ(FolderEntries(fs::path(folder.Path()) / "Demo"), (std::vector<std::string>{"Demo.ldr", "reports"}));

  TDocument again;
  again.CurrProjectName = doc.CurrProjectName;
  again.OpenProject();
  EXPECT_EQ(again.XmlParser->Declaration->GetAttribute("encoding"), "GB2312");
  EXPECT_EQ(again.XmlParser->GetAttribute("DisplayName"), Utf8ToCp936("演示项目"));
  ASSERT_EQ(again.GetReportCount(), 2);
  TXmlReportInfo report;
  ReadReportNode(again.FindReportNode("sales"), report);
  ExpectSame(report, SampleReport());
  // The record still holds the first report's two sources here. Reading has to replace the lists
  // and not append to them, or the empty UseSources of the second report would not compare equal.
  ReadReportNode(again.FindReportNode("SECOND"), report);
  ExpectSame(report, second);
  TXmlDataSourceRecord source;
  again.ReadDataSourceByName("ORDERS", source);
  ExpectSame(source, SampleSource());
  TXmlParamInfo param;
  ReadParamNode(again.FindParamNode("region"), param);
  ExpectSame(param, SampleParam());
  TXmlFunctionsInfo function;
  ReadFunctionNode(again.FindFunctionNode("echo"), function);
  ExpectSame(function, SampleFunction());

  // Deleting and changing go through the same file.
  again.DeleteReportNode(again.FindReportNode("second"));
  again.SetParamValue("REGION", "south");
  ASSERT_TRUE(again.SaveProject());
  TDocument third;
  third.CurrProjectName = doc.CurrProjectName;
  third.OpenProject();
  EXPECT_EQ(third.GetReportCount(), 1);
  EXPECT_EQ(third.GetParamValue("region").AsString(), "south");
}

TEST(ProjectDocument, VersionReadFromTheRoot) {
  struct Case {
    const char* root;
    int version;
    bool legacy;  // the old connection element located
    bool later;
  };
  // Up to version 30 the connection element is located, from 31 on it is not, and a missing or
  // unreadable number counts as old. That rule follows the stored field: 300 keeps 300 - 256 = 44,
  // above 30, so no connection; 256 keeps 0, so the connection is located although the project
  // counts as later.
  const Case cases[] = {
      {"<OstraReports Ostraversion=\"36\">", 36, false, false},
      {"<OstraReports Ostraversion=\"31\">", 31, false, false},
      {"<OstraReports Ostraversion=\"30\">", 30, true, false},
      {"<OstraReports Ostraversion=\"21\">", 21, true, false},
      {"<OstraReports Ostraversion=\"x\">", kUnversionedProject, true, false},
      {"<OstraReports>", kUnversionedProject, true, false},
      {"<OstraReports Ostraversion=\"37\">", 37, false, true},
      // Low eight bits in the field; the whole number decides what is later.
      {"<OstraReports Ostraversion=\"300\">", 44, false, true},
      {"<OstraReports Ostraversion=\"256\">", 0, true, true},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    TDocument doc;
    // Every case carries the connection element, so a null BaseDataConnection comes from the
    // version rule and not from the element being absent.
    doc.CurrProjectName =
        WriteProject(folder, std::string(c.root) + "<BaseDataConnection DefDataBase=\"d\">dsn</BaseDataConnection>"
                                                  "<Reports><Report Name=\"r\" Type=\"0\"/></Reports></OstraReports>");
    doc.OpenProject();
    EXPECT_EQ(doc.ProjectVersion, c.version);
    EXPECT_EQ(doc.BaseDataConnection != nullptr, c.legacy);
    EXPECT_EQ(doc.IsLaterVersion(), c.later);
    EXPECT_EQ(doc.GetReportCount(), 1);
    // These files have no Params element. The root stays null then, and the lookups have to take
    // that as an empty list: no node, and an empty value.
    EXPECT_EQ(doc.XmlParamsRoot, nullptr);
    EXPECT_EQ(doc.FindParamNode("x"), nullptr);
    EXPECT_EQ(doc.GetParamValue("x").AsString(), "");
  }
}

TEST(ProjectDocument, AProjectThatDoesNotOpenLeavesNoneOpen) {
  TempFolder folder;
  const std::string good = "<OstraReports Ostraversion=\"36\"><Reports><Report Name=\"r\" Type=\"0\"/></Reports>"
                           "<Params/></OstraReports>";
  const std::string encoded = TOstraXMLParser2::EncodeText(good, true);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The texts go wrong in different ways: half of a good encoding, XML that was never encoded,
  // base64 without the scrambling, and a sound encoding whose XML stops inside an attribute, so
  // that only the parser can object to it.
  const Case cases[] = {
      {"truncated", encoded.substr(0, encoded.size() / 2)},
      {"plain text", good},
      {"not scrambled", TOstraXMLParser2::EncodeText(good, false)},
      {"broken XML", TOstraXMLParser2::EncodeText("<OstraReports><Reports><Report Name=\"r", true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AnsiString file = folder.Path() + "/bad.ldr";
    WriteFileBytes(file, c.bytes);
    TDocument doc;
    doc.CurrProjectName = file;
    EXPECT_THROW(doc.OpenProject(), Exception);
    // The list roots point into the tree that XmlParser owns, so they have to be cleared together
    // with it; one left set would dangle once the parser is gone.
    EXPECT_EQ(doc.XmlParser, nullptr);
    EXPECT_EQ(doc.XmlReportsRoot, nullptr);
    EXPECT_EQ(doc.XmlParamsRoot, nullptr);
    EXPECT_EQ(doc.GetReportCount(), 0);
    // Nothing to save, and the file stays as it was.
    EXPECT_FALSE(doc.SaveProject());
    EXPECT_EQ(ReadFileBytes(file), c.bytes);
  }
  TDocument missing;
  missing.CurrProjectName = folder.Path() + "/none.ldr";
  EXPECT_THROW(missing.OpenProject(), Exception);
  EXPECT_EQ(missing.XmlParser, nullptr);
}

TEST(ProjectDocument, FolderRenamesKeepToFolderBoundaries) {
  const AnsiString longTail = "." + AnsiString(300, 'x');
  const std::vector<AnsiString> paths = {"a.b", "A.B.x", "a.bb", "a", "", "a.b" + longTail, "z.a.b"};
  struct Case {
    const char* from;
    const char* to;
    int kind;
    std::vector<AnsiString> expected;
  };
  // A folder matches without regard to case and only where the path ends or a dot follows. From
  // a.b to c, A.B.x becomes c.x, while a.bb and z.a.b stay. An empty target drops the dot too, so
  // A.B.x becomes x; an empty source puts the new name in front of every path, and the empty path
  // becomes top itself. With kind 3 no report moves.
  const Case cases[] = {
      {"a.b", "c", kReportFolders, {"c", "c.x", "a.bb", "a", "", "c" + longTail, "z.a.b"}},
      {"A", "n.m", kReportFolders, {"n.m.b", "n.m.B.x", "n.m.bb", "n.m", "", "n.m.b" + longTail, "z.a.b"}},
      {"a.b", "", kReportFolders, {"", "x", "a.bb", "a", "", AnsiString(longTail.substr(1)), "z.a.b"}},
      {"", "top", kReportFolders, {"top.a.b", "top.A.B.x", "top.a.bb", "top.a", "top", "top.a.b" + longTail,
                                   "top.z.a.b"}},
      {"a.b", "c", 3, paths},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    TDocument doc;
    // No file is involved: a bare parser with the root's name is enough, and the first
    // AddReportNode creates the report list that XmlReportsRoot points to afterwards.
    doc.XmlParser = std::make_unique<TOstraXMLParser2>();
    doc.XmlParser->Name = kXmlProjectRoot;
    for (const auto& p : paths) {
      TXmlReportInfo r;
      r.Name = "r";
      r.Type = kDesignedReport;
      r.Path = p;
      doc.AddReportNode(r);
    }
    doc.RenameFolderPath(c.from, c.to, c.kind);
    std::vector<AnsiString> got;
    for (const auto& child : doc.XmlReportsRoot->Children) got.push_back(child->GetAttribute("Path"));
    EXPECT_EQ(got, c.expected);
  }

  // In use: the folder itself or one below it; a name that only begins alike is not.
  TDocument doc;
  EXPECT_TRUE(doc.PathInUse("a", kDataSourceFolders));  // no list: kept
  doc.XmlParser = std::make_unique<TOstraXMLParser2>();
  doc.XmlDataSourcesRoot = doc.XmlParser->AddNode(std::make_unique<TOstraXMLNode2>(kXmlDataSourceSets));
  EXPECT_TRUE(doc.PathInUse("a", kDataSourceFolders));  // empty list: kept
  TXmlDataSourceRecord s;
  s.SourceName = "s";
  s.Path = "a.bb";
  doc.AddDataSourceNode(s);
  EXPECT_FALSE(doc.PathInUse("a.b", kDataSourceFolders));
  EXPECT_TRUE(doc.PathInUse("A", kDataSourceFolders));
  EXPECT_TRUE(doc.PathInUse("a.BB", kDataSourceFolders));
  EXPECT_FALSE(doc.PathInUse("a.bb.c", kDataSourceFolders));
  doc.RenameFolderPath("a.bb", "q", kDataSourceFolders);
  EXPECT_EQ(doc.XmlDataSourcesRoot->Children[0]->GetAttribute("Path"), "q");
}

TEST(ProjectDocument, FileNamesFromProjectNamesStayInTheProject) {
  TempFolder folder;
  TDocument doc;
  doc.CurrProjectName = folder.Path() + "/P/P.ldr";
  // A double-byte character whose second byte is the backslash's code is no
  // separator.
  const AnsiString trailByte = "\x81\x5C\xB1\xED";
  TXmlReportInfo r;
  r.Name = trailByte;
  EXPECT_EQ(doc.GetReportInfoFileName(r), folder.Path() + "/P/reports/" + trailByte + ".lrf");
  EXPECT_EQ(doc.GetDataStructureFileName("lines"), folder.Path() + "/P/reports/datastructure/lines.lxd");
  EXPECT_EQ(doc.GetConnectionListFileName(), folder.Path() + "/P/P.localdb");

  // Two dots in a row are refused anywhere in the name, even in x..y. The entry with the zero byte
  // passes its length of 3, since without it the string would end at the zero and be just a.
  for (const AnsiString& bad : {AnsiString("../x"), AnsiString(".."), AnsiString("a/b"), AnsiString("a\\b"),
                                AnsiString("c:x"), AnsiString("a\0b", 3), AnsiString("x..y"), AnsiString()}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(IsPlainFileName(bad));
    r.Name = bad;
    EXPECT_THROW(doc.GetReportInfoFileName(r), EInOutError);
    EXPECT_THROW(doc.GetDataStructureFileName(bad), EInOutError);
    EXPECT_THROW(TProjectDocument::CreateProjectFiles(folder.Path(), bad, "d"), EInOutError);
  }
  // The refused project names made nothing.
  EXPECT_TRUE(FolderEntries(fs::path(folder.Path())).empty());
  EXPECT_TRUE(IsPlainFileName(Utf8ToCp936("月报 2024.v1")));
}

namespace {

// Limits the size of files this process writes; the kernel then refuses a
// write past it (EFBIG) instead of sending the signal it would otherwise.
struct FileSizeLimit {
  // The limit holds for the whole process, so an object of this type should live only around the
  // write it is meant to stop. Only the soft limit is lowered; an unprivileged process may raise
  // that again up to the unchanged hard limit, which the destructor relies on.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    // Ignored before the limit is lowered: the default action of SIGXFSZ ends the process, and the
    // tests need the write to return an error.
    previous = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back first, so that no write can hit it once the signal has its former
    // handling again.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
  }
  rlimit saved{};
  sighandler_t previous;
};

// A project with many parameters, so that its file is large.
void AddManyParams(TProjectDocument& doc, int count) {
  for (int i = 0; i < count; ++i) {
    TXmlParamInfo p = SampleParam();
    p.Name = "P" + IntToStr(i);
    doc.AddParamNode(p);
  }
}

// The expected counts and folder listing tie this to its callers: they must have saved exactly one
// report and one parameter to a project called Demo. The listing also shows that the failed save
// left no half-written file behind.
void ExpectOldProjectReadable(const AnsiString& file, const std::string& oldBytes) {
  EXPECT_EQ(ReadFileBytes(file), oldBytes);
  TDocument doc;
  doc.CurrProjectName = file;
  doc.OpenProject();
  EXPECT_EQ(doc.GetReportCount(), 1);
  EXPECT_EQ(doc.XmlParamsRoot->Children.Count(), 1);
  EXPECT_EQ(FolderEntries(fs::path(ExtractFileDir(file))), (std::vector<std::string>{"Demo.ldr", "reports"}));
}

}  // namespace

TEST(ProjectDocument, ASaveTheDiskRefusesLeavesTheOldProject) {
  TempFolder folder;
  TDocument doc;
  NewProject(doc, folder);
  doc.AddReportNode(SampleReport());
  doc.AddParamNode(SampleParam());
  ASSERT_TRUE(doc.SaveProject());
  const std::string oldBytes = ReadFileBytes(doc.CurrProjectName);

  AddManyParams(doc, 200);
  {
    // The margin of 100 bytes is far less than 200 more parameters need, each with at least 80
    // characters of base64. The inner block ends the limit before the save that has to succeed.
    FileSizeLimit limit(oldBytes.size() + 100);
    EXPECT_THROW(doc.SaveProject(), EStreamError);
  }
  ExpectOldProjectReadable(doc.CurrProjectName, oldBytes);
  // The document in memory is still whole, and saves once there is room.
  ASSERT_TRUE(doc.SaveProject());
  TDocument again;
  again.CurrProjectName = doc.CurrProjectName;
  again.OpenProject();
  EXPECT_EQ(again.XmlParamsRoot->Children.Count(), 201);
}

TEST(ProjectDocument, ASaveOnAFullDiskLeavesTheOldProject) {
  TempFolder folder;
  const fs::path disk = fs::path(folder.Path()) / "disk";
  fs::create_directories(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no small tmpfs can be mounted here (needs root)";
  // Runs on every way out of the test from here on, a failed ASSERT included. It is declared after
  // folder and disk and so destroyed before them: the reference stays valid, and the disk is
  // unmounted before folder's destructor runs.
  struct Unmount {
    const fs::path& at;
    ~Unmount() { ::umount(at.c_str()); }
  } unmount{disk};

  TDocument doc;
  doc.CurrProjectName = TProjectDocument::CreateProjectFiles(disk.string(), "Demo", "d");
  doc.OpenProject();
  doc.AddReportNode(SampleReport());
  doc.AddParamNode(SampleParam());
  ASSERT_TRUE(doc.SaveProject());
  const std::string oldBytes = ReadFileBytes(doc.CurrProjectName);
  AddManyParams(doc, 400);  // well over the 64 KiB the disk holds
  EXPECT_THROW(doc.SaveProject(), EStreamError);
  ExpectOldProjectReadable(doc.CurrProjectName, oldBytes);
}

// The project-parameter expansion of SQL: a parameter's value in place of
// each reference to it, a string value as one literal; every reference the
// project cannot resolve, and all other text, as written.
TEST(ProjectDocument, ExpandProjectParamsKeepsWhatItCannotResolve) {
  TempFolder folder;
  TDocument doc;
  doc.CurrProjectName = TProjectDocument::CreateProjectFiles(folder.Path(), "Demo", "Demo");
  doc.OpenProject();
  auto add = [&](const char* name, uint8_t type, const std::string& value) {
    TXmlParamInfo p;
    InitParamInfo(p);
    p.Name = name;
    // The type decides how the value is put into the SQL: a string parameter is quoted as a
    // literal, while one of any type goes in as it stands, which lets Ids fill an in list.
    p.Type = type;
    p.Value = Variant(AnsiString(value));
    doc.AddParamNode(p);
  };
  add("Region", kParamTypeString, "north");
  add("Quote", kParamTypeString, "O'Brien's");
  add("Ids", kParamTypeAny, "1, 2, 3");
  add("Cn", kParamTypeString, Utf8ToCp936("华北"));
  add("Blank", kParamTypeString, "");
  struct Case {
    const char* sql;
    std::string expanded;
  };
  // A reference starts with a colon or an at sign, its name matches in any case, and after a colon
  // the name may stand in double quotes. Quotes inside a string value are doubled, so O'Brien's
  // becomes 'O''Brien''s', and an empty value still gives ''. Text in quotes or after -- is passed
  // over, and a double colon or @@ starts no reference.
  const Case cases[] = {
      {"select * from t where r = :Region", "select * from t where r = 'north'"},
      {"where r = :region or r = @REGION", "where r = 'north' or r = 'north'"},
      {"where n = :Quote", "where n = 'O''Brien''s'"},
      {"where id in (:Ids)", "where id in (1, 2, 3)"},
      {"where r = :\"Region\"", "where r = 'north'"},
      {"where r = :Cn", Utf8ToCp936("where r = '华北'")},
      {"where r = :Blank", "where r = ''"},
      {"select @@ROWCOUNT", "select @@ROWCOUNT"},
      {"set @total = 1; select @total", "set @total = 1; select @total"},
      {"where id = :p and x = :\"two words\"", "where id = :p and x = :\"two words\""},
      {"where t = '12:30' and a::text = :Region -- :Region", "where t = '12:30' and a::text = 'north' -- :Region"},
      {"where a = ':Region' and \":Region\" = 1", "where a = ':Region' and \":Region\" = 1"},
      {"ends with a colon :", "ends with a colon :"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(doc.ExpandProjectParams(c.sql), c.expanded) << c.sql;
}

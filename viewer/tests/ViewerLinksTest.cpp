// The viewer engine's report hosts in use: selecting a report, page and
// report links, the first package in URL mode, submitting edited cells,
// export by file name and snapshots, against vessa-server on loopback (or
// a recording loopback server where the answer must be one the sample
// server does not give).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "engine/TOstraLocalize.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPreview.h"
#include "engine/Registries.h"
#include "foundation/TOstraXMLNode2.h"
#include "foundation/TfOstraReportErrorForm.h"
#include "foundation/TfProgressForm.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "hosts/TLocalReportManager.h"
#include "platform/rtl/tests/ScopedEnvironment.h"
#include "platform/rtl/tests/ShellRun.h"
#include "viewer/TViewerReports.h"
#include "viewer/TViewerPage.h"
#include "viewer/TVessaSubmitXml.h"
#include "viewer/tests/LoopbackHttp.h"
#include "viewer/tests/ViewerServerSite.h"

using namespace vr;
using namespace vr::testing;

namespace {

// What the page the control sits on was asked to do.
struct TRecordingPage : TViewerPageWindow, TViewerPageDocument {
  std::vector<AnsiString> Status, Titles;
  std::vector<std::vector<AnsiString>> Opened;  // url, target, features
  void SetStatusText(const AnsiString& text) override { Status.push_back(text); }
  void Open(const AnsiString& url, const AnsiString& target, const AnsiString& features, bool replace) override {
    Opened.push_back({url, target, features, replace ? "replace" : ""});
  }
  void Close() override {}
  void SetTitle(const AnsiString& title) override { Titles.push_back(title); }
};

struct TLinkEngine {
  TLinkEngine() {
    InstallObjectKinds();
    StartEngine();
    RegisterProjectFunctionLibrary();
    Reports.TempFolder = Folder;
    Reports.ShowErrorDialog = false;
    Reports.OnReportError = [this](const AnsiString&, const AnsiString& message, const AnsiString&, bool) {
      Errors.push_back(message);
    };
    Reports.Window = &Page;
    Reports.Document = &Page;
  }
  TOstraViewerReportImpl* Host(int i) { return dynamic_cast<TOstraViewerReportImpl*>(Reports.ReportList.Find(i)); }
  const vr::testing::TTempFolder Scratch{"/tmp/vessa-viewer-links-XXXXXX"};
  const std::string Folder = Scratch.Path() + "/";
  TRecordingPage Page;
  TViewerReports Reports;
  std::vector<AnsiString> Errors;
};

std::string RunShell(const std::string& command, int* status = nullptr) {
  const vr::testing::TShellRun run = vr::testing::ShellOutput(command);
  if (status) *status = run.Status;
  return run.Out;
}

// The text object of a prepared page whose submit record writes field.
TvrMemoView* SubmitCell(TvrEMFPages& pages, const AnsiString& key, const AnsiString& field) {
  for (int p = 0; p < pages.Count(); ++p) {
    pages.BuildPage(p);
    for (const auto& v : pages.Pages(p).Page->Objects)
      if (auto* m = dynamic_cast<TvrMemoView*>(v.get());
          m && m->SubmitInfo.Enabled && m->SubmitInfo.ValueKey == key && m->SubmitInfo.ValueName == field)
        return m;
  }
  return nullptr;
}

TOstraReportLink PageLink(const AnsiString& target, std::vector<std::array<AnsiString, 2>> params = {{"a", "1"}}) {
  TOstraReportLink link;
  link.Enabled = 1;
  link.Kind = lkWebPage;
  link.Target = target;
  link.Argument = "width=300";
  link.Params = std::move(params);
  return link;
}

}  // namespace

TEST(ViewerLinks, PageLinkAddresses) {
  TLinkEngine e;
  struct Case {
    const char* target;
    const char* context;
    int port;
    std::vector<std::array<AnsiString, 2>> params;
    const char* address;
    const char* contextAfter;
    const char* host = "h";
  } cases[] = {
      {"HTTP://x.example/p.jsp", "ctx", 8080, {{"a", "1"}}, "HTTP://x.example/p.jsp?a=1", "ctx"},
      {"page.jsp", "ctx", 8080, {{"a", "1"}, {"b", "x y"}}, "Http:\\\\h:8080/ctx/page.jsp?a=1&b=x y", "/ctx"},
      {"/page.jsp", "/ctx", 80, {{"a", "1"}}, "Http:\\\\h/ctx/page.jsp?a=1", "/ctx"},
      {"page.jsp?k=v", "", 80, {{"a", "1"}}, "Http:\\\\h/page.jsp?k=v&a=1", ""},
      {"https://s.example/q?k=v", "", 80, {{"a", "1"}}, "https://s.example/q?k=v&a=1", ""},
      {"Https://s.example/q", "", 80, {}, "Https://s.example/q?", ""},
      // A server behind an https proxy names its host with the scheme.
      {"page.jsp", "/office/ctx", 8443, {{"a", "1"}}, "https://h:8443/office/ctx/page.jsp?a=1", "/office/ctx",
       "https://h"},
  };
  for (const auto& c : cases) {
    e.Reports.HosAddress = c.host;
    e.Reports.Port = c.port;
    e.Reports.ContextPath = c.context;
    e.Page.Opened.clear();
    e.Reports.FollowLink(PageLink(c.target, c.params));
    ASSERT_EQ(e.Page.Opened.size(), 1u) << c.target;
    EXPECT_EQ(e.Page.Opened[0], (std::vector<AnsiString>{c.address, "_blank", "width=300", ""}));
    EXPECT_EQ(e.Reports.ContextPath, c.contextAfter) << c.target;
  }
  // Both kinds at once: nothing happens.
  TOstraReportLink both = PageLink("p.jsp");
  both.Kind = lkWebPage | lkReport;
  e.Page.Opened.clear();
  e.Reports.FollowLink(both);
  EXPECT_TRUE(e.Page.Opened.empty());
  // A server address given with its scheme is not given a second one.
  e.Reports.HosAddress = "https://secure.example";
  e.Reports.Port = 8443;
  e.Reports.ContextPath = "/app";
  EXPECT_EQ(e.Reports.SubmitDataUrl(), "https://secure.example:8443/app/reportsubmitdata");
  EXPECT_EQ(e.Reports.ReportLinkUrl("q=1"), "https://secure.example:8443/app/ostrareport/ReportEngine.jsp?q=1");
}

// A report link asks the server's report page with the current report's
// project, the target and the parameters URL-encoded; a link whose request
// fails loads nothing and still says it is done.
TEST(ViewerLinks, ReportLinkRequestAndAFailedLink) {
  TLinkEngine e;
  LoopbackHttp server;
  server.Answer(500, "");
  ASSERT_TRUE(e.Reports.LoadPackage(EditablePackage(server.Port(), 1, "1000001"))) << e.Reports.LastFailure;
  e.Reports.SelectReport(0);
  int loaded = 0;
  e.Reports.OnLinkLoaded = [&] { ++loaded; };
  const TOstraReportLink link = CityOrdersLink({{"City", "X Y&Z"}, {"Note", "a=b"}});
  e.Reports.FollowLink(link);
  EXPECT_EQ(loaded, 1);
  ASSERT_EQ(server.Paths().size(), 1u);
  EXPECT_EQ(server.Paths()[0],
            "/sales/ostrareport/ReportEngine.asp?ProjectName=Sales&ReportName=CityOrders&City=X%20Y%26Z&Note=a%3Db");
  EXPECT_EQ(server.Bodies()[0], "");
  EXPECT_EQ(e.Reports.ReportList.Count(), 2);
  EXPECT_EQ(e.Host(0)->TabCaption, "Editable lines");
  EXPECT_EQ(e.Host(1)->TabCaption, "Plain lines");
  EXPECT_FALSE(e.Reports.LinkLoading);
}

// A report link whose request fails: its progress window closes first, and
// then the reason (what the redirect pointed at) is shown.
TEST(ViewerLinks, AFailedLinkClosesItsProgressWindowAndShowsTheReason) {
  TLinkEngine e;
  LoopbackHttp server;
  server.Answer(302, "", "Location: file:///etc/passwd\r\n");
  ASSERT_TRUE(e.Reports.LoadPackage(EditablePackage(server.Port(), 1, "1000001"))) << e.Reports.LastFailure;
  e.Reports.SelectReport(0);
  const int reports = e.Reports.ReportList.Count();
  std::unique_ptr<TfProgressForm> progress = CreateTfProgressForm();
  e.Reports.ProgressForm = progress.get();
  struct TShown {
    AnsiString Caption, Message;
    bool ProgressRunning = true;
    int Count = 0;
  } shown;
  struct TRecordingForm : TfOstraReportErrorForm {
    TShown* Into;
    TfProgressForm* Progress;
    void ShowModal() override {
      Into->Caption = Caption;
      Into->Message = Memo1;
      Into->ProgressRunning = Progress->Running;
      ++Into->Count;
    }
  };
  SetTfOstraReportErrorFormFactory([&] {
    auto f = std::make_unique<TRecordingForm>();
    f->Into = &shown;
    f->Progress = progress.get();
    return std::unique_ptr<TfOstraReportErrorForm>(std::move(f));
  });
  e.Reports.FollowLink(CityOrdersLink({}));
  SetTfOstraReportErrorFormFactory(nullptr);
  e.Reports.ProgressForm = nullptr;
  EXPECT_EQ(shown.Count, 1);
  EXPECT_FALSE(shown.ProgressRunning);
  EXPECT_FALSE(progress->Running);
  EXPECT_NE(shown.Message.find("HTTP/1.1 302: a redirect to a file:// address"), std::string::npos) << shown.Message;
  EXPECT_NE(shown.Caption.find("Cities"), std::string::npos) << shown.Caption;
  EXPECT_EQ(e.Reports.ReportList.Count(), reports);
  EXPECT_FALSE(e.Reports.LinkLoading);
}

// URL mode: the first package comes from the server's page; a report link
// clicked in it brings the linked report in a tab of its own with the
// link's caption; a link to a report the server does not have still says
// it is done and changes no caption.
TEST(ViewerLinks, UrlModeAndReportLinksAgainstTheServer) {
  TViewerServerSite site("links");
  ASSERT_GT(site.Port(), 0) << site.Server().Log();
  TLinkEngine e;
  TLocalReportManager manager;
  manager.PageUrl = site.Server().Url("/sales/ostrareport/ReportEngine.jsp");
  manager.QueryText = "ProjectName=Sales&ReportName=OrdersByCustomer";
  e.Reports.LocalManager = &manager;
  e.Reports.OnResolvePath = [](const AnsiString&, AnsiString&, bool&) {};
  const AnsiString package = e.Reports.LoadFromServerUrl();
  EXPECT_FALSE(e.Reports.OnResolvePath);
  ASSERT_TRUE(e.Reports.LoadPackage(package)) << e.Reports.LastFailure;
  ASSERT_EQ(e.Reports.ReportList.Count(), 1);
  int selected = 0;
  e.Reports.OnReportSelected = [&] { ++selected; };
  e.Reports.SelectReport(0);
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(e.Host(0)->Prepared);
  EXPECT_GT(e.Host(0)->PageCount(), 0);
  EXPECT_FALSE(e.Host(0)->CanDelete);
  EXPECT_EQ(LoadLocaleStr(1994), Utf8ToCp936("当前显示报表："));
  const AnsiString shown = LoadLocaleStr(1994) + e.Host(0)->ReportXmlInfo().DisplayName;
  EXPECT_EQ(e.Reports.StatusText, shown);
  ASSERT_FALSE(e.Page.Titles.empty());
  EXPECT_EQ(e.Page.Titles.back(), shown);
  EXPECT_EQ(e.Page.Status.back(), shown);

  int loaded = 0;
  e.Reports.OnLinkLoaded = [&] { ++loaded; };
  TOstraReportLink link = CityOrdersLink({{"City", Utf8ToCp936("上海")}});
  const AnsiString firstId = e.Reports.InstanceID;
  e.Reports.FollowLink(link);
  EXPECT_EQ(loaded, 1);
  ASSERT_EQ(e.Reports.ReportList.Count(), 2) << e.Reports.LastFailure;
  EXPECT_NE(e.Reports.InstanceID, firstId);
  EXPECT_EQ(e.Reports.ReportList.KeyAt(1), "cityorders" + e.Reports.InstanceID);
  EXPECT_EQ(e.Host(1)->TabCaption, "Cities");
  EXPECT_TRUE(e.Host(1)->CanDelete);
  e.Reports.SelectReport(1);
  EXPECT_TRUE(e.Host(1)->Prepared);
  EXPECT_EQ(e.Reports.CurrentIndex, 1);
  EXPECT_EQ(e.Reports.PreviousIndex, 1);

  // The report's loading progress goes to the status bar.
  e.Reports.ShowLoadProgress(7);
  EXPECT_EQ(e.Page.Status.back(), LoadLocaleStr(2072) + "7");

  // A report the server does not have.
  link.Target = "NoSuchReport";
  link.Argument = "Nothing";
  e.Reports.FollowLink(link);
  EXPECT_EQ(loaded, 2);
  EXPECT_EQ(e.Host(0)->TabCaption, e.Host(0)->ReportXmlInfo().DisplayName);
  EXPECT_EQ(e.Host(1)->TabCaption, "Cities");

  // The linked tab closed while it is current: the next selection does not
  // reach its host.
  e.Reports.SelectReport(1);
  e.Reports.ReportList.Delete(1);
  e.Reports.SelectReport(0);
  EXPECT_EQ(e.Reports.CurrentReport(), e.Host(0));
  EXPECT_EQ(e.Reports.ReportList.Count(), 1);

  // An index without a report: nothing is current.
  e.Reports.SelectReport(5);
  EXPECT_EQ(e.Reports.CurrentReport(), nullptr);
  EXPECT_EQ(e.Reports.CurrentIndex, 5);
  e.Reports.SelectReport(-1);
  EXPECT_EQ(e.Reports.CurrentIndex, -1);
  EXPECT_EQ(site.Server().Stop(), 0);
}

// The submission document: one key element per key value (any letter
// case), values in the order collected, user text escaped.
TEST(ViewerSubmit, DocumentGroupsByKeyAndEscapes) {
  TVessaSubmitXml xml("R&D \"x\"");
  xml.Add({true, "k1", "a", "1"});
  xml.Add({false, "k1", "skipped", "x"});
  xml.Add({true, "K1", "b", "say \"hi\" <b> & 'c'"});
  xml.Add({true, "k2", "a", "3"});
  EXPECT_EQ(xml.KeyCount(), 2);
  // Compared without the writer's line breaks and indentation.
  const AnsiString text = std::regex_replace(std::string(xml.GetText()), std::regex("\r\n *"), "");
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"GB2312\" ?>"
            "<ReportSubmitData ReportName=\"R&amp;D &quot;x&quot;\" Ostraversion=\"36\" CommandType=\"0\">"
            "<SubmitKey KeyValue=\"k1\"><SubmitValue FieldName=\"a\" FieldValue=\"1\"/>"
            "<SubmitValue FieldName=\"b\" FieldValue=\"say &quot;hi&quot; &lt;b&gt; &amp; &apos;c&apos;\"/>"
            "</SubmitKey><SubmitKey KeyValue=\"k2\"><SubmitValue FieldName=\"a\" FieldValue=\"3\"/></SubmitKey>"
            "</ReportSubmitData>");
}

// A cell of several lines keeps its line breaks (and tabs) when the document
// is read back: written raw in an attribute, a reader turns them into spaces.
TEST(ViewerSubmit, LineBreaksOfACellSurviveTheDocument) {
  TVessaSubmitXml xml("R");
  xml.Add({true, "k1", "note", "line 1\r\nline 2\tend"});
  EXPECT_NE(std::string(xml.GetText()).find("FieldValue=\"line 1&#13;&#10;line 2&#9;end\""), std::string::npos)
      << xml.GetText();
  const std::string file = "/tmp/vessa-submit-lines-" + std::to_string(getpid()) + ".xml";
  std::ofstream(file, std::ios::binary) << xml.GetText();
  const std::string value = RunShell("xmllint --xpath 'string(//SubmitValue/@FieldValue)' '" + file + "' 2>/dev/null");
  std::remove(file.c_str());
  EXPECT_EQ(value.substr(0, value.find_last_not_of('\n') + 1), "line 1\r\nline 2\tend");
}

// Edited cells reach the server as the submission document, which reads
// back with the very values typed; with PageType 1 nothing is sent.
TEST(ViewerSubmit, EditedCellsReachTheServer) {
  TViewerServerSite site("submit");
  ASSERT_GT(site.Port(), 0) << site.Server().Log();
  TLinkEngine e;
  ASSERT_TRUE(e.Reports.LoadPackage(EditablePackage(site.Port(), 0, "2000002"))) << e.Reports.LastFailure;
  e.Reports.SelectReport(1);
  EXPECT_FALSE(e.Host(1)->HasSubmitData());
  e.Reports.SelectReport(0);
  ASSERT_TRUE(e.Host(0)->HasSubmitData());
  TvrEMFPages* pages = e.Host(0)->ShownPages();
  ASSERT_NE(pages, nullptr);
  TvrMemoView* cell = SubmitCell(*pages, "1", "product");
  ASSERT_NE(cell, nullptr);
  const AnsiString typed = "say \"hi\" <b> & " + Utf8ToCp936("龙井");
  cell->Memo.Clear();
  cell->Memo.Add(typed);
  e.Reports.SubmitData();
  EXPECT_TRUE(e.Reports.ServerCommand.Command.GetCommandResult()) << e.Reports.ServerCommand.Command.GetMessageText();
  const auto stored = site.Stored("submissions");
  ASSERT_EQ(stored.size(), 1u);
  const std::string file = stored[0].string();
  int status = -1;
  RunShell("xmllint --noout '" + file + "' 2>&1", &status);
  EXPECT_EQ(status, 0) << testing_server::ReadTextFile(stored[0]);
  const auto xpath = [&](const std::string& expr) {
    std::string out = RunShell("xmllint --xpath '" + expr + "' '" + file + "' 2>/dev/null");
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  EXPECT_EQ(xpath("string(//SubmitKey[@KeyValue=\"1\"]/SubmitValue[@FieldName=\"product\"]/@FieldValue)"),
            Cp936ToUtf8(typed));
  EXPECT_EQ(xpath("string(/ReportSubmitData/@ReportName)"), "Editable");
  // Three lines, each key once with its two cells.
  EXPECT_EQ(xpath("count(//SubmitKey)"), "3");
  EXPECT_EQ(xpath("count(//SubmitKey[@KeyValue=\"2\"]/SubmitValue)"), "2");
  EXPECT_EQ(xpath("string(//SubmitKey[@KeyValue=\"2\"]/SubmitValue[2]/@FieldName)"), "amount");

  // PageType 1: nothing sent.
  TLinkEngine asp;
  ASSERT_TRUE(asp.Reports.LoadPackage(EditablePackage(site.Port(), 1, "2000003")));
  asp.Reports.SelectReport(0);
  asp.Reports.SubmitData();
  EXPECT_EQ(site.Stored("submissions").size(), 1u);
  EXPECT_EQ(site.Server().Stop(), 0);
}

// A server that answers a submission with a refreshed package: the new
// report takes the old one's place in the list and is shown.
TEST(ViewerSubmit, ARefreshedPackageTakesTheReportsPlace) {
  LoopbackHttp server;
  TLinkEngine e;
  ASSERT_TRUE(e.Reports.LoadPackage(EditablePackage(server.Port(), 0, "3000001")));
  e.Reports.SelectReport(0);
  TVessaServerCommand reply;
  reply.Command.NewCommand();
  reply.Command.Document()->SetAttribute("CommandResult", "True");
  reply.Command.SetParam("Report_Control_RefshReport", true);
  const std::string fresh = EditablePackage(server.Port(), 0, "3000002", {}, false);
  reply.AddDataBlock("Report_Control_SubmitRefshData", fresh, false);
  server.Answer(200, reply.BuildRequest());
  e.Reports.SubmitData();
  ASSERT_EQ(server.Paths().size(), 1u);
  EXPECT_EQ(server.Paths()[0], "/sales/reportsubmitdata");
  ASSERT_EQ(e.Reports.ReportList.Count(), 2);
  EXPECT_EQ(e.Reports.ReportList.KeyAt(0), "editable3000002");
  EXPECT_EQ(e.Reports.ReportList.KeyAt(1), "plain3000001");
  EXPECT_EQ(e.Reports.CurrentReport(), e.Host(0));
  EXPECT_TRUE(e.Host(0)->Prepared);
  EXPECT_TRUE(e.Reports.ReportList.InsertKey.empty());
  // No refresh asked: the list stays.
  TVessaServerCommand plain;
  plain.Command.NewCommand();
  plain.Command.Document()->SetAttribute("CommandResult", "True");
  plain.Command.SetParam("Report_Control_RefshReport", false);
  server.Answer(200, plain.BuildRequest());
  e.Reports.SubmitData();
  EXPECT_EQ(e.Reports.ReportList.KeyAt(0), "editable3000002");
}

// The filter follows the extension exactly, letter case included.
TEST(ViewerExport, ExportToFileByExtension) {
  TLinkEngine e;
  ASSERT_TRUE(e.Reports.LoadPackage(EditablePackage(80, 0, "4000001")));
  e.Reports.SelectReport(1);
  TOstraViewerReportImpl& host = *e.Host(1);
  const AnsiString base = e.Folder + "out";
  EXPECT_FALSE(host.ExportToFile(base + ".PDF", false, ""));
  EXPECT_FALSE(fs::exists(base + ".PDF"));
  EXPECT_FALSE(host.ExportToFile(base + ".doc", false, ""));
  e.Reports.PdfExport->ShowDialog = true;
  ASSERT_TRUE(host.ExportToFile(base + ".pdf", false, ""));
  EXPECT_EQ(ReadFileBytes(base + ".pdf").substr(0, 5), "%PDF-");
  EXPECT_TRUE(e.Reports.PdfExport->ShowDialog) << "restored";
  ASSERT_TRUE(host.ExportToFile(base + ".txt", false, ""));
  EXPECT_NE(ReadFileBytes(base + ".txt").find("Green tea"), std::string::npos);
  ASSERT_TRUE(host.ExportToFile(base + ".csv", false, ""));
  EXPECT_NE(ReadFileBytes(base + ".csv").find("Green tea"), std::string::npos);
}

namespace {

// The export dialog answers with the engine's HTML filter and the name it
// was offered (or a name set here).
struct TQueuedExport {
  TQueuedExport(TvrExportFilter* filter, AnsiString* offered, AnsiString name = "") {
    saved = PreviewFactories().CreateExportForm;
    PreviewFactories().CreateExportForm = [=] {
      struct TForm : TFExportForm {
        AnsiString* Offered;
        AnsiString Name;
        bool Execute(TvrReport*, TvrExportFilter*& f, AnsiString& fileName) override {
          *Offered = fileName;
          f = QueuedFilter;
          if (!Name.empty()) fileName = Name;
          return true;
        }
      };
      auto form = std::make_unique<TForm>();
      form->QueuedFilter = filter;
      form->Offered = offered;
      form->Name = name;
      return std::unique_ptr<TFExportForm>(std::move(form));
    };
  }
  ~TQueuedExport() { PreviewFactories().CreateExportForm = saved; }
  std::function<std::unique_ptr<TFExportForm>()> saved;
};

std::vector<std::pair<AnsiString, AnsiString>> SnapshotParams(const char* htmlToMht) {
  return {{"Report_Control_ExportToServer", "True"},     {"Report_Control_ExportHtmlToMHT", htmlToMht},
          {"Report_Control_HingeUserName", "li"},        {"Report_Control_ProjectName", "Sales"},
          {"Report_Control_SessionID", "s1"},            {"Report_Control_ExportServicesName", "VessaExportService"}};
}

}  // namespace

// An export to the server: the name proposed, the check, the export into
// its own folder, and the upload of that folder (side folders included,
// links left out) as a zip the server stores.
TEST(ViewerSnapshot, HtmlExportGoesToTheServerAsAZip) {
  TViewerServerSite site("snapshot");
  ASSERT_GT(site.Port(), 0) << site.Server().Log();
  TLinkEngine e;
  ASSERT_TRUE(e.Reports.LoadPackage(EditablePackage(site.Port(), 0, "5000001", SnapshotParams("False"))));
  e.Reports.SelectReport(1);
  TOstraViewerReportImpl& host = *e.Host(1);
  AnsiString offered;
  TQueuedExport dialog(e.Reports.HtmlExport.get(), &offered, "Lines week.html");
  // The temporary folder is shared by the user's viewer processes: this
  // one exports into a folder of its own. Something of its earlier export
  // is cleared away; the export of another viewer that runs is kept, that
  // of one that has ended goes.
  const std::string own = e.Folder + "Export/" + std::to_string(getpid()) + "/";
  fs::create_directories(own + "old");
  const std::string running = e.Folder + "Export/" + std::to_string(getppid()) + "/Other/";
  fs::create_directories(running);
  std::ofstream(running + "Other.pdf") << "the other viewer's export";
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  const std::string left = e.Folder + "Export/" + std::to_string(ended) + "/";
  fs::create_directories(left + "Gone");
  bool canExport = true, showDialog = true;
  AnsiString fileName, options;
  int index = -1;
  host.BeforeExportPrepared("Plain", canExport, fileName, index, showDialog, options);
  EXPECT_TRUE(std::regex_match(offered, std::regex("Sales_Plain_[0-9]{14}"))) << offered;
  ASSERT_TRUE(canExport);
  ASSERT_GE(index, 0);
  EXPECT_FALSE(showDialog);
  EXPECT_EQ(fileName, own + "Lines week/Lines week.html");
  EXPECT_EQ(options, "Html_Navigator=False;Html_PicsSame=True;Html_PageBreaks=False;Html_Multipage=False");
  EXPECT_FALSE(fs::exists(own + "old"));
  EXPECT_EQ(ReadFileBytes(running + "Other.pdf"), "the other viewer's export");
  EXPECT_FALSE(fs::exists(left));
  TvrExportFilter& filter = *Registries().ExportFilters[static_cast<size_t>(index)].Filter;
  filter.ShowDialog = showDialog;
  filter.OptionString = options;
  ASSERT_TRUE(host.BaseReport->ExportTo(filter, fileName));
  // What an HTML export with pages or pictures of its own writes beside
  // its file, and a link that leads out of the folder.
  fs::create_directories(own + "Lines week/Lines week.files/img");
  std::ofstream(own + "Lines week/Lines week.files/img/1.jpg") << "jpeg";
  fs::create_directory_symlink("/etc", own + "Lines week/out");
  host.AfterExportPrepared(fileName, true);
  const fs::path zip = site.Data() / "snapshots" / "Sales" / "Lines week.html.zip";
  ASSERT_TRUE(fs::exists(zip)) << site.Server().Log();
  int status = -1;
  const std::string listing = RunShell("unzip -l '" + zip.string() + "'", &status);
  EXPECT_EQ(status, 0) << listing;
  EXPECT_NE(listing.find(" Lines week.html\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" Lines week.files/img/1.jpg\n"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("out"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("passwd"), std::string::npos) << listing;
  EXPECT_FALSE(fs::exists(own + "Lines week.zip"));

  // The same name again: the server has it (Because 1); without a rename
  // question the export gives up; kept, it goes ahead; renamed, the check
  // is asked again with the new name.
  std::vector<AnsiString> asked;
  canExport = true;
  index = -1;
  host.BeforeExportPrepared("Plain", canExport, fileName, index, showDialog, options);
  EXPECT_FALSE(canExport);
  e.Reports.OnAskNewName = [&](AnsiString& name) {
    asked.push_back(name);
    if (asked.size() == 1) return 1;
    name = "Lines week 2";
    return 2;
  };
  canExport = true;
  host.BeforeExportPrepared("Plain", canExport, fileName, index, showDialog, options);
  EXPECT_TRUE(canExport);
  canExport = true;
  host.BeforeExportPrepared("Plain", canExport, fileName, index, showDialog, options);
  EXPECT_TRUE(canExport);
  EXPECT_EQ(asked, (std::vector<AnsiString>{"Lines week", "Lines week"}));
  EXPECT_EQ(fileName, own + "Lines week 2/Lines week 2.html");
  // A name that is no plain file name never reaches the server.
  e.Reports.OnAskNewName = [](AnsiString& name) {
    name = "../escape";
    return 2;
  };
  canExport = true;
  host.BeforeExportPrepared("Plain", canExport, fileName, index, showDialog, options);
  EXPECT_FALSE(canExport);
  EXPECT_FALSE(fs::exists(site.Data() / "snapshots" / "escape.html.zip"));
  // An export folder that is a link to elsewhere, the one of all viewers or
  // this process's own, is neither emptied nor used.
  const std::string elsewhere = e.Folder + "elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere + "/keep.txt") << "keep";
  e.Reports.OnAskNewName = [](AnsiString& name) {
    name = "Fresh";
    return 2;
  };
  for (const std::string& link : {e.Folder + "Export", own.substr(0, own.size() - 1)}) {
    SCOPED_TRACE(link);
    fs::remove_all(e.Folder + "Export");
    fs::create_directories(e.Folder + "Export");
    fs::remove(link);
    fs::create_directory_symlink(elsewhere, link);
    canExport = true;
    host.BeforeExportPrepared("Plain", canExport, fileName, index, showDialog, options);
    EXPECT_FALSE(canExport);
    EXPECT_TRUE(fs::exists(elsewhere + "/keep.txt"));
  }
  EXPECT_EQ(site.Server().Stop(), 0);
}

// With ExportHtmlToMHT the check and the upload name the web archive.
TEST(ViewerSnapshot, HtmlToMhtIsCheckedAsMht) {
  LoopbackHttp server;
  TLinkEngine e;
  ASSERT_TRUE(e.Reports.LoadPackage(EditablePackage(server.Port(), 0, "5000002", SnapshotParams("True"))));
  e.Reports.SelectReport(1);
  AnsiString offered;
  TQueuedExport dialog(e.Reports.HtmlExport.get(), &offered, "Week.html");
  TVessaServerCommand yes;
  yes.Command.NewCommand();
  yes.Command.Document()->SetAttribute("CommandResult", "True");
  server.Answer(200, yes.BuildRequest());
  bool canExport = true, showDialog = true;
  AnsiString fileName, options;
  int index = -1;
  e.Host(1)->BeforeExportPrepared("Plain", canExport, fileName, index, showDialog, options);
  ASSERT_TRUE(canExport);
  EXPECT_EQ(fileName, e.Folder + "Export/" + std::to_string(getpid()) + "/Week/Week.html");
  EXPECT_NE(options.find(";Html_Mhtpage=True"), std::string::npos);
  ASSERT_EQ(server.Bodies().size(), 1u);
  TVessaServerCommand check;
  check.SplitReply(server.Bodies()[0]);
  EXPECT_EQ(check.Command.GetParam("ReportName").AsString(), "Week.mht");
  EXPECT_EQ(check.Command.GetParam("ProjectName").AsString(), "Sales");
  EXPECT_EQ(check.Command.GetParam("UserName").AsString(), "li");
  EXPECT_EQ(server.Paths()[0], "/sales/VessaExportService");
}

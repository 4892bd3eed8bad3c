// The page engine: the page fragment against texts written out by hand from
// its layout, the viewer parameter text, page start and the inserted
// reports, and the escaping of everything that comes from the request.
#include <gtest/gtest.h>

#include "platform/rtl/Base64.h"
#include "server/TEngine.h"
#include "server/TOstraDataEngines.h"
#include "server/tests/ServerFixture.h"

namespace vr {
namespace {

using namespace testing_server;

// The fragment with the package in its text area replaced by "PACKAGE".
std::string WithoutPackage(const std::string& fragment, std::string* package = nullptr) {
  const std::string open = "style=\"display:none\">";
  const size_t a = fragment.find(open);
  const size_t b = fragment.find("</textarea>");
  if (a == std::string::npos || b == std::string::npos) return fragment;
  if (package) *package = fragment.substr(a + open.size(), b - a - open.size());
  return fragment.substr(0, a + open.size()) + "PACKAGE" + fragment.substr(b);
}

std::string Script(const std::string& id) {
  return "<SCRIPT LANGUAGE=\"JavaScript\"> \r\n"
         " try {\r\n"
         "     document." + id + ".InitApplication(window,document);\r\n"
         "     document." + id + ".ReportInit(document.all[\"" + id + "_Data\"].value); \r\n"
         "  }catch(ex) {\r\n"
         "   alert(\"Install ActiveX error!Check your IE setting please!\");\r\n"
         "   window.close();\r\n"
         "  }\r\n"
         "</SCRIPT> \r\n";
}

class PageEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TServerFolder>("page");
    folder_->AddReport("Sales", 0, {});
    folder_->AddReport("Summary", 1, {});
    folder_->WriteTemplate("Sales", "template bytes");
    folder_->SaveProject();
    context_.Holder = HolderOn(*folder_);
  }
  std::unique_ptr<TServerFolder> folder_;
  TTestPageContext context_;
};

TEST_F(PageEngine, FragmentWithAnEmptyViewParamOnPort80) {
  TEngine engine;
  engine.OnStartPage(context_);
  engine.InsertReport("sales");
  engine.CreateReportViewer("");
  std::string package;
  EXPECT_EQ(WithoutPackage(context_.Response, &package),
            "<OBJECT id=\"RepViewer\" classid=\"clsid:0E0F9E58-9524-4509-B71C-A06DE56A6D0B\" \r\n"
            " codebase=\" http://reports.example/reports/ostrareport/viewer/VessaReportViewer.cab#version=2,1,90,0\"\r\n"
            " width=\"100%\" \r\n"
            " height=\"100%\"  >\r\n"
            "</OBJECT>\r\n"
            "<textarea id=\"RepViewer_Data\" style=\"display:none\">PACKAGE</textarea> \r\n" +
                Script("RepViewer"));
  const auto entries = ReadReportPackage(package);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "Sales.lrf");
  EXPECT_EQ(entries[0].Data, "template bytes");
  // The page mapped the IIS name to its folder and passed it on.
  ASSERT_EQ(context_.Mapped.size(), 1u);
  EXPECT_EQ(context_.Mapped[0], "/reports");
  EXPECT_EQ(context_.Holder->ServerFolder(), "/srv/www/reports/bin/");
}

TEST_F(PageEngine, FragmentWithIdAndWidthOnPort8080) {
  context_.ServerPort = "8080";
  TEngine engine;
  engine.OnStartPage(context_);
  engine.CreateReportViewer("ID=Rep2;width=640");
  EXPECT_EQ(WithoutPackage(context_.Response),
            "<OBJECT id=\"Rep2\" classid=\"clsid:0E0F9E58-9524-4509-B71C-A06DE56A6D0B\" \r\n"
            " codebase=\" http://reports.example:8080/reports/ostrareport/viewer/VessaReportViewer.cab#version=2,1,90,0\"\r\n"
            " width=\"640\" \r\n"
            " height=\"100%\"  >\r\n"
            "</OBJECT>\r\n"
            "<textarea id=\"Rep2_Data\" style=\"display:none\">PACKAGE</textarea> \r\n" +
                Script("Rep2"));
}

TEST_F(PageEngine, FragmentWithHeightAndNoViewerVersion) {
  context_.Holder = HolderOn(*folder_, "", "");
  TEngine engine;
  engine.OnStartPage(context_);
  engine.CreateReportViewer("height=50%;width=");
  EXPECT_NE(context_.Response.find("codebase=\" http://reports.example/ostrareport/viewer/VessaReportViewer.cab"
                                   "#version=\"\r\n width=\"\" \r\n height=\"50%\" \r\n >\r\n</OBJECT>"),
            std::string::npos)
      << context_.Response;
}

TEST(ViewerParams, SplittingTheText) {
  struct Case {
    const char* text;
    const char* id;
    const char* width;
    const char* height;
  } cases[] = {
      {"", "RepViewer", "100%", "100%"},
      {"ID=Rep2;width=640", "Rep2", "640", "100%"},
      {"id=A;ID=B;Height=3", "A", "100%", "3"},  // the first of a key wins; keys in any case
      {"junk;width=1=2;;", "RepViewer", "1=2", "100%"},  // only the first "=" splits
      {" id=X", "RepViewer", "100%", "100%"},  // keys are not trimmed: " id" is no key
  };
  for (const auto& c : cases) {
    const TViewerParams p = ParseViewerParams(c.text);
    EXPECT_EQ(p.Id, c.id) << c.text;
    EXPECT_EQ(p.Width, c.width) << c.text;
    EXPECT_EQ(p.Height, c.height) << c.text;
  }
  EXPECT_EQ(ParseViewerParams("width=" + std::string(300, '9')).Width.size(), kViewParamValueLimit);
  // The limit never splits a character: 127 two-byte characters and the
  // lead byte of the 128th would be 255 bytes.
  std::string wide;
  for (int i = 0; i < 130; ++i) wide += "\xb1\xb1";
  EXPECT_EQ(ParseViewerParams("height=" + wide).Height, wide.substr(0, 254));
}

TEST_F(PageEngine, RequestTextIsEscapedAndTheIdMustBeAnIdentifier) {
  context_.ServerName = "evil\"><script>alert(1)</script>";
  context_.Holder = HolderOn(*folder_, "/r\"><b>", "1\"<x>");
  TEngine engine;
  engine.OnStartPage(context_);
  engine.CreateReportViewer("width=\"><script>alert(2)</script>;height=1' onload='x");
  const std::string& page = context_.Response;
  EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("http://evil&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;/r&quot;&gt;&lt;b&gt;"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find(" width=\"&quot;&gt;&lt;script&gt;alert(2)&lt;/script&gt;\" \r\n"), std::string::npos);
  EXPECT_NE(page.find(" height=\"1&apos; onload=&apos;x\" \r\n"), std::string::npos);

  // An id goes into markup and script: only identifier characters.
  for (const char* bad : {"id=a\"b", "id=x.InitApplication(1);y", "id=", "id=1abc", "id=a b", "id=\xb1\xa8"}) {
    context_.Response.clear();
    EXPECT_THROW(engine.CreateReportViewer(bad), EReportServerError) << bad;
    EXPECT_TRUE(context_.Response.empty());
  }
  EXPECT_NO_THROW(engine.CreateReportViewer("id=_Rep_2"));
}

TEST_F(PageEngine, StartInsertAndLookups) {
  TEngine engine;
  EXPECT_THROW(engine.InsertReport("Sales"), EReportServerError);  // no page start yet
  EXPECT_EQ(engine.HostName(), "127.0.0.1");
  EXPECT_EQ(engine.Port(), 80);

  TTestPageContext noHolder;
  EXPECT_THROW(engine.OnStartPage(noHolder), EReportServerError);

  context_.ServerPort = "not a port";
  engine.OnStartPage(context_);
  EXPECT_EQ(engine.Port(), 80);
  EXPECT_EQ(engine.HostName(), "reports.example");
  EXPECT_EQ(engine.ContextPath(), "/reports");
  EXPECT_EQ(engine.ViewerVer(), "2,1,90,0");
  engine.InsertReport("");
  engine.InsertReport("NoSuchReport");
  EXPECT_TRUE(engine.Reports().empty());
  engine.InsertReport("SALES");
  engine.InsertReport("sales");  // twice: two entries
  ASSERT_EQ(engine.Reports().size(), 2u);
  EXPECT_EQ(engine.Reports()[0].Name, "sales");
  engine.BindReports();
  EXPECT_EQ(engine.GetDataEngine("anything"), nullptr);

  engine.SetReportParam("Region", "North");
  engine.SetReportParam("REGION", "South");
  ASSERT_EQ(engine.Params().Count(), 1);
  EXPECT_EQ(engine.Params().Items(0).Name, "Region");
  EXPECT_EQ(engine.Params().Items(0).Value, "South");

  AnsiString ret = "kept?";
  engine.toStringBuffer(ret);
  EXPECT_TRUE(ret.empty());
  // Sales twice: two Report elements, one template.
  const auto entries = ReadReportPackage(context_.Response);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Name, "Sales.lrf");
  engine.OnEndPage();
  EXPECT_THROW(engine.toStringBuffer(ret), EReportServerError);  // no response after the page ended
}

TEST_F(PageEngine, AFirstPageSeesTheProjectAndALaterPageSeesItsChange) {
  // The holder has loaded nothing before the first page: the page start
  // reloads before the page takes the document.
  TEngine first;
  first.OnStartPage(context_);
  first.InsertReport("Sales");
  EXPECT_EQ(first.Reports().size(), 1u);

  folder_->AddReport("Added", 1, {});
  folder_->SaveProject();
  const auto t = std::filesystem::last_write_time(folder_->ProjectFile());
  std::filesystem::last_write_time(folder_->ProjectFile(), t + std::chrono::seconds(2));
  TEngine second;
  second.OnStartPage(context_);
  second.InsertReport("added");
  EXPECT_EQ(second.Reports().size(), 1u);
  first.InsertReport("added");  // the first page keeps the project it started with
  EXPECT_EQ(first.Reports().size(), 1u);
  // Started again, the first page takes the new project and drops what it
  // had inserted from the old one.
  first.OnStartPage(context_);
  EXPECT_TRUE(first.Reports().empty());
  first.InsertReport("added");
  EXPECT_EQ(first.Reports().size(), 1u);
}

}  // namespace
}  // namespace vr

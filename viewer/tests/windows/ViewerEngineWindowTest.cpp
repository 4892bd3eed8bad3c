// The viewer engine with the Qt preview panel (offscreen): selecting
// reports shows their pages in the panel, the cells to submit are found on
// the pages the panel holds, and the panel's save action exports to the
// server, asking for another name with the rename dialog when the server
// already holds the snapshot.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "engine/Registries.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "output/forms/TQtPreviewForm.h"
#include "engine/TvrPreview.h"
#include "output/forms/EngineWindows.h"
#include "output/forms/TQtPreview.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/rtl/UiService.h"
#include "platform/rtl/tests/ShellRun.h"
#include "viewer/TViewerReports.h"
#include "viewer/forms/TFChangeName.h"
#include "viewer/tests/ViewerServerSite.h"
#include "platform/ui/tests/ImageInk.h"
#include "platform/ui/tests/TestApplication.h"

using namespace vr;
using namespace vr::testing;

namespace {

// The export dialog's answer: the engine's HTML filter and a file name.
void QueueExportDialog(TvrExportFilter* filter, const AnsiString& name) {
  PreviewFactories().CreateExportForm = [=] {
    struct TForm : TFExportForm {
      AnsiString Name;
      bool Execute(TvrReport*, TvrExportFilter*& f, AnsiString& fileName) override {
        f = QueuedFilter;
        fileName = Name;
        return true;
      }
    };
    auto form = std::make_unique<TForm>();
    form->QueuedFilter = filter;
    form->Name = name;
    return std::unique_ptr<TFExportForm>(std::move(form));
  };
}

std::string Listing(const fs::path& zip) { return vr::testing::ShellOutput("unzip -l '" + zip.string() + "'").Out; }

}  // namespace

TEST(ViewerEngineWindow, PanelShowsReportsAndItsSaveActionSendsSnapshots) {
  EnsureTestApplication("vessa_viewer_window_tests");
  InstallQtGraphics();
  InstallQtEngineWindows();
  InstallObjectKinds();
  StartEngine();
  RegisterProjectFunctionLibrary();
  TViewerServerSite site("window");
  ASSERT_GT(site.Port(), 0) << site.Server().Log();

  QWidget window;
  window.resize(900, 700);
  auto* panel = new TQtPreview(&window);
  panel->setGeometry(0, 0, 900, 700);
  window.show();
  char folder[] = "/tmp/vessa-viewer-window-XXXXXX";
  const std::string temp = std::string(mkdtemp(folder)) + "/";
  TViewerReports reports;
  reports.TempFolder = temp;
  reports.ShowErrorDialog = false;
  std::vector<AnsiString> errors;
  reports.OnReportError = [&](const AnsiString& caption, const AnsiString& message, const AnsiString&, bool) {
    errors.push_back(caption + ": " + message);
  };
  reports.Preview = panel;
  reports.OnAskNewName = [](AnsiString& n) { return TFChangeName::AskNewName(n); };
  const std::vector<std::pair<AnsiString, AnsiString>> params = {
      {"Report_Control_ExportToServer", "True"}, {"Report_Control_ProjectName", "Sales"},
      {"Report_Control_HingeUserName", "li"},    {"Report_Control_SessionID", "s1"},
      {"Report_Control_ExportServicesName", "VessaExportService"}};
  ASSERT_TRUE(reports.LoadPackage(EditablePackage(site.Port(), 0, "6000001", params))) << reports.LastFailure;
  auto* editable = dynamic_cast<TOstraViewerReportImpl*>(reports.ReportList.Find(0));
  auto* plain = dynamic_cast<TOstraViewerReportImpl*>(reports.ReportList.Find(1));
  ASSERT_TRUE(editable && plain);

  // Each selection shows that report's pages in the panel.
  reports.SelectReport(0);
  EXPECT_EQ(panel->Report(), editable->BaseReport);
  EXPECT_EQ(editable->PageCount(), panel->GetPageCount());
  EXPECT_GT(editable->PageCount(), 0);
  EXPECT_TRUE(editable->HasSubmitData());
  QApplication::processEvents();
  const QString picture = QString::fromUtf8(VESSA_BINARY_DIR "/viewer-engine-editable.png");
  panel->grab().save(picture, "PNG");
  reports.SelectReport(1);
  EXPECT_EQ(panel->Report(), plain->BaseReport);
  EXPECT_FALSE(plain->HasSubmitData());
  reports.SelectReport(0);
  EXPECT_EQ(panel->Report(), editable->BaseReport);
  EXPECT_EQ(reports.PreviousIndex, 0);

  // The panel's save action: the check, the export into the export
  // folder, the upload.
  QueueExportDialog(reports.HtmlExport.get(), "Week.html");
  panel->SaveToFile();
  const fs::path snapshots = site.Data() / "snapshots" / "Sales";
  ASSERT_TRUE(fs::exists(snapshots / "Week.html.zip")) << site.Server().Log();
  const std::string listing = Listing(snapshots / "Week.html.zip");
  EXPECT_NE(listing.find(" Week.html\n"), std::string::npos) << listing;
  // This process's export folder, below the temporary folder.
  const std::string exports = temp + "Export/" + std::to_string(::getpid()) + "/";
  EXPECT_EQ(reports.ExportFolder(), exports);
  EXPECT_TRUE(fs::exists(exports + "Week/Week.html"));
  EXPECT_EQ(panel->Report(), editable->BaseReport) << "the pages are back in the panel";

  // Again under the same name: the rename dialog, answered No to replacing,
  // then a new name.
  auto scripted = std::make_unique<TScriptedUiService>();
  scripted->Answers.push_back({IDNO, {}});
  TScriptedUiService* ui = scripted.get();
  auto savedUi = InstallUiService(std::move(scripted));
  bool renamed = false;
  QTimer::singleShot(0, [&] {
    if (auto* d = dynamic_cast<TFChangeName*>(QApplication::activeModalWidget())) {
      renamed = d->Edit1->text() == "Week";
      d->Edit1->setText("Week 2");
      d->BitBtn1->click();
    }
  });
  panel->SaveToFile();
  EXPECT_EQ(ui->Asked.size(), 1u);
  InstallUiService(std::move(savedUi));
  EXPECT_TRUE(renamed);
  EXPECT_TRUE(fs::exists(snapshots / "Week 2.html.zip")) << site.Server().Log();
  EXPECT_NE(Listing(snapshots / "Week 2.html.zip").find(" Week 2.html\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(exports + "Week")) << "each export clears the folder first";
  // A click on a line's report link in the panel's pages: the linked
  // report from the server in a tab of its own, under the link's caption.
  {
    TvrEMFPages* pages = editable->ShownPages();
    ASSERT_NE(pages, nullptr);
    pages->BuildPage(0);
    const TvrPageMapping map = PageObjectMapping(pages->Pages(0));
    TPoint at{-1, -1};
    for (const auto& v : pages->Pages(0).Page->Objects)
      if (auto* m = dynamic_cast<TvrMemoView*>(v.get()); m && m->ReportLink.Enabled) {
        at = TPoint{int(m->Left * map.ScaleX + map.OffsetX) + 2, int(m->Top * map.ScaleY + map.OffsetY) + 2};
        break;
      }
    ASSERT_GE(at.X, 0);
    int loaded = 0, cursor = 0;
    reports.OnLinkLoaded = [&] { ++loaded; };
    EXPECT_TRUE(pages->DoClick(&panel->Window(), 0, at, true, cursor));
    EXPECT_EQ(loaded, 1);
    ASSERT_EQ(reports.ReportList.Count(), 3) << reports.LastFailure << site.Server().Log();
    auto* linked = dynamic_cast<TOstraViewerReportImpl*>(reports.ReportList.Find(2));
    EXPECT_EQ(linked->TabCaption, "Cities");
    EXPECT_TRUE(linked->CanDelete);
    EXPECT_EQ(linked->ReportXmlInfo().Name, "CityOrders");
    // The value went through the address encoded and came back whole.
    EXPECT_EQ(reports.GetParamValue("City").AsString(), "X Y&Z");
    reports.SelectReport(2);
    EXPECT_GT(linked->PageCount(), 0);
    EXPECT_EQ(linked->PageCount(), panel->GetPageCount());
    EXPECT_TRUE(errors.empty()) << errors.front();
    reports.SelectReport(0);
    EXPECT_EQ(panel->Report(), editable->BaseReport);
  }

  PreviewFactories().CreateExportForm = nullptr;
  reports.ReportList.Clear();
  fs::remove_all(temp);

  QImage image(picture);
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(vr::testing::DarkPixels(image, 80), 200);
}

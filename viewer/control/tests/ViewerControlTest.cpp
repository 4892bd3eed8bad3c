// The viewer control under the offscreen platform, through its programming
// surface and its window, over the real engine with real packages written
// by the server's package writer: the control parameters, the tabs, the
// tool bar, the submission reply, the print-settings menu and the settings
// kept from one run to the next. Printing goes to a recording printer that
// the engine's printer object drives (the platform's end of a print job).
// The window is also saved as <build>/viewer/control/*.png for a look.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>

#include "engine/Ostra_ConstUnit.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrPrintDialog.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "foundation/TfOstraReportErrorForm.h"
#include "foundation/TOstraXMLParser2.h"
#include "objects/TOstraSimpleWhere.h"
#include "objects/TOstraUserControl.h"
#include "platform/graphics/tests/TestPrinterDevice.h"
#include "viewer/forms/TfUserWhereForm.h"
#include "engine/TvrPage.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include <QTimer>
#include "foundation/TfProgressForm.h"
#include "output/forms/TQtPreview.h"
#include "output/forms/TQtPreviewForm.h"
#include "platform/graphics/TPrinterDevice.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"
#include "platform/zip/TReportPackageText.h"
#include "platform/zip/TZipArchive.h"
#include "server/TReportPackage.h"
#include "hosts/TLocalReportManager.h"
#include "viewer/TViewerReports.h"
#include "viewer/TViewerPage.h"
#include "viewer/TVessaServerCommand.h"
#include "viewer/control/TVessaReportMain.h"
#include "viewer/control/VessaReportViewerTypeLib.h"
#include "viewer/control/ViewerControlTexts.h"
#include "viewer/tests/LoopbackHttp.h"
#include "hosts/tests/SampleHost.h"
#include "viewer/tests/ViewerServerSite.h"
#include "platform/ui/tests/TestApplication.h"

using namespace vr;
namespace fs = std::filesystem;

namespace {

// ---- the platform's end of printing ----

class TCountingJob : public TPrintJob, public vr::testing::TRecordingCanvas {
 public:
  TCanvas& Canvas() override { return *this; }
  void NewPage() override {}
  bool EndDoc() override { return true; }
  void Abort() override {}
};

// One printer; every job it starts is recorded with the report the control
// showed when the job began.
class TRecordingPrinter : public vr::testing::TTestPrinterDevice {
 public:
  TRecordingPrinter() {
    PaperList = {{kPaperA4, "A4", 2100, 2970}};
    DriverName = "recording";
    Geometry = {96, 96, 794, 1123, 10, 10, 774, 1103};
    TurnsWithLandscape = false;
  }
  struct Job {
    AnsiString Title;
    int ShownReport;
    AnsiString Printer;
  };
  std::vector<Job> Jobs;
  std::function<int()> Shown;
  std::unique_ptr<TPrintJob> BeginDoc(const AnsiString& title) override {
    Jobs.push_back({title, Shown ? Shown() : -1, Device()});
    return std::make_unique<TCountingJob>();
  }
};

// The print dialog: counted, and answered OK with the printer the user
// picks (the sample templates name the engine's virtual printer, which
// prints nothing).
int printDialogs = 0;
int dialogPrinter = 0;
class TCountingPrintDialog : public TvrPrintDialog {
 public:
  bool Execute(TvrPrintJob&) override {
    ++printDialogs;
    EnginePrinter().SetPrinterIndex(dialogPrinter);
    return true;
  }
};

// The page the control sits on.
struct TPage : TViewerPageWindow, TViewerPageDocument {
  std::vector<AnsiString> Status;
  int Closed = 0;
  AnsiString Title;
  void SetStatusText(const AnsiString& text) override { Status.push_back(text); }
  void Open(const AnsiString&, const AnsiString&, const AnsiString&, bool) override {}
  void Close() override { ++Closed; }
  void SetTitle(const AnsiString& title) override { Title = title; }
};

// ---- packages ----

struct TReportSpec {
  const char* Name;
  const char* Caption;
  int Type = kDesignedReport;  // the order-lines template, or kAutomaticReport: the automatic table
};

// A package of the given reports over one source of order lines, with the
// project parameters given (name, value). Page type 1 (the server's
// default): submissions send nothing; 0 with a port: they go there.
std::string MakePackage(const std::vector<TReportSpec>& reports,
                        const std::vector<std::pair<AnsiString, AnsiString>>& params, int rows = 3,
                        int pageType = 1, int port = 8081, const char* instance = "1234567") {
  AnsiString root = CommandsRootStart(instance, "127.0.0.1", port, "");
  if (pageType != 1) root.replace(root.find("PageType=\"1\""), 12, "PageType=\"" + IntToStr(pageType) + "\"");
  AnsiString reportXml, paramXml;
  std::vector<std::pair<std::string, std::string>> entries;
  const std::string tmpl = ReadFileBytes(vr::testing::SampleTemplate("order-lines.lrf"));
  for (const TReportSpec& r : reports) {
    reportXml += AnsiString("<Report Name=\"") + r.Name + "\" DisplayName=\"" + r.Caption + "\" Type=\"" +
                 IntToStr(r.Type) + "\"><UseSources><UseSource Name=\"Lines\"/></UseSources></Report>";
    if (r.Type == kDesignedReport) entries.emplace_back(std::string(r.Name) + ".lrf", tmpl);
  }
  for (auto& [name, value] : params) paramXml += CommandsParam(name, "", "2", value);
  const AnsiString commands = root + CommandsNormalStart() +
                              "<DataSourceSets><DataSource SourceName=\"lines\" SourceInstanceName=\"Lines\" "
                              "Type=\"2\"></DataSource></DataSourceSets><Reports>" +
                              reportXml + "</Reports><Params>" + paramXml + "</Params><Functions></Functions>" +
                              CommandsRootEnd();
  entries.emplace_back("lines.xml", vr::testing::CountedLinesPacket(rows));
  entries.emplace_back(kReportCommandsEntry, commands);
  TZipWriter zip;
  for (auto& [name, data] : entries) zip.Add(name, data);
  return PackageTextOfArchive(zip.Bytes());
}

const std::vector<TReportSpec> kTwo = {{"OrderLines", "Order lines"}, {"LineTable", "Line table", kAutomaticReport}};
const std::vector<TReportSpec> kThree = {
    {"First", "First report"}, {"Second", "Second report"}, {"Third", "Third report"}};

// ---- the fixture ----

class ViewerControl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vr::testing::EnsureTestApplication("vessa_viewer_control_tests");
    // A temporary folder of the tests' own: the saved print settings of
    // the user are never touched.
    static std::string tmp = [] {
      char t[] = "/tmp/vessa-control-XXXXXX";
      return std::string(mkdtemp(t));
    }();
    setenv("TMP", tmp.c_str(), 1);
  }

  void SetUp() override {
    auto ui = std::make_unique<TScriptedUiService>();
    ui_ = ui.get();
    savedUi_ = InstallUiService(std::move(ui));
    control_ = std::make_unique<TVessaReportMain>();
    // The errors to the scripted service, the print dialog counted.
    SetTfOstraReportErrorFormFactory(nullptr);
    SetPrintDialogFactory([] { return std::make_unique<TCountingPrintDialog>(); });
    printDialogs = 0;
    dialogPrinter = 0;
    auto printer = std::make_unique<TRecordingPrinter>();
    printer_ = printer.get();
    printer_->Shown = [this] { return control_ && control_->Engine ? control_->Engine->CurrentIndex : -1; };
    InitEnginePrinter(std::move(printer));
    EnginePrinter().SetPrinterIndex(0);
    control_->resize(760, 560);
    control_->show();
    ClearSavedSettings();
  }
  void TearDown() override {
    control_.reset();
    InitEnginePrinter(nullptr);
    SetPrintDialogFactory(nullptr);
    InstallUiService(std::move(savedUi_));
  }

  static void ClearSavedSettings() {
    fs::remove(DiskPathOf(GetPackageTempFolder() + kPrintSettingsFileName));
  }
  static std::string DiskPathOf(const AnsiString& p) { return Cp936ToUtf8Lossy(p); }

  // Opens the engine and loads the package.
  void Load(const std::string& package, TVessaReportMain* c = nullptr) {
    c = c ? c : control_.get();
    if (!c->Engine) {
      ASSERT_EQ(c->InitApplication(&page_, &page_), kHrOk);
    }
    ASSERT_EQ(c->ReportInit(package), kHrOk);
    QApplication::processEvents();
  }
  TvrReport* ShownReport() const { return control_->mainPreview->Report(); }
  QStringList Tabs() const {
    QStringList out;
    for (int i = 0; i < control_->ViewTabControl->count(); ++i) out << control_->ViewTabControl->tabText(i);
    return out;
  }
  void Snapshot(const char* name) {
    control_->repaint();
    QApplication::processEvents();
    control_->grab().save(QString::fromStdString(std::string(VESSA_BINARY_DIR) + "/viewer/control/" + name + ".png"));
  }

  TScriptedUiService* ui_ = nullptr;
  std::unique_ptr<TUiService> savedUi_;
  TRecordingPrinter* printer_ = nullptr;
  TPage page_;
  std::unique_ptr<TVessaReportMain> control_;
};

// ---- tests ----

TEST_F(ViewerControl, SurfaceWithoutAnEngine) {
  int32_t version = 0;
  EXPECT_EQ(control_->GetVessaVersion(version), kHrOk);
  EXPECT_EQ(version, 2191);
  EXPECT_EQ(control_->ReportInit(MakePackage(kTwo, {})), kHrFail);
  int32_t pages = -1;
  EXPECT_EQ(control_->GetPageCount("", pages), kHrOk);
  EXPECT_EQ(pages, 0);
  EXPECT_EQ(control_->PrintOstraReport(""), kHrOk);
  EXPECT_TRUE(printer_->Jobs.empty());
  // At design the viewer area and the print bar are hidden.
  EXPECT_TRUE(control_->Panel2->isHidden());
  EXPECT_TRUE(control_->Panel3->isHidden());
  EXPECT_EQ(control_->InitApplication(&page_, &page_), kHrOk);
  ASSERT_EQ(page_.Status.size(), 1u);
  EXPECT_EQ(page_.Status[0], Utf8ToCp936("报表预览器！"));
  EXPECT_FALSE(control_->Panel2->isHidden());
  EXPECT_NE(control_->Engine, nullptr);
  EXPECT_EQ(control_->PrintSettingsFile, control_->Engine->TempFolder + "VessaPrinter.ini");
  EXPECT_EQ(control_->CloseApplicaion(), kHrOk);
  EXPECT_EQ(control_->Engine, nullptr);
  EXPECT_EQ(control_->ProgressForm, nullptr);
  EXPECT_TRUE(control_->Panel2->isHidden());
}

TEST_F(ViewerControl, MainColorTexts) {
  struct Case {
    const char* text;
    TColor color;
  } cases[] = {
      {"$0000FF", 0x0000FF},   // the number's low byte is red
      {"0000FF", 0xFF0000},    // red, green, blue pairs: blue
      {"#0000FF", clBtnFace},  // not six hexadecimal characters
      {"00G0FF", clBtnFace},
      {"255", 0x0000FF},       // shorter than six: a number, red
      {"", clBtnFace},
      {"$zz", clBtnFace},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseMainColor(c.text), c.color) << c.text;
  // Through a package: the form's colour.
  for (const Case& c : {cases[0], cases[1], cases[2], cases[4]}) {
    SCOPED_TRACE(c.text);
    Load(MakePackage(kTwo, {{kParamMainColor, c.text}}));
    TDispValue color;
    ASSERT_EQ(control_->GetProperty(formx::kDispColor, color), kHrOk);
    EXPECT_EQ(static_cast<uint32_t>(color.Int), static_cast<uint32_t>(c.color));
  }
}

TEST_F(ViewerControl, NowPrintPrintsTheReportItNames) {
  Load(MakePackage({{"Only", "Only report"}}, {{kParamNowPrint, "2"}}));
  EXPECT_TRUE(printer_->Jobs.empty());
  Load(MakePackage(kThree, {{kParamNowPrint, "2"}}, 3, 1, 8081, "2345678"));
  ASSERT_EQ(printer_->Jobs.size(), 1u);
  EXPECT_EQ(printer_->Jobs[0].ShownReport, 1);
  printer_->Jobs.clear();
  // 0 prints every report in list order; text that is not a whole number prints nothing.
  Load(MakePackage(kThree, {{kParamNowPrint, "0"}}, 3, 1, 8081, "3456789"));
  ASSERT_EQ(printer_->Jobs.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(printer_->Jobs[i].ShownReport, i);
  printer_->Jobs.clear();
  Load(MakePackage(kThree, {{kParamNowPrint, "one"}}, 3, 1, 8081, "4567890"));
  EXPECT_TRUE(printer_->Jobs.empty());
  EXPECT_EQ(control_->NowPrint, -1);
}

TEST_F(ViewerControl, OnlyPrintShowsThePrintBarAlone) {
  Load(MakePackage(kTwo, {{kParamOnlyPrint, "1"}, {kParamShowSelectPrint, "False"}}));
  EXPECT_FALSE(control_->Panel3->isHidden());
  EXPECT_TRUE(control_->Panel2->isHidden());
  EXPECT_EQ(control_->BitBtn1->text(), QString::fromUtf8("打印报表"));
  Snapshot("control-only-print");
  // Without the chooser the button prints every report.
  control_->BitBtn1->click();
  ASSERT_EQ(printer_->Jobs.size(), 2u);
  EXPECT_EQ(printer_->Jobs[1].ShownReport, 1);
  // "Report_Control_Print" False disables it.
  Load(MakePackage(kTwo, {{kParamOnlyPrint, "true"}, {kParamPrint, "0"}}, 3, 1, 8081, "2345678"));
  EXPECT_FALSE(control_->BitBtn1->isEnabled());
  EXPECT_FALSE(control_->ToolButtonShown(control_->ToolButton8));
}

TEST_F(ViewerControl, TabsFollowTheReports) {
  Load(MakePackage(kThree, {}));
  EXPECT_EQ(Tabs(), (QStringList{"First report", "Second report", "Third report"}));
  EXPECT_EQ(control_->ViewTabControl->currentIndex(), 0);
  ASSERT_NE(ShownReport(), nullptr);
  {
    QSignalBlocker block(control_->ViewTabControl);
    control_->ViewTabControl->removeTab(2);
    control_->ViewTabControl->removeTab(1);
  }
  control_->RefreshTabs();
  EXPECT_EQ(Tabs(), (QStringList{"First report", "Second report", "Third report"}));
  control_->ViewTabControl->addTab("kept");
  control_->RefreshTabs();
  EXPECT_EQ(Tabs(), (QStringList{"First report", "Second report", "Third report", "kept"}));
  // Choosing a tab shows its report.
  control_->ViewTabControl->setCurrentIndex(2);
  EXPECT_EQ(control_->Engine->CurrentIndex, 2);
  // Reports of the first package cannot be closed.
  control_->ViewPopupMenuPopup();
  EXPECT_FALSE(control_->PopDelViewPage->isEnabled());
}

TEST_F(ViewerControl, ZoomItemsAndPageButtons) {
  Load(MakePackage({{"LineTable", "Line table", kAutomaticReport}, {"OrderLines", "Order lines"}}, {}, 400));
  TQtPreviewForm& window = control_->mainPreview->Window();
  ASSERT_GT(control_->mainPreview->GetPageCount(), 2);
  const QString wholePage = QString::fromUtf8("全页");
  QAction* item = nullptr;
  for (QAction* a : control_->ProcMenu->actions())
    if (a->text() == wholePage) item = a;
  ASSERT_NE(item, nullptr);
  item->trigger();
  EXPECT_EQ(window.ZoomMode(), kZoomWholePage);
  for (QAction* a : control_->ProcMenu->actions()) EXPECT_EQ(a->isChecked(), a == item) << a->text().toStdString();
  control_->ToolButton1->click();  // the button part: 100%
  EXPECT_EQ(window.ZoomMode(), kZoomFree);
  EXPECT_DOUBLE_EQ(window.Zoom(), 1.0);
  EXPECT_TRUE(control_->ZoomItem(100)->isChecked());

  // First, next, previous, last, in tool-bar order.
  const int last = control_->mainPreview->GetPageCount();
  control_->ToolButton6->click();
  EXPECT_EQ(control_->mainPreview->GetPage(), last);
  control_->ToolButton3->click();
  EXPECT_EQ(control_->mainPreview->GetPage(), 1);
  control_->ToolButton4->click();
  EXPECT_EQ(control_->mainPreview->GetPage(), 2);
  control_->ToolButton5->click();
  EXPECT_EQ(control_->mainPreview->GetPage(), 1);
  const QList<QAction*> order = control_->ToolBar1->actions();
  std::vector<QWidget*> buttons;
  for (QAction* a : order)
    if (auto* w = qobject_cast<QToolButton*>(control_->ToolBar1->widgetForAction(a))) buttons.push_back(w);
  EXPECT_EQ(buttons, (std::vector<QWidget*>{control_->ToolButton1, control_->ToolButton3, control_->ToolButton4,
                                             control_->ToolButton5, control_->ToolButton6, control_->ToolButton8,
                                             control_->ToolButton12}));
  Snapshot("control-two-reports");
}

// The submission reply: the reply parameters as the server sends them.
std::string Reply(const std::vector<std::pair<const char*, Variant>>& params) {
  TVessaServerCommand reply;
  reply.Command.NewCommand();
  for (auto& [name, value] : params) {
    if (value.Type() == VarType::Boolean) reply.Command.SetParam(name, value.AsBoolean());
    else if (value.IsNumeric()) reply.Command.SetParam(name, static_cast<int32_t>(value.AsInteger()));
    else reply.Command.SetParam(name, value.AsString());
  }
  return reply.BuildRequest();
}

TEST_F(ViewerControl, SubmissionReplySetsWritingAndTheSubmitButton) {
  LoopbackHttp server;
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, Variant>> params;
    bool writable, submitShown;
  };
  const std::vector<Case> cases = {
      {"neither parameter", {}, true, false},
      {"integer 1 disables", {{kReplyDisableWrite, Variant(1)}, {kParamSubmitInfo, Variant(true)}}, false, true},
      {"True disables", {{kReplyDisableWrite, Variant(true)}}, false, false},
      {"False keeps", {{kReplyDisableWrite, Variant(false)}, {kParamSubmitInfo, Variant(true)}}, true, true},
      {"integer 0 keeps", {{kReplyDisableWrite, Variant(0)}}, true, false},
  };
  Load(MakePackage(kTwo, {}, 3, 0, server.Port()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.Answer(200, Reply(c.params));
    control_->SubmitDataBtnClick();
    ASSERT_NE(ShownReport(), nullptr);
    EXPECT_EQ(ShownReport()->CanWriteReport, c.writable);
    EXPECT_EQ(control_->SubmitDataBtn->isHidden(), !c.submitShown);
    EXPECT_EQ(control_->SubmitAllowed, c.submitShown);
  }
  EXPECT_EQ(server.Bodies().size(), cases.size());
}

TEST_F(ViewerControl, NoRequestReadsBothReplyParametersAsMissing) {
  // Page type 1: nothing is sent, so both parameters are missing.
  Load(MakePackage(kTwo, {}));
  ASSERT_NE(ShownReport(), nullptr);
  ShownReport()->CanWriteReport = false;
  control_->SubmitDataBtnClick();
  EXPECT_TRUE(ShownReport()->CanWriteReport);
  EXPECT_TRUE(control_->SubmitDataBtn->isHidden());
  EXPECT_FALSE(control_->SubmitAllowed);
}

TEST_F(ViewerControl, ShowPrintDialogFalseDisablesTheMenuItemAndTheDialog) {
  Load(MakePackage(kTwo, {{kParamShowPrintDialog, "False"}}));
  EXPECT_FALSE(control_->MenuShowDiag->isEnabled());
  EXPECT_FALSE(control_->MenuShowDiag->isChecked());
  // The printer chosen in the print settings, then printed without a dialog.
  control_->MenuSetpPrint->trigger();
  EXPECT_EQ(printDialogs, 1);
  control_->MenuPint->trigger();
  ASSERT_EQ(printer_->Jobs.size(), 1u);
  EXPECT_EQ(printer_->Jobs[0].Printer, "Office");
  EXPECT_EQ(printDialogs, 1);
  // With the default the dialog follows the menu item.
  Load(MakePackage(kTwo, {}, 3, 1, 8081, "2345678"));
  EXPECT_TRUE(control_->MenuShowDiag->isEnabled());
  EXPECT_TRUE(control_->MenuShowDiag->isChecked());
  control_->ToolButton8->click();
  EXPECT_EQ(printDialogs, 2);
  EXPECT_EQ(printer_->Jobs.size(), 2u);
  control_->MenuShowDiag->trigger();  // off, and saved
  EXPECT_FALSE(control_->Engine->ShowPrintDialog);
  control_->MenuPint->trigger();
  EXPECT_EQ(printDialogs, 2);
  EXPECT_EQ(printer_->Jobs.size(), 3u);
}

TEST_F(ViewerControl, SaveAsNeedsTheDefaultSetting) {
  Load(MakePackage(kTwo, {}));
  emit control_->PopupMenuPrint->aboutToShow();
  EXPECT_FALSE(control_->MenuSaveAsPrint->isEnabled());
  EXPECT_TRUE(control_->MenuLoadPrint->actions().isEmpty());
  control_->MenuSavePrint->trigger();
  emit control_->PopupMenuPrint->aboutToShow();
  EXPECT_TRUE(control_->MenuSaveAsPrint->isEnabled());
  ASSERT_EQ(control_->MenuLoadPrint->actions().size(), 1);
  EXPECT_EQ(control_->MenuLoadPrint->actions()[0]->text(), QString::fromUtf8("缺省打印参数"));
  EXPECT_EQ(control_->Engine->PrintSettings[0].PrinterLogName, "Default");
  // A named one joins under its name; an empty name adds nothing.
  ui_->Answers.push_back({IDOK, "Label sheets"});
  control_->MenuSaveAsPrint->trigger();
  ui_->Answers.push_back({IDOK, ""});
  control_->MenuSaveAsPrint->trigger();
  ASSERT_EQ(control_->MenuLoadPrint->actions().size(), 2);
  EXPECT_EQ(control_->MenuLoadPrint->actions()[1]->text(), "Label sheets");
  ASSERT_GE(ui_->Asked.size(), 1u);
  EXPECT_EQ(ui_->Asked[0].Caption, Utf8ToCp936("设置打印参数名称"));
  // A full table refuses another name with its message and keeps what it has.
  control_->Engine->PrinterCount = kMaxPrintSettings;
  ui_->Asked.clear();
  ui_->Answers.push_back({IDOK, "One more"});
  control_->MenuSaveAsPrint->trigger();
  EXPECT_EQ(control_->Engine->PrinterCount, kMaxPrintSettings);
  ASSERT_EQ(ui_->Asked.size(), 2u);
  EXPECT_EQ(ui_->Asked[1].Text, LoadLocaleStr(kPrintSettingsFullTextId));
  control_->MenuClearPrint->trigger();
  EXPECT_TRUE(control_->MenuLoadPrint->actions().isEmpty());
  EXPECT_EQ(control_->Engine->PrinterCount, 0);
}

TEST_F(ViewerControl, PrintSettingsSavedInOneRunAreUsedInTheNext) {
  Load(MakePackage(kTwo, {}));
  dialogPrinter = 1;  // the user picks the label printer
  control_->MenuSetpPrint->trigger();
  control_->MenuSavePrint->trigger();
  control_->MenuAutoLoad->trigger();  // load the default setting with every package
  control_->MenuShowDiag->trigger();  // and print without the dialog
  const TPrinterParam saved = control_->Engine->PrintSettings[0];
  EXPECT_EQ(saved.PrinterName, "Label");
  control_.reset();  // destroyed: the settings are saved once more

  EnginePrinter().SetPrinterIndex(0);
  dialogPrinter = 0;
  printDialogs = 0;
  control_ = std::make_unique<TVessaReportMain>();
  Load(MakePackage(kTwo, {}, 3, 1, 8081, "2345678"));
  ASSERT_EQ(control_->Engine->PrinterCount, 1);
  EXPECT_EQ(control_->Engine->PrintSettings[0].PrinterName, "Label");
  EXPECT_TRUE(control_->MenuAutoLoad->isChecked());
  EXPECT_FALSE(control_->MenuShowDiag->isChecked());
  ASSERT_EQ(control_->MenuLoadPrint->actions().size(), 1);
  // Applied at load: the window's print job carries the saved printer.
  EXPECT_EQ(control_->mainPreview->Window().PrintJob.PrinterName, "Label");
  control_->MenuPint->trigger();
  EXPECT_EQ(printDialogs, 0);
  ASSERT_EQ(printer_->Jobs.size(), 1u);
  EXPECT_EQ(printer_->Jobs[0].Printer, "Label");
}

TEST_F(ViewerControl, MethodsOverLoadedReports) {
  Load(MakePackage(kTwo, {{"Region", "north"}}));
  // An unknown name: success, nothing printed, the shown report unchanged.
  EXPECT_EQ(control_->PrintOstraReport("NoSuchReport"), kHrOk);
  EXPECT_TRUE(printer_->Jobs.empty());
  EXPECT_EQ(control_->Engine->CurrentIndex, 0);
  EXPECT_EQ(control_->PrintOstraReport("linetable"), kHrOk);
  ASSERT_EQ(printer_->Jobs.size(), 1u);
  EXPECT_EQ(printer_->Jobs[0].ShownReport, 1);
  // Page counts: the current report with an empty name, 0 for an unknown one.
  int32_t pages = -1;
  EXPECT_EQ(control_->GetPageCount("", pages), kHrOk);
  EXPECT_EQ(pages, control_->mainPreview->GetPageCount());
  EXPECT_GT(pages, 0);
  EXPECT_EQ(control_->GetPageCount("Nothing", pages), kHrOk);
  EXPECT_EQ(pages, 0);
  // RePreviewReport outside the list does nothing.
  auto* first = control_->Engine->ReportList.Find(0);
  auto* second = control_->Engine->ReportList.Find(1);
  const bool p0 = first->Prepared, p1 = second->Prepared;
  EXPECT_EQ(control_->RePreviewReport(5), kHrOk);
  EXPECT_EQ(first->Prepared, p0);
  EXPECT_EQ(second->Prepared, p1);
  // Parameters of the project, read and written.
  AnsiString value;
  EXPECT_EQ(control_->GetParamValue("region", value), kHrOk);
  EXPECT_EQ(value, "north");
  EXPECT_EQ(control_->SetParamValue("Region", "south"), kHrOk);
  EXPECT_EQ(control_->SetParamValue("Missing", "x"), kHrOk);
  control_->GetParamValue("Region", value);
  EXPECT_EQ(value, "south");
  control_->GetParamValue("Missing", value);
  EXPECT_EQ(value, "");
}

TEST_F(ViewerControl, FilterWithoutConditionObjectsShowsTheFilterError) {
  Load(MakePackage(kTwo, {}));
  EXPECT_TRUE(control_->ControlDataBtn->isHidden());  // no condition objects
  control_->ControlDataBtnClick();
  ASSERT_EQ(ui_->Asked.size(), 1u);
  EXPECT_EQ(ui_->Asked[0].Kind, "error");
  EXPECT_EQ(ui_->Asked[0].Caption, LoadLocaleStr(kTextFilterErrorCaption));
  EXPECT_EQ(ui_->Asked[0].Text, LoadLocaleStr(kTextFilterErrorMessage));
}

TEST_F(ViewerControl, ControlParametersSetTheBars) {
  Load(MakePackage(kTwo, {{kParamShowTool, "false"}, {kParamClose, "False"}, {kParamShowBorder, "0"},
                          {kParamSave, "FALSE"}}));
  EXPECT_TRUE(control_->ToolBar1->isHidden());
  EXPECT_TRUE(control_->ExitB->isHidden());
  EXPECT_FALSE(control_->ToolButtonShown(control_->ToolButton12));
  EXPECT_TRUE(control_->ToolButtonShown(control_->ToolButton8));
  TDispValue border;
  ASSERT_EQ(control_->GetProperty(formx::kDispAxBorderStyle, border), kHrOk);
  EXPECT_EQ(border.Int, afbNone);
  // Nothing left in the top bar: it goes too.
  EXPECT_TRUE(control_->Panel->isHidden());
  // The filter's panel comes back with the close button; the tool bar's
  // place then shows the panel's caption.
  control_->ExitB->setVisible(true);
  control_->LayoutBars();
  EXPECT_FALSE(control_->Panel->isHidden());
  EXPECT_EQ(control_->Panel5->text(), QString::fromUtf8("报表浏览器"));
  Snapshot("control-without-tool-bar");
  // Unreadable Boolean texts give the defaults.
  Load(MakePackage(kTwo, {{kParamShowTool, "maybe"}, {kParamClose, ""}}, 3, 1, 8081, "2345678"));
  EXPECT_FALSE(control_->ToolBar1->isHidden());
  EXPECT_FALSE(control_->ExitB->isHidden());
  EXPECT_FALSE(control_->Panel->isHidden());
}

TEST_F(ViewerControl, CloseButtonClosesTheEngineAndThePage) {
  Load(MakePackage(kTwo, {}));
  control_->ExitB->click();
  EXPECT_EQ(control_->Engine, nullptr);
  EXPECT_TRUE(control_->Panel2->isHidden());
  EXPECT_EQ(page_.Closed, 1);
  EXPECT_EQ(control_->ViewTabControl->count(), 0);
  EXPECT_EQ(control_->mainPreview->Report(), nullptr);
  // The engine can open again.
  Load(MakePackage(kTwo, {}, 3, 1, 8081, "2345678"));
  EXPECT_EQ(Tabs().size(), 2);
}

TEST_F(ViewerControl, UrlAndLocalModeParameters) {
  TLocalReportManager& m = LocalReportManager();
  control_->VessaReportViewerType(0);
  control_->InitVessaReportViewerEngine("http://127.0.0.1/page.jsp");
  control_->InsertReport("a");
  control_->PutReportParam("p", "x y");
  EXPECT_EQ(m.PageUrl, "http://127.0.0.1/page.jsp");
  EXPECT_EQ(m.QueryText, "Ostra_ReportName=a&p=x y");
  control_->InitReportEngineParams();
  EXPECT_EQ(m.QueryText, "");
  control_->VessaReportViewerType(1);
  control_->InitVessaReportViewerEngine("h;8080");
  EXPECT_EQ(m.HosAddress, "h");
  EXPECT_EQ(m.Port, "8080");
  EXPECT_EQ(m.ContextPath, "");
  EXPECT_EQ(m.PageType, "0");
  control_->PutReportParam(kLocalParamProjectPath, "/projects/sales");
  EXPECT_EQ(m.ProjectPath, "/projects/sales/");
  AnsiString path = "unchanged";
  bool doDelete = true;
  control_->ResolveLocalPath("VessaReports_ReportsPath", path, doDelete);
  EXPECT_EQ(path, "/projects/sales/reports/");
  EXPECT_FALSE(doDelete);
  control_->VessaReportViewerType(0);
  path = "unchanged";
  doDelete = true;
  control_->ResolveLocalPath("VessaReports_ReportsPath", path, doDelete);
  EXPECT_EQ(path, "unchanged");
  EXPECT_TRUE(doDelete);
  m.HosAddress.clear();
  m.Port = "80";
  m.ProjectPath.clear();
}

// The road through the server: the first package in URL mode, a report
// with submittable cells, a submission the server stores, and a report link
// that opens a tab the user can close again.
TEST_F(ViewerControl, ServerPackageSubmissionAndAReportLink) {
  vr::testing::TViewerServerSite site("control");
  ASSERT_GT(site.Port(), 0) << site.Server().Log();
  control_->VessaReportViewerType(0);
  control_->InitVessaReportViewerEngine(site.Server().Url("/sales/ostrareport/ReportEngine.jsp"));
  control_->InitReportEngineParams();
  control_->PutReportParam("ProjectName", "Sales");
  control_->PutReportParam("ReportName", "OrdersByCustomer");
  ASSERT_EQ(control_->ShowVessaReportForm(), kHrOk);
  ASSERT_EQ(control_->ViewTabControl->count(), 1) << control_->Engine->LastFailure;
  EXPECT_EQ(control_->Engine->CurrentIndex, 0);
  ASSERT_NE(ShownReport(), nullptr);
  control_->InitReportEngineParams();

  // Submittable cells: the submit button shows for that report only.
  ASSERT_EQ(control_->ReportInit(vr::testing::EditablePackage(site.Port(), 0, "5000001")), kHrOk);
  EXPECT_EQ(Tabs(), (QStringList{"Editable lines", "Plain lines"}));
  EXPECT_TRUE(control_->SubmitAvailable);
  EXPECT_FALSE(control_->SubmitDataBtn->isHidden());
  EXPECT_TRUE(control_->SubmitDataBtn->isEnabled());
  control_->ViewTabControl->setCurrentIndex(1);
  EXPECT_FALSE(control_->SubmitAvailable);
  EXPECT_TRUE(control_->SubmitDataBtn->isHidden());
  control_->ViewTabControl->setCurrentIndex(0);
  control_->SubmitDataBtn->click();
  EXPECT_EQ(site.Stored("submissions").size(), 1u);
  // The server's reply names neither parameter: the button goes, the
  // report stays writable.
  EXPECT_TRUE(control_->SubmitDataBtn->isHidden());
  EXPECT_TRUE(ShownReport()->CanWriteReport);
  // SubmitReportData submits every report that has submittable cells.
  EXPECT_EQ(control_->SubmitReportData(), kHrOk);
  EXPECT_EQ(site.Stored("submissions").size(), 2u);

  // A report link, as a click in the preview follows it: a new last tab
  // with the link's caption, shown, and closable.
  const TOstraReportLink link = vr::testing::CityOrdersLink({{"City", Utf8ToCp936("上海")}});
  control_->Engine->FollowLink(link);
  EXPECT_EQ(Tabs(), (QStringList{"Editable lines", "Plain lines", "Cities"}));
  EXPECT_EQ(control_->ViewTabControl->currentIndex(), 2);
  EXPECT_EQ(control_->Engine->CurrentIndex, 2);
  Snapshot("control-linked-report");
  control_->ViewPopupMenuPopup();
  ASSERT_TRUE(control_->PopDelViewPage->isEnabled());
  control_->PopDelViewPage->trigger();
  EXPECT_EQ(Tabs(), (QStringList{"Editable lines", "Plain lines"}));
  EXPECT_EQ(control_->ViewTabControl->currentIndex(), 1);
  EXPECT_EQ(control_->Engine->ReportCount(), 2);
  EXPECT_EQ(control_->Engine->CurrentIndex, 1);
  control_.reset();
  EXPECT_EQ(site.Server().Stop(), 0);
}

// Local project mode: the package built from a project folder on disk; the
// template is read from the project's reports folder and the data packet
// from the data folder, in place, and neither is deleted.
TEST_F(ViewerControl, LocalProjectReadsItsFilesInPlace) {
  char tmpl[] = "/tmp/vessa-control-local-XXXXXX";
  const fs::path folder = mkdtemp(tmpl);
  fs::create_directories(folder / "reports");
  fs::create_directories(folder / "data");
  TOstraXMLParser2 project;
  project.SetXMLText(
      "<OstraReports Ostraversion=\"21\"><DataSourceSets>"
      "<DataSource SourceName=\"Lines\" Type=\"2\" UseDataBase=\"\"></DataSource></DataSourceSets><Reports>"
      "<Report Name=\"OrderLines\" Path=\"\" DisplayName=\"Order lines\" Type=\"0\">"
      "<UseSources><UseSource Name=\"Lines\"/></UseSources></Report></Reports>"
      "<Params></Params><Functions></Functions></OstraReports>");
  project.SaveToFile((folder / "demo.ldr").string(), true);
  fs::copy_file(Cp936ToUtf8Lossy(vr::testing::SampleTemplate("order-lines.lrf")), folder / "reports" / "OrderLines.lrf");
  WriteFileBytes((folder / "data" / "Lines.xml").string(), vr::testing::CountedLinesPacket(3));

  control_->VessaReportViewerType(1);
  control_->InitReportEngineParams();
  control_->PutReportParam(kLocalParamProjectPath, folder.string());
  control_->PutReportParam(kLocalParamProjectName, "demo");
  control_->PutReportParam(kLocalParamDataSourcePath, (folder / "data").string());
  EXPECT_EQ(control_->Local_LoadReportProject(), kHrOk);
  control_->InsertReport("OrderLines");
  control_->PutReportParam("Region", "south");
  EXPECT_EQ(control_->ShowVessaReportForm(), kHrOk);
  EXPECT_EQ(Tabs(), QStringList{"Order lines"});
  ASSERT_NE(ShownReport(), nullptr);
  EXPECT_GT(control_->mainPreview->GetPageCount(), 0);
  AnsiString region;
  control_->GetParamValue("Region", region);
  EXPECT_EQ(region, "south");
  EXPECT_TRUE(fs::exists(folder / "reports" / "OrderLines.lrf"));
  EXPECT_TRUE(fs::exists(folder / "data" / "Lines.xml"));

  control_.reset();
  TLocalReportManager& m = LocalReportManager();
  m.Clear();
  m.UrlMode = true;
  m.ProjectPath.clear();
  m.ProjectName.clear();
  m.DataSourcePath.clear();
  fs::remove_all(folder);
}

TEST_F(ViewerControl, ExportToFileByReportName) {
  Load(MakePackage(kTwo, {}));
  const fs::path dir = fs::temp_directory_path() / ("vessa-control-export-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string txt = (dir / "lines.txt").string(), upper = (dir / "lines.TXT").string();
  EXPECT_EQ(control_->ExportToFile("OrderLines", txt, false, ""), kHrOk);
  EXPECT_TRUE(fs::exists(txt));
  EXPECT_EQ(control_->ExportToFile("OrderLines", upper, false, ""), kHrOk);  // the extension compares exactly
  EXPECT_EQ(control_->ExportToFile("NoSuchReport", (dir / "none.txt").string(), false, ""), kHrOk);
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"lines.txt"});
  // The automatic report exports the pages its tab shows.
  EXPECT_EQ(control_->ExportToFile("LineTable", (dir / "table.csv").string(), false, ""), kHrOk);
  EXPECT_GT(fs::file_size(dir / "table.csv"), 0u);
  fs::remove_all(dir);
}

// The form's events go to the connected sink; with key preview on the
// control sees its children's keys first and may take them away.
TEST_F(ViewerControl, EventsReachTheSink) {
  struct Sink : IVessaReportFormXEvents {
    std::vector<int16_t> keys;
    int clicks = 0, destroyed = 0, created = 0;
    void OnCreate() override { ++created; }
    void OnKeyPress(int16_t& key) override {
      keys.push_back(key);
      if (key == 'x') key = 0;
    }
    void OnClick() override { ++clicks; }
    void OnDestroy() override { ++destroyed; }
  } sink;
  control_->SetEventSink(&sink);
  // Connecting tells the client of the form's creation, once.
  EXPECT_EQ(sink.created, 1);
  control_->SetEventSink(&sink);
  EXPECT_EQ(sink.created, 1);
  Load(MakePackage(kTwo, {}));
  QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(control_->ViewTabControl, &a);
  QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
  QApplication::sendEvent(control_->ViewTabControl, &x);
  EXPECT_EQ(sink.keys, (std::vector<int16_t>{'a', 'x'}));
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(control_.get(), &release);
  EXPECT_EQ(sink.clicks, 1);
  control_.reset();
  EXPECT_EQ(sink.destroyed, 1);
}

// The order-lines sample with a user control over the lines and a query
// condition object on it offering one condition.
std::string FilterTemplate() {
  TvrReport r(nullptr);
  r.LoadFromFile(vr::testing::SampleTemplate("order-lines.lrf"));
  TvrPage& page = *r.Pages.Pages(0);
  auto user = std::make_unique<TOstraUserControl>();
  user->Name = "UserControl1";
  user->Data().UseDataSet = "CustomerData.lines";
  page.AddObject(std::move(user));
  auto where = std::make_unique<TOstraSimpleWhere>();
  where->Name = "SampleWhere1";
  where->SetPropertyValue("UserControl", Variant("UserControl1"));
  where->SetPropertyValue("WhereCaption", Variant("Lines"));
  where->SetWheres({{" where id = 2", "The second line"}});
  page.AddObject(std::move(where));
  TMemoryStream s;
  r.SaveToStream(s);
  return s.Bytes();
}

// Every text of the pages the preview shows.
std::vector<AnsiString> ShownTexts(TvrPreview& preview) {
  std::vector<AnsiString> out;
  TvrEMFPages* pages = preview.Pages();
  for (int p = 0; pages && p < pages->Count(); ++p) {
    pages->BuildPage(p);
    for (auto& v : pages->Pages(p).Page->Objects)
      if (auto* m = dynamic_cast<TvrMemoView*>(v.get()))
        for (int i = 0; i < m->Memo.Count(); ++i) out.push_back(m->Memo[i]);
    pages->Pages(p).Page.reset();
  }
  return out;
}

TEST_F(ViewerControl, FilterAppliesTheChosenCondition) {
  const AnsiString commands =
      CommandsRootStart("6000001", "127.0.0.1", 8081, "") + CommandsNormalStart() +
      "<DataSourceSets><DataSource SourceName=\"lines\" SourceInstanceName=\"Lines\" Type=\"2\"></DataSource>"
      "</DataSourceSets><Reports><Report Name=\"Filtered\" DisplayName=\"Filtered lines\" Type=\"0\">"
      "<UseSources><UseSource Name=\"Lines\"/></UseSources></Report></Reports><Params></Params>"
      "<Functions></Functions>" +
      CommandsRootEnd();
  TZipWriter zip;
  zip.Add("Filtered.lrf", FilterTemplate());
  zip.Add("lines.xml", vr::testing::CountedLinesPacket(3));
  zip.Add(kReportCommandsEntry, commands);
  Load(PackageTextOfArchive(zip.Bytes()));
  ASSERT_NE(ShownReport(), nullptr);
  EXPECT_TRUE(control_->WhereAvailable);
  EXPECT_FALSE(control_->ControlDataBtn->isHidden());
  auto has = [&](const char* text) {
    const std::vector<AnsiString> t = ShownTexts(*control_->mainPreview);
    return std::find(t.begin(), t.end(), text) != t.end();
  };
  EXPECT_TRUE(has("Item 1"));
  bool listed = false;
  QTimer::singleShot(0, [&] {
    auto* d = dynamic_cast<TfUserWhereForm*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    listed = d->ComboBox1->count() == 1 && d->ComboBox1->itemText(0) == "Lines";
    d->vrComboEdit2Choose(1);
    d->Button1->click();
  });
  control_->ControlDataBtn->click();
  EXPECT_TRUE(listed);
  EXPECT_TRUE(has("Item 2"));
  EXPECT_FALSE(has("Item 1"));
  EXPECT_FALSE(has("Item 3"));
  // "Report_Control_Where" False keeps the button away.
  TZipWriter again;
  again.Add("Filtered.lrf", FilterTemplate());
  again.Add("lines.xml", vr::testing::CountedLinesPacket(3));
  AnsiString noWhere = commands;
  noWhere.replace(noWhere.find("6000001"), 7, "6000002");
  noWhere.replace(noWhere.find("<Params></Params>"), 17,
                  "<Params>" + CommandsParam(kParamWhere, "", "2", "False") + "</Params>");
  again.Add(kReportCommandsEntry, noWhere);
  Load(PackageTextOfArchive(again.Bytes()));
  EXPECT_TRUE(control_->WhereAvailable);
  EXPECT_TRUE(control_->ControlDataBtn->isHidden());
}

}  // namespace

// The engine going away makes the preview give back the pages it shows, so
// no page outlives the report it belongs to, and the panel shows none.
TEST_F(ViewerControl, TheEngineGoingAwayTakesThePagesFromThePreview) {
  TQtPreview preview;
  preview.resize(400, 300);
  {
    TViewerReports engine;
    engine.TempFolder = control_->Engine ? control_->Engine->TempFolder : GetPackageTempFolder();
    engine.ShowErrorDialog = false;
    engine.Preview = &preview;
    ASSERT_TRUE(engine.LoadPackage(MakePackage(kTwo, {})));
    engine.CurrentIndex = 0;
    engine.SelectReport(0);
    ASSERT_TRUE(preview.HoldsPages());
    EXPECT_GT(preview.GetPageCount(), 0);
  }
  EXPECT_FALSE(preview.HoldsPages());
  EXPECT_EQ(preview.Pages(), nullptr);
  EXPECT_EQ(preview.GetPageCount(), 0);

  // A host deleted from the list while its report is shown: the preview
  // gives the pages back and forgets the report before it goes, and the
  // engine's end finds nothing more to give back.
  {
    TViewerReports engine;
    engine.TempFolder = GetPackageTempFolder();
    engine.ShowErrorDialog = false;
    engine.Preview = &preview;
    ASSERT_TRUE(engine.LoadPackage(MakePackage(kTwo, {})));
    engine.SelectReport(1);
    ASSERT_TRUE(preview.HoldsPages());
    engine.ReportList.Clear();
    EXPECT_FALSE(preview.HoldsPages());
    EXPECT_EQ(preview.Report(), nullptr);
  }
  EXPECT_FALSE(preview.HoldsPages());
}

// TVessaReportMain: the report viewer control. A host (a page host program,
// a test, a desktop window) places this widget and drives it through
// IVessaReportFormX: it hands over the page's window and document, then
// either passes a report package text (ReportInit) or lets the control fetch
// one from a server address or build one from a local project
// (ShowVessaReportForm).
//
// The window: a viewer area (Panel2) with a top bar (tool bar with zoom,
// page buttons, print and save; the filter, submit and close buttons), one
// tab per loaded report (ViewTabControl) over the one preview panel every
// report shows its pages in (mainPreview); or, for packages that only print,
// the print bar (Panel3) with its one button. The print button's menu keeps
// named printer settings in "VessaPrinter.ini" in the engine's temporary
// folder, so that a setting saved in one run is used in the next.
//
// The engine (TViewerReports) and its progress window are owned by the
// control and live from InitApplication (or ShowVessaReportForm) until
// CloseApplicaion, the close button or destruction.
//
// Control parameters come from the package's project parameters (see
// ApplyControlParams); every method turns an error into kHrFail.
#pragma once

#include <QFrame>
#include <functional>
#include <map>
#include <memory>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"
#include "viewer/control/IVessaReportFormX.h"
#include "viewer/forms/TfselectPrintForm.h"

namespace vr {

class TViewerReports;
class TOstraViewerReportImpl;
class TfProgressForm;
class TQtPreview;
class TvrPreview;

// The number GetVessaVersion answers (the library's version 2.1.9.1).
inline constexpr int32_t kVessaViewerVersion = 2191;
// The status text of the page's window once the control has it.
inline constexpr const char* kViewerStatusText = "报表预览器！";
// The control parameters a package carries as project parameters.
inline constexpr const char* kParamNowPrint = "Report_Control_NowPrint";
inline constexpr const char* kParamOnlyPrint = "Report_Control_OnlyPrint";
inline constexpr const char* kParamShowTool = "Report_Control_ShowTool";
inline constexpr const char* kParamPrint = "Report_Control_Print";
inline constexpr const char* kParamSave = "Report_Control_Save";
inline constexpr const char* kParamShowSelectPrint = "Report_Control_ShowSelectPrintReportForm";
inline constexpr const char* kParamShowPrintDialog = "Report_Control_ShowPrintDialog";
inline constexpr const char* kParamWhere = "Report_Control_Where";
inline constexpr const char* kParamSubmitInfo = "Report_Control_SubmitInfo";
inline constexpr const char* kParamClose = "Report_Control_Close";
inline constexpr const char* kParamShowBorder = "Report_Control_ShowBorder";
inline constexpr const char* kParamMainColor = "Report_Control_MainColor";
// Reply parameters of a submission.
inline constexpr const char* kReplyDisableWrite = "Report_Control_DisableWrite";
// The name of the first saved print setting.
inline constexpr const char* kDefaultPrinterLogName = "Default";
// Design size of the control, in pixels.
inline constexpr int kControlDesignWidth = 507;
inline constexpr int kControlDesignHeight = 441;

// The colour a "Report_Control_MainColor" text gives (clBtnFace for anything
// unreadable): "$" followed by hexadecimal digits, or fewer than six
// characters, is a number taken as the colour value itself (0x00BBGGRR);
// otherwise the first six characters are the red, green and blue pairs.
TColor ParseMainColor(const AnsiString& text);

// A check in front of every print of the controls of this process (the
// tool bar's button, the print bar, PrintOstraReport, a package that prints
// itself as it loads), with the shown caption of the report; false refuses
// it, and nothing is printed. The check it replaces is answered (an empty
// one lets every print go).
using TControlPrintCheck = std::function<bool(const AnsiString& report)>;
TControlPrintCheck SetControlPrintCheck(TControlPrintCheck check);

class TVessaReportMain : public QFrame, public IVessaReportFormX, public TSelectPrintTarget {
 public:
  explicit TVessaReportMain(QWidget* parent = nullptr);
  ~TVessaReportMain() override;

  // ---- state (see the file comment) ----
  bool SubmitAvailable = false;  // the current report has submittable data
  bool WhereAvailable = false;   // the current report has condition objects
  IVessaReportFormXEvents* EventSink = nullptr;  // not owned
  std::unique_ptr<TViewerReports> Engine;          // none while the engine is closed
  std::unique_ptr<TfProgressForm> ProgressForm;   // none while the engine is closed
  TViewerPageDocument* Document = nullptr;        // not owned
  TViewerPageWindow* Window = nullptr;            // not owned
  // Control parameters, with their defaults.
  bool OnlyPrint = false;
  bool ShowTool = true;
  bool ShowPrintButton = true;
  bool ShowSaveButton = true;
  bool ShowSelectPrintReportForm = true;
  int32_t NowPrint = -1;
  bool ShowPrintDialog = true;
  bool WhereAllowed = true;
  bool ShowCloseButton = true;
  bool SubmitAllowed = true;
  bool ShowBorder = true;
  TColor MainColor = clBtnFace;
  AnsiString PrintSettingsFile;  // the engine's TempFolder + "VessaPrinter.ini"

  // ---- components (names as the handlers use them) ----
  QWidget* Panel2;           // the viewer area
  QFrame* Bevel1;
  QWidget* Panel;            // the top bar
  QFrame* Bevel2;
  QLabel* Panel5;            // holds ToolBar1
  QToolBar* ToolBar1;
  QToolButton* ToolButton1;  // zoom (menu ProcMenu)
  QToolButton* ToolButton3;  // first page
  QToolButton* ToolButton4;  // next page
  QToolButton* ToolButton5;  // previous page
  QToolButton* ToolButton6;  // last page
  QToolButton* ToolButton8;  // print (menu PopupMenuPrint)
  QToolButton* ToolButton12; // save / export
  QWidget* Panel6;
  QWidget* Panel1;
  QPushButton* ExitB;
  QWidget* SubmitDataBtnP;
  QPushButton* SubmitDataBtn;
  QWidget* ControlDataBtnP;
  QPushButton* ControlDataBtn;
  QTabBar* ViewTabControl;
  TQtPreview* mainPreview;
  QWidget* Panel3;           // the print bar
  QPushButton* BitBtn1;
  QMenu* ProcMenu;
  QActionGroup* ProcGroup;
  QMenu* ViewPopupMenu;
  QAction* PopDelViewPage;
  QAction* PopDeviewPage;
  QMenu* PopupMenuPrint;
  QAction* MenuPint;
  QAction* MenuSetpPrint;
  QAction* MenuShowDiag;
  QAction* MenuAutoLoad;
  QAction* MenuSavePrint;
  QAction* MenuSaveAsPrint;
  QMenu* MenuLoadPrint;
  QAction* MenuDefaultPrint;  // the design-time child; removed by LoadPrintMenu
  QAction* MenuClearPrint;

  // ---- IVessaReportFormX: properties ----
  // Through the rows of FormXProperties(), defined with them.
  HRESULT GetProperty(int32_t dispid, TDispValue& value) override;
  HRESULT PutProperty(int32_t dispid, const TDispValue& value) override;

  // ---- IVessaReportFormX: methods ----
  HRESULT ReportInit(const AnsiString& Value) override;
  HRESULT RePreviewReport(int32_t ReportIndex) override;
  HRESULT GetParamValue(const AnsiString& ParamName, AnsiString& Value) override;
  HRESULT InitApplication(TViewerPageWindow* Win, TViewerPageDocument* Doc) override;
  HRESULT SetParamValue(const AnsiString& ParamName, const AnsiString& ParamValue) override;
  HRESULT PrintOstraReport(const AnsiString& ReportName) override;
  HRESULT CloseApplicaion() override;
  HRESULT VessaReportViewerType(int32_t ViewerType) override;
  HRESULT InitVessaReportViewerEngine(const AnsiString& ServerUrl) override;
  HRESULT InsertReport(const AnsiString& ReportName) override;
  HRESULT PutReportParam(const AnsiString& ParamName, const AnsiString& ParamValue) override;
  HRESULT Local_LoadReportProject() override;
  HRESULT ShowVessaReportForm() override;
  HRESULT InitReportEngineParams() override;
  HRESULT SubmitReportData() override;
  HRESULT CloseErrorFormNum(int32_t MinNum) override;
  HRESULT ExportToFile(const AnsiString& ReportName, const AnsiString& FileName, bool ShowDialog,
                       const AnsiString& Option) override;
  HRESULT GetPageCount(const AnsiString& ReportName, int32_t& Count) override;
  HRESULT setPrinter(const AnsiString& print) override;
  HRESULT GetVessaVersion(int32_t& Version) override;
  void SetEventSink(IVessaReportFormXEvents* sink) override;

  // ---- TSelectPrintTarget (the report chooser of the print bar) ----
  void SetCurrentReport(int index) override;
  void PrintCurrentReport() override;
  // The process's print check (SetControlPrintCheck) over the report's print.
  static bool PrintAllowed(const TOstraViewerReportImpl& host);

  // ---- the engine's life and loading ----
  void CreateEngine();
  void CloseEngine();
  void FreeEngine(TfProgressForm& sender);
  void LoadPackageText(const AnsiString& text);  // ReportInit's steps
  void LoadLocalPackage(const AnsiString& text);
  void ApplyControlParams();
  void AutoPrint();
  void PrintReport(int index);

  // ---- window operations ----
  void LocalizeCaptions();
  void RefreshTabs();
  void LayoutBars();
  void LoadPrintMenu();
  void ApplyPrinterParamItem(int index);
  void ResolveLocalPath(const AnsiString& name, AnsiString& path, bool& doDelete);

  // ---- engine events ----
  void LinkLoaded();
  void ReportSelected();
  void ReportErrorRaised(const AnsiString& caption, const AnsiString& message, const AnsiString& detailTitle,
                         bool flag);

  // ---- component handlers ----
  void ViewTabControlChange();
  void ToolButton1Click();
  void ZoomItemClick(QAction* item);
  void ToolButton3Click();
  void ToolButton4Click();
  void ToolButton5Click();
  void ToolButton6Click();
  void ToolButton8Click();
  void ToolButton12Click();
  void ViewPopupMenuPopup();
  void PopDelViewPageClick();
  void ControlDataBtnClick();
  void SubmitDataBtnClick();
  void ExitBClick();
  void BitBtn1Click();
  void MenuPintClick();
  void MenuSetpPrintClick();
  void MenuShowDiagClick();
  void MenuAutoLoadClick();
  void MenuSavePrintClick();
  void MenuSaveAsPrintClick();
  void MenuClearPrintClick();
  void PopupMenuPrintPopup();

  // The current report's host and the preview it shows in; none without.
  TOstraViewerReportImpl* CurrentHost() const;
  TvrPreview* CurrentPreview() const;
  // The zoom item of a tag (200 .. 10, 1 page width, 2 whole page, 3 two pages).
  QAction* ZoomItem(int tag) const;
  // Whether a tool-bar button is set to show.
  bool ToolButtonShown(QToolButton* button) const;

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void BuildComponents();
  void BuildMenus();
  void SaveEngineSettings();  // best effort
  void DetachPreview();
  // Before a package loads: the preview detached, the engine's reports gone
  // and their tabs removed. After it: the control parameters applied, a tab
  // a report, the first one shown.
  void ClearReports();
  void ShowLoadedReports();
  // The report of that name made current (an empty name keeps the current
  // one); false without an engine or a report of that name.
  bool SelectNamedReport(const AnsiString& name);
  bool ReadBoolParam(const char* name, bool def) const;
  void ApplyColor();
  // The frame of a border style; kHrFail for a value out of range.
  HRESULT ApplyBorderStyle(TxActiveFormBorderStyle value);
  // The property rows, which read and write the fields below.
  static const std::vector<TFormXProperty>& PropertyRows();
  friend const std::vector<TFormXProperty>& FormXProperties();
  // Tool-bar buttons show and hide through their actions in the bar.
  void SetToolButtonVisible(QToolButton* button, bool visible);
  // Raises the sink's OnKeyPress; false when the key was taken away.
  bool RaiseKeyPress(QKeyEvent* e);

  TxActiveFormBorderStyle borderStyle_ = afbSingle;
  TColor color_ = clBtnFace;
  bool autoScroll_ = false, autoSize_ = false, keyPreview_ = true, scaled_ = true, dropTarget_ = false;
  bool screenSnap_ = false, doubleBuffered_ = false;
  int32_t pixelsPerInch_ = 96, snapBuffer_ = 10;
  TxPrintScale printScale_ = poProportional;
  AnsiString helpFile_;
  std::map<QToolButton*, QAction*> toolActions_;  // each button's action in ToolBar1
  const void* lastKey_ = nullptr;  // the key event raised last (compared, never used)
  unsigned long long lastKeyTime_ = 0;
};

}  // namespace vr

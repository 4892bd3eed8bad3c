// TvrReport: the report component. It binds the names of expressions and
// scripts to its world while it is built: its dictionary, the system
// variables, script variables, object properties and named constants, and
// routes function calls to the registered function libraries.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/TOstraVisibleControlLst.h"
#include "engine/TvrDataDictionary.h"
#include "engine/TvrPage.h"
#include "engine/TvrReportLink.h"
#include "engine/TvrView.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Streams.h"

namespace vr {

class TvrBuildContext;
class TvrBand;
class TvrDataset;
class TvrPreview;
class TvrExportFilter;
class TvrEMFPages;
class TPreviewForm;
class TvrHostControl;
class TvrHostedForm;
class TvrProgressForm;
enum class TvrAlign : uint8_t;
class TBitmap;
struct TRect;
class TvrReport;
struct TOstraReportLink;

// The template pages of a report; they own their pages. Each page's
// PageNumber is its index plus one after every change of the list.
class TvrPages : public TObject {
 public:
  VR_CLASS_NAME(TvrPages)
  explicit TvrPages(TvrReport& report) : report_(report) {}
  ~TvrPages() override { Clear(); }
  TvrPages(const TvrPages&) = delete;
  TvrPages& operator=(const TvrPages&) = delete;

  int Count() const { return static_cast<int>(pages_.size()); }
  TvrPage& operator[](int index) const { return *pages_.at(static_cast<size_t>(index)); }
  TvrPage* Pages(int index) const { return pages_.at(static_cast<size_t>(index)).get(); }
  // A page leaves the list before it is freed, so that what its objects
  // do as they go (a cross-tab deleting its style templates) never meets a
  // page half freed.
  void Clear();
  // Appends a report page with the printer's start-up paper, portrait,
  // default bin.
  TvrPage& Add();
  void Delete(int index);
  void Move(int from, int to);
  // The template body; reading raises on damaged data (see the report).
  void LoadFromStream(TStream& s);
  void SaveToStream(TStream& s);

 private:
  void Renumber();
  void ReadObjectRecord(TStream& s, uint8_t typ);
  TvrReport& report_;
  std::vector<std::unique_ptr<TvrPage>> pages_;
};

enum TvrPreviewZoom : uint8_t { pzDefault, pzPageWidth, pzOnePage, pzTwoPages };
enum TvrPreviewButton : uint8_t { pbZoom, pbLoad, pbSave, pbPrint, pbFind, pbHelp, pbExit, pbPageSetup };
using TvrPreviewButtons = uint16_t;  // set of 1 << TvrPreviewButton
inline constexpr TvrPreviewButtons kAllPreviewButtonsButPageSetup = 0x7F;
enum TvrReportType : uint8_t { rtSimple, rtMultiple };

// Bytes of the template stream.
inline constexpr uint8_t kRecordPage = 0xFF, kRecordDictionary = 0xFE, kRecordDataManager = 0xFD,
                         kRecordReportInfo = 0xFC;
// The reserved byte written after the version byte.
inline constexpr uint8_t kTemplateReservedByte = 0;
// Versions of the template stream that change its frame.
inline constexpr uint8_t kFirstVersionedStream = 21;  // below: no version byte
inline constexpr uint8_t kVersionReservedByte = 30;
inline constexpr uint8_t kVersionEndPositions = 24;   // object records carry their end
// Texts of the report component.
inline constexpr int kTextUntitled = 55209, kTextBadTemplate = 55345, kTextError = 55206;

class TvrReport : public TComponent, public TvrReportLink {
 public:
  VR_CLASS_NAME(TvrReport)
  using TDetailEvent = std::function<void(const AnsiString& parName, Variant& parValue)>;
  using TFunctionEvent = std::function<void(const AnsiString& name, const Variant& p1, const Variant& p2,
                                            const Variant& p3, Variant& val)>;

  using TBeginDocEvent = std::function<void()>;
  using TEndDocEvent = std::function<void()>;
  using TBeginPageEvent = std::function<void(int pgNo)>;
  using TEndPageEvent = std::function<void(int pgNo)>;
  using TBeginBandEvent = std::function<void(TvrBand* band)>;
  using TEndBandEvent = std::function<void(TvrBand* band)>;
  using TEnterRectEvent = std::function<void(TStringList& memo, TvrView* view)>;
  using TProgressEvent = std::function<void(int n)>;
  using TBeginColumnEvent = std::function<void(TvrBand* band)>;
  using TPrintColumnEvent = std::function<void(int colNo, int& width)>;
  using TManualBuildEvent = std::function<void(TvrPage* page)>;
  using TObjectClickEvent = std::function<void(TvrView*& view)>;
  using TMouseOverObjectEvent = std::function<void(TvrView*& view, int& cursor)>;
  using TPrintReportEvent = std::function<void()>;
  using TNotifyEvent = std::function<void(TObject* sender)>;
  using TOnClickReportLinkEvent = std::function<void(const TOstraReportLink& link)>;
  using TOnBeforeExportPreparedReport =
      std::function<void(const AnsiString& reportName, bool& canExport, AnsiString& exportFileName,
                         int& exportIndex, bool& showDialog, AnsiString& optionString)>;
  using TOnAfterExportPreparedReport = std::function<void(const AnsiString& exportFileName, bool sucess)>;

  explicit TvrReport(TComponent* owner = nullptr);
  ~TvrReport() override;

  TvrPages Pages{*this};
  TvrDataDictionary Dictionary;
  AnsiString FileName;
  AnsiString PrinterName;
  uint16_t PrintToDefault = 0;
  uint16_t DoublePassReport = 0;
  bool FinalPass = false;
  bool Terminated = false;  // set to stop the build at its next test
  bool CanRebuild = false;
  // Whether the prepared pages keep their text objects' typed values beside
  // them for the exports that lay cells out by value (the workbook and the
  // HTML grid). A caller that writes none of those may turn it off: a long
  // report then does not hold a value for every number it shows.
  bool KeepTypedValues = true;
  bool DoublePassRequested = false;
  TvrExportFilter* CurrentFilter = nullptr;
  std::unique_ptr<TMemoryStream> DfmStream;
  TOstraVisibleControlLst DrillDownStates;
  AnsiString PrintPageList;
  int PrintCopies = 1;
  bool PrintDriverCopies = true;
  uint8_t PrintPageParity = 0;
  std::function<void()> OnBeforeCrossBuild;
  std::function<void()> BuildHook;
  bool Lr3Mode = false;  // SaveToStream writes the XML report form

  // Report info.
  AnsiString ReportComment;
  AnsiString ReportName;
  AnsiString ReportAuthor;
  AnsiString ReportVersionMajor, ReportVersionMinor, ReportVersionRelease, ReportVersionBuild;
  // The stored form of the password: a salted digest ("pbkdf2-sha256$"
  // iterations "$" salt "$" digest, hexadecimal), or another writer's text
  // kept as read.
  AnsiString ReportPassword;
  uint8_t ReportMarker = 'X';
  uint8_t ReportProtected = 0;
  TDateTime ReportCreated = 0;
  TDateTime ReportModified = 0;

  // Published properties.
  TvrDataset* Dataset = nullptr;
  bool GrayedButtons = false;
  TvrPreviewZoom InitialZoom = pzDefault;
  bool MDIPreview = false;
  bool ModalPreview = true;
  bool ModifyPrepared = true;
  TvrPreview* Preview = nullptr;
  TvrPreviewButtons PreviewButtons = kAllPreviewButtonsButPageSetup;
  bool PrintIfEmpty = true;
  TvrReportType ReportType = rtSimple;
  bool ShowPrintDialog = true;
  bool ShowProgress = true;
  bool StoreInDFM = false;
  AnsiString Title;
  bool RebuildPrinter = true;
  bool CanWriteReport = true;

  // Published events; each fires only when assigned.
  TBeginDocEvent OnBeginDoc;
  TEndDocEvent OnEndDoc;
  TBeginPageEvent OnBeginPage;
  TEndPageEvent OnEndPage;
  TBeginBandEvent OnBeginBand;
  TEndBandEvent OnEndBand;
  TDetailEvent OnGetValue;
  TEnterRectEvent OnBeforePrint;
  TFunctionEvent OnUserFunction;
  TProgressEvent OnProgress;
  TBeginColumnEvent OnBeginColumn;
  TPrintColumnEvent OnPrintColumn;
  TManualBuildEvent OnManualBuild;
  TObjectClickEvent OnObjectClick;
  TMouseOverObjectEvent OnMouseOverObject;
  TPrintReportEvent OnPrintReport;
  TNotifyEvent OnCustomizeObject;
  TOnClickReportLinkEvent OnClickReportLink;
  TOnBeforeExportPreparedReport OnBeforeExportPreparedReport;
  TOnAfterExportPreparedReport OnAfterExportPreparedReport;

  // Frees every page, empties the dictionary and clears DoublePassReport;
  // the report info and the events stay.
  void Clear();
  void ResetReportInfo();
  // Stores the salted digest of a password (empty: not protected), and
  // tells whether a password matches the stored digest.
  void SetPassword(const AnsiString& password);
  bool CheckPassword(const AnsiString& password) const;

  // The template stream. Loading shows its messages and returns false when
  // the template was refused or damaged.
  bool LoadFromStream(TStream& s);
  void SaveToStream(TStream& s);
  // False when the file is missing or its template could not be loaded.
  bool LoadFromFile(const AnsiString& fileName);
  // Writes beside the file and renames over it; a failed save leaves the
  // old file and raises.
  void SaveToFile(const AnsiString& fileName);
  void SaveToLr3File(const AnsiString& fileName);
  // Template files with a description and a picture.
  void LoadTemplate(const AnsiString& fileName, TStringList& description, TBitmap& picture, bool load);
  void SaveTemplate(const AnsiString& fileName, const TStringList& description, const TBitmap& picture);
  // The "ReportForm" property of the component stream.
  void WriteReportForm(TStream& s);
  void ReadReportForm(TStream& s);
  void Loaded();
  void Notification(TComponent* component, bool removing);

  // The running build's answers (not owned); none outside a build.
  TvrBuildContext* BuildContext = nullptr;

  // The value callback of the global parser during a build.
  void GetVariableValue(const AnsiString& name, Variant& value);
  void GetSystemVariable(const AnsiString& name, Variant& value);
  // The function callback of the global parser during a build.
  void CallReportFunction(const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                          Variant& value);
  void CallScriptProcedure(const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                           Variant& value);
  // Makes the global parser's callbacks this report's.
  void BindGlobalParser();

  // The dictionary's variables: true when the name is one of them.
  bool GetDictionaryValue(const AnsiString& name, Variant& value) override;
  bool SetDictionaryValue(const AnsiString& name, const Variant& value) override;
  // The report's object of that name, and its template page N (1-based).
  TvrObject* FindObject(const AnsiString& name) override;
  TvrObject* PageObject(int pageNo) override;

  // Evaluates an expression (with an optional " #" format after it) and
  // formats its value by the current view's format word and format text.
  AnsiString CalcFormattedValue(const AnsiString& expression) override;
  // Before an object prints: a view bound to a blob field loads itself
  // from the field, then the report's before-print event fires.
  void DoBeforePrint(TStringList& evaluatedText, TvrView* view) override;
  bool HasBeforePrintHandler() const override { return static_cast<bool>(OnBeforePrint); }
  // During an export, objects hand their data and text lines to the
  // running filter (CurrentFilter); without one they go nowhere.
  void ExportData(TvrView* view) override;
  void ExportTextLine(const TRect& drawRect, int x, int y, const AnsiString& text, int frameTyp,
                      TvrView* view) override;

  // TvrReportLink
  TComponent& Component() override { return *this; }
  const AnsiString& ReportInfoName() const override { return ReportName; }
  TvrDataset* ReportDataset() const override { return Dataset; }
  TvrBuildContext* RunningBuild() const override { return BuildContext; }
  bool KeepsTypedValues() const override { return KeepTypedValues; }
  bool IsTerminated() const override { return Terminated; }
  void Terminate() override { Terminated = true; }

  // ---- delivering the report: prepared pages, preview, printing, export,
  // the printer and the designer (TvrReport_Delivery.cpp) ----

  // The prepared pages, owned. A preview that shows them takes them into
  // its keeping and leaves the report a new, empty list; printing and
  // exporting borrow them back while they run.
  std::unique_ptr<TvrEMFPages> EMFPages;
  // Builds the template into EMFPages; false when nothing was built.
  virtual bool PrepareReport();
  // The same after a drill-down click: the drill-down states are kept.
  bool RebuildReport();
  // The prepared-pages file; loaded pages do not come from this report's
  // build, so they are not rebuilt (CanRebuild is cleared).
  void SavePreparedReport(const AnsiString& fileName);
  void LoadPreparedReport(TStream& s);
  void LoadPreparedReport(const AnsiString& fileName);

  // Builds, then shows the prepared pages (nothing shows without pages).
  void ShowReport();
  // Shows the prepared pages in the host's Preview, or in a preview window:
  // embedded in `parent` when given, else a window of the report's own.
  void ShowPreparedReport(TvrHostControl* parent = nullptr);
  // The preview window the last ShowPreparedReport opened (none before, or
  // when the host closed the embedded one).
  TPreviewForm* PreviewForm() const;

  // Prints the prepared pages: a page list such as "1,3-5" ("" every page),
  // copies, parity (0 all, 1 odd, 2 even page numbers) and whether the
  // driver makes the copies. Inside the progress window when ShowProgress
  // is set and no OnProgress handler is.
  void PrintPreparedReport(const AnsiString& pageList, int copies, uint8_t parity, bool driverCopies);
  // The print loop. Each change of paper between pages starts a new print
  // job; a terminated report aborts the job.
  virtual void DoPrintReport(const AnsiString& pageList, int copies, uint8_t parity, bool driverCopies);

  // Exports the prepared pages through a filter into fileName (which the
  // filter's OnBeforeExport may change; the name used is handed back).
  // False when the filter refused or reported a failure; then no partial
  // file is left. File errors pass to the caller.
  bool ExportTo(TvrExportFilter& filter, AnsiString& fileName);
  // Several filters at once: the pages are read back once, and each filter
  // writes what its own ExportTo would (fileNames pairs with filters).
  // Answers each filter's result.
  std::vector<bool> ExportTo(const std::vector<TvrExportFilter*>& filters, std::vector<AnsiString>& fileNames);

  // Selects the printer of that name unless PrintToDefault is set; the name
  // is remembered in PrinterName in any case.
  void SetPrinterTo(const AnsiString& name);
  // Selects the printer at newIndex and lets every template page take its
  // paper again; on failure tells the user, goes back to oldIndex and
  // answers false.
  bool ChangePrinter(int oldIndex, int newIndex);

  // Opens the registered designer modally on this report; the modal
  // result, or mrCancel (2) when no designer is registered.
  int DesignReport();
  // Opens the designer inside a host control; it stays open until the host
  // closes it. Nothing when no designer is registered or one is open.
  void DesignReportInControl(TvrHostControl& parent);
  // Places a form in a host control (see TvrHostControl.h).
  void EmbedForm(TvrHostControl& parent, TvrHostedForm& form, TvrAlign align, bool visible);


  // Cross-tab bands
  // Before a band's cross-tab columns, and before each column (numbered
  // from 1; the handler may change its width).
  void DoBeginColumn(TvrBand* band) {
    if (OnBeginColumn) OnBeginColumn(band);
  }
  void DoPrintColumn(int colNo, int& width) {
    if (OnPrintColumn) OnPrintColumn(colNo, width);
  }

  // Wires prepared pages built by another report (a temporary one that
  // goes away while they are shown) to this report, as its own are.
  void AdoptPreparedPages(TvrEMFPages& pages) override;

 protected:
  // One page of the running print loop, skipped by the parity.
  void PrintOnePage(int index);

 private:
  struct TPrintRun;
  std::unique_ptr<TvrEMFPages> NewPreparedPages();
  void InitPreparedPages();
  void PrintProgress(int n);
  void BeginDesign();
  TPrintRun* printRun_ = nullptr;              // the running print loop's state
  TvrProgressForm* printWindow_ = nullptr;     // the progress window printing runs in
  std::unique_ptr<TPreviewForm> previewForm_;  // the report's own preview window
  bool shownEmbedded_ = false;                 // the last window is the EmbeddedPreview
};

// Resolves the object-dot-property names of scripts and system variables:
// the object (the current view when the name has no dot) and the property.
void SplitObjectProperty(const AnsiString& name, TvrObject*& object, AnsiString& propName);

// Clears the global parser's callbacks when they are report's (a report
// being freed).
void UnbindGlobalParser(TvrReport* report);

}  // namespace vr

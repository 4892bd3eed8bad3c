// TDesignerForm: the banded report designer window. It edits the engine's
// current report in place: a tab per page, two rulers, the page surface in a
// scroll box, tool bars, a main menu, a status bar, and the windows it owns
// (the dialog page's form; the inspector, colour selector and search windows
// join later).
//
// The engine creates the window through the designer class this library
// registers when it is bound (RegisterDesignerForm): modal, for one design
// run, or embedded in a host's control (TQtHostControl), where it stays until
// the host closes it. A design run starts at construction and again at each
// modal run; the steps that start a run (emptying undo, clearing the
// modified flag, the first page) happen once per run, never at a mere
// re-show of an embedded window whose page came back into view, so unsaved
// changes still meet the close question.
//
// Every command tests the window-wide restriction word (DesignerRestrictions)
// and, for objects, each object's own Restrictions word; a blocked object is
// skipped silently, a blocked command does nothing.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "designer/host/TRulerLook.h"
#include "designer/window/TDesignerEditorDialogs.h"
#include "designer/window/TDesignerWindow.h"
#include "engine/DesignerHooks.h"
#include "engine/TvrHostControl.h"
#include "output/forms/TQtHostControl.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrPage;
class TvrView;
class TvrEditorRegistration;
class TvrReport;
class TvrDesignerPage;
class TvrToolBar;
class TvrDock;
class TvrTBButton;
class TvrSpeedButton;
class TRsRuler;
class TRsRulerCorner;
class TvrPageForm;
class TvrTextEditorForm;
class TvrFontComboBox;
class TvrComboBox;
class TInspForm;
class TColorSelector;
class TInsFieldsForm;
class TvrMemoView;
class TStringList;
class TBitmap;
struct TOstraReportLink;
struct THighlight;
class TComponent;
class TvrSnrForm;

// A tool button's side; the margin and the glyph-to-caption spacing of a
// button that shows a caption.
inline constexpr int kToolButtonSize = 22, kPopupButtonMargin = 3, kCaptionSpacing = 4;
// The undo history's depth.
inline constexpr int kUndoDepth = 100;

// One recorded object of an undo step.
struct TUndoRecord {
  int32_t ObjectID = 0;
  std::unique_ptr<TvrView> Copy;  // kinds delete and modify: a full copy
  TvrView* Live = nullptr;        // kind order while replaying: the live object
  int Index = 0;                  // position in the page's list
};
struct TUndoStep {
  uint8_t Action = uaModify;
  int PageIndex = 0;
  std::vector<TUndoRecord> Objects;
};
using TUndoBuffer = std::deque<TUndoStep>;  // oldest first, at most kUndoDepth

class TDesignerForm : public QWidget, public TvrReportDesigner, public TDesignerWindow {
 public:
  explicit TDesignerForm(bool boundToReport, QWidget* parent = nullptr);
  ~TDesignerForm() override;

  // ---- the designer's fields ----
  // (Page, FSelectedCount, PageView, PageIndex, IsDialogPage and DialogForm
  // are TDesignerWindow's.)
  uint8_t BoundToReport = 0;
  TInspForm* InspectorForm = nullptr;  // made at the first show, freed with the window
  // The text and script editor: with syntax highlighting (TvrEditorForm)
  // while SyntaxHighlight is set, else the plain one (TvrEditorForm1).
  std::unique_ptr<TvrTextEditorForm> MemoEditor;
  int GridStepX = 8, GridStepY = 8;
  bool ShowGrid = true, GridAlign = true;
  int Units = kUnitsPixels;
  bool GrayButtons = false, EditAfterInsert = false, ShowContentsWhileMoving = false;
  int PagePosition = 0;
  bool UnlimitedHeight = false, DisableUndo = false, SyntaxHighlight = false;
  TUndoBuffer UndoBuffer, RedoBuffer;
  int UndoCount() const { return static_cast<int>(UndoBuffer.size()); }
  int RedoCount() const { return static_cast<int>(RedoBuffer.size()); }
  AnsiString FileName;
  AnsiString CaptionBase;
  uint8_t FirstShow = 1;
  uint8_t TabDragging = 0;
  uint8_t UnitsClick = 0;
  bool LastSaveOK = false;
  int ModalResult = 0;
  // The report's modified flag and its changed-since-opened flag (the engine
  // report keeps neither); the host reads the second after a run.
  bool Modified = false, ChangedSinceOpened = false;
  // How many design runs this window started (tests and the host read it).
  int RunsStarted = 0;

  // ---- components ----
  QMenuBar* MainMenu1 = nullptr;
  QMenu *FileMenu = nullptr, *EditMenu = nullptr, *ToolMenu = nullptr, *MastMenu = nullptr;
  QMenu *Popup1 = nullptr, *Popup2 = nullptr;
  QAction *N42 = nullptr, *N8 = nullptr, *N25 = nullptr, *N39 = nullptr, *N10 = nullptr;
  QAction *N46 = nullptr, *N48 = nullptr, *N11 = nullptr, *N12 = nullptr, *N13 = nullptr, *N27 = nullptr,
          *N28 = nullptr, *N36 = nullptr, *Search1 = nullptr, *N29 = nullptr, *N30 = nullptr, *N32 = nullptr,
          *N33 = nullptr;
  QAction *N14 = nullptr, *MenuRuler = nullptr;
  QAction *PopViewObj = nullptr, *N2 = nullptr, *N1 = nullptr, *N3 = nullptr, *N5 = nullptr, *N16 = nullptr,
          *N6 = nullptr;
  QAction *N41 = nullptr, *N43 = nullptr, *N44 = nullptr;
  TvrDock *OstraDock1 = nullptr, *OstraDock2 = nullptr, *OstraDock3 = nullptr, *OstraDock4 = nullptr;
  TvrToolBar *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr, *Panel5 = nullptr,
             *Panel6 = nullptr;
  TvrTBButton *FileBtn1 = nullptr, *FileBtn2 = nullptr, *FileBtn3 = nullptr, *FileBtn4 = nullptr, *CutB = nullptr,
              *CopyB = nullptr, *PstB = nullptr, *UndoB = nullptr, *RedoB = nullptr, *ZB1 = nullptr, *ZB2 = nullptr,
              *SelAllB = nullptr, *PgB1 = nullptr, *PgB2 = nullptr, *PgB3 = nullptr, *PgB4 = nullptr,
              *GB1 = nullptr, *GB2 = nullptr, *GB3 = nullptr, *vrSearchbtn = nullptr, *HelpBtn = nullptr,
              *ExitB = nullptr;
  TvrTBButton *AlB1 = nullptr, *AlB2 = nullptr, *AlB3 = nullptr, *AlB8 = nullptr, *AlB4 = nullptr, *AlB5 = nullptr,
              *AlB6 = nullptr, *AlB7 = nullptr, *FnB1 = nullptr, *FnB2 = nullptr, *FnB3 = nullptr, *ClB2 = nullptr,
              *HlB1 = nullptr;
  TvrTBButton *OstraB1 = nullptr, *OstraB2 = nullptr, *OstraB3 = nullptr, *OstraB4 = nullptr, *OstraB5 = nullptr,
              *OstraB6 = nullptr, *ClB1 = nullptr, *ClB3 = nullptr, *StB1 = nullptr, *ClB4 = nullptr;
  TvrTBButton *OB1 = nullptr, *OB2 = nullptr, *OB3 = nullptr, *OB4 = nullptr, *OB5 = nullptr, *OB6 = nullptr;
  std::vector<TvrTBButton*> AlignButtons;  // Align1 .. Align12
  QWidget *vrTBPanel1 = nullptr, *vrTBPanel2 = nullptr;  // hold the combo boxes
  TvrFontComboBox* C2 = nullptr;                          // font name
  TvrComboBox *C3 = nullptr, *C4 = nullptr;               // font size, frame width
  QTabBar* Tab1 = nullptr;
  QWidget *pnlHorizontalRuler = nullptr, *pnlVerticalRuler = nullptr;
  TRsRulerCorner* RsRulerCornerTop = nullptr;
  TRsRuler *RsRulerTop = nullptr, *RsRulerLeft = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  QWidget* StatusBar1 = nullptr;
  QLabel* StatusPanels[3] = {};
  QImage* Image1 = nullptr;  // the colour buttons' glyph strip

  // ---- the engine's designer operations ----
  void SetModalMode(bool modal) override { ShowCloseButton(modal); }
  int ShowModal() override;
  bool IsModified() const { return Modified; }
  void SetModified(bool value) override;
  void SetInspectorVisible(bool value) override;
  bool IsInspectorVisible() const override;
  void BeforeChange() override;
  void AfterChange() override;
  void RedrawPage() override;
  int SelectedCount() override { return FSelectedCount; }
  bool EditFormat(int32_t& formatCode, AnsiString& formatText) override;
  void SelectObject(const AnsiString& name);
  AnsiString InsertDBField() override;
  AnsiString InsertExpression() override;
  // The bracketing rule of InsertExpression applied to an entered text.
  static AnsiString BracketExpression(const AnsiString& text);
  void RefreshSelectionFrame() override;
  void UnselectAll() override;
  void SelectionChanged() override;
  void ShowCloseButton(bool visible);
  // TvrHostedForm.
  void SetVisible(bool visible) override;
  void SetFocus() override;

  // ---- TDesignerWindow: what the surface and the dialogs use ----
  TDesignerToolState Tools() const override;
  void PressTool(TDesignerTool tool) override;
  QWidget* Widget() override { return this; }
  QScrollArea* PageScrollBox() const override { return ScrollBox1; }
  void SetRulerHairLines(int x, int y) override;
  void UpdateStatusBox() override;
  void PopupObjectMenu(const QPoint& globalPos) override;
  QWidget* PageSurface() const override;
  void ToggleSelectionHandles() override;
  const QImage* GlyphStrip() const override { return Image1; }
  void EditPageOptions() override { PgB3Click(); }
  void SetUnlimitedHeight(bool value) override { UnlimitedHeight = value; }
  void CloseByHost() override;

  // ---- the window's operations ----
  void SetCurPage(int index) override;
  void SetFileName(const AnsiString& name);
  void FillPageTabs() override;
  AnsiString PageTabCaption(int index) const;
  void ResetSelection();
  void RefreshInspectorAndStatus() override;
  // The command table of a show (restrictions, kind of report).
  void ApplyRunRestrictions();
  // The commands that follow the selection and the histories.
  void EnableCommands() override;
  // A command the run's restrictions leave available or not: a menu item is
  // enabled or disabled; a button is hidden instead while the designer
  // component hides disabled buttons. Commands that follow the selection or
  // the histories (cut, copy, paste, undo, redo) are only ever disabled.
  void SetCommandEnabled(QAction* item, bool enabled);
  void SetCommandEnabled(QWidget* control, bool enabled);
  // The page point at the top-left corner of the scroll box's view (negative
  // while the strips beside the paper are in view).
  QPoint VisiblePageOrigin() const;
  // The rulers' offsets from the scroll position and the paper's place.
  void UpdateRulerOffsets() override;
  double PixelsToUnits(double value) const;
  double UnitsToPixels(double value) const;
  void SetUnits(int units);
  void SetGridSize(int size);
  void SetShowGrid(bool value);
  void SetGridAlign(bool value);
  void SetGrayButtons(bool value);
  // The other kind of text editor.
  void SwapMemoEditor();
  void DefaultObjectSize(int& width, int& height) const override;
  void AddObjectButton(const QImage& bitmap, const AnsiString& hint, bool hidden, int tag);
  void AddTool(const AnsiString& caption, const QImage& bitmap, std::function<void()> handler);
  TvrReport* Report() const override;

  // ---- undo, redo and the clipboard ----
  void AddUndoAction(uint8_t kind) override;
  void RecordUndo(TUndoBuffer& buffer, uint8_t kind, std::vector<std::pair<TvrView*, int>> pairs);
  void ApplyUndo(TUndoBuffer& buffer);
  void ClearUndo();
  void ClearRedo();
  void UndoBClick();
  void RedoBClick();
  void CopyBClick();
  void CutBClick();
  void PstBClick();
  void N5Click() { DeleteSelected(); }
  void DeleteSelected();
  void SelAllBClick();
  // Whether the clipboard holds something the current page may take.
  bool CanPaste() const;

  // ---- handlers ----
  void FormShow();
  void FormResize();
  bool FormCloseQuery();
  // Set while the window's host closes it (another report chosen, the
  // project closed): the host goes on whatever is answered, so the save
  // question offers Yes and No only, never a Cancel that would not keep the
  // changes.
  bool HostCloses = false;
  void ExitBClick();
  void Tab1Change(int index);
  void StatusBar1MouseDown(int x);
  void StatusBar1DblClick();
  void GB1Click();
  void GB2Click();
  void OB1Click();
  void OB2MouseDown(bool shift);
  // The save command: through the save target (the host writes the
  // template), else into FileName. LastSaveOK tells.
  void FileBtn3Click();
  // Where Save and Save As write, handed over by whoever makes the window
  // (DesignerSaveTarget): the report, the file name (a save-as may change
  // it) and the save-as flag go there, and saved tells. While none is set
  // the window writes the template itself.
  using TSaveTarget = std::function<void(TvrReport* report, AnsiString& reportName, bool saveAs, bool& saved)>;
  void SetSaveTarget(TSaveTarget target) { SaveTarget_ = std::move(target); }
  // The page options command: PageOptionsForm shows the page's options
  // (the page options dialog when none is set; PageOptionsDialog, when set
  // instead, stands for a dialog that answers nothing). LastSaveOK tells
  // whether the page took new options.
  void PgB3Click();
  std::function<void()> PageOptionsDialog;

  // ---- report, page and file commands (TDesignerForm_Commands.cpp) ----
  // A file dialog's choice: the file and the 1-based filter picked.
  struct TFileChoice {
    AnsiString FileName;
    int FilterIndex = 1;
  };
  // The dialogs these commands show; each answers true on OK. The file
  // dialogs get a filter "Caption (*.ext)|*.ext|..." and an initial folder
  // and answer the choice (the save dialog starts from `choice`); the
  // others are the page options (filled from the page; on OK, when
  // `store`, the values go into the page and its paper is applied), the
  // data dictionary, the report options and the new-template dialog (a
  // description and a picture). While one of these four is not set, its
  // command shows the window's own dialog; tests put theirs in place.
  std::function<bool(const AnsiString& filter, const AnsiString& folder, TFileChoice& choice)> OpenFileDialog,
      SaveFileDialog;
  std::function<bool(TvrPage& page, bool store)> PageOptionsForm;
  std::function<bool()> DictionaryForm, ReportOptionsForm;
  std::function<bool(TStringList& description, TBitmap& picture)> TemplateForm;
  void ConnectReportCommands();
  // The save-changes question of New and Open: false stops the command.
  bool SaveChangesQuestion();
  void FileBtn1Click();  // new report
  void FileBtn2Click();  // open
  void N20Click();       // save as
  void FileBtn4Click();  // preview
  void N42Click();       // variables
  void N8Click();        // report options
  void PgB1Click();      // add page
  void PgB4Click();      // add dialog page
  void PgB2Click();      // delete page
  void AddPage();
  void DeletePage(int index);
  // Every subreport object that shows page `from` shows page `to` (-1 is a
  // temporary mark).
  void RetargetSubreports(int from, int to);
  // A page tab dropped onto the tab `target`: the current page moves there.
  void Tab1DragDrop(int target);
  // The page surface's double click: the text editor when `memo`, else
  // EditSelectedObject.
  void EditSelected(bool memo) override;

  // ---- the inspector link, object editors, insert-fields tool
  // (TDesignerForm_Inspector.cpp)
  // The inspector's rows from the selection (or the page); nothing while
  // InspectorRefillSuppressed.
  void FillInspector();
  // The inspector's OnModify: applies the edited row under the restrictions.
  void PropertyChanged(int index);
  // The inspector's OnGetObjects: the page's objects, then "Page" + number.
  void GetInspectorObjects(TStringList& items);
  // The inspector's and the field list's height handler: two visible
  // windows that overlap after a roll-up or restore are stacked.
  void ToolWindowHeightChanged();
  // Where the window puts a tool window that has no place of its own: at
  // its right edge, `top` pixels below its top, on the screen.
  void PlaceToolWindow(QWidget& tool, int top);
  // Shows a tool window (the inspector, the field list) once this window is
  // on the screen, at once when it is: a window manager keeps a tool window
  // above its owner only when the owner was there when it came. Shown means
  // shown or waiting for that (ToolWindowShown).
  void ShowToolWindow(QWidget& tool);
  void HideToolWindow(QWidget& tool);
  bool ToolWindowShown(const QWidget* tool) const;
  // This window came onto the screen: the waiting tool windows show.
  void ShowWaitingToolWindows();
  std::vector<QPointer<QWidget>> waitingTools_;
  QPointer<QObject> exposeWatch_;
  // Registers the window's editors: each runs the current designer
  // window's handler, or without one the editor it covers.
  static void RegisterWindowEditors(TvrEditorRegistration& registration);
  // Restriction 1 clear and the last selected object's restriction 4 clear.
  bool CanEditSelected();
  // Runs `showEditor` on the last selected object when CanEditSelected,
  // then repaints its region.
  void RunEditor(const std::function<void(TvrView*)>& showEditor, TvrView* view = nullptr);
  void RepaintView(TvrView* view);
  void EditPicture(TvrView* view);
  void EditBandSource(TvrView* view);
  void EditCrossBandSource(TvrView* view);
  void EditGroupCondition(TvrView* view);
  void EditHighlight(TvrView* view);
  void EditMemo(TvrView* view);
  void EditSelectedObject();
  void EditTag(TvrView* view);
  void EditRestrictions(TvrView* view);
  void EditReportLink(TvrView* view);
  void EditSubmitInfo(TvrView* view);
  void EditDataField(TvrView* view);
  void EditFont(TvrView* view);
  void InsertFieldsCommand();
  // Lays out text objects for `fields` of the data set `setName`, as the
  // insert-fields dialog's OK asks (`dataSet`: its component, a data set or
  // an engine data source over one, or none). With bands, the data band is
  // bound to the engine data source over the data set.
  void InsertFields(const AnsiString& setName, TComponent* dataSet, const std::vector<AnsiString>& fields,
                    bool horizontal, bool headers, bool bands);
  void ShowFieldsTool(bool visible);
  // The last selected object in list order, or none.
  TvrView* LastSelected() const override;
  TColorSelector* ColorSelector = nullptr;

  // ---- formatting and the selection's state (TDesignerForm_Formatting.cpp)
  // Bits: 1 one band, 2 one text object, 4 one other object, 8 several,
  // 16 the clipboard holds something.
  int SelectionKind() const;
  void DoClick(QObject* sender);
  void ClB1Click(TvrTBButton* button);
  void ColorSelected();
  void StB1Click();
  void ClB4Click();
  void LineStyleClick(TvrSpeedButton* button);
  void HlB1Click();
  void C2DblClick() { EditFont(nullptr); }
  void Popup1Popup();
  // The highlight dialog's OK: `highlight` and `condition` for the
  // selected text objects that may change.
  void ApplyHighlight(const AnsiString& condition, const THighlight& highlight);
  uint8_t ButtonsUpdating = 1;
  TvrTBButton* ColorTargetButton = nullptr;
  QWidget *LinePanel = nullptr, *AngledLinePanel = nullptr;
  std::vector<TvrSpeedButton*> LineStyleButtons;  // vrSpeedButton1 .. 6, tags 25 .. 30
  std::vector<TvrSpeedButton*> AngledButtons;     // Angled1 .. 7, tags 31 .. 37
  // Tags, handlers, the colour selector and the pop-up panels of the bars.
  void CreateFormattingControls();
  // The inspector, made at the first show.
  void CreateInspector();

  // ---- alignment palette, z-order and keys (TDesignerForm_Align.cpp) ----
  // The palette's buttons: 1 left edges, 2 horizontal centres, 3 centred
  // across the page, 4 spread across, 5 right edges, 6 top edges, 7
  // vertical centres, 8 centred down the page, 9 spread down, 10 bottom
  // edges, 11 same height, 12 same width.
  void AlignClick(int button);
  void Align1Click() { AlignClick(1); }
  void Align2Click() { AlignClick(2); }
  void Align3Click() { AlignClick(3); }
  void Align4Click() { AlignClick(4); }
  void Align5Click() { AlignClick(5); }
  void Align6Click() { AlignClick(6); }
  void Align7Click() { AlignClick(7); }
  void Align8Click() { AlignClick(8); }
  void Align9Click() { AlignClick(9); }
  void Align10Click() { AlignClick(10); }
  void Align11Click() { AlignClick(11); }
  void Align12Click() { AlignClick(12); }
  void ZB1Click();  // bring to front
  void ZB2Click();  // send to back
  void GB3Click();  // fit to grid
  void MoveOrSizeSelected(int dx, int dy, bool size);
  // One key of the window, whichever child has the focus; true when the
  // key was consumed.
  bool FormKeyDown(int key, Qt::KeyboardModifiers shift);
  // The reference object of the alignment commands.
  TvrView* AlignReferenceObject() const;
  // Binds the palette, z-order and grid commands and starts hearing keys.
  void SetUpAlignAndKeys();
  // The insert-fields window while it is open, else none.
  QWidget* FieldsToolWindow() const;

  // ---- menus, status display, settings (TDesignerForm_Menus.cpp,
  // TDesignerForm_Settings.cpp) ----
  QMenu* N37 = nullptr;  // the tool bars menu
  QAction *Pan1 = nullptr, *Pan2 = nullptr, *Pan3 = nullptr, *Pan4 = nullptr, *Pan5 = nullptr, *Pan6 = nullptr,
          *Pan7 = nullptr, *Pan8 = nullptr;
  TvrSnrForm* SearchForm = nullptr;
  QWidget* Panel7 = nullptr;  // holds the status box over the status bar's middle panel
  QWidget* PBox1 = nullptr;   // the status box
  // Pairs of a menu item and the tool button whose glyph it shows.
  struct TvrMenuItemInfo {
    QAction* Item;
    TvrSpeedButton* Button;
  };
  std::vector<TvrMenuItemInfo> MenuInfos;
  void SetUpMenusAndStatus();
  // Creation, step 1: every caption and hint of the window's text table
  // (DesignerWindowTexts) on its component, whatever the component was made
  // with; buttons with a caption widen to show it.
  void ApplyWindowTexts();
  int CaptionButtonWidth(const TvrSpeedButton& button) const;
  void FitCaptionButton(TvrSpeedButton& button);
  // The menu items take their paired buttons' glyphs (at the first show).
  void SetUpMenuGlyphs();
  void PairMenuItem(QAction* item, TvrSpeedButton* button);
  void N37Click();
  void Pan2Click(QAction* item);
  void PopViewObjClick();
  void Search1Click();
  void RsRulerTopDblClick();
  void MenuRulerClick() { RsRulerTopDblClick(); }
  // The ruler dialog itself; tests may put another in its place. True on OK.
  std::function<bool(TRulerLook& ruler, TRulerLook& corner)> RulerDialog;
  // The status box's texts, as PBox1Paint draws them.
  struct TStatusBoxTexts {
    bool SizeIcon = true;
    QString Position, Size, Scale;
  };
  TStatusBoxTexts StatusBoxTexts() const;
  void PBox1Paint(QPainter& canvas);
  // Repaints the status box at once showing the page surface's drag frame
  // (FrameInStatus set around the repaint).
  void PaintDragFrameInStatus() override;
  // Panel 2 of the status bar, for the selection.
  QString StatusObjectText() const;

  // ---- settings ----
  void ReadSettings();
  void WriteSettings();
  void ReadRulerSettings();
  void WriteRulerSettings();
  // The options dialog's values (its control names).
  using TDesignerOptionValues = vr::TDesignerOptionValues;
  TDesignerOptionValues OptionsFromWindow() const override;
  void ApplyOptions(const TDesignerOptionValues& values) override;
  // The options dialog: filled from the window, run; true on OK. Tests may
  // put another in its place; none means the designer options dialog.
  std::function<bool(TDesignerOptionValues& values)> DesignerOptionsDialog;
  void N14Click();
  // Settings of the windows the window makes later (the inspector's split
  // position and visibility, the insert-fields window's): kept until the
  // window is there, and written back as read while it never was; whether
  // a run read the settings at all.
  int InspectorSplitPos = 75;
  bool InspectorWanted = true, InsFieldsWanted = true;
  bool SettingsRead = false;
  // The engine's band-title flag and the localisation service's flag.
  bool BandTitles() const;
  void SetBandTitles(bool value);
  bool LocalizedPropNames() const;
  void SetLocalizedPropNames(bool value);

 protected:
  // The window's keys (whichever child has the focus) and the font name
  // box's double click.
  bool eventFilter(QObject* watched, QEvent* event) override;

 public:
  // The mouse wheel over the window, the page included: each notch scrolls
  // the page 8 pixels up or down (the scroll box alone would scroll three
  // lines a notch).
  void WheelScroll(const QWheelEvent& e);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  // The font name box's double click opens the font dialog; true when it
  // was one.
  bool FontNameBoxEvent(QObject* watched, QEvent* e);

 private:
  void FormCreate();
  // The steps of FormCreate, in their order.
  void CreateMenus();
  void CreateDocks();
  void CreateToolBars();
  void CreatePageArea();
  void AddKindsAndTools();
  void FinishCreate();
  void FormDestroy();
  void StartDesignRun();
  void SwapPalette();

 public:
  // Places the menu, the docks, the tab row, the rulers, the scroll box and
  // the status bar; also when a dock changes its size.
  void LayoutContents();

 private:
  TSaveTarget SaveTarget_;
  void UpdateUndoCommands();
  void UpdateStatus();
  bool destroying_ = false;
  bool layingOut_ = false;  // set while LayoutContents runs
  // The key press that FormKeyDown has seen and left unconsumed: Qt offers
  // it again to each parent of its receiver, and it counts once. A press is
  // known by its event, key, modifiers and time together, since a later
  // press may come in the same place.
  struct TKeyOffered {
    const QEvent* Event = nullptr;
    int Key = 0;
    int Modifiers = 0;
    unsigned long long Time = 0;
  } keyOffered_;
  bool runPending_ = true;  // the next show starts a design run
  bool modalRunning_ = false;
  int wheelRest_ = 0;  // the part of a wheel notch turned so far (a fine wheel turns in steps below one)
  std::function<void()> loopQuit_;  // ends the modal run's loop
};

// Set while the window keeps the inspector's rows over a change it makes.
bool& InspectorRefillSuppressed();
// The one insert-fields window of the process; cleared when it goes.
QPointer<TInsFieldsForm>& InsFieldsTool();

}  // namespace vr

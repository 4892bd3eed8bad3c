// TQtPreviewForm: the preview window on the screen, and TvrPBox, the page
// painter inside it. The window lays a report's prepared pages out in rows
// at a zoom, draws only the pages that show through the engine's canvas
// (pages that leave the view release their rebuilt objects, so a long report
// keeps only the visible pages rebuilt), scrolls by moving the painted
// image, pages with the keys and buttons, finds text and edits the cells of
// the pages in place. It prints and exports through the report's own paths,
// handing the pages back to the report for the time they run.
//
// The window owns the pages it shows (the engine's TvrPreview keeping);
// while it holds them the report's own list is empty.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "engine/TvrPreview.h"
#include "engine/TvrPrintDialog.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrSpeedButton;
class TQtPreviewForm;
class TvrMemoView;
class TvrView;

// The MDI area of the host's main window: the active window's, else the
// first main window's that holds one (its central widget or inside it);
// nullptr when the host has none.
QMdiArea* HostMdiArea();

// Zoom modes of the preview.
enum : uint8_t { kZoomFree = 0, kZoomPageWidth = 1, kZoomWholePage = 2, kZoomTwoPages = 3 };
// The gap around and between pages, in pixels.
inline constexpr int kPageGap = 10;
// Texts of the preview window.
inline constexpr int kTextPrintPreview = 53019, kTextPageWidth = 53020, kTextWholePage = 53021,
                     kTextTwoPages = 53022, kTextCloseHint = 53023, kTextZoomHint = 53024,
                     kTextSaveHint = 53026, kTextPrintHint = 53027, kTextFindHint = 53028, kTextEditPage = 53029,
                     kTextAddPage = 53030, kTextDeletePage = 53031, kTextPageLabel = 55004,
                     kTextNotRebuiltForPrinter = 53090;
// Texts of the in-place editors.
inline constexpr int kTextInputErrorCaption = 1990, kTextInputErrorMessage = 4365, kTextInputKindBase = 4264;

// The zoom every preview window of the process starts from; every zoom
// change stores both.
struct TvrRememberedZoom {
  double Zoom = 1.0;
  uint8_t Mode = kZoomFree;
};
TvrRememberedZoom& RememberedZoom();

// The page painter: draws the pages and takes the mouse.
class TvrPBox : public QWidget {
 public:
  TvrPBox(TQtPreviewForm* form, QWidget* parent);
  bool HandScrolling = false;
  int LastX = 0, LastY = 0;
  int PressedPage = 0;  // 1-based number of the page last pressed, 0 for none

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent*) override {}

 private:
  TQtPreviewForm* form_;
};

class TQtPreviewForm : public QWidget, public TPreviewForm {
 public:
  // A window placed in `parent` is borderless (the report's embedded
  // preview); none: a window of its own.
  explicit TQtPreviewForm(QWidget* parent = nullptr);
  ~TQtPreviewForm() override;

  // ---- the engine's contract ----
  void ShowEmbedded(TvrReport* report) override;
  // An MDI child (MdiChild) opens in the host's MDI area, in its normal
  // state and without waiting (a window inside another cannot hold the
  // whole application); a host without an MDI area gets a window of its
  // own in its normal state.
  void Show(TvrReport* report, bool modal) override;
  // The frame of the window as an MDI child; nullptr when it is none.
  QMdiSubWindow* MdiFrame() const { return mdiFrame_; }
  void ReloadPages() override { RetakePages(); }
  void EditObject(int pageIndex, int objectIndex) override { BeginCellEdit(pageIndex, objectIndex); }
  void SetVisible(bool visible) override;
  void SetFocus() override;

  // ---- pages ----
  void TakePages(TvrReport* report);
  void ReturnPages() { GiveBack(); }
  void RetakePages();
  // Frees the pages the window holds (the report keeps its empty list).
  void FreePages();
  int PageCount() const;

  // ---- layout and navigation ----
  void SetButtons();
  void ApplyZoom(bool reset);
  void FormResize();
  void SetToCurPage();
  void ShowPageNum();
  void LocalizeCaptions();
  void SetZoom(double zoom, uint8_t mode);  // stores the remembered zoom, lays out, repaints
  void ZoomItemClick(int tag);
  void PgUpClick();
  void PgDownClick();
  int CurPage() const { return curPage_; }
  void SetCurPage(int page) { curPage_ = page; }
  double Zoom() const { return zoom_; }
  uint8_t ZoomMode() const { return zoomMode_; }
  // The page's rectangle in the page area (before scrolling).
  TRect PageRect(int index) const;
  int OffsetX() const { return offsetX_; }
  int OffsetY() const { return offsetY_; }
  bool KeepCurrentPage = true;

  // ---- commands ----
  bool ChangePrinter(int oldIndex);
  void SaveBtnClick();
  void PrintBtnClick();
  // Steps 1 to 3 of printing with the dialog always shown; prints nothing.
  void EditPrintSettings();
  // Selects the setting's printer (when the platform lists it), rebuilds
  // the pages for it and takes the setting into PrintJob. When the pages
  // cannot be rebuilt for that printer (the user is told), the printer
  // chosen before is selected again and the job stays as it was.
  void ApplyPrinterParam(const TPrinterParam& param) override;
  void ExitBtnClick();
  // The page-setup dialog; on OK the report is built again with the
  // margins and the orientation chosen.
  void PageSetupBtnClick();
  // The job the print dialog (the engine's installed one) edits.
  TvrPrintJob PrintJob;
  // The page setup the dialog edits: margins in hundredths of a millimetre
  // (left, top, right, bottom) and the orientation (0 portrait, 1 landscape).
  struct TPageSetup {
    TRect Margins;
    uint8_t Orientation = 0;
  };
  // The page-setup dialog: edits the setup; false on Cancel. The default is
  // the platform's page-setup dialog over the selected printer.
  std::function<bool(TQtPreviewForm& form, TPageSetup& setup)> PageSetupDialog;

  // ---- text search ----
  void FindBtnClick();
  // Searches from the stored page and record; true when a hit was found.
  bool FindNext();
  void FindAgain();  // F3
  // Starts a search as the dialog would: the text, the case flag, and
  // whether it starts on the first page (else the current one).
  void StartSearch(const AnsiString& text, bool caseSensitive, bool fromFirstPage);
  bool Found() const { return found_; }
  TRect FoundRect() const { return hitRect_; }
  // The found text as the page box shows it (its own coordinates); empty
  // when nothing is marked.
  TRect MarkRect() const { return markRect_; }
  int SearchPageIndex() const { return searchPage_; }

  // ---- in-place editing ----
  void BeginCellEdit(int pageIndex, int objectIndex);
  AnsiString GetCellEditText() const;
  void HideCellEditors();
  bool Editing() const { return editing_; }
  QWidget* ActiveEditor() const { return activeEditor_; }
  int EditPage() const { return editPage_; }
  int EditObjectIndex() const { return editObject_; }
  // The cell's rectangle on the screen, in the painter's coordinates,
  // mapped as the hit test maps a point (zoom, margins, scrolling).
  TRect CellScreenRect(int pageIndex, const TvrView& cell) const;
  // Commits the active editor's text; false when the value was refused.
  bool CommitEdit();

  // ---- components, named as the window's parts ----
  QWidget* ToolPanel;  // the tool-bar panel
  QWidget* Panel1;
  TvrSpeedButton *ZoomBtn, *SaveBtn, *PrintBtn, *PageSetupBtn, *FindBtn, *ExitBtn;
  QWidget *Separator1, *Separator3;
  QWidget* PreviewPanel;
  QWidget* ScrollBox1;
  QWidget* RPanel;
  QScrollBar* VScrollBar;
  TvrSpeedButton *PgUp, *PgDown;
  QWidget* BPanel;
  QLabel* Label1;
  QScrollBar* HScrollBar;
  QLineEdit* EdtEnter;
  QComboBox* ComEnter;
  QMenu* ProcMenu;
  std::vector<QAction*> ZoomItems;  // N2001 .. N101, N1, N2, N3 (their tag is their data)
  QAction *N4, *N5, *N6, *N7;
  TvrPBox* PBox;

  // Called whenever the page label is refreshed (the preview panel's).
  std::function<void(TQtPreviewForm&)> OnPageChanged;
  bool Modal = false;

  // Painting, for the painter.
  void PaintPages(QPainter& painter, const QRect& area);
  void MouseDown(int x, int y, bool left);
  void MouseMove(int x, int y);
  void MouseUp();
  bool PaintingAllowed() const { return paintingAllowed_; }
  // Handles a key as the window's key preview does; true when handled.
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  bool focusNextPrevChild(bool) override { return false; }  // no dialog navigation

 private:
  void CreateComponents();
  void ArrangePanels();
  void VScrollBarChange(int value);
  void HScrollBarChange(int value);
  void PositionEditor();
  bool CellVisible(const TRect& r, int editorHeight) const;
  void EditNextCell();
  TvrMemoView* EditCell() const;
  void HideEditor(QWidget* editor);
  void EditorKeyEnter();
  void EditorExit();
  void PrintWithJob();
  void ScrollIntoView(int pageIndex, const TRect& inPage);
  void MarkHit();

  int curPage_ = 1;
  int offsetX_ = 0, offsetY_ = 0;
  int lastV_ = 0, lastH_ = 0;
  double zoom_ = 1.0;
  uint8_t zoomMode_ = kZoomFree;
  bool paintingAllowed_ = true;
  std::vector<TRect> rects_;  // per page, set by the layout

  // Text search.
  AnsiString searchText_;
  bool searchCase_ = false;
  bool found_ = false;
  TRect hitRect_;
  int searchPage_ = 0;
  int searchRecord_ = 0;

  // In-place editing.
  int editPage_ = -1, editObject_ = -1;
  bool editing_ = false;
  bool suppress_ = false;
  QWidget* activeEditor_ = nullptr;

  TRect markRect_;                    // the found text, inverted until the view changes
  QEventLoop* closeLoop_ = nullptr;  // the loop of a modal showing
  // The frame of an MDI child in the host's MDI area; the window stays the
  // report's, the frame gives it back when it goes first.
  QPointer<QMdiSubWindow> mdiFrame_;
};

// Installs the preview window of the screen into the engine's factories.
void InstallQtPreviewForms();

}  // namespace vr

// The page surface's insertion: the object of the chosen tool placed in the
// frame the mouse gave (a click gives the hover frame, the window's default
// size at the snapped point), a line drawn with the line tool, the hover
// frame taken off the surface when the mouse leaves it, and a text object
// made from a data field dropped from the field list.
//
// Each new object takes the window's remembered formatting, becomes the
// one selected object and one undo step of kind insert. A refused or
// cancelled insert, like a successful one, ends the insert tool unless it is
// sticky; the line tool stays.
#include <QtGui/QDragMoveEvent>
#include <QtGui/QDropEvent>

#include <cstdio>
#include <cstdlib>

#include "designer/page/FieldDragData.h"
#include "designer/window/TDesignerWindow.h"
#include "designer/dialogs/TvrBandTypesForm.h"
#include "designer/page/TvrDesigner.h"
#include "designer/page/TvrDesignerPage.h"
#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/TvrBandView.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/TvrSubReportView.h"
#include "engine/TvrView.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/UiService.h"

namespace vr {

namespace {

// The refusal of a second object of a kind that a page holds once.
constexpr const char* kSingleInstanceMessage = "不能放置多个 %s 对象到这一页.";
constexpr const char* kErrorCaption = "错误";
// Default size of an object placed by a click or a flat frame.
constexpr int kDefaultInsertSize = 36;
// A cross band wider than the surface less this gets the narrow width.
constexpr int kCrossBandMargin = 10, kCrossBandWidth = 40;

}  // namespace

AnsiString BandBaseName(int type) {
  AnsiString name = EngineGlobals().BandNames[static_cast<size_t>(type)];
  if (const size_t space = name.find(' '); space != AnsiString::npos) {
    name.erase(space, 1);
    if (space < name.size() && name[space] >= 'a' && name[space] <= 'z') name[space] = char(name[space] - 'a' + 'A');
  }
  return name;
}

bool IsSubreportPage(TvrReport& report, int pageIndex) {
  for (int p = 0; p < report.Pages.Count(); ++p) {
    TReportObjectList& objects = report.Pages[p].ObjectList;
    for (int i = 0; i < objects.Count(); ++i)
      if (auto* sub = dynamic_cast<TvrSubReportView*>(objects[i]); sub && sub->SubPage == pageIndex) return true;
  }
  return false;
}

namespace {

bool InsertForbidden() { return DesignerRestrictions() & drNoInsert; }

}  // namespace

void TvrDesignerPage::InsertRelease() {
  TDesignerWindow* d = DesignerWindow;
  if (!d || !d->Page) return;
  TRect& f = DragFrame();
  SelectMode = true;
  // The frame goes on either kind of page: a dialog page shows the dragged
  // frame too.
  XorFrame(f);
  if (!d->IsDialogPage && f.Left == f.Right && f.Top == f.Bottom) f = StartFrame();
  OrderRect(f);
  FrameActive = false;

  auto endTool = [&] {
    if (!StickyInsert()) d->PressTool(TDesignerTool::Select);
    else if (!d->IsDialogPage) XorFrame(f);
  };
  const TDesignerToolState tool = d->Tools();
  if (InsertForbidden() || !tool.AnyToolDown) return endTool();
  const int tag = tool.ToolTag;
  TvrPage& page = *d->Page;
  TvrReport* report = d->Report();
  TvrView* t = nullptr;
  if (tag == gtBand) {
    TvrBandTypesForm chooser(d->Widget());
    chooser.SubreportPage = report && IsSubreportPage(*report, d->PageIndex);
    if (chooser.exec() != QDialog::Accepted) return endTool();
    auto band = CreateViewByType(gtBand, "");
    auto* b = static_cast<TvrBandView*>(band.get());
    b->SetBandType(chooser.SelectedBandType);
    b->BaseName = BandBaseName(chooser.SelectedBandType);
    t = page.AddObject(std::move(band));
    OrderBands(page.ObjectList);
  } else if (tag == gtSubReport) {
    if (!report) return endTool();
    auto sub = CreateViewByType(gtSubReport, "");
    static_cast<TvrSubReportView*>(sub.get())->SubPage = report->Pages.Count();
    t = page.AddObject(std::move(sub));
    report->Pages.Add();
  } else if (tag >= gtAddIn) {
    const auto& addIns = KindRegistry().AddInObjects;
    const size_t index = static_cast<size_t>(tag - gtAddIn);
    if (index >= addIns.size() || !addIns[index].ClassRef) return endTool();
    const AnsiString className = addIns[index].ClassRef->Name;
    for (int i = 0; i < page.ObjectList.Count(); ++i) {
      TvrView* v = page.ObjectList[i];
      if (className == v->ClassName() && (v->Flags & kFlagSingleOnPage)) {
        char text[256];
        std::snprintf(text, sizeof text, Utf8ToCp936(kSingleInstanceMessage).c_str(), className.c_str());
        UiService().MessageBox(text, Utf8ToCp936(kErrorCaption), MB_OK | MB_ICONERROR);
        return endTool();
      }
    }
    std::unique_ptr<TvrView> made;
    try {
      made = CreateViewByType(gtAddIn, className);
    } catch (const std::exception&) {
      made.reset();
    }
    if (!made) return;
    t = page.AddObject(std::move(made));
  } else {
    auto made = CreateViewByType(static_cast<uint8_t>(tag), "");
    if (!made) return endTool();
    t = page.AddObject(std::move(made));
  }
  if (!t) return;
  t->CreateUniqueName();
  if (tag == gtSubReport) d->FillPageTabs();

  if (f.Left == f.Right || f.Top == f.Bottom) {
    int w = kDefaultInsertSize, h = kDefaultInsertSize;
    if (t->ObjectType == gtMemo) d->DefaultObjectSize(w, h);
    if (d->IsDialogPage) w = t->GetWidth(), h = t->GetHeight();
    f = Rect(f.Left, f.Top, f.Left + w, f.Top + h);
  }
  d->UnselectAll();
  t->SetLeft(f.Left);
  t->SetTop(f.Top);
  if (t->GetWidth() == 0 && t->GetHeight() == 0) {
    t->SetWidth(f.Width());
    t->SetHeight(f.Height());
  }
  if (auto* b = dynamic_cast<TvrBandView*>(t); b && b->IsCrossBand() && b->GetWidth() > width() - kCrossBandMargin)
    b->SetWidth(kCrossBandWidth);

  const TDesignerFormatting& m = RememberedFormatting();
  if (tag < gtAddIn) t->FrameWidth = m.LastFrameWidth;
  t->FrameColor = m.LastFrameColor;
  t->FillColor = m.LastFillColor;
  if (auto* memo = dynamic_cast<TvrMemoView*>(t); memo && t->ObjectType == gtMemo) {
    memo->FrameTyp = static_cast<uint16_t>(m.LastFrameSides);
    memo->Font.Name = m.LastFontName;
    memo->Font.Size = m.LastFontSize;
    memo->Font.Color = m.LastFontColor;
    memo->Font.Style = static_cast<TFontStyles>(m.LastFontStyle);
    memo->Font.Charset = static_cast<uint8_t>(m.LastCharset);
    memo->Alignment = m.LastAlignment;
  }

  t->SetSelected(true);
  d->FSelectedCount = 1;
  // Painting the object's area draws it above what lies there and shows
  // its handles.
  PaintObjects(kPaintAllObjects, t->GetClipRegion(true));
  d->SelectionChanged();
  d->AddUndoAction(uaInsert);
  if (d->Tools().EditAfterInsert && !FieldDragActive && !dynamic_cast<TvrControl*>(t)) d->EditSelected(false);
  endTool();
}

void TvrDesignerPage::LineRelease() {
  TDesignerWindow* d = DesignerWindow;
  if (!d || !d->Page) return;
  const TRect f = DragFrame();
  if (f.Left == f.Right && f.Top == f.Bottom) return;
  // The preview goes even when inserting is forbidden: it must not stay on
  // the page.
  LinePreview(f);
  if (InsertForbidden()) return;
  auto made = CreateViewByType(gtLine, "");
  if (!made) return;
  TvrView* t = d->Page->AddObject(std::move(made));
  t->CreateUniqueName();
  int left = f.Left, top = f.Top, w = f.Right - f.Left, h = f.Bottom - f.Top;
  if (w < 0) {
    w = -w;
    if (std::abs(w) > std::abs(h)) left = f.Right;
  }
  if (h < 0) {
    h = -h;
    if (std::abs(h) > std::abs(w)) top = f.Bottom;
  }
  d->UnselectAll();
  t->SetBounds(left, top, w, h);
  t->SetSelected(true);
  t->FrameWidth = RememberedFormatting().LastLineWidth;
  t->FrameColor = RememberedFormatting().LastFrameColor;
  d->FSelectedCount = 1;
  // The line's drawing makes it horizontal or vertical.
  PaintObjects(kPaintAllObjects, t->GetClipRegion(true));
  d->SelectionChanged();
  d->AddUndoAction(uaInsert);
}

void TvrDesignerPage::MouseLeave() {
  TDesignerWindow* d = DesignerWindow;
  if (!d || !d->Page) return;
  const bool hovering = !MouseIsDown && !SelectMode && Cursor == TvrCursor::Cross;
  if (!hovering && !FieldDragActive) return;
  if (!d->IsDialogPage) XorFrame(DragFrame());
  TRect& f = DragFrame();
  f = Rect(f.Left - 10000, f.Top - 10000, f.Right - 10000, f.Bottom - 10000);
}

bool TvrDesignerPage::FieldDragOver(int x, int y) {
  TDesignerWindow* d = DesignerWindow;
  if (!d || !d->Page || InsertForbidden() || d->IsDialogPage) return false;
  TRect& f = DragFrame();
  if (!FieldDragActive) {
    FieldDragActive = true;
    int w = 0, h = 0;
    d->DefaultObjectSize(w, h);
    f = Rect(x - 4, y - 4, x + w - 4, y + h - 4);
  } else {
    XorFrame(f);
  }
  SnapPointToGrid(x, y);
  const int w = f.Width(), h = f.Height();
  f = Rect(x - 4, y - 4, x - 4 + w, y - 4 + h);
  XorFrame(f);
  return true;
}

void TvrDesignerPage::FieldDrop(const AnsiString& dragText) {
  TDesignerWindow* d = DesignerWindow;
  if (!d || !d->Page || InsertForbidden() || d->IsDialogPage) return;
  DrawSelectionMarks(1);
  d->PressTool(TDesignerTool::Text);
  SetCursorKind(TvrCursor::Cross);
  // As a release of the text tool with nothing held; the drag's frame is the
  // object's.
  MouseIsDown = false;
  InsertRelease();
  TReportObjectList& objects = d->Page->ObjectList;
  const int top = TopSelectedIndex(objects);
  if (top < 0 || !objects[top]->Selected) return;
  TvrView& t = *objects[top];
  DrawHandles(t);
  t.Memo.Clear();
  t.Memo.Add("[" + dragText + "]");
  PaintObjects(kPaintAllObjects, t.GetClipRegion(true));
  FieldDragActive = false;
}

// ---- Qt events ---------------------------------------------------------------------

void TvrDesignerPage::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  MouseLeave();
}

// Entering is answered as a move over the same place is.
void TvrDesignerPage::dragEnterEvent(QDragEnterEvent* e) { dragMoveEvent(e); }

void TvrDesignerPage::dragMoveEvent(QDragMoveEvent* e) {
  AnsiString text;
  if (e->mimeData() && ReadFieldDragData(*e->mimeData(), text) && FieldDragOver(e->position().toPoint().x(),
                                                                               e->position().toPoint().y()))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TvrDesignerPage::dragLeaveEvent(QDragLeaveEvent* e) {
  QWidget::dragLeaveEvent(e);
  MouseLeave();
}

void TvrDesignerPage::dropEvent(QDropEvent* e) {
  AnsiString text;
  if (!e->mimeData() || !ReadFieldDragData(*e->mimeData(), text)) return e->ignore();
  e->acceptProposedAction();
  FieldDrop(text);
}

}  // namespace vr

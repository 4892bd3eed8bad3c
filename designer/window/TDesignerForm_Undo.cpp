// The designer window's undo and redo histories and its clipboard.
//
// A step holds full copies of the objects it will restore (delete and
// modify), or only their ids (insert) and places (order). Replaying a step
// first records the opposite step in the other history, from the objects as
// they are before the replay, so undo and redo mirror each other. Each
// history keeps the newest kUndoDepth steps; the oldest goes first.
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include "designer/page/DesignRegions.h"
#include "designer/window/TDesignerForm.h"
#include "designer/page/TvrDesigner.h"
#include "designer/page/TvrDesignerPage.h"
#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/StreamRecords.h"
#include "engine/TvrBandView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/TvrView.h"
#include "output/forms/TvrToolBar.h"

namespace vr {

// The version of the object records the clipboard keeps.
inline constexpr uint8_t kClipboardStreamVersion = 41;

namespace {

// A full copy of the object with its id.
std::unique_ptr<TvrView> CopyOf(TvrView& view) {
  std::unique_ptr<TvrView> copy = CreateViewByType(view.ObjectType, view.ClassName());
  copy->Assign(view);
  copy->ObjectID = view.ObjectID;
  return copy;
}

// Puts an object the page is to own at index `index` of its list.
void InsertOwned(TvrPage& page, std::unique_ptr<TvrView> view, int index) {
  TvrView* v = page.AddObject(std::move(view));
  TReportObjectList& list = page.ObjectList;
  list.Delete(list.Count() - 1);
  list.Insert(std::clamp(index, 0, list.Count()), v);
}

// The band types that a page may hold more than once.
bool BandMayRepeat(int type) { return (type >= 4 && type <= 12) || type == 16 || type == 17; }

// Reads a clipboard stream's header; the stream stays after it.
void ReadClipHeader(TMemoryStream& s, uint8_t& type, AnsiString& className) {
  s.SetPosition(0);
  type = ReadByte(s);
  className = ReadString(s);
}

}  // namespace

// ---- recording ------------------------------------------------------------------------

void TDesignerForm::AddUndoAction(uint8_t kind) {
  if (DisableUndo) {
    SetModified(true);
    return;
  }
  ClearRedo();
  std::vector<std::pair<TvrView*, int>> pairs;
  if (Page) {
    TReportObjectList& list = Page->ObjectList;
    for (int i = 0; i < list.Count(); ++i) {
      TvrView* v = list[i];
      if (v->Flags & kFlagNotRecorded) continue;
      if (kind == uaOrder || v->Selected) pairs.emplace_back(v, i);
    }
  }
  if (pairs.empty()) {
    SetModified(true);
    return;
  }
  RecordUndo(UndoBuffer, kind, std::move(pairs));
}

void TDesignerForm::RecordUndo(TUndoBuffer& buffer, uint8_t kind, std::vector<std::pair<TvrView*, int>> pairs) {
  if (static_cast<int>(buffer.size()) >= kUndoDepth) buffer.pop_front();
  TUndoStep step;
  step.Action = kind;
  step.PageIndex = PageIndex;
  for (auto& [view, index] : pairs) {
    TUndoRecord r;
    r.ObjectID = view->ObjectID;
    r.Index = index;
    if (kind == uaDelete || kind == uaModify) r.Copy = CopyOf(*view);
    step.Objects.push_back(std::move(r));
  }
  buffer.push_back(std::move(step));
  UpdateUndoCommands();
  SetModified(true);
}

void TDesignerForm::ClearUndo() {
  UndoBuffer.clear();
  if (N46) N46->setEnabled(false);
  if (UndoB) UndoB->setEnabled(false);
}

void TDesignerForm::ClearRedo() {
  RedoBuffer.clear();
  if (N48) N48->setEnabled(false);
  if (RedoB) RedoB->setEnabled(false);
}

// ---- replaying ------------------------------------------------------------------------

void TDesignerForm::ApplyUndo(TUndoBuffer& buffer) {
  if (buffer.empty() || !Page) return;
  TUndoStep& step = buffer.back();
  if (step.PageIndex != PageIndex) return;
  TUndoBuffer& other = &buffer == &UndoBuffer ? RedoBuffer : UndoBuffer;
  TReportObjectList& list = Page->ObjectList;

  // The opposite step, from the objects as they are now.
  std::vector<std::pair<TvrView*, int>> pairs;
  uint8_t opposite = step.Action;
  for (TUndoRecord& r : step.Objects) {
    switch (step.Action) {
      case uaInsert: {
        const int i = Page->IndexOfObjectID(r.ObjectID);
        if (i >= 0) pairs.emplace_back(list[i], i);
        opposite = uaDelete;
        break;
      }
      case uaDelete:
        pairs.emplace_back(r.Copy.get(), r.Index);
        opposite = uaInsert;
        break;
      case uaModify: {
        // By the object's id: the list may hold other entries at that place
        // by now (a grid table's cells come and go).
        const int i = Page->IndexOfObjectID(r.ObjectID);
        if (i >= 0) pairs.emplace_back(list[i], i);
        break;
      }
      case uaOrder: {
        const int i = Page->IndexOfObjectID(r.ObjectID);
        if (i >= 0) {
          pairs.emplace_back(list[i], i);
          r.Live = list[i];
        }
        break;
      }
    }
  }
  // The step leaves its history before it is applied: applying it hands its
  // copies to the page.
  TUndoStep taken = std::move(step);
  buffer.pop_back();
  RecordUndo(other, opposite, std::move(pairs));

  PageView->DrawSelectionMarks(1);
  for (TUndoRecord& r : taken.Objects) {
    switch (taken.Action) {
      case uaInsert: {
        const int i = Page->IndexOfObjectID(r.ObjectID);
        if (i >= 0) Page->DeleteObject(i);
        break;
      }
      case uaDelete:
        InsertOwned(*Page, std::move(r.Copy), r.Index);
        break;
      case uaModify:
        if (const int i = Page->IndexOfObjectID(r.ObjectID); i >= 0 && r.Copy) {
          TvrView* live = list[i];
          const int32_t id = live->ObjectID;
          live->Assign(*r.Copy);
          live->ObjectID = id;
        }
        break;
      case uaOrder:
        if (r.Live && r.Index >= 0 && r.Index < list.Count()) list.SetItem(r.Index, r.Live);
        break;
    }
  }
  ResetSelection();
  RedrawPage();
  UpdateUndoCommands();
}

void TDesignerForm::UndoBClick() { ApplyUndo(UndoBuffer); }
void TDesignerForm::RedoBClick() { ApplyUndo(RedoBuffer); }

// ---- clipboard ------------------------------------------------------------------------

void TDesignerForm::CopyBClick() {
  if (!Page) return;
  ClearClipboardStreams();
  TRestore<uint8_t> version(Engine().StreamVersion, kClipboardStreamVersion);
  TReportObjectList& list = Page->ObjectList;
  for (int i = 0; i < list.Count(); ++i) {
    TvrView* v = list[i];
    if (!v->Selected) continue;
    auto s = std::make_unique<TMemoryStream>();
    WriteByte(*s, v->ObjectType);
    WriteString(*s, v->ClassName());
    v->SaveToStream(*s);
    ClipboardStreams().push_back(std::move(s));
  }
  EnableCommands();
}

void TDesignerForm::CutBClick() {
  CopyBClick();
  DeleteSelected();
  AlignReference() = nullptr;
  EnableCommands();
  RefreshInspectorAndStatus();
  RedrawPage();
}

bool TDesignerForm::CanPaste() const {
  if (!Page || (DesignerRestrictions() & drNoInsert)) return false;
  return !ClipboardStreams().empty();
}

void TDesignerForm::PstBClick() {
  if (!Page || (DesignerRestrictions() & drNoInsert)) return;
  TReportObjectList& list = Page->ObjectList;
  PageView->DrawSelectionMarks(1);
  // 1. Nothing but a selected band stays selected; that band is the target.
  for (int i = 0; i < list.Count(); ++i)
    if (list[i]->ObjectType != gtBand) list[i]->SetSelected(false);
  FSelectedCount = 0;
  TvrBandView* target = nullptr;
  if (FindSelectedBand(target)) target->SetSelected(false);
  for (int i = 0; i < list.Count(); ++i) list[i]->SetSelected(false);

  // Whether a stream's kind may come onto this page: not when the page has
  // an object of that kind that the page holds at most once.
  auto mayPaste = [&](uint8_t type, const AnsiString& className) {
    for (int i = 0; i < list.Count(); ++i)
      if (list[i]->ObjectType == type && className == list[i]->ClassName() && (list[i]->Flags & kFlagSingleOnPage))
        return false;
    return true;
  };
  // The stream's object with its kind, or none when it may not come.
  auto load = [&](TMemoryStream& s, uint8_t& type) -> std::unique_ptr<TvrView> {
    AnsiString className;
    ReadClipHeader(s, type, className);
    if (!mayPaste(type, className)) return nullptr;
    std::unique_ptr<TvrView> v = CreateViewByType(type, className);
    TRestore<uint8_t> version(Engine().StreamVersion, kClipboardStreamVersion);
    v->LoadFromStream(s);
    return v;
  };

  // 2. The smallest left and top of what will be pasted.
  int minLeft = 32767, minTop = 32767;
  for (auto& s : ClipboardStreams()) {
    uint8_t type;
    std::unique_ptr<TvrView> v = load(*s, type);
    if (!v) continue;
    minLeft = std::min(minLeft, v->GetLeft());
    minTop = std::min(minTop, v->GetTop());
  }

  // 3 - 5. The objects, placed at the visible top-left corner, rounded down
  // to the grid.
  const int scrollX = std::max(0, VisiblePageOrigin().x());
  const int scrollY = std::max(0, VisiblePageOrigin().y());
  const int offsetX = IsDialogPage || GridStepX <= 0 ? 0 : scrollX / GridStepX * GridStepX;
  const int offsetY = IsDialogPage || GridStepY <= 0 ? 0 : scrollY / GridStepY * GridStepY;
  for (auto& s : ClipboardStreams()) {
    uint8_t type;
    std::unique_ptr<TvrView> v = load(*s, type);
    if (!v) continue;
    // The record carries the original's id; the pasted object is a new one.
    v->ObjectID = Engine().NextObjectID++;
    if (Report() && Report()->FindObject(v->Name)) v->CreateUniqueName();
    v->SetPropertyValue("Name", Variant(v->Name));
    if (type == gtBand) {
      const int bandType = static_cast<TvrBandView*>(v.get())->GetBandType();
      if (!BandMayRepeat(bandType) && BandTypeExists(bandType)) continue;
    }
    v->SetLeft(v->GetLeft() - minLeft + offsetX);
    v->SetTop(v->GetTop() - minTop + offsetY);
    if (target) v->SetTop(target->GetTop());
    v->SetSelected(true);
    ++FSelectedCount;
    Page->AddObject(std::move(v));
  }
  SelectionChanged();
  OrderBands(list);
  RefreshSelectionFrame();
  RedrawPage();
  AddUndoAction(uaInsert);
}

void TDesignerForm::DeleteSelected() {
  if (!Page) return;
  TReportObjectList& list = Page->ObjectList;
  const uint16_t restrictions = DesignerRestrictions();
  // An object another object owns (a grid table's cell or band, shown on
  // the page while it is edited) goes only with its owner.
  auto deletable = [&](TvrView* v) {
    return v->Selected && !v->OwnedByObject && !(restrictions & drNoDelete) && !(v->Restrictions & vrNoDelete);
  };
  // Only what goes is recorded, and nothing at all when nothing goes: a
  // restricted object stays, so undo must not bring it back a second time.
  std::vector<std::pair<TvrView*, int>> pairs;
  for (int i = 0; i < list.Count(); ++i)
    if (deletable(list[i]) && !(list[i]->Flags & kFlagNotRecorded)) pairs.emplace_back(list[i], i);
  bool any = false;
  for (int i = 0; i < list.Count(); ++i) any = any || deletable(list[i]);
  if (!any) {
    ResetSelection();
    return;
  }
  if (DisableUndo) {
    SetModified(true);
  } else {
    ClearRedo();
    if (pairs.empty()) SetModified(true);
    else RecordUndo(UndoBuffer, uaDelete, std::move(pairs));
  }
  CaptureSelectionRegion();
  TRegion area = SelectionRegion();
  PageView->DrawSelectionMarks(1);
  for (int i = list.Count() - 1; i >= 0; --i) {
    TvrView* v = list[i];
    if (!deletable(v)) continue;
    if (v->ObjectType == gtBand && static_cast<TvrBandView*>(v)->GetBandType() == btChild) {
      for (int j = 0; j < list.Count(); ++j)
        if (list[j]->ObjectType == gtBand && static_cast<TvrBandView*>(list[j])->ChildBand == v->Name)
          static_cast<TvrBandView*>(list[j])->ChildBand.clear();
    }
    Page->DeleteObject(i);
  }
  FillPageTabs();
  ResetSelection();
  AlignReference() = nullptr;
  PageView->PaintObjects(kPaintAllObjects, area);
}

void TDesignerForm::SelAllBClick() {
  if (!Page) return;
  PageView->DrawSelectionMarks(1);
  FSelectedCount = 0;
  TReportObjectList& list = Page->ObjectList;
  for (int i = 0; i < list.Count(); ++i) {
    list[i]->SetSelected(true);
    ++FSelectedCount;
  }
  RefreshSelectionFrame();
  PageView->DrawSelectionMarks(1);
  SelectionChanged();
}

}  // namespace vr

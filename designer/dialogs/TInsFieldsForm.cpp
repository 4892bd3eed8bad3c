// The field list window.
#include "designer/dialogs/TInsFieldsForm.h"

#include <QDrag>
#include <QListWidget>
#include <QMouseEvent>

#include "designer/tools/EditorGlyphs.h"
#include "designer/page/FieldDragData.h"
#include "designer/tools/TGlyphListDelegate.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrReport.h"
#include "output/forms/FormPlacement.h"
#include "platform/rtl/TStringList.h"

namespace vr {

namespace {

// Shows the report's data sets above the fields of the chosen one and lets a field be dragged out
// as text. Showing the window fills the data set list from the current report's dictionary, and
// choosing a set refills the field list. The last chosen set is kept in a static, so a refill or a
// new window can select it again. The data set list's height is kept apart from the window's: the
// splitter changes it, ClientResized lays out from it, and it is saved with the placement. Rolling
// the window up hides the data set list and shrinks the client area.
constexpr int kSplitterHeight = 2;
constexpr int kDesignWidth = 180;
constexpr int kRolledClientHeight = 20;  // a window saved below this client height was rolled up
constexpr const char* kFormName = "InsFieldsForm";

constexpr const char* kFormKey = "Form\\InsFieldsForm";  // the registry key below the placement root

// Null while no report is current; callers must test for it and then show empty lists.
const TvrDataDictionary* Dictionary() {
  TvrReport* report = Engine().CurReport;
  return report ? &report->Dictionary : nullptr;
}

// The field list: a drag starts with the window's note of the field, then
// carries it in-process under the field MIME type.
class TFieldsListBox : public QListWidget {
 public:
  TFieldsListBox(TInsFieldsForm& form, QWidget* parent) : QListWidget(parent), form_(form) {}

 protected:
  void startDrag(Qt::DropActions) override {
    // Has to run first, as it writes the DragText that the drag data is made from.
    form_.FieldsStartDrag();
    if (!currentItem()) return;
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the mime data, hence the release().
    drag->setMimeData(MakeFieldDragData(form_.DragText).release());
    drag->exec(Qt::CopyAction);
  }

 private:
  TInsFieldsForm& form_;
};

}  // namespace

// One value for the whole process, not one per window, so it outlives a window that is closed and
// deleted.
AnsiString& TInsFieldsForm::LastDataSet() {
  static AnsiString last;
  return last;
}

TInsFieldsForm::TInsFieldsForm(QWidget* designer) : TvrToolWindow(designer) {
  setObjectName(kFormName);
  SetCaption(LoadLocaleStr(kTextInsertDataField));
  QWidget* client = Client();
  DatasetsLB = NewGlyphList(client, "DatasetsLB", EditorGlyph(TEditorGlyph::DataSet));
  connect(DatasetsLB, &QListWidget::currentRowChanged, this, [this] { DatasetChosen(); });
  Splitter = new QWidget(client);
  Splitter->setObjectName("Splitter");
  Splitter->setCursor(Qt::SplitVCursor);
  // The splitter is a plain QWidget; its mouse events reach the dragging code only through this
  // filter.
  Splitter->installEventFilter(this);
  FieldsLB = new TFieldsListBox(*this, client);
  FieldsLB->setObjectName("FieldsLB");
  FieldsLB->setItemDelegate(new TGlyphListDelegate(EditorGlyph(TEditorGlyph::Field), FieldsLB));
  FieldsLB->setDragEnabled(true);
  FieldsLB->setDragDropMode(QAbstractItemView::DragOnly);

  resize(kDesignWidth, kDefaultFieldListHeight);
  // Comes after the default size, so that a saved placement wins, and before SavedHeight is read
  // from the resulting height.
  RestoreFormPosition(*this);
  datasetsHeight_ = TPlacementKey(kFormKey, false).ReadInt(kSplitterPosValue, kDefaultSplitterPos);
  // A window restored while rolled up is too low to serve as the height to unroll to, so below 30
  // the default is taken.
  SavedHeight = height() < 30 ? kDefaultFieldListHeight : height();
  if (ClientHeight() < kRolledClientHeight) DatasetsLB->hide();
  ClientResized();
}

// A window freed while it shows (the designer closing, or the tool-bar
// menu taking it away) never sees its hide: its placement is saved here.
TInsFieldsForm::~TInsFieldsForm() {
  if (isVisible()) SavePlacement();
}

void TInsFieldsForm::SavePlacement() {
  SaveFormPosition(*this);
  TPlacementKey(kFormKey, true).WriteInt(kSplitterPosValue, datasetsHeight_);
}

// Stacks data sets, splitter and fields from the top. With a client height of 300 and
// datasetsHeight_ at 100, the splitter sits at 100 and the fields start at 102 with a height of
// 198. With the data sets hidden, the splitter moves to 0.
void TInsFieldsForm::ClientResized() {
  if (!DatasetsLB) return;
  const int w = Client()->width(), h = ClientHeight();
  int y = 0;
  // isHidden() and not !isVisible(): the constructor lays out before the window shows, when
  // isVisible() is still false for every child.
  if (!DatasetsLB->isHidden()) {
    DatasetsLB->setGeometry(0, 0, w, datasetsHeight_);
    y = datasetsHeight_;
  }
  Splitter->setGeometry(0, y, w, kSplitterHeight);
  y += kSplitterHeight;
  // A rolled-up client area is lower than the splitter, which would make the height negative.
  FieldsLB->setGeometry(0, y, w, std::max(0, h - y));
}

void TInsFieldsForm::FillLists() {
  DatasetsLB->setUpdatesEnabled(false);
  {
    // Keeps clearing and filling from running DatasetChosen for rows that are only passing
    // through.
    QSignalBlocker block(DatasetsLB);
    DatasetsLB->clear();
    TStringList sets;
    if (const TvrDataDictionary* dict = Dictionary()) dict->GetDataSetList(sets);
    for (int i = 0; i < sets.Count(); ++i) AddListItem(DatasetsLB, sets[i]);
  }
  DatasetsLB->setUpdatesEnabled(true);
  if (DatasetsLB->count() == 0) {
    FieldsLB->clear();
    return;
  }
  // The first data set is chosen when the remembered one is no longer in the list.
  int row = 0;
  for (int i = 0; i < DatasetsLB->count(); ++i)
    if (ListItemText(DatasetsLB->item(i)) == LastDataSet()) row = i;
  // With signals blocked, the direct call below fills the fields exactly once, even if the row was
  // current already and Qt would send no signal.
  QSignalBlocker block(DatasetsLB);
  DatasetsLB->setCurrentRow(row);
  DatasetChosen();
}

void TInsFieldsForm::DatasetChosen() {
  FieldsLB->clear();
  const AnsiString set = ListItemText(DatasetsLB->currentItem());
  const TvrDataDictionary* dict = Dictionary();
  if (set.empty() || !dict) return;
  TStringList fields;
  dict->GetFieldList(set, fields, false);
  for (int i = 0; i < fields.Count(); ++i) AddListItem(FieldsLB, fields[i]);
}

void TInsFieldsForm::RefreshLists() {
  // Noted before FillLists clears the list. An empty list leaves the remembered name as it was.
  if (DatasetsLB->count() > 0) LastDataSet() = ListItemText(DatasetsLB->currentItem());
  FillLists();
}

// Notes the chosen data set and builds the drag text: set Orders and field Amount give
// Orders."Amount". Without a current field DragText keeps its former value. hideEvent calls it
// too, to remember the choice without a drag.
void TInsFieldsForm::FieldsStartDrag() {
  LastDataSet() = ListItemText(DatasetsLB->currentItem());
  if (const QListWidgetItem* field = FieldsLB->currentItem())
    DragText = LastDataSet() + ".\"" + ListItemText(field) + "\"";
}

void TInsFieldsForm::showEvent(QShowEvent* event) {
  TvrToolWindow::showEvent(event);
  FillLists();
}

void TInsFieldsForm::hideEvent(QHideEvent* event) {
  TvrToolWindow::hideEvent(event);
  SavePlacement();
  FieldsStartDrag();
  // Hands the focus back to the designer, but only while that is visible, so that a closing
  // designer isn't activated.
  if (QWidget* designer = parentWidget(); designer && designer->isVisible()) designer->activateWindow();
}

void TInsFieldsForm::CaptionClose() {
  // Set only here: closing from the caption deletes the window, while a plain hide keeps it.
  setAttribute(Qt::WA_DeleteOnClose);
  close();
}

void TInsFieldsForm::Unfold() {
  resize(width(), SavedHeight);
  DatasetsLB->show();
  ClientResized();
  if (OnHeightChanged) OnHeightChanged(this);
}

// Toggles between rolled up and full. The height must be noted before the client shrinks to 0, or
// unrolling would give back the rolled height.
void TInsFieldsForm::CaptionDblClick() {
  if (RolledUp()) {
    resize(width(), SavedHeight);
    DatasetsLB->show();
    ClientResized();
  } else {
    SavedHeight = height();  // unrolling gives back the height the user had
    DatasetsLB->hide();
    SetClientHeight(0);
  }
  if (OnHeightChanged) OnHeightChanged(this);
}

void TInsFieldsForm::SplitterMouseDown(int y) {
  Dragging = true;
  DragStartY = y;
}

// Moves by the distance since the last accepted position. With datasetsHeight_ at 100 and the
// press at y 110, a move to 125 gives 115, and 125 becomes the new start.
void TInsFieldsForm::SplitterMouseMove(int y) {
  if (!Dragging) return;
  const int next = datasetsHeight_ + (y - DragStartY);
  // A refused move leaves DragStartY alone too, so the splitter takes up again only when the
  // pointer is back within range.
  if (next < 0 || next + kSplitterHeight > ClientHeight()) return;  // the lists keep their place
  datasetsHeight_ = next;
  DragStartY = y;
  ClientResized();
}

bool TInsFieldsForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Splitter) return TvrToolWindow::eventFilter(watched, event);
  // Cast before the type is known; `e` may be used only in the mouse cases below.
  auto* e = static_cast<QMouseEvent*>(event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // Taken in window coordinates, because the splitter itself moves during the drag and its own
      // coordinates would shift with it.
      SplitterMouseDown(mapFromGlobal(e->globalPosition().toPoint()).y());
      return true;
    case QEvent::MouseMove:
      SplitterMouseMove(mapFromGlobal(e->globalPosition().toPoint()).y());
      return true;
    case QEvent::MouseButtonRelease:
      SplitterMouseUp();
      return true;
    default:
      // False lets the splitter handle its other events, such as painting, as usual.
      return false;
  }
}

}  // namespace vr

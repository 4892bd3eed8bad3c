// In-place editing of the cells of the prepared pages. The editor is put
// over the cell as it is drawn: the cell's page coordinates are mapped as
// the hit test maps a mouse position back (the page's margins and printable
// area, the zoom) and moved by both scroll positions.
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>

#include "engine/TOstraLocalize.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "output/forms/TQtPreviewForm.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Where an editor goes when hidden.
constexpr int kHiddenEditorPos = -20, kHiddenEditorWidth = 10;

// The memo's lines are joined with nothing between them, so "ab" and "cd" are edited as "abcd".
// CommitEdit compares against this same joined form, which is why a text left untouched keeps its
// separate lines.
AnsiString JoinedText(const TvrMemoView& memo) {
  AnsiString s;
  for (int i = 0; i < memo.Memo.Count(); ++i) s += memo.Memo[i];
  return s;
}

// A null pointer and a view that is not a memo both come out of the cast as null, and so count as
// not editable.
bool Editable(TvrView* v) {
  auto* memo = dynamic_cast<TvrMemoView*>(v);
  return memo && memo->OnlineWrite.Enabled;
}

}  // namespace

// The zoom applies to the mapped page coordinates only; the page rectangle and scroll offsets are
// added as they are. With originX 10, cell.Left 100, ScaleX 0.5 and zoom 2, the cell lies 120
// pixels right of the page's drawn edge. Position and size are rounded separately, halves to even.
TRect TQtPreviewForm::CellScreenRect(int pageIndex, const TvrView& cell) const {
  const TvrPageMapping map = PageObjectMapping(pages_->Pages(pageIndex));
  const double scaleX = map.ScaleX, scaleY = map.ScaleY, originX = map.OffsetX, originY = map.OffsetY;
  const TRect& r = rects_[static_cast<size_t>(pageIndex)];
  const int l = r.Left + offsetX_ + RoundToEven((originX + cell.Left * scaleX) * zoom_);
  const int t = r.Top + offsetY_ + RoundToEven((originY + cell.Top * scaleY) * zoom_);
  return Bounds(l, t, RoundToEven(cell.Width * scaleX * zoom_), RoundToEven(cell.Height * scaleY * zoom_));
}

// Looks the cell up from the two stored indices on each call, since a page can release its objects
// while an edit is remembered. A page without objects is built first, so even this const method
// may do that work. Null means no document, an index out of range or an object that is not a memo.
TvrMemoView* TQtPreviewForm::EditCell() const {
  if (!pages_ || editPage_ < 0 || editPage_ >= pages_->Count()) return nullptr;
  TvrEMFPage& page = pages_->Pages(editPage_);
  if (!page.Page) pages_->BuildPage(editPage_);
  if (!page.Page || editObject_ < 0 || editObject_ >= page.Page->Count()) return nullptr;
  return dynamic_cast<TvrMemoView*>((*page.Page)[editObject_]);
}

void TQtPreviewForm::HideEditor(QWidget* editor) {
  // Commits before hiding, while the text and the edited cell still belong together.
  if (editor == activeEditor_ && editor->isVisible() && !suppress_) CommitEdit();
  const bool was = suppress_;
  // Hiding a focused editor makes it lose the focus, and EditorExit would then commit again. The
  // former value is put back instead of false because EditorKeyEnter may already hold the flag set
  // around this call.
  suppress_ = true;
  editor->setVisible(false);
  editor->setGeometry(kHiddenEditorPos, kHiddenEditorPos, kHiddenEditorWidth, editor->height());
  editor->lower();
  suppress_ = was;
}

void TQtPreviewForm::HideCellEditors() {
  HideEditor(EdtEnter);
  HideEditor(ComEnter);
  editing_ = false;
}

AnsiString TQtPreviewForm::GetCellEditText() const {
  if (activeEditor_ == EdtEnter) return FromQString(EdtEnter->text());
  if (activeEditor_ == ComEnter) return FromQString(ComEnter->currentText());
  return {};
}

void TQtPreviewForm::BeginCellEdit(int pageIndex, int objectIndex) {
  // Must come before the fields below change: the commit made in HideEditor still needs the old
  // editor, page and object.
  HideCellEditors();
  PBox->setFocus();
  // Stays null if no cell is found, which makes PositionEditor and CommitEdit do nothing.
  activeEditor_ = nullptr;
  editPage_ = pageIndex;
  editObject_ = objectIndex;
  TvrMemoView* cell = EditCell();
  if (!cell) return;
  editing_ = true;
  ComEnter->clear();
  if (cell->OnlineWrite.DataType == owChoice) {
    for (const TOnlineWriteParam& item : cell->OnlineWrite.Items) ComEnter->addItem(ToQString(item.DisplayText));
    ComEnter->setCurrentIndex(ComEnter->count() > 0 ? 0 : -1);
    activeEditor_ = ComEnter;
  } else {
    activeEditor_ = EdtEnter;
  }
  PositionEditor();
  const AnsiString text = JoinedText(*cell);
  if (activeEditor_ == EdtEnter) {
    EdtEnter->setText(ToQString(text));
    EdtEnter->setFocus();
    EdtEnter->selectAll();
  } else {
    ComEnter->setCurrentIndex(ComEnter->findText(ToQString(text)));
  }
}

bool TQtPreviewForm::CellVisible(const TRect& r, int editorHeight) const {
  // Only the top left corner and the room for the editor's height count; a cell may run past the
  // right edge. With the scroll box at y 40, 500 high, and an editor of 20, Top may reach 515.
  return r.Left >= 0 && r.Top >= 0 && r.Left <= ScrollBox1->width() &&
         r.Top <= ScrollBox1->y() + ScrollBox1->height() - editorHeight - 5;
}

void TQtPreviewForm::PositionEditor() {
  if (!activeEditor_) return;
  TvrMemoView* cell = EditCell();
  if (!cell || !cell->OnlineWrite.Enabled) return;
  const TRect r = CellScreenRect(editPage_, *cell);
  const bool was = suppress_;
  // Hiding and showing the editor here moves the focus, which must not be taken for the user
  // leaving the cell.
  suppress_ = true;
  if (CellVisible(r, activeEditor_->height())) {
    activeEditor_->setVisible(false);
    activeEditor_->setGeometry(r.Left, r.Top, r.Width() + 1, r.Height() + 1);
    activeEditor_->setVisible(true);
    activeEditor_->raise();
    activeEditor_->setFocus();
  } else {
    activeEditor_->setVisible(false);
  }
  suppress_ = was;
}

// Returns false only for text that does not parse; having nothing to edit or nothing changed
// counts as success, so EditorKeyEnter moves on in those cases.
bool TQtPreviewForm::CommitEdit() {
  TvrMemoView* cell = EditCell();
  if (!cell || !cell->OnlineWrite.Enabled || !activeEditor_) return true;
  const AnsiString text = GetCellEditText();
  if (text == JoinedText(*cell)) return true;
  const uint8_t kind = cell->OnlineWrite.DataType;
  bool valid = true;
  // Type 1 must parse as a number and type 2 as a date and time; other types take the text
  // unchecked.
  if (kind == 1) {
    double d;
    valid = TryStrToFloat(text, d);
  } else if (kind == 2) {
    TDateTime d;
    valid = TryStrToDateTime(text, d);
  }
  if (!valid) {
    AnsiString message = LoadLocaleStr(kTextInputErrorMessage);
    const AnsiString kindName = LoadLocaleStr(kTextInputKindBase + (kind <= 3 ? kind : 0));
    const size_t at = message.find("%s");
    // Only the first placeholder is filled in; a localized message without one is shown as it
    // stands.
    if (at != AnsiString::npos) message.replace(at, 2, kindName);
    UiService().ShowError(LoadLocaleStr(kTextInputErrorCaption), message);
    activeEditor_->setFocus();
    return false;
  }
  // The new text becomes a single line, replacing whatever lines the memo had. StorePage follows
  // the change so that it works on the new text.
  cell->Memo.Clear();
  cell->Memo.Add(text);
  pages_->StorePage(editPage_);
  PBox->update();
  return true;
}

void TQtPreviewForm::EditorKeyEnter() {
  // Held over both steps: the focus changes made while moving on would otherwise commit the text a
  // second time.
  suppress_ = true;
  if (CommitEdit()) EditNextCell();
  suppress_ = false;
}

void TQtPreviewForm::EditorExit() {
  if (!suppress_) CommitEdit();
}

void TQtPreviewForm::EditNextCell() {
  if (!pages_) return;
  int start = editObject_ + 1;
  // The first page is searched from the object after the current one, later pages from their
  // first: after object 4 of page 2 come object 5 onwards, then object 0 of page 3.
  for (int p = editPage_; p < pages_->Count(); ++p, start = 0) {
    TvrEMFPage& page = pages_->Pages(p);
    // True when the page already had its objects before this search reached it.
    const bool rebuilt = page.Page != nullptr;
    if (!rebuilt) {
      curPage_ = p + 1;
      pages_->BuildPage(p);
    }
    for (int i = start; i < page.Page->Count(); ++i) {
      if (!Editable((*page.Page)[i])) continue;
      if (!rebuilt) {
        ShowPageNum();
        SetToCurPage();
      }
      const TRect r = CellScreenRect(p, *(*page.Page)[i]);
      if (!CellVisible(r, activeEditor_ ? activeEditor_->height() : 0)) {
        // Into view: the cell's page coordinates, at the zoom, 10 pixels inside.
        const int cellTop = r.Top - offsetY_, cellLeft = r.Left - offsetX_;
        // Taking the offset out of r gives the position the scroll bars count in: r.Top 900 with
        // offsetY_ -200 gives 1100, and the bar goes to 1090.
        VScrollBar->setValue(cellTop - kPageGap);
        if (r.Left < 0 || r.Right > PBox->width()) HScrollBar->setValue(cellLeft - kPageGap);
      }
      BeginCellEdit(p, i);
      return;
    }
  }
  // No further cell: editing stays where it is.
}

}  // namespace vr

// The designer's search-and-replace window and its step loop.
#include "designer/tools/TvrSnrForm.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QCloseEvent>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <algorithm>

#include "designer/window/TDesignerWindow.h"
#include "engine/DesignerHooks.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrPage.h"
#include "engine/TvrView.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Finds or replaces a text in the memos and scripts of the objects on the designer's current page.
// Search and replace-all go through StartScan, which sets the action and starts a timer; each tick
// runs ScanStep, which hands the next match to Perform, until EndScan stops the timer and ScanDone
// resets the buttons. Result rows hold an object's ID, through which ReplaceBtnClick and the
// double click find the object again. Replacing raises Modified, which is turned into one
// SetModified and one RedrawPage at the end.
QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

// The first occurrence of `needle` in `hay` at a character boundary at or
// after `from`; npos when none.
size_t FindAtBoundary(const AnsiString& hay, const AnsiString& needle, size_t from) {
  // An empty needle would match everywhere; answering npos makes a search with an empty box find
  // nothing.
  if (needle.empty()) return AnsiString::npos;
  // Steps by whole characters, so that the second byte of a double-byte character cannot start a
  // match. The bound is a sum because hay.size() - needle.size() would wrap round for a needle
  // longer than the text.
  for (size_t i = from; i + needle.size() <= hay.size(); i += CharLength(hay, i))
    if (hay.compare(i, needle.size(), needle) == 0) return i;
  return AnsiString::npos;
}

// The line break of the questions: line feed, then carriage return.
constexpr const char* kQuestionBreak = "\n\r";

// The result list's place: below the buttons, this far from the edges.
constexpr int kListLeft = 8, kListTop = 142;

}  // namespace

// ---- the comparison pair ----------------------------------------------------------

bool TvrSnrForm::ContainsText(const AnsiString& text, const AnsiString& what, bool ignoreCase) {
  if (ignoreCase) return FindAtBoundary(UpperCase(text), UpperCase(what), 0) != AnsiString::npos;
  return FindAtBoundary(text, what, 0) != AnsiString::npos;
}

AnsiString TvrSnrForm::ReplaceText(const AnsiString& text, const AnsiString& what, const AnsiString& with,
                                   bool ignoreCase) {
  if (what.empty()) return text;
  // Folding keeps every byte in its place, so positions found in the folded
  // copy are positions in the text.
  const AnsiString hay = ignoreCase ? UpperCase(text) : text;
  const AnsiString needle = ignoreCase ? UpperCase(what) : what;
  AnsiString r;
  size_t at = 0;
  // Each round copies from the original text, not the folded copy, and goes on behind the match,
  // so inserted text is not searched again: "a" to "aa" in "banana" matches at 1, 3 and 5, gives
  // "baanaanaa" and ends.
  for (size_t p = FindAtBoundary(hay, needle, 0); p != AnsiString::npos; p = FindAtBoundary(hay, needle, at)) {
    r.append(text, at, p - at);
    r.append(with);
    at = p + needle.size();
  }
  r.append(text, at, AnsiString::npos);
  return r;
}

AnsiString TvrSnrForm::ReplaceQuestion(const AnsiString& what, const AnsiString& with, bool all) {
  return AnsiString(all ? "Replace ALL occurences of " : "Replace occurences of ") + kQuestionBreak + "\"" + what +
         "\"" + kQuestionBreak + "with " + kQuestionBreak + "\"" + with + "\"" + kQuestionBreak +
         (all ? "in report ?" : "in selected item(s) ?");
}

// ---- the window --------------------------------------------------------------------

TvrSnrForm::TvrSnrForm(TDesignerWindow* designer)
    : QWidget(designer ? designer->Widget() : nullptr, Qt::Window | Qt::Tool), Designer(designer) {
  setObjectName("SnrForm");
  setWindowTitle(Text(kTextSnrCaption));
  resize(415, 280);
  Label1 = new QLabel(Text(kTextSnrSearch), this);
  Label1->setGeometry(8, 12, 60, 16);
  SearchCombo = new QComboBox(this);
  SearchCombo->setObjectName("SearchCombo");
  SearchCombo->setEditable(true);
  SearchCombo->setInsertPolicy(QComboBox::NoInsert);
  SearchCombo->setGeometry(70, 8, 230, 22);
  Label2 = new QLabel(Text(kTextSnrReplace), this);
  Label2->setGeometry(8, 40, 60, 16);
  ReplaceCombo = new QComboBox(this);
  ReplaceCombo->setObjectName("ReplaceCombo");
  ReplaceCombo->setEditable(true);
  ReplaceCombo->setInsertPolicy(QComboBox::NoInsert);
  ReplaceCombo->setGeometry(70, 36, 230, 22);
  CaseBox = new QCheckBox(Text(kTextSnrIgnoreCase), this);
  CaseBox->setChecked(true);
  CaseBox->setGeometry(8, 64, 98, 18);
  ScriptBox = new QCheckBox(Text(kTextSnrInScript), this);
  ScriptBox->setChecked(false);
  ScriptBox->setGeometry(106, 64, 98, 18);
  MemoBox = new QCheckBox(Text(kTextSnrInMemo), this);
  MemoBox->setChecked(true);
  MemoBox->setGeometry(204, 64, 98, 18);
  auto button = [this](int textId, const char* name, int y) {
    auto* b = new QPushButton(Text(textId), this);
    b->setObjectName(name);
    b->setGeometry(310, y, 97, 22);
    return b;
  };
  SearchBtn = button(kTextSnrSearch, "SearchBtn", 8);
  ReplaceBtn = button(kTextSnrReplace, "ReplaceBtn", 34);
  ReplaceBtn->setEnabled(false);
  StopBtn = button(kTextSnrStop, "StopBtn", 60);
  StopBtn->setEnabled(false);
  ReplAllBtn = button(kTextSnrReplaceAll, "ReplAllBtn", 86);
  CloseBtn = button(kTextSnrClose, "CloseBtn", 112);
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName("ListView1");
  ListView1->setRootIsDecorated(false);
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setHeaderLabels({"Object", "ID", "Memo", "Script"});
  const int widths[4] = {70, 30, 150, 150};
  for (int i = 0; i < 4; ++i) ListView1->setColumnWidth(i, widths[i]);
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  ListView1->setGeometry(kListLeft, kListTop, width() - 2 * kListLeft, height() - kListTop - kListLeft);

  PopupMenu1 = new QMenu(this);
  Search1 = PopupMenu1->addAction(Text(kTextSnrSearch));
  Stop1 = PopupMenu1->addAction(Text(kTextSnrStop));
  Stop1->setEnabled(false);
  PopupMenu1->addSeparator();
  Replace1 = PopupMenu1->addAction(Text(kTextSnrReplace));
  Replace1->setEnabled(false);
  ReplaceAll1 = PopupMenu1->addAction(Text(kTextSnrReplaceAll));
  PopupMenu1->addSeparator();
  ClearResults1 = PopupMenu1->addAction(Text(kTextSnrClearResults));
  ClearResults1->setEnabled(false);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(mapToGlobal(p)); });
  connect(ListView1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(p)); });

  // Handlers run inside the guard of the application's event dispatch.
  connect(SearchBtn, &QPushButton::clicked, this, [this] { SearchBtnClick(); });
  connect(Search1, &QAction::triggered, this, [this] { SearchBtnClick(); });
  connect(ReplaceBtn, &QPushButton::clicked, this, [this] { ReplaceBtnClick(); });
  connect(Replace1, &QAction::triggered, this, [this] { ReplaceBtnClick(); });
  connect(StopBtn, &QPushButton::clicked, this, [this] { StopBtnClick(); });
  connect(Stop1, &QAction::triggered, this, [this] { StopBtnClick(); });
  connect(ReplAllBtn, &QPushButton::clicked, this, [this] { ReplAllBtnClick(); });
  connect(ReplaceAll1, &QAction::triggered, this, [this] { ReplAllBtnClick(); });
  connect(ClearResults1, &QAction::triggered, this, [this] { ClearResults1Click(); });
  connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
  // The clicked signal comes from the user; a setChecked call from code would leave ignoreCase_ as
  // it was.
  connect(CaseBox, &QCheckBox::clicked, this, [this] { CaseBoxClick(); });
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });

  stepTimer_ = new QTimer(this);
  // An interval of 0 fires once the pending events are handled, so the window can repaint and Stop
  // can be pressed between steps.
  stepTimer_->setInterval(0);
  connect(stepTimer_, &QTimer::timeout, this, [this] { ScanStep(); });
}

TvrSnrForm::~TvrSnrForm() {
  // A scan still running ends with the window; no step runs any more.
  stepTimer_->stop();
}

bool TvrSnrForm::Running() const { return stepTimer_->isActive(); }

AnsiString TvrSnrForm::SearchText() const { return FromQString(SearchCombo->currentText()); }
AnsiString TvrSnrForm::ReplacementText() const { return FromQString(ReplaceCombo->currentText()); }

void TvrSnrForm::CaseBoxClick() { ignoreCase_ = CaseBox->isChecked(); }

void TvrSnrForm::AddHistory() {
  for (QComboBox* box : {SearchCombo, ReplaceCombo}) {
    const QString text = box->currentText();
    // Blank texts and those already listed are skipped. The comparison minds case, so "Total" and
    // "total" are both kept, even while the search itself ignores case.
    if (text.trimmed().isEmpty() || box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) continue;
    box->insertItem(0, text);
    box->setCurrentIndex(0);
  }
}

// ---- matching and acting -------------------------------------------------------------

bool TvrSnrForm::Matches(TvrView& v) const {
  // The boxes are read anew for each object, so a text changed during a scan applies to the
  // objects still to come. With neither box ticked, nothing matches.
  const AnsiString what = SearchText();
  if (MemoBox->isChecked() && ContainsText(v.Memo.Text(), what, ignoreCase_)) return true;
  if (ScriptBox->isChecked() && ContainsText(v.Script.Text(), what, ignoreCase_)) return true;
  return false;
}

void TvrSnrForm::Perform(TvrView& v) {
  if (action_ == saAddResult) AddResult(v);
  else ReplaceIn(v);
}

void TvrSnrForm::AddResult(TvrView& v) {
  auto* row = new QTreeWidgetItem(ListView1);
  row->setText(kSnrColumnObject, ToQString(v.Name));
  row->setText(kSnrColumnID, QString::number(v.ObjectID));
  row->setText(kSnrColumnMemo, ToQString(v.Memo.Text()));
  row->setText(kSnrColumnScript, ToQString(v.Script.Text()));
}

// Selects the object just long enough for SelectionChanged to run with it selected; it ends
// unselected, whatever it was before. Modified is only raised here, and the caller reports it once
// its loop is over.
void TvrSnrForm::MarkChanged(TvrView& v) {
  v.SetSelected(true);
  Designer->SelectionChanged();
  v.SetSelected(false);
  Modified = 1;
}

void TvrSnrForm::ReplaceIn(TvrView& v) {
  const AnsiString what = SearchText(), with = ReplacementText();
  // Each ticked text is written back, even when only the other one held the match: ReplaceText
  // then returns it unaltered, and the object still counts as changed.
  if (MemoBox->isChecked()) {
    v.Memo.SetText(ReplaceText(v.Memo.Text(), what, with, ignoreCase_));
    MarkChanged(v);
  }
  if (ScriptBox->isChecked()) {
    v.Script.SetText(ReplaceText(v.Script.Text(), what, with, ignoreCase_));
    MarkChanged(v);
  }
}

TvrView* TvrSnrForm::FindByID(int id) const {
  // Looks on the page that is current now. Without a page, or when no object has the ID, the
  // answer is null and the callers pass over the row.
  TvrPage* page = Designer ? Designer->Page : nullptr;
  if (!page) return nullptr;
  for (int i = 0; i < page->ObjectList.Count(); ++i)
    if (page->ObjectList[i]->ObjectID == id) return page->ObjectList[i];
  return nullptr;
}

// ---- the step loop ---------------------------------------------------------------------

void TvrSnrForm::SetScanning(bool scanning) {
  SearchBtn->setEnabled(!scanning);
  Search1->setEnabled(!scanning);
  StopBtn->setEnabled(scanning);
  Stop1->setEnabled(scanning);
}

void TvrSnrForm::StartScan(TSnrAction action) {
  stepTimer_->stop();  // a scan still running gives way to the new one
  action_ = action;
  // Kept for comparison only; ScanStep reads the objects from the designer's own page, not through
  // this pointer.
  scanPage_ = Designer ? Designer->Page : nullptr;
  scanIndex_ = 0;
  SetScanning(true);
  stepTimer_->start();
}

void TvrSnrForm::ScanStep() {
  // Objects are looked at until one matches; after acting on it the loop
  // gives the event loop its turn. A scan whose page is no longer the
  // designer's current one ends.
  for (;;) {
    TvrPage* page = Designer ? Designer->Page : nullptr;
    // The count is read again each time, since the list can change while the event loop has its
    // turn.
    if (!page || page != scanPage_ || scanIndex_ >= page->ObjectList.Count()) {
      EndScan();
      return;
    }
    // The index moves on before the object is acted on, so a replacement that still contains the
    // search text is not replaced again. With matches at places 2 and 5, one step acts on 2 and
    // leaves the index at 3; the next passes over 3 and 4, acts on 5 and leaves 6.
    TvrView* v = page->ObjectList[scanIndex_++];
    if (v && Matches(*v)) {
      Perform(*v);
      return;
    }
  }
}

// Reached at the end of the page, from Stop and on closing, so that the changes made so far are
// reported through ScanDone in each case.
void TvrSnrForm::EndScan() {
  stepTimer_->stop();
  scanPage_ = nullptr;
  ScanDone();
}

void TvrSnrForm::ScanDone() {
  SetScanning(false);
  const bool rows = ListView1->topLevelItemCount() > 0;
  // The rows decide, not the action: replace-all keeps an earlier search's rows, and these leave
  // the buttons enabled.
  ReplaceBtn->setEnabled(rows);
  Replace1->setEnabled(rows);
  ClearResults1->setEnabled(rows);
  if (Modified) {
    Modified = 0;
    Designer->SetModified(true);
    Designer->RedrawPage();
  }
}

// ---- commands -----------------------------------------------------------------------------

void TvrSnrForm::SearchBtnClick() {
  AddHistory();
  // AddResult only appends, so the old rows must go before the scan starts.
  ListView1->clear();
  StartScan(saAddResult);
}

void TvrSnrForm::ReplAllBtnClick() {
  const AnsiString question = ReplaceQuestion(SearchText(), ReplacementText(), true);
  if (UiService().MessageBox(question, LoadLocaleStr(kTextSnrCaption), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  AddHistory();
  StartScan(saReplace);
}

void TvrSnrForm::ReplaceBtnClick() {
  const QList<QTreeWidgetItem*> chosen = ListView1->selectedItems();
  if (chosen.isEmpty()) {
    UiService().MessageBox("Select item(s) to replace !", LoadLocaleStr(kTextSnrCaption), MB_OK | MB_ICONWARNING);
    return;
  }
  Modified = 0;
  AddHistory();
  const AnsiString question = ReplaceQuestion(SearchText(), ReplacementText(), false);
  bool all = false;
  // In list order, whatever order the rows were chosen in.
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = ListView1->topLevelItem(i);
    if (!row->isSelected()) continue;
    // A row carries the ID and no pointer, so an object deleted since the search is simply not
    // found, instead of being reached through a dangling pointer.
    TvrView* v = FindByID(row->text(kSnrColumnID).toInt());
    if (!v) continue;  // gone since the search
    if (!all) {
      const int answer =
          UiService().MessageBox(question, LoadLocaleStr(kTextSnrCaption), MB_YESNOCANCELALL | MB_ICONQUESTION);
      // Cancel ends the loop but keeps the replacements already made, which are still reported
      // below; No passes over this row alone; All replaces this one and asks no more.
      if (answer == IDCANCEL) break;
      if (answer == IDNO) continue;
      if (answer == IDALL) all = true;
    }
    ReplaceIn(*v);
  }
  if (Modified) {
    Modified = 0;
    Designer->SetModified(true);
    Designer->RedrawPage();
  }
}

void TvrSnrForm::StopBtnClick() {
  // Going through EndScan reports the objects that a stopped replace-all has already changed.
  if (Running()) EndScan();
  SetScanning(false);
}

void TvrSnrForm::ListView1DblClick() {
  QTreeWidgetItem* row = ListView1->currentItem();
  if (!row) return;
  TvrView* v = FindByID(row->text(kSnrColumnID).toInt());
  if (!v) return;
  v->SetSelected(true);
  if (Editor<TvrEditorId::Memo>()) Editor<TvrEditorId::Memo>()(v);
  Designer->RedrawPage();
}

void TvrSnrForm::ClearResults1Click() {
  ListView1->clear();
  ReplaceBtn->setEnabled(false);
  Replace1->setEnabled(false);
  ClearResults1->setEnabled(false);
}

void TvrSnrForm::CloseBtnClick() { close(); }

void TvrSnrForm::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The floor of 0 keeps a very small window from giving a negative size. At 415 by 280 the list
  // gets 415 - 16 = 399 by 280 - 142 - 8 = 130.
  ListView1->setGeometry(kListLeft, kListTop, std::max(0, width() - 2 * kListLeft),
                         std::max(0, height() - kListTop - kListLeft));
}

void TvrSnrForm::closeEvent(QCloseEvent* e) {
  // Emptied before EndScan, so that ScanDone finds no rows and disables the commands that need
  // them.
  ListView1->clear();
  if (Running()) EndScan();
  e->accept();  // hidden, kept for the next showing
}

}  // namespace vr

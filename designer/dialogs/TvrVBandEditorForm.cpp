// The cross band's data-source editor.
#include "designer/dialogs/TvrVBandEditorForm.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "design-widgets/TOkCancelRow.h"
#include "designer/tools/TGlyphListDelegate.h"
#include "designer/dialogs/TvrBandEditorForm.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrBandView.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrPage.h"
#include "platform/rtl/ModalResult.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {
// Edits a cross band's FormatText as one source value per band it meets. ShowEditor splits the
// text into Values with CrossBandValue, one pair for each list row, and joins the pairs again
// after OK. In between, the combo box and the count edit show a single pair, the one at current_:
// ShowChoice loads it and StoreChoice writes it back. StoreChoice therefore has to run before
// current_ moves to another row, and once more before the result is built.
constexpr int kTextCaption = 53485, kTextBands = 53486, kTextSource = 53487, kTextRecordCount = 53488;

// Bands that a cross band meets.
bool MeetsCrossBand(int type) { return type >= btMasterHeader && type != btOverlay && !IsCrossBandType(type); }

// Stores the choice when focus leaves the watched control.
class TLeaveWatcher : public QObject {
 public:
  // The form is the watcher's QObject parent, so Qt deletes the watcher together with the form it
  // points to.
  TLeaveWatcher(TvrVBandEditorForm* form) : QObject(form), form_(form) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::FocusOut) form_->StoreChoice();
    // The event is passed on, so the control still does its own focus handling.
    return QObject::eventFilter(o, e);
  }

 private:
  TvrVBandEditorForm* form_;
};
}  // namespace

AnsiString CrossBandValue(const AnsiString& text, const AnsiString& name) {
  // Matching is done on the upper-cased copy, but the value is cut from text at the same offsets,
  // which keeps its case. This relies on UpperCase not changing the length.
  const AnsiString upper = UpperCase(text), key = UpperCase(name) + "=";
  for (size_t at = upper.find(key); at != AnsiString::npos; at = upper.find(key, at + 1)) {
    // With "MasterData1=5;Data1=3;" and the name Data1, the first hit at 6 follows an "r" and is
    // skipped; the next, at 14, follows a ";" and gives "3".
    if (at != 0 && upper[at - 1] != ';') continue;
    const size_t from = at + key.size();
    // The last item may lack its ";"; the value then runs to the end of the text.
    const size_t end = text.find(';', from);
    return text.substr(from, end == AnsiString::npos ? AnsiString::npos : end - from);
  }
  // Tried only after the search, so "Data1=5" without a ";" still gives "5" for Data1 rather than
  // the whole text.
  if (text.find(';') == AnsiString::npos) return text;
  return "0";
}

TvrVBandEditorForm::TvrVBandEditorForm(QWidget* parent) : TvrObjEditorForm(parent) {
  setObjectName("TvrVBandEditorForm");
  setWindowTitle(ToQString(LoadLocaleStr(kTextCaption)));
  GroupBox1 = new QGroupBox(ToQString(LoadLocaleStr(kTextBands)), this);
  GroupBox1->setObjectName("GroupBox1");
  LB1 = new QListWidget(GroupBox1);
  LB1->setObjectName("LB1");
  (new QVBoxLayout(GroupBox1))->addWidget(LB1);
  GroupBox2 = new QGroupBox(ToQString(LoadLocaleStr(kTextSource)), this);
  GroupBox2->setObjectName("GroupBox2");
  CB1 = new QComboBox(GroupBox2);
  CB1->setObjectName("CB1");
  CB1->setItemDelegate(new TSourceRowDelegate(CB1));
  Label1 = new QLabel(ToQString(LoadLocaleStr(kTextRecordCount)), GroupBox2);
  Label1->setObjectName("Label1");
  Edit1 = new QLineEdit("1", GroupBox2);
  Edit1->setObjectName("Edit1");
  Label1->setBuddy(Edit1);
  auto* count = new QHBoxLayout;
  count->addWidget(Label1);
  count->addWidget(Edit1, 1);
  auto* source = new QVBoxLayout(GroupBox2);
  source->addWidget(CB1);
  source->addLayout(count);
  source->addStretch();
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(GroupBox1, 1);
  boxes->addWidget(GroupBox2, 1);
  LayOutAboveOkCancelRow(*this, {{boxes, 1}}, Button1, Button2, {"Button1", "Button2"});
  resize(420, 240);
  auto* watcher = new TLeaveWatcher(this);
  CB1->installEventFilter(watcher);
  Edit1->installEventFilter(watcher);
  // When the signal arrives current_ still names the row being left, so its choice is stored
  // first; ShowChoice then moves current_ to the new row. In the other order the old controls
  // would overwrite the new band's value.
  connect(LB1, &QListWidget::currentRowChanged, this, [this] {
    StoreChoice();
    ShowChoice();
  });
  connect(CB1, &QComboBox::currentIndexChanged, this, [this] { CB1Click(); });
}

void TvrVBandEditorForm::CB1Click() {
  // The record count has a meaning only for the virtual source; for the others the edit keeps its
  // text but is disabled.
  const bool virtualSource = CB1->currentIndex() == kSourceVirtual;
  Label1->setEnabled(virtualSource);
  Edit1->setEnabled(virtualSource);
}

void TvrVBandEditorForm::StoreChoice() {
  // current_ is -1 until ShowChoice has run for this list, so a focus change before that stores
  // nothing.
  if (current_ < 0 || current_ >= static_cast<int>(Values.size())) return;
  Values[current_].second = SourceValueOf(CB1->currentIndex(), Entries, FromQString(Edit1->text()));
}

void TvrVBandEditorForm::ShowChoice() {
  current_ = LB1->currentRow();
  if (current_ < 0 || current_ >= static_cast<int>(Values.size())) return;
  const AnsiString& value = Values[current_].second;
  // Keeps setCurrentIndex from calling CB1Click through its signal. The explicit call below does
  // it once, also when the index does not change and no signal would come.
  const QSignalBlocker quiet(CB1);
  // For a value that is no count the edit keeps the number it had, which is then offered if the
  // user switches to the virtual source.
  if (IsRecordCount(value)) Edit1->setText(ToQString(value));
  CB1->setCurrentIndex(SourceEntryOf(value, Entries));
  CB1Click();
}

int TvrVBandEditorForm::ShowEditor(TvrView* view) {
  TvrPage* page = Engine().CurPage;
  if (!view || !page) return mrCancel;
  const AnsiString text = view->FormatText;
  Values.clear();
  // The pairs of an earlier run are gone, so no row may count as shown while the new list is
  // built.
  current_ = -1;
  {
    // Clearing the list and setting its row would emit currentRowChanged and run StoreChoice and
    // ShowChoice while Values and Entries are still being filled.
    const QSignalBlocker quiet(LB1);
    LB1->clear();
    TReportObjectList& objects = page->ObjectList;
    for (int i = 0; i < objects.Count(); ++i) {
      auto* band = dynamic_cast<TvrBandView*>(objects[i]);
      if (!band || !MeetsCrossBand(band->GetBandType())) continue;
      AddListItem(LB1, band->Name + ": " + EngineGlobals().BandNames[static_cast<size_t>(band->GetBandType())]);
      // Added in step with the list item above, so a row of LB1 is also the index into Values.
      Values.emplace_back(band->Name, CrossBandValue(text, band->Name));
    }
    if (Values.empty()) return mrCancel;
    Entries = BandSourceEntries();
    {
      const QSignalBlocker quietSources(CB1);
      CB1->clear();
      for (int i = 0; i < Entries.Count(); ++i) CB1->addItem(ToQString(Entries[i]));
    }
    LB1->setCurrentRow(0);
  }
  // The row was set with signals blocked, so the first band has to be shown by hand; this also
  // takes current_ from -1 to 0.
  ShowChoice();
  if (exec() != QDialog::Accepted) return mrCancel;
  // A row change stores only the band being left; the band shown at OK is stored here.
  StoreChoice();
  // Called while the view still has its old FormatText.
  BandBeforeChange();
  AnsiString result;
  // Each item ends in ";", the last too: a single band gives "Data1=3;", which CrossBandValue
  // reads as a list and not as one value for all bands. Items for bands that are not in the list
  // drop out.
  for (const auto& [name, value] : Values) result += name + "=" + value + ";";
  view->FormatText = result;
  return mrOk;
}

}  // namespace vr

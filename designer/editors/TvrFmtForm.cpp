// TvrFmtForm: the display format editor.
#include "designer/editors/TvrFmtForm.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/CaptionTexts.h"
#include "engine/TOstraLocalize.h"
#include "engine/ValueFormatting.h"
#include "platform/ui/ControlHelpers.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Text ids of the form.
constexpr int kCaption = 53420, kDecimals = 53422, kSeparator = 53423, kUserFormat = 53424;
// The categories' names: five texts from here.
constexpr int kCategoryTexts = 55130;
// A row of CatLB is the category number itself, so the rows 0 to 4 show the texts 55130 to 55134.
constexpr int kCategoryCount = 5;
// The types of category c: the texts kTypeTexts + 5c .. + 4 that exist.
constexpr int kTypeTexts = 55150;
// Also the step between the text blocks of two categories, used by FillTypes.
constexpr int kTypesPerCategory = 5;
// The two number types that spell the value out in Chinese.
constexpr int kChineseDigitsText = 55491, kMoneyText = 55492;
// Goes into the code when the separator edit is empty.
constexpr char kDefaultSeparator = ',';

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

}  // namespace

// The caller sets FormatCode and FormatText before running the dialog. Showing it makes
// FormActivate spread them over the lists and edits, the click handlers keep the controls in step,
// and done puts the result back into the same two fields.
TvrFmtForm::TvrFmtForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrFmtForm");
  setWindowTitle(Text(kCaption));
  CatLB = new QListWidget(this);
  CatLB->setObjectName("CatLB");
  TypeLB = new QListWidget(this);
  TypeLB->setObjectName("TypeLB");
  Label1 = new QLabel(Text(kDecimals), this);
  DecEdit = new QLineEdit(this);
  DecEdit->setObjectName("DecEdit");
  Label2 = new QLabel(Text(kSeparator), this);
  SplEdit = new QLineEdit(this);
  SplEdit->setObjectName("SplEdit");
  SplEdit->setMaxLength(1);
  // The form filters this edit's events itself; see eventFilter.
  SplEdit->installEventFilter(this);
  Label3 = new QLabel(Text(kUserFormat), this);
  FormatEdit = new QLineEdit(this);
  FormatEdit->setObjectName("FormatEdit");
  Button1 = new QPushButton(Text(kTextOk), this);
  Button1->setDefault(true);
  Button2 = new QPushButton(Text(kTextCancel), this);
  CatLB->setFixedWidth(110);
  CatLB->setMinimumHeight(130);
  TypeLB->setMinimumWidth(170);

  Label1->setBuddy(DecEdit);
  Label2->setBuddy(SplEdit);
  Label3->setBuddy(FormatEdit);
  auto* lists = new QHBoxLayout;
  lists->addWidget(CatLB);
  lists->addWidget(TypeLB, 1);
  auto* edits = new QGridLayout;
  edits->addWidget(Label1, 0, 0);
  edits->addWidget(DecEdit, 0, 1);
  edits->addWidget(Label2, 1, 0);
  edits->addWidget(SplEdit, 1, 1);
  edits->addWidget(Label3, 2, 0);
  edits->addWidget(FormatEdit, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto* main = new QVBoxLayout(this);
  main->addLayout(lists, 1);
  main->addLayout(edits);
  main->addLayout(buttons);

  // itemClicked comes from the user and not from setCurrentRow, so FormActivate can select rows
  // without CatLBClick resetting the type to the first one.
  connect(CatLB, &QListWidget::itemClicked, this, [this] { CatLBClick(); });
  connect(TypeLB, &QListWidget::itemClicked, this, [this] { TypeLBClick(); });
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TvrFmtForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// The order matters: the category row decides which types are filled in, the type row can be
// checked only against the filled list, and UpdateControls reads both rows.
void TvrFmtForm::FormActivate() {
  CatLB->clear();
  for (int c = 0; c < kCategoryCount; ++c) CatLB->addItem(Text(kCategoryTexts + c));
  const int category = FormatCategory(FormatCode);
  // A category outside the five known ones leaves no row selected, and FillTypes then leaves the
  // type list empty.
  CatLB->setCurrentRow(category < kCategoryCount ? category : -1);
  FillTypes(CatLB->currentRow());
  const int type = FormatIndex(FormatCode);
  // An index beyond the listed types selects nothing rather than a wrong type.
  TypeLB->setCurrentRow(type < TypeLB->count() ? type : -1);
  UpdateControls();
}

void TvrFmtForm::FillTypes(int category) {
  TypeLB->clear();
  if (category < 0) return;
  for (int i = 0; i < kTypesPerCategory; ++i) {
    // For category 1 the ids run from 55150 + 5 * 1 + 0 = 55155 to 55159.
    const AnsiString t = LoadLocaleStr(kTypeTexts + kTypesPerCategory * category + i);
    // Empty texts get no row. The row is later used as the type index, so the two agree only while
    // a category's missing texts come after its existing ones.
    if (!t.empty()) TypeLB->addItem(ToQString(t));
  }
  // These two texts lie outside the numbered blocks; they are appended, so their type indexes
  // follow those of the number texts above.
  if (category == kFormatCategoryNumber) {
    TypeLB->addItem(Text(kChineseDigitsText));
    TypeLB->addItem(Text(kMoneyText));
  }
}

void TvrFmtForm::CatLBClick() {
  FillTypes(CatLB->currentRow());
  // The former type row belonged to another category, so the selection starts again at the first
  // type.
  TypeLB->setCurrentRow(TypeLB->count() > 0 ? 0 : -1);
  UpdateControls();
}

// Enables and fills the edits to suit the selected rows. The contents come from FormatCode and
// FormatText, not from what the edits held before.
void TvrFmtForm::UpdateControls() {
  const bool number = CatLB->currentRow() == kFormatCategoryNumber;
  EnableControls({Label1, DecEdit, Label2, SplEdit}, number);
  if (number) {
    DecEdit->setText(QString::number(FormatDecimals(FormatCode)));
    const char sep = FormatSeparator(FormatCode);
    // A zero separator is shown as an empty edit, since it is no printable character.
    SplEdit->setText(sep ? ToQString(AnsiString(1, sep)) : QString());
  } else {
    DecEdit->clear();
    SplEdit->clear();
  }
  // Compares the type row alone, whatever the category; with no type selected the row is -1 and
  // the format edit is off.
  const bool custom = TypeLB->currentRow() == kFormatIndexCustom;
  EnableControls({Label3, FormatEdit}, custom);
  if (custom)
    FormatEdit->setText(ToQString(FormatText));
  else
    FormatEdit->clear();
}

int32_t TvrFmtForm::ComposedCode() const {
  // With no row selected currentRow is -1; category and type then both count as 0, so the code
  // never gets a negative part from them.
  const int category = std::max(CatLB->currentRow(), 0);
  const int type = std::max(TypeLB->currentRow(), 0);
  int decimals = 0;
  // Empty or non-numeric input counts as 0 decimals. This is also the way for the categories other
  // than number, whose edit UpdateControls has cleared.
  if (!TryStrToInt(FromQString(DecEdit->text().trimmed()), decimals)) decimals = 0;
  const AnsiString sep = FromQString(SplEdit->text());
  // The mask keeps the decimals within one byte of the code: 2 stays 2, while 258 becomes 2 and -1
  // becomes 255.
  return MakeFormatCode(category, type, decimals & 0xFF, sep.empty() ? kDefaultSeparator : sep[0]);
}

void TvrFmtForm::done(int result) {
  if (result == QDialog::Accepted) {
    // Composed before QDialog::done, so the fields are up to date when exec returns. Cancel leaves
    // both as the caller set them.
    FormatCode = ComposedCode();
    // The edit is enabled only for the custom type. For the others it was cleared, and reading it
    // would wipe the FormatText that the caller passed in.
    if (FormatEdit->isEnabled()) FormatText = FromQString(FormatEdit->text());
  }
  QDialog::done(result);
}

bool TvrFmtForm::eventFilter(QObject* watched, QEvent* event) {
  // Entering the separator's edit selects its text.
  if (watched == SplEdit && event->type() == QEvent::FocusIn) QTimer::singleShot(0, SplEdit, &QLineEdit::selectAll);
  // The focus event still goes on to the edit. Selecting is put off to the event loop by the zero
  // timer, because the edit's own handling of the focus or the mouse press could undo a selection
  // made right here.
  return QDialog::eventFilter(watched, event);
}

// Works on copies in the form and writes both references only after OK, so on false the caller's
// code and text are unchanged.
bool EditFormatCode(int32_t& formatCode, AnsiString& formatText, QWidget* parent) {
  TvrFmtForm form(parent);
  form.FormatCode = formatCode;
  form.FormatText = formatText;
  if (form.exec() != QDialog::Accepted) return false;
  formatCode = form.FormatCode;
  formatText = form.FormatText;
  return true;
}

}  // namespace vr

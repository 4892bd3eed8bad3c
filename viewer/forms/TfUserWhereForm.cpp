// The viewer's data filter dialog.
#include "viewer/forms/TfUserWhereForm.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/TOstraLocalize.h"
#include "engine/TOstraUserControlClass.h"
#include "output/forms/TvrComboEdit.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

QString T(int id) { return ToQString(LoadLocaleStr(id)); }

// Builds one titled box with a label and an edit, and hands both back through the reference
// parameters so that the constructor can fill its members. Qt's parent links own all three
// widgets.
QGroupBox* Group(QWidget* parent, int title, QLabel*& label, int labelText, TvrComboEdit*& edit) {
  auto* box = new QGroupBox(T(title), parent);
  label = new QLabel(T(labelText), box);
  edit = new TvrComboEdit(box);
  // The text can't be typed, so it changes only when the dialog sets it from a choice list.
  edit->setReadOnly(true);
  auto* row = new QHBoxLayout(box);
  row->addWidget(label);
  row->addWidget(edit, 1);
  return box;
}

// Whether the user control the query-condition control names allows
// sorting (or conditions).
bool UserAllows(TOstraSimpleWhereClass& where, bool sort) {
  // The cast gives null when the view is missing or of another class, and the answer is then no,
  // which leaves the edit's button disabled.
  auto* user = dynamic_cast<TOstraUserControlClass*>(where.GetUserControlView());
  return user && (sort ? user->UserCanOrderBy : user->UserCanWhere);
}

}  // namespace

TfUserWhereForm::TfUserWhereForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(T(kUserWhereCaption));
  Label3 = new QLabel(T(kUserWhereSourceLabel), this);
  ComboBox1 = new QComboBox(this);
  GroupBox1 = Group(this, kUserWhereSortGroup, Label1, kUserWhereSortLabel, vrComboEdit1);
  GroupBox2 = Group(this, kUserWhereConditionGroup, Label2, kUserWhereConditionLabel, vrComboEdit2);
  Panel1 = new QFrame(this);
  Button1 = new QPushButton(T(kUserWhereOk), Panel1);
  Button2 = new QPushButton(T(kUserWhereCancel), Panel1);
  BitBtn1 = new QPushButton(T(kUserWhereClear), Panel1);
  Button1->setDefault(true);
  auto* buttons = new QHBoxLayout(Panel1);
  buttons->addWidget(BitBtn1);
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto* source = new QHBoxLayout;
  source->addWidget(Label3);
  source->addWidget(ComboBox1, 1);
  auto* all = new QVBoxLayout(this);
  all->addLayout(source);
  all->addWidget(GroupBox1);
  all->addWidget(GroupBox2);
  all->addWidget(Panel1);
  resize(380, 230);
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  // The lists are members passed by reference at click time, so the menu offers the entries of the
  // control shown then, not those at construction.
  vrComboEdit1->OnButtonClick = [this](TvrComboEdit* e) { PickFrom(e, sortItems_, true); };
  vrComboEdit2->OnButtonClick = [this](TvrComboEdit* e) { PickFrom(e, conditionItems_, false); };
}

// Keeps the bare pointers without taking ownership, so the objects must outlive their use by this
// dialog.
void TfUserWhereForm::SetControls(const std::vector<TOstraSimpleWhereClass*>& controls) {
  controls_ = controls;
  // Adding the first item to an empty combo box already changes its index. With signals blocked,
  // the refresh runs once, through the direct call at the end, when the list is complete.
  const QSignalBlocker quiet(ComboBox1);
  ComboBox1->clear();
  for (TOstraSimpleWhereClass* c : controls_) ComboBox1->addItem(ToQString(c->WhereCaption));
  if (!controls_.empty()) ComboBox1->setCurrentIndex(0);
  ComboBox1Change();
}

void TfUserWhereForm::ComboBox1Change() {
  const int i = ComboBox1->currentIndex();
  if (i < 0 || i >= static_cast<int>(controls_.size())) return;
  current_ = controls_[static_cast<size_t>(i)];
  // The extra first entry shifts the captions by one: with sorts "by date" and "by amount" the
  // list has three items, and SelectedSort 2 means OrderBys[1]. Code that reads the selected
  // numbers must subtract one.
  sortItems_.assign(1, QString(kNoneChoice));
  for (const TOstraOrderBy& o : current_->OrderBys) sortItems_.push_back(ToQString(o.Caption));
  conditionItems_.assign(1, QString(kNoneChoice));
  for (const TOstraWhere& w : current_->Wheres) conditionItems_.push_back(ToQString(w.Caption));
  // An index outside the list shows an empty text and leaves the stored selection as it is.
  auto show = [](TvrComboEdit* e, const std::vector<QString>& items, int index) {
    e->setText(index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<size_t>(index)] : QString());
  };
  show(vrComboEdit1, sortItems_, current_->SelectedSort);
  show(vrComboEdit2, conditionItems_, current_->SelectedCondition);
  vrComboEdit1->SetButtonEnabled(UserAllows(*current_, true));
  vrComboEdit2->SetButtonEnabled(UserAllows(*current_, false));
}

// Writes the choice into the control object at once, not on OK; an index outside the list is
// ignored.
void TfUserWhereForm::vrComboEdit1Choose(int index) {
  if (!current_ || index < 0 || index >= static_cast<int>(sortItems_.size())) return;
  current_->SelectedSort = index;
  vrComboEdit1->setText(sortItems_[static_cast<size_t>(index)]);
}

void TfUserWhereForm::vrComboEdit2Choose(int index) {
  if (!current_ || index < 0 || index >= static_cast<int>(conditionItems_.size())) return;
  current_->SelectedCondition = index;
  vrComboEdit2->setText(conditionItems_[static_cast<size_t>(index)]);
}

void TfUserWhereForm::BitBtn1Click() {
  // Works on the objects directly, because those not shown have no edits to go through.
  for (TOstraSimpleWhereClass* c : controls_) {
    c->SelectedSort = 0;
    c->SelectedCondition = 0;
  }
  vrComboEdit1->setText(kNoneChoice);
  vrComboEdit2->setText(kNoneChoice);
}

void TfUserWhereForm::PickFrom(TvrComboEdit* edit, const std::vector<QString>& items, bool sort) {
  QMenu menu(this);
  for (size_t k = 0; k < items.size(); ++k) {
    QAction* a = menu.addAction(items[k]);
    // The position travels with the action, so entries with equal captions stay distinct.
    a->setData(static_cast<int>(k));
  }
  // The menu opens at the edit's lower left corner, and exec returns null when it is dismissed,
  // which keeps the old choice.
  if (QAction* chosen = menu.exec(edit->mapToGlobal(QPoint(0, edit->height())))) {
    if (sort)
      vrComboEdit1Choose(chosen->data().toInt());
    else
      vrComboEdit2Choose(chosen->data().toInt());
  }
}

}  // namespace vr

// TvrRestrictionsForm: the objects' restrictions dialog.
#include "designer/dialogs/TvrRestrictionsForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "design-widgets/TOkCancelRow.h"
#include "designer/window/TDesignerWindow.h"
#include "designer/page/TvrDesigner.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrPage.h"
#include "engine/TvrView.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Text ids of the form: the caption, then one per bit from kFirstBitText.
constexpr int kCaption = 53260, kFirstBitText = 53261;

}  // namespace

TvrRestrictionsForm::TvrRestrictionsForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrRestrictionsForm");
  setWindowTitle(ToQString(LoadLocaleStr(kCaption)));
  GroupBox1 = new QGroupBox(this);
  auto* group = new QVBoxLayout(GroupBox1);
  // Addresses of the members, so that the loop can fill them. The order is the bit order: box i
  // stands for bit i and takes text kFirstBitText + i, from 53261 for CB1 to 53267 for CB7.
  QCheckBox** boxes[7] = {&CB1, &CB2, &Cb3, &CB4, &CB5, &CB6, &CB7};
  for (int i = 0; i < 7; ++i) {
    *boxes[i] = new QCheckBox(ToQString(LoadLocaleStr(kFirstBitText + i)), GroupBox1);
    group->addWidget(*boxes[i]);
  }
  LayOutAboveOkCancelRow(*this, {GroupBox1}, Button1, Button2);
}

// Box i shows bit i: 5, bits 0 and 2, checks CB1 and Cb3 and clears the rest. Bits from 7 up are
// ignored.
void TvrRestrictionsForm::SetRestrictions(uint16_t word) {
  const QCheckBox* const boxes[7] = {CB1, CB2, Cb3, CB4, CB5, CB6, CB7};
  for (int i = 0; i < 7; ++i) const_cast<QCheckBox*>(boxes[i])->setChecked(word & (1u << i));
}

// The inverse of SetRestrictions over the same order; bits 7 to 15 come back as 0.
uint16_t TvrRestrictionsForm::Restrictions() const {
  const QCheckBox* const boxes[7] = {CB1, CB2, Cb3, CB4, CB5, CB6, CB7};
  uint16_t word = 0;
  for (int i = 0; i < 7; ++i)
    if (boxes[i]->isChecked()) word |= static_cast<uint16_t>(1u << i);
  return word;
}

// The view, given or found, only supplies the boxes' starting state; the result goes to the
// selected objects of the page.
bool ShowRestrictions(TDesignerWindow& designer, TvrView* view) {
  if (!designer.Page) return false;
  if (!view) {
    // The designer's current object: the topmost selected one.
    const int top = TopSelectedIndex(designer.Page->Objects());
    if (top >= 0) view = designer.Page->Objects()[top];
  }
  if (!view) return false;
  TvrRestrictionsForm form(designer.Widget());
  form.SetRestrictions(view->Restrictions);
  if (form.exec() != QDialog::Accepted) return false;
  const uint16_t word = form.Restrictions() & kRestrictionBits;
  // Called only after OK and before the first object is altered, with AfterChange closing the
  // pair, so Cancel starts no change.
  designer.BeforeChange();
  for (int i = 0; i < designer.Page->Objects().Count(); ++i) {
    TvrView* v = designer.Page->Objects()[i];
    // The word replaces the old one whole, so selected objects that differed before end up alike.
    // Null entries are skipped.
    if (v && v->Selected) v->Restrictions = word;
  }
  designer.AfterChange();
  return true;
}

}  // namespace vr

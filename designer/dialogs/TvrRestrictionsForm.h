// TvrRestrictionsForm: the restrictions of report objects, one check box
// per bit of an object's Restrictions word:
//
//   CB1 1 no memo edit    CB2 2 no script edit   Cb3 4 no contents edit
//   CB4 8 no modify       CB5 16 no resize       CB6 32 no move
//   CB7 64 no delete
//
// ShowRestrictions fills it from the given object (or the designer's
// current one) and, after OK, records the undo step and sets the word of
// every selected object on the current page to the seven bits; higher bits
// are cleared.
#pragma once

#include <QDialog>
#include <cstdint>

#include "platform/ui/QtForward.h"

namespace vr {

class TDesignerWindow;
class TvrView;

// The bits the dialog edits.
inline constexpr uint16_t kRestrictionBits = 0x7F;

class TvrRestrictionsForm : public QDialog {
 public:
  explicit TvrRestrictionsForm(QWidget* parent = nullptr);

  QGroupBox* GroupBox1;
  QCheckBox *CB1, *CB2, *Cb3, *CB4, *CB5, *CB6, *CB7;
  QPushButton *Button1, *Button2;

  void SetRestrictions(uint16_t word);
  uint16_t Restrictions() const;
};

// The restrictions command; true when the objects were changed.
bool ShowRestrictions(TDesignerWindow& designer, TvrView* view = nullptr);

}  // namespace vr

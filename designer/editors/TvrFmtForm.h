// TvrFmtForm: the display format editor of text objects. It edits the pair
// a text object carries, FormatCode and FormatText (engine/ValueFormatting.h
// spells out the word's bits): the category in CatLB, the type within it in
// TypeLB, and for numbers the decimals (DecEdit) and the decimal separator
// (SplEdit); the user format text only for type 4 ("自定义").
//
// The caller sets FormatCode and FormatText, runs the form and, on OK,
// reads both back. OK packs the word from the controls; a decimals text
// that is not a number counts as 0, an empty separator as ",". FormatText
// changes only when its edit was enabled.
#pragma once

#include <QDialog>
#include <cstdint>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrFmtForm : public QDialog {
 public:
  explicit TvrFmtForm(QWidget* parent = nullptr);

  int32_t FormatCode = 0;
  AnsiString FormatText;

  QListWidget* CatLB;
  QListWidget* TypeLB;
  QLabel* Label1;       // decimals
  QLineEdit* DecEdit;
  QLabel* Label2;       // separator
  QLineEdit* SplEdit;
  QLabel* Label3;       // user format
  QLineEdit* FormatEdit;
  QPushButton* Button1;  // OK
  QPushButton* Button2;  // Cancel

  // Fills the lists from FormatCode and sets the controls (also run when
  // the form is shown).
  void FormActivate();
  void CatLBClick();
  void TypeLBClick() { UpdateControls(); }
  void UpdateControls();
  // The format word the controls stand for.
  int32_t ComposedCode() const;
  // OK packs the controls into FormatCode and FormatText.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillTypes(int category);
};

// Runs the editor on a format pair; true and the new pair on OK.
bool EditFormatCode(int32_t& formatCode, AnsiString& formatText, QWidget* parent = nullptr);

}  // namespace vr

// TvrTXTExportForm: the options dialog of the text export. Its members are
// the dialog's controls by their component names; FillFrom and TakeInto
// carry the filter's options in and out.
#pragma once

#include <QDialog>
#include <initializer_list>

#include "platform/ui/QtForward.h"

namespace vr {

class TvrTextExport;

// What the text-like export dialogs (text, CSV, RTF) share: the scale edits
// under their caption and the OK/Cancel row. A dialog makes its check boxes,
// then the scale edits (MakeScales), then what it adds to their grid, and
// last lays itself out (LayOut), which makes the OK/Cancel row: the focus
// goes in that order. OK closes it only when both scales read.
class TScaledExportForm : public QDialog {
 public:
  QLabel* Label1;  // the scales' caption
  QLabel* Label2;  // "X"
  QLabel* Label3;  // "Y"
  QLineEdit* E1;   // ScaleX
  QLineEdit* E2;   // ScaleY
  QPushButton* Button1;  // OK
  QPushButton* Button2;  // Cancel

 protected:
  TScaledExportForm(QWidget* parent, const char* objectName, int captionId);
  // The scale edits, in the first two rows of the grid answered.
  QGridLayout* MakeScales();
  void LayOut(std::initializer_list<QCheckBox*> checks, QGridLayout* edits);
  void FillScales(double x, double y);
  // A scale that is not a number keeps the filter's.
  void TakeScales(double& x, double& y) const;
};

class TvrTXTExportForm : public TScaledExportForm {
 public:
  explicit TvrTXTExportForm(QWidget* parent = nullptr);

  QCheckBox* CB1;  // KillEmptyLines
  QCheckBox* CB2;  // ConvertToOEM
  QCheckBox* CB3;  // ExportFrames
  QCheckBox* CB4;  // UsePseudographic, enabled while CB3 is checked
  QCheckBox* CB5;  // PageBreaks

  void FillFrom(const TvrTextExport& filter);
  void TakeInto(TvrTextExport& filter) const;
};

// A scale typed into an edit: either separator; not a number gives
// `previous` (what the filter had).
double ScaleFromText(const QString& text, double previous);
// Whether both scale edits hold numbers. If one does not, the user is told,
// it takes the focus and the answer is false: OK then leaves the dialog
// open, so the user can mend the number.
bool ScalesRead(QLineEdit* x, QLineEdit* y);

// Runs the dialog over a filter; the options are taken back whatever button
// closes it. 1 on OK, 2 on Cancel.
int ShowTXTExportDialog(TvrTextExport& filter);

}  // namespace vr

// TvrTXTExportForm: the options dialog of the text export. Its members are
// the dialog's controls by their component names; FillFrom and TakeInto
// carry the filter's options in and out.
#pragma once

#include <QDialog>
#include <initializer_list>

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vr {

class TvrTextExport;

class TvrTXTExportForm : public QDialog {
 public:
  explicit TvrTXTExportForm(QWidget* parent = nullptr);

  QCheckBox* CB1;  // KillEmptyLines
  QCheckBox* CB2;  // ConvertToOEM
  QCheckBox* CB3;  // ExportFrames
  QCheckBox* CB4;  // UsePseudographic, enabled while CB3 is checked
  QCheckBox* CB5;  // PageBreaks
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLineEdit* E1;  // ScaleX
  QLineEdit* E2;  // ScaleY
  QPushButton* Button1;
  QPushButton* Button2;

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
// The scale edits of the text-like export dialogs: the scale caption over
// "X" with its edit and "Y" with its edit, made in that order (the order
// the focus goes) and laid out in the first two rows of the grid answered.
QGridLayout* MakeScaleEdits(QDialog& dialog, QLabel*& caption, QLabel*& xLabel, QLabel*& yLabel, QLineEdit*& x,
                            QLineEdit*& y);
// Lays such a dialog out at a fixed size: its check boxes, the grid of
// edits, then the OK/Cancel row; OK closes it only when both scales read.
void LayOutScaledDialog(QDialog& dialog, std::initializer_list<QCheckBox*> checks, QGridLayout* edits,
                        QHBoxLayout* buttons, QPushButton* ok, QLineEdit* x, QLineEdit* y);

// Runs the dialog over a filter; the options are taken back whatever button
// closes it. 1 on OK, 2 on Cancel.
int ShowTXTExportDialog(TvrTextExport& filter);

}  // namespace vr

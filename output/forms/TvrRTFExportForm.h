// TvrRTFExportForm: the options dialog of the RTF export, its members named
// after the dialog's components.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vr {

class TvrRTFExport;

class TvrRTFExportForm : public QDialog {
 public:
  explicit TvrRTFExportForm(QWidget* parent = nullptr);

  QCheckBox* CB1;  // KillEmptyLines
  QCheckBox* CB2;  // ExportBitmaps
  QCheckBox* CB3;  // ConvertToTable
  QCheckBox* CB5;  // PageBreaks
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLineEdit* E1;  // ScaleX
  QLineEdit* E2;  // ScaleY
  QPushButton* Button1;
  QPushButton* Button2;

  void FillFrom(const TvrRTFExport& filter);
  void TakeInto(TvrRTFExport& filter) const;
};

// Runs the dialog over a filter, as the text export's dialog does.
int ShowRTFExportForm(TvrRTFExport& filter);

}  // namespace vr

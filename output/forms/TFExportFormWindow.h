// The export dialog: which registered export filter, and which file. The
// engine reaches it through its TFExportForm contract (TQtExportForm); the
// window itself (TFExportFormWindow) keeps the members and handlers its
// callers and tests use by name.
#pragma once

#include <QDialog>

#include "engine/TvrPreview.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrSpeedButton;

// The name the dialog completes from what the edit holds: the folder part
// (up to and including the last '/' or '\') kept, an empty file part
// replaced by `defaultName`, and the file's extension replaced by the
// mask's from its first "." on ("*.pdf" gives ".pdf"), or appended when it
// has none. An empty edit stays empty.
AnsiString AdjustExportFileName(const AnsiString& edit, const AnsiString& mask, const AnsiString& defaultName);

class TFExportFormWindow : public QDialog {
 public:
  explicit TFExportFormWindow(QWidget* parent = nullptr);

  QWidget* Panel1;
  QLabel* Label1;
  QLineEdit* Edit1;
  TvrSpeedButton* SpeedButton1;
  QGroupBox* GroupBox1;
  QTreeWidget* ListView1;  // column 0 the description, column 1 the file mask
  QFrame* Bevel1;
  QPushButton* BitBtn1;  // OK
  QPushButton* BitBtn2;  // Cancel
  // Used when the edit names a folder only.
  AnsiString DefaultFileName;

  // One row per filter, in the order added.
  void AddFilter(const AnsiString& description, const AnsiString& mask);
  // The chosen row's index, or -1 when the dialog did not end with OK.
  int Execute();
  void AdjustFileName();

  void ListView1Change();
  void ListView1Click();
  void ListView1DblClick();
  void SpeedButton1Click();
  void BitBtn1Click();

 private:
  int SelectedRow() const;
  void UpdateOkButton();
};

// The engine's export dialog over the filters registered with the engine.
// The proposed file name fills the edit; the report's name is the default
// file name (the proposed name's when the report has none).
class TQtExportForm : public TFExportForm {
 public:
  bool Execute(TvrReport* report, TvrExportFilter*& filter, AnsiString& fileName) override;
};

}  // namespace vr

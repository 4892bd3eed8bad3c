// TOstraGrideForm: the grid-table object's editor. It shows the object's
// grid in its grid control and offers the grid's commands (merge, split,
// insert and delete rows and columns, the cell kind, clearing the band
// types) on the control's context menu. The object is edited in place; on
// Cancel it is restored from the record it had when the editor opened.
#pragma once

#include <QDialog>

#include <functional>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TOstraGrideView;
class TRMGridExControl;
class TFGridInstForm;
class TRMGridEx;

class TOstraGrideForm : public QDialog {
 public:
  explicit TOstraGrideForm(TOstraGrideView& view, QWidget* parent = nullptr);
  ~TOstraGrideForm() override;

  TOstraGrideView& View;
  TRMGridExControl* Grid;
  QMenu* PopupMenu;
  QPushButton* bOk;
  QPushButton* bCancel;

  // Asks for rows or columns to insert and inserts them.
  void InsertCommand();
  // Runs the insert dialog; true for OK. The dialog's own modal run unless a
  // caller puts another in place.
  std::function<bool(TFGridInstForm&)> RunInsertDialog;

  // Puts the object back as it was when the editor opened.
  void Restore();

 private:
  std::string saved_;  // the object's record at opening
  // The grid's events as the designer set them; the editor's own control
  // has them while it is open.
  std::function<void()> savedRepaint_;
  std::function<void(TRMGridEx&)> savedClick_, savedDblClick_, savedRowHeaderDblClick_;
};

// Runs the editor modally; the object keeps the edits only on OK.
void ShowGridTableEditor(TOstraGrideView& view);

}  // namespace vr

// TInsFieldsForm: the field list window beside the designer. The report's
// data sets above, the fields of the chosen one below; a field dragged from
// it and dropped on a page becomes a text object showing the field (the
// page reads DragText, or the drag's data, FieldDragData.h).
//
// A frameless tool window owned by the designer window (TvrToolWindow), so
// it stays above the designer; a double click on its caption strip rolls it
// up to the strip or restores it; its close button destroys it (the
// designer holds it through a QPointer, which is cleared with it). Its
// placement and the data-set list's height ("SplitterPos") persist in the
// registry under Form\InsFieldsForm; the data set chosen last persists for
// the process, so a new window reopens on it.
#pragma once

#include <functional>

#include "designer/host/DesignerTexts.h"
#include "designer/tools/TvrToolWindow.h"
#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

inline constexpr const char* kSplitterPosValue = "SplitterPos";
inline constexpr int kDefaultSplitterPos = 120;
inline constexpr int kDefaultFieldListHeight = 300;  // unrolled height when the saved one was below 30
inline constexpr int kFieldListRolledBelow = 31;     // a window lower than this is rolled up

class TInsFieldsForm : public TvrToolWindow {
 public:
  explicit TInsFieldsForm(QWidget* designer);
  ~TInsFieldsForm() override;

  QListWidget* DatasetsLB = nullptr;
  QWidget* Splitter = nullptr;
  QListWidget* FieldsLB = nullptr;
  std::function<void(TInsFieldsForm* sender)> OnHeightChanged;
  bool Dragging = false;
  int DragStartY = 0;
  AnsiString DragText;  // DataSet."Field" of the field being dragged
  int SavedHeight = 0;

  // The data set chosen last in any field list window of the process.
  static AnsiString& LastDataSet();

  void Unfold();
  void RefreshLists();
  // Choosing a data set: its fields, without opening it.
  void DatasetChosen();
  // The start of a drag in the field list: notes the data set and the
  // field reference.
  void FieldsStartDrag();
  void CaptionDblClick() override;
  // The close button: the window goes.
  void CaptionClose() override;
  bool RolledUp() const { return height() < kFieldListRolledBelow; }
  // The splitter's mouse, in the window's coordinates.
  void SplitterMouseDown(int y);
  void SplitterMouseMove(int y);
  void SplitterMouseUp() { Dragging = false; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void ClientResized() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillLists();
  // The window's placement and the splitter's position, for the next window.
  void SavePlacement();
  int datasetsHeight_ = kDefaultSplitterPos;
};

}  // namespace vr

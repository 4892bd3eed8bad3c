// TvrDock: a strip along one edge of a form that holds tool bars in rows of
// RowSize pixels. After every docking change (and after loading) the dock
// closes its empty rows and takes the thickness its rows need
// (AdjustBounds); a dock without tool bars is one pixel thick. A dock keeps
// to its edge of the form: top and bottom docks span the form's width, left
// and right docks the height between them (AlignDocks).
#pragma once

#include <QWidget>

#include "engine/TvrHostControl.h"  // TvrAlign

namespace vr {

// The thickness of one row of tool bars a new dock starts with.
constexpr int kDefaultDockRowSize = 26;

class TvrDock : public QWidget {
 public:
  explicit TvrDock(QWidget* owner = nullptr, TvrAlign align = TvrAlign::Top);

  TvrAlign Align() const { return align_; }
  void SetAlign(TvrAlign value);
  int RowSize = kDefaultDockRowSize;
  // Top and bottom docks hold horizontal tool bars.
  bool Horizontal() const { return align_ == TvrAlign::Top || align_ == TvrAlign::Bottom; }

  // Closes the rows no visible tool bar stands in, moves the rows beyond
  // them toward the edge and sizes the dock to its rows.
  void AdjustBounds();
  void Loaded() { AdjustBounds(); }

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  TvrAlign align_;
};

// Places the docks of `form` along its edges: top docks stacked from the top
// and bottom docks from the bottom, both across the whole width; left and
// right docks in the height that remains.
void AlignDocks(QWidget* form);

}  // namespace vr

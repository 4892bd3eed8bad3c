// TfViewData: the window that shows a data source's rows ("查看数据"): a
// grid (DBGrid1, a QTableView) over the data set of DataSource, one column
// per field with the field's name as its title and each value's display
// text, and a bottom panel with the button BitBtn1 ("确定", accepts). The
// grid takes the focus when the window shows; Esc closes it.
//
// The grid reads the data set when the window shows (Refresh reads it
// again), walking it from its first record and putting the current record
// back afterwards; a closed data set or none shows an empty grid.
#pragma once

#include <memory>

#include "foundation/forms/TVessaBaseForm.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TDataSource;

// The window's client size.
inline constexpr int kViewDataWidth = 692;
inline constexpr int kViewDataHeight = 303;

class TfViewData : public TVessaBaseForm {
 public:
  explicit TfViewData(QWidget* parent = nullptr);
  ~TfViewData() override;

  QTableView* DBGrid1;
  QWidget* Panel1;
  QPushButton* BitBtn1;
  std::unique_ptr<TDataSource> DataSource;  // its data set is the caller's

  // Reads the data set into the grid again.
  void Refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QAbstractTableModel* model_;  // a child of the window
};

}  // namespace vr

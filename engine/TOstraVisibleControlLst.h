// Drill-down states: which sub-reports a prepared report shows, per data row.
//
// An object whose ControlSubReport names a sub-report switches that
// sub-report for its data row when the user clicks it in the preview; the
// report is rebuilt with the other switches kept. TOstraVisibleControl holds
// the per-row flags of one sub-report name (row -1 is the default of all
// rows); TOstraVisibleControlLst, the report's DrillDownStates, holds one of
// those per name (names upper-cased, compared without regard to case).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrView;

// What drill-down states read of an object.
struct TvrDrillDownKey {
  bool HasControlSubReport = false;
  AnsiString ControlSubReport;  // the name of the sub-report object the view switches
  int32_t DataRowIndex = 0;     // the data row the view was printed for
};

class TOstraVisibleControl {
 public:
  struct Entry {
    int32_t RowIndex;
    bool Visible;
  };
  static constexpr int32_t kDefaultRow = -1;  // the entry of every row

  // The row's entry, or nothing.
  Entry* Find(int32_t rowIndex);
  // The row's flag; else the default entry's; else false.
  bool GetVisible(int32_t rowIndex) const;
  // -1 sets every entry; otherwise the row's entry when there is one.
  void SetVisible(int32_t rowIndex, bool visible);
  // Adds the entry unless the row has one (which keeps its flag).
  void Add(int32_t rowIndex, bool visible);
  void Clear() { entries_.clear(); }
  int Count() const { return static_cast<int>(entries_.size()); }

 private:
  std::vector<Entry> entries_;
};

class TOstraVisibleControlLst {
 public:
  // Frees every per-name list (before a full build, not before a rebuild).
  void Clear() { lists_.clear(); }
  TOstraVisibleControl* FindByName(std::string_view name);
  // For a view that switches a sub-report: its row's entry, first
  // registration wins. Other views are ignored.
  void Register(const TvrView* view, bool visible);
  void Register(const TvrDrillDownKey& key, bool visible);
  // For a view that switches a known sub-report name: Toggle inverts its
  // row's flag, otherwise the flag becomes Visible. Unknown names are ignored.
  void SetVisible(const TvrView* view, bool toggle, bool visible);
  void SetVisible(const TvrDrillDownKey& key, bool toggle, bool visible);
  // The flag of the name's row; true for a name never registered.
  bool IsVisible(std::string_view name, int32_t rowIndex);
  int Count() const { return static_cast<int>(lists_.size()); }

 private:
  struct Named {
    AnsiString Name;  // upper-cased
    std::unique_ptr<TOstraVisibleControl> States;
  };
  std::vector<Named> lists_;
};

}  // namespace vr

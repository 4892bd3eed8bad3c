// TDataSource: the link between a data set and what shows or follows it
// (controls, detail data sets, the report engine's data-set adapter).
//
// The source does not own its data set. A data set that is destroyed first
// clears itself from its sources; a source that is destroyed first detaches
// from its data set and from the detail data sets that follow it.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/TComponent.h"

namespace vr {

class TDataSet;

class TDataSource : public TComponent {
 public:
  VR_CLASS_NAME(TDataSource)
  explicit TDataSource(TComponent* owner = nullptr);
  ~TDataSource() override;

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* ds);
  bool Enabled = true;

  // Fired after the data set opened, closed, moved or changed its data
  // (field is null), unless the data set's controls are disabled.
  std::function<void(TDataSource& sender)> OnDataChange;
  // Fired when the data set opens or closes.
  std::function<void(TDataSource& sender)> OnStateChange;

  // Detail data sets whose master source this is.
  const std::vector<TDataSet*>& Details() const { return details_; }

 private:
  friend class TDataSet;
  void DataChanged();
  void StateChanged();
  void AddDetail(TDataSet* d);
  void RemoveDetail(TDataSet* d);
  TDataSet* dataSet_ = nullptr;
  std::vector<TDataSet*> details_;
};

}  // namespace vr

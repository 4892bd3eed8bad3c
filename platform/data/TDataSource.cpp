// Data sources: notifications from a data set to what shows or follows it.
#include "platform/data/TDataSource.h"

#include <algorithm>

#include "platform/data/TDataSet.h"

namespace vr {

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

// masterSource_ is cleared before Refilter so that the rebuilt view no longer applies this
// source's master range. Only details in dsBrowse are rebuilt here, which leaves a record being
// edited or inserted undisturbed.
TDataSource::~TDataSource() {
  if (dataSet_) dataSet_->DetachSource(this);
  dataSet_ = nullptr;
  for (TDataSet* d : std::vector<TDataSet*>(details_)) {
    d->masterSource_ = nullptr;
    if (d->Active() && d->State() == TDataSetState::dsBrowse) d->Refilter();
  }
}

// The new data set is attached before either event fires, and both fire for null too, so listeners
// learn that the data went away.
void TDataSource::SetDataSet(TDataSet* ds) {
  if (ds == dataSet_) return;
  if (dataSet_) dataSet_->DetachSource(this);
  dataSet_ = ds;
  if (dataSet_) dataSet_->AttachSource(this);
  StateChanged();
  DataChanged();
}

void TDataSource::DataChanged() {
  if (!Enabled) return;
  // Details follow first, over a copy of the list, so OnDataChange runs after their MasterChanged
  // calls.
  for (TDataSet* d : std::vector<TDataSet*>(details_)) d->MasterChanged();
  if (OnDataChange) OnDataChange(*this);
}

void TDataSource::StateChanged() {
  if (Enabled && OnStateChange) OnStateChange(*this);
}

void TDataSource::AddDetail(TDataSet* d) {
  if (std::find(details_.begin(), details_.end(), d) == details_.end()) details_.push_back(d);
}

void TDataSource::RemoveDetail(TDataSet* d) { details_.erase(std::remove(details_.begin(), details_.end(), d), details_.end()); }

}  // namespace vr

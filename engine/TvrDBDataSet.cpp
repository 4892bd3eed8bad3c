// Walking a data set for the band engine, with ranges.
#include "engine/TvrDBDataSet.h"

#include "platform/data/TDataSource.h"

namespace vr {

// Walks the records of a data set, held directly or through a data source, for one report pass.
// Init opens the set if asked and bookmarks its record when the range starts or ends there; First
// and Next move within the range, Eof joins the set's own end with the range's, and Done puts the
// cursor back before closing. Both references are watched, so a freed component turns into null
// here.
TvrDBDataSet::~TvrDBDataSet() {
  if (dataSet_) RemoveFreeNotification(dataSet_);
  if (dataSource_) RemoveFreeNotification(dataSource_);
}

void TvrDBDataSet::SetDataSet(TDataSet* ds) {
  if (dataSource_) RemoveFreeNotification(dataSource_);
  dataSource_ = nullptr;
  if (dataSet_ && dataSet_ != ds) RemoveFreeNotification(dataSet_);
  dataSet_ = ds;
  if (ds) FreeNotification(ds);
}

void TvrDBDataSet::SetDataSource(TDataSource* ds) {
  if (dataSource_ && dataSource_ != ds) RemoveFreeNotification(dataSource_);
  dataSource_ = ds;
  if (!ds) return;
  FreeNotification(ds);
  if (dataSet_) RemoveFreeNotification(dataSet_);
  dataSet_ = nullptr;
}

void TvrDBDataSet::Notification(TComponent* c, TOperation op) {
  TvrDataset::Notification(c, op);
  if (op != TOperation::opRemove) return;
  if (c == dataSet_) dataSet_ = nullptr;
  if (c == dataSource_) dataSource_ = nullptr;
}

TDataSet* TvrDBDataSet::GetDataSet() const {
  if (dataSource_ && dataSource_->DataSet()) return dataSource_->DataSet();
  if (dataSet_) return dataSet_;
  throw EDatabaseError("Unable to open dataset " + Name());
}

void TvrDBDataSet::DoOpen() {
  if (OpenDataSource) GetDataSet()->Open();
  if (OnOpen) OnOpen(this);
}

void TvrDBDataSet::DoClose() {
  if (OnClose) OnClose(this);
  if (CloseDataSource) GetDataSet()->Close();
}

void TvrDBDataSet::Init() {
  DoOpen();
  // Taken after DoOpen, since a bookmark needs an open set; an empty one tells Done that there is
  // nothing to restore.
  RangeBookmark = (RangeBegin == rbCurrent || RangeEnd == reCurrent) ? GetDataSet()->GetBookmark() : TBookmark{};
  RangeEndReached = false;
}

void TvrDBDataSet::First() {
  TDataSet* ds = GetDataSet();
  if (RangeBegin == rbFirst) {
    ds->First();
  } else if (RangeBookmark.Valid() && ds->BookmarkValid(RangeBookmark)) {
    ds->GotoBookmark(RangeBookmark);
  }
  RangeEndReached = false;
  TvrDataset::First();
}

void TvrDBDataSet::Next() {
  TDataSet* ds = GetDataSet();
  RangeEndReached = false;
  if (RangeEnd == reCurrent) {
    // Tested before moving, so the marked record is still printed: with the mark on record 3 and a
    // start at record 1, two calls reach record 3 and the third only raises the flag.
    if (ds->GetBookmark() == RangeBookmark) {
      RangeEndReached = true;
    } else {
      ds->Next();
      TvrDataset::Next();
    }
  } else {
    ds->Next();
    TvrDataset::Next();
  }
}

void TvrDBDataSet::Prior() {
  GetDataSet()->Prior();
  TvrDataset::Prior();
}

bool TvrDBDataSet::Eof() {
  if (TvrDataset::Eof()) return true;
  return GetDataSet()->Eof() || RangeEndReached;
}

bool TvrDBDataSet::CheckLastRecord() {
  TDataSet* ds = GetDataSet();
  ds->Next();
  return TvrDataset::CheckLastRecord() || ds->Eof();
}

void TvrDBDataSet::Done() {
  if (RangeBookmark.Valid()) {
    TDataSet* ds = GetDataSet();
    // Must come before DoClose, which may close the set and leave the bookmark useless.
    if (ds->Active() && ds->BookmarkValid(RangeBookmark)) ds->GotoBookmark(RangeBookmark);
    RangeBookmark = TBookmark{};
  }
  DoClose();
}

}  // namespace vr

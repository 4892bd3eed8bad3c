// TvrDBDataSet: the engine data source that walks a data set, directly or
// through a data source, and can restrict the walk to a range around the
// record that was current when the pass began.
//
// Ranges: rbFirst/reLast every record; rbCurrent/reCurrent the current
// record only; rbFirst/reCurrent from the first record to the one that was
// current; rbCurrent/reLast from the current record to the end; reCount at
// most RangeEndCount records from the start point. After a pass with a
// bookmark the data set stands where it stood before the pass.
#pragma once

#include "engine/TvrDataset.h"
#include "platform/data/TDataSet.h"

namespace vr {

class TDataSource;

class TvrDBDataSet : public TvrDataset {
 public:
  VR_CLASS_NAME(TvrDBDataSet)
  using TvrDataset::TvrDataset;
  ~TvrDBDataSet() override;

  TDataSet* DataSet() const { return dataSet_; }
  // Setting the data set always clears the data source.
  void SetDataSet(TDataSet* ds);
  TDataSource* DataSource() const { return dataSource_; }
  // Setting a data source clears the data set; setting none leaves it.
  void SetDataSource(TDataSource* ds);
  bool OpenDataSource = true;    // open the data set when a pass begins
  bool CloseDataSource = false;  // close it when the pass ends
  TNotifyEvent OnOpen, OnClose;

  // The walked data set: the data source's when it has one, else DataSet.
  // EDatabaseError "Unable to open dataset <name>" when there is neither.
  TDataSet* GetDataSet() const;

  void Init() override;
  void Done() override;
  void First() override;
  void Next() override;
  void Prior() override;
  bool Eof() override;
  // Moves to the next record (the caller steps back with Prior when it
  // needs to) and answers whether the record before was the last.
  bool CheckLastRecord() override;

  TBookmark RangeBookmark;       // the record current at Init, for rbCurrent/reCurrent
  bool RangeEndReached = false;

 protected:
  void Notification(TComponent* c, TOperation op) override;
  void DoOpen();
  void DoClose();

 private:
  TDataSet* dataSet_ = nullptr;
  TDataSource* dataSource_ = nullptr;
};

}  // namespace vr

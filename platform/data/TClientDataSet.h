// TClientDataSet: the in-memory data set.
//
// Its records live in memory for as long as the data set does: closing keeps
// them, reopening shows them again. It is filled by CreateDataSet (an empty
// set of the field definitions) followed by Append/AppendRecord, or by
// CopyDataSet from any other data set. Data packets and providers load into
// it through SetData (the XML packet reader builds on that).
#pragma once

#include "platform/data/TDataSet.h"

namespace vr {

class TClientDataSet : public TDataSet {
 public:
  VR_CLASS_NAME(TClientDataSet)
  using TDataSet::TDataSet;

  bool ReadOnly = false;
  bool CanModify() const override { return !ReadOnly; }

  // Creates an empty data set of FieldDefs and opens it. EDatabaseError when
  // there are no field definitions or two share a name.
  void CreateDataSet();
  // Drops every record (the data set stays open).
  void EmptyDataSet();
  // Replaces definitions and records by those of `source` (its view, in
  // order; its position is kept) and opens.
  void CopyDataSet(TDataSet& source);
  // Replaces definitions and records and opens: the entry point of packet
  // readers and providers.
  void SetData(std::vector<TFieldDef> defs, std::vector<std::vector<Variant>> rows);
  // True once the data set holds data of its own (created, copied or set).
  bool HasData() const { return hasData_; }

 protected:
  void InternalOpen() override;
  bool KeepRecordsOnClose() const override { return true; }

 private:
  bool hasData_ = false;
  std::vector<std::vector<Variant>> pending_;  // rows handed over by SetData until InternalOpen
};

}  // namespace vr

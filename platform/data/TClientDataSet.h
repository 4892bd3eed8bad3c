// TClientDataSet: the in-memory data set.
//
// Its records live in memory for as long as the data set does: closing keeps
// them, reopening shows them again. It is filled by CreateDataSet (an empty
// set of the field definitions) followed by Append/AppendRecord, or by
// CopyDataSet from any other data set. Data packets and providers load into
// it through SetData (the XML packet reader builds on that).
//
// A client data set that holds no data of its own and names a provider
// (ProviderName: a TDataSetProvider among its owner's components, found by
// name without regard to case) takes the provider's data set's fields and
// records when it opens.
#pragma once

#include "platform/data/TDataSet.h"

namespace vr {

class TStream;

// Hands the records of a data set to the client data sets that name it.
class TDataSetProvider : public TComponent {
 public:
  VR_CLASS_NAME(TDataSetProvider)
  using TComponent::TComponent;
  TDataSet* DataSet = nullptr;  // not owned
};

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

  // The provider to fetch from when the data set has no data of its own.
  AnsiString ProviderName;

  // XML data packets (see TXmlDataPacket.h). Loading reads the stream from
  // its position to its end, replaces definitions
  // and records and opens; a packet that does not parse raises
  // EDatabaseError and leaves the data set as it was. Saving writes the
  // view, from the first record.
  void LoadFromStream(TStream& stream);
  void LoadFromFile(const AnsiString& fileName);
  void SaveToStream(TStream& stream);
  void SaveToFile(const AnsiString& fileName);

 protected:
  // Closes and drops definitions and records: the data set holds no data
  // of its own again.
  void ForgetData() {
    Close();
    DropData();
    hasData_ = false;
  }
  void InternalOpen() override;
  bool KeepRecordsOnClose() const override { return true; }

 private:
  bool hasData_ = false;
  std::vector<std::vector<Variant>> pending_;  // rows handed over by SetData until InternalOpen
};

}  // namespace vr

// TvrDataset: the engine's data source, the one small interface through
// which a data band walks its records; and TvrUserDataset, whose records are
// whatever its handlers make them (a band printed a fixed number of times).
//
// The band engine calls, once per pass: Init, First, then alternately the
// band's work, Next and Eof; Prior and CheckLastRecord on demand; Done at
// the end.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/rtl/TComponent.h"

namespace vr {

enum TRangeBegin : uint8_t { rbFirst, rbCurrent };
enum TRangeEnd : uint8_t { reLast, reCurrent, reCount };

using TNotifyEvent = std::function<void(TObject* sender)>;
using TCheckEOFEvent = std::function<void(TObject* sender, bool& eof)>;

class TvrDataset : public TComponent {
 public:
  VR_CLASS_NAME(TvrDataset)
  using TComponent::TComponent;

  TRangeBegin RangeBegin = rbFirst;  // where the walk starts
  TRangeEnd RangeEnd = reLast;       // where the walk ends
  int32_t RangeEndCount = 0;         // records of a reCount walk
  TNotifyEvent OnFirst, OnNext, OnPrior;
  TCheckEOFEvent OnCheckEOF;
  int32_t RecNo = 0;                 // steps taken since First

  virtual void Init() {}
  virtual void Done() {}
  virtual void First();
  virtual void Next();
  virtual void Prior();
  // With reCount: true once RecNo reached RangeEndCount; otherwise false
  // unless OnCheckEOF says so (the handler decides when the walk ends).
  virtual bool Eof();
  // True when the current record is the last of a reCount walk.
  virtual bool CheckLastRecord();
};

class TvrUserDataset : public TvrDataset {
 public:
  VR_CLASS_NAME(TvrUserDataset)
  using TvrDataset::TvrDataset;
};

}  // namespace vr

// The base behaviour of engine data sources.
#include "engine/TvrDataset.h"

namespace vr {

void TvrDataset::First() {
  RecNo = 0;
  if (OnFirst) OnFirst(this);
}

void TvrDataset::Next() {
  ++RecNo;
  // With RangeEndCount 3, the steps to 1 and 2 fire OnNext; the step to 3 does not.
  if (!(RangeEnd == reCount && RecNo >= RangeEndCount) && OnNext) OnNext(this);
}

void TvrDataset::Prior() {
  --RecNo;
  if (OnPrior) OnPrior(this);
}

bool TvrDataset::Eof() {
  bool eof = RangeEnd == reCount && RecNo >= RangeEndCount;
  // The handler receives the count's answer and may overturn it either way.
  if (OnCheckEOF) OnCheckEOF(this, eof);
  return eof;
}

// RecNo counts from 0, so the last of 3 records is 2.
bool TvrDataset::CheckLastRecord() { return RangeEnd == reCount && RecNo >= RangeEndCount - 1; }

}  // namespace vr

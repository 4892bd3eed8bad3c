// TvrLineView: the line object of a template page. It is one side of its
// frame: vertical when it is not wider than high, horizontal otherwise.
#pragma once

#include "engine/TvrView.h"

namespace vr {

class TvrLineView : public TvrStretcheable {
 public:
  VR_CLASS_NAME(TvrLineView)
  TvrLineView();
  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void Draw(TCanvas& canvas) override;
  void SaveToLr3(TStream& stream) override;
  TRegion GetClipRegion(bool grow) override;
  int CalcHeight() override { return GetHeight(); }
  int CalcMinHeight() override { return 1; }
  int CalcSlackHeight() override { return 0; }
};

}  // namespace vr

// TvrSubReportView: the sub-report object of a template page. It names
// another template page that is built in its place; it never prints itself.
#pragma once

#include "engine/TvrView.h"

namespace vr {

class TvrSubReportView : public TvrView {
 public:
  VR_CLASS_NAME(TvrSubReportView)
  TvrSubReportView();
  bool Finished = false;   // build state only
  int32_t SubPage = 0;     // 0-based index of the template page it builds

  void Draw(TCanvas& canvas) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void SaveToLr3(TStream& stream) override;
  void FillPopupMenu(TvrPopupMenu&) override {}
};

}  // namespace vr

// TvrPagesWindow: what the prepared pages (TvrEMFPages::DoClick) ask of the
// preview window that shows them; the preview window (TPreviewForm,
// TvrPreview.h) is one.
#pragma once

namespace vr {

class TvrPagesWindow {
 public:
  virtual ~TvrPagesWindow() = default;
  // Takes the report's prepared pages anew (after a drill-down rebuild).
  virtual void ReloadPages() = 0;
  // Opens the in-place editor of an object that is written back online.
  virtual void EditObject(int pageIndex, int objectIndex) = 0;
};

}  // namespace vr

// TvrShapeView: a report object that draws one geometric shape (rectangle,
// rounded rectangle, ellipse, triangle or one of the two diagonals) with the
// object's frame colour and width as the outline and its fill colour as the
// interior. Its record adds one byte, the shape, after the common one.
#pragma once

#include <cstdint>

#include "engine/TvrView.h"

namespace vr {

// The shapes, stored as one byte; any other value draws nothing.
enum TvrShapeType : uint8_t {
  skRectangle = 0,
  skRoundRectangle = 1,
  skEllipse = 2,
  skTriangle = 3,
  skDiagonal1 = 4,  // from the bottom left to the top right corner
  skDiagonal2 = 5,  // from the top left to the bottom right corner
};

class TvrShapeView : public TvrView {
 public:
  VR_CLASS_NAME(TvrShapeView)
  TvrShapeView();

  uint8_t ShapeType = skRectangle;

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void Draw(TCanvas& canvas) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void SaveToLr3(TStream& stream) override;
  // No menu items of its own, and not the base's stretch item either.
  void FillPopupMenu(TvrPopupMenu& menu) override {}
};

}  // namespace vr

// TPdfPage: the page's coordinate system, colour caches and word list.
#include "output/TPdfPage.h"

namespace vr {

namespace {
constexpr int32_t kRgbMask = 0x00FFFFFF;
}

TPdfPage::TPdfPage(int width, int height) : Width(width), Height(height) {
  AppendFormat("1 0 0 -1 0 %d cm", height);
}

TPdfPage::~TPdfPage() = default;

void TPdfPage::SetFillColor(int32_t color) {
  color &= kRgbMask;
  if (color == LastFill) return;
  AppendFormat(" %1.3f %1.3f %1.3f rg", (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
               ((color >> 16) & 0xFF) / 255.0);
  LastFill = color;
}

void TPdfPage::SetStrokeColor(int32_t color) {
  color &= kRgbMask;
  if (color == LastStroke) return;
  AppendFormat(" %1.3f %1.3f %1.3f RG", (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
               ((color >> 16) & 0xFF) / 255.0);
  LastStroke = color;
}

}  // namespace vr

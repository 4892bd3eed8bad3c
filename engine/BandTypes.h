// The band types and band flags of the band objects (TvrBandView.h) and of
// the run-time bands that a build makes of them (TvrPageBuilder.h).
#pragma once

#include <cstdint>

namespace vr {

enum TvrBandType : uint8_t {
  btReportTitle, btReportSummary, btPageHeader, btPageFooter, btMasterHeader, btMasterData,
  btMasterFooter, btDetailHeader, btDetailData, btDetailFooter, btSubDetailHeader, btSubDetailData,
  btSubDetailFooter, btOverlay, btColumnHeader, btColumnFooter, btGroupHeader, btGroupFooter,
  btCrossHeaderBand, btCrossDataBand, btCrossFooterBand, btChild, btNone
};
inline constexpr int kBandTypeCount = 23;

// Band flags.
inline constexpr uint16_t bfStretched = 1, bfFormNewPage = 2, bfPrintIfSubsetEmpty = 4, bfBreaked = 8,
                          bfOnFirstPage = 16, bfOnLastPage = 32, bfRepeatHeader = 64,
                          bfPrintChildIfInvisible = 128, bfAutoHeight = 256, bfShowHeaderBand = 512;

inline bool IsCrossBandType(int t) { return t >= btCrossHeaderBand && t <= btCrossFooterBand; }
inline bool IsDataBandType(int t) { return t == btMasterData || t == btDetailData || t == btSubDetailData; }

}  // namespace vr

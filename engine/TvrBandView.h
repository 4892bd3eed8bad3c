// TvrBandView: the band object of a template page. It marks a strip of the
// page (a vertical one for the cross-tab bands) and carries the band's
// settings; the band type lives in the frame-type word, the data source or
// group condition in FormatText, the band script in Memo, and the band
// flags in the flags word.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/TvrView.h"

namespace vr {

class TvrBand;
class TvrDataset;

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
// The element tag of the XML report form; empty for types it leaves out.
const char* BandXmlTag(int bandType);

class TvrBandView : public TvrView {
 public:
  VR_CLASS_NAME(TvrBandView)
  TvrBandView();
  ~TvrBandView() override;

  AnsiString ChildBand;
  AnsiString Master;
  int32_t Columns = 1, ColumnWidth = 200, ColumnGap = 20, NewColumnAfter = 1;

  int GetBandType() const { return FrameTyp & 0xFF; }
  void SetBandType(int t) { FrameTyp = static_cast<uint16_t>(t & 127); }
  int GetTitleWidth();
  // The title tab a designed band shows with band titles on: left of the
  // band (above a cross band), outside the band itself.
  TRect TitleRect();
  bool IsCrossBand() const { return IsCrossBandType(GetBandType()); }

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void SetPropertyValue(const AnsiString& name, const Variant& value) override;
  Variant GetPropertyValue(const AnsiString& name) override;
  Variant CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                     const Variant& p3) override;
  void Draw(TCanvas& canvas) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void SaveToLr3(TStream& stream) override;
  void FillPopupMenu(TvrPopupMenu& menu) override;
  TRegion GetClipRegion(bool grow) override;

  // While the report is built, the run-time band follows a script's
  // change of the child band and of the data source; nothing otherwise.
  void LinkRunChildBand(const Variant& value);
  void BindRunDataSource(const AnsiString& name);
  // While the report is built: the band object's run-time band on the
  // page being built, nothing otherwise.
  TvrBand* RunBand() const;

 private:
  // Sets a property that the run-time band holds instead of the object;
  // false when the name is not one of those or there is no run-time band.
  bool SetRunBandValue(const AnsiString& upperName, const Variant& value);
  AnsiString Caption() const;
  // Data sources a script replaced while building, which the band owned.
  std::vector<std::unique_ptr<TvrDataset>> retiredSources_;
};

}  // namespace vr


// TvrBandView: the band object of a template page. It marks a strip of the
// page (a vertical one for the cross-tab bands) and carries the band's
// settings; the band type lives in the frame-type word, the data source or
// group condition in FormatText, the band script in Memo, and the band
// flags in the flags word.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/BandTypes.h"
#include "engine/TvrView.h"

namespace vr {

class TvrBandView;
class TvrDataset;

// The run-time band that a build makes of a band object (TvrBand, the one
// implementer), as the object's script properties and methods reach it.
class TvrRunBand {
 public:
  virtual ~TvrRunBand() = default;
  // The band's own position, size and visibility by upper-case name (LEFT,
  // TOP, WIDTH, HEIGHT, VISIBLE); false for any other name.
  virtual bool SetPlaceValue(const AnsiString& upperName, const Variant& value) = 0;
  // Those, and EOF (a band without data is at its end); false for any
  // other name.
  virtual bool GetPlaceValue(const AnsiString& upperName, Variant& value) = 0;
  virtual int RunBandType() const = 0;
  // The data source the band walks; none: nullptr.
  virtual TvrDataset* RunDataSource() const = 0;
  // Lets go of the band's data and binds the named source; a source the
  // band owned goes into `retired` (the data loop may still be on it).
  virtual void RebindDataSource(const AnsiString& name, std::vector<std::unique_ptr<TvrDataset>>& retired) = 0;
  // The run-time band of the page's object named by `value` (trimmed)
  // becomes the child band; none for an empty name or one not a band.
  virtual void LinkChildBand(const Variant& value) = 0;
  virtual void SetBreaked(bool breaked) = 0;
  virtual void SetGroupCondition(const AnsiString& condition) = 0;
};

// The run-time band of a band object: on the builds of the pages of the
// reports being built, then on the page being built; nothing unless
// printing. Defined with the page build (TvrPageBuilder.cpp).
TvrRunBand* FindRunBand(const TvrBandView& view);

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
  TvrRunBand* RunBand() const;

 private:
  // Sets a property that the run-time band holds instead of the object;
  // false when the name is not one of those or there is no run-time band.
  bool SetRunBandValue(const AnsiString& upperName, const Variant& value);
  AnsiString Caption() const;
  // Data sources a script replaced while building, which the band owned.
  std::vector<std::unique_ptr<TvrDataset>> retiredSources_;
};

}  // namespace vr


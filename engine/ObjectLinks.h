// What report objects need of the page and band they stand on, and of the
// running build, while the page, band and build classes are not part of the
// engine yet. The page, the run-time band and the build install their links
// here when they become current (alongside CurPage and CurBand) and clear
// them afterwards; objects never own what these point at.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrView;
class TReportObjectList;
class TStringList;
class TOstraVisibleControlLst;

// A template page, as objects see it.
class TvrPageLink {
 public:
  virtual ~TvrPageLink() = default;
  virtual int LeftLimit() = 0;
  virtual int RightLimit() = 0;
  virtual TReportObjectList& Objects() = 0;
  // The page's object of that name, nothing when it has none.
  virtual TvrView* FindObject(const AnsiString& name) = 0;
};

// A run-time band, as the objects it prints see it.
class TvrBandLink {
 public:
  virtual ~TvrBandLink() = default;
  virtual int Top() = 0;
  virtual int Height() = 0;
  virtual int Width() = 0;
  virtual int BandType() = 0;
  virtual bool Stretched() = 0;  // band flag bit 1
  virtual bool HasDataSource() = 0;
  // The record number of the build of the band's page.
  virtual int RecordNo() = 0;
  // The band that the page is printing (neighbour rows of other bands are
  // taken relative to the current band's top).
  virtual bool IsPrintingBand() { return true; }
};

// Cross-tab band types (heading, data and cross-data bands).
inline constexpr int btCrossHeader = 18;
inline constexpr int btCrossData = 19;
inline constexpr int btCrossFooter = 20;
inline bool IsCrossBandType(int t) { return t >= btCrossHeader && t <= btCrossFooter; }

struct TvrObjectLinks {
  TvrPageLink* Page = nullptr;          // the page of CurPage
  TvrPageLink* DesignerPage = nullptr;  // the designer's current page (designing only)
  TvrBandLink* Band = nullptr;          // the band of CurBand
  int PreparedPageNo = 0;               // number of the prepared page being filled
  bool CollectingAggregates = false;    // aggregate calls are being registered
  TOstraVisibleControlLst* DrillDownStates = nullptr;  // the report's drill-down states
  // The data dictionary's values of a field path ("source."field""), record
  // by record.
  std::function<void(const AnsiString& fieldPath, TStringList& values)> GetFieldValues;
};

TvrObjectLinks& ObjectLinks();

}  // namespace vr

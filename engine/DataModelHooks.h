// What the data-source routines and the drill-down states read of the report
// model, as hooks.
//
// The report, page, band and object classes grow in later steps; until they
// carry these members themselves, the model installs these functions (tests
// install their own). Each hook answers "nothing" when it is not installed.
//
// TODO(report model): when TvrReport has its Dataset and FindObject, TvrPage
// its page type and data bands, TvrBand its band type, and TvrView its
// ControlSubReport, HasControlSubReport, DataRowIndex and wrapped component,
// read them directly and drop the matching hook.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TComponent;
class TvrBand;
class TvrDataset;
class TvrPage;
class TvrReport;
class TvrView;

// The groups of bands that share a data band.
enum class TvrDataBandGroup { Master, Detail, SubDetail, Cross };

// What drill-down states read of a view.
struct TvrDrillDownKey {
  bool HasControlSubReport = false;
  AnsiString ControlSubReport;  // the name of the sub-report object the view switches
  int32_t DataRowIndex = 0;     // the data row the view was printed for
};

struct TvrDataModelHooks {
  // The report's Dataset property.
  std::function<TvrDataset*(TvrReport*)> ReportDataset;
  // The page's type (0 a report page).
  std::function<int(TvrPage*)> PageType;
  // The band's type (0 to 22).
  std::function<int(TvrBand*)> BandType;
  // The data set of the page's data band of a group (nothing when none).
  std::function<TvrDataset*(TvrPage*, TvrDataBandGroup)> PageDataBandDataset;
  // The report's object of that name (FindObject).
  std::function<TvrView*(TvrReport*, const AnsiString&)> FindObject;
  // The component an object wraps (nothing when none).
  std::function<TComponent*(TvrView*)> ViewComponent;
  // The drill-down members of an object.
  std::function<TvrDrillDownKey(const TvrView*)> DrillDownKey;
};

TvrDataModelHooks& DataModelHooks();

}  // namespace vr

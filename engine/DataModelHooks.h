// What the data-source routines and the query-condition companion read of
// the report model, as hooks.
//
// The report, page, band and object classes grow in later steps; until they
// carry these members themselves, the model installs these functions (tests
// install their own). Each hook answers "nothing" when it is not installed.
//
// TODO(report model): when TvrReport has its Dataset, TvrPage its page type
// and data bands, TvrBand its band type, and TvrView its wrapped component,
// read them directly and drop the matching hook.
#pragma once

#include <functional>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TComponent;
class TvrBand;
class TvrDataset;
class TvrPage;
class TvrReport;
class TvrObject;

// The groups of bands that share a data band.
enum class TvrDataBandGroup { Master, Detail, SubDetail, Cross };

struct TvrDataModelHooks {
  // The report's Dataset property.
  std::function<TvrDataset*(TvrReport*)> ReportDataset;
  // The page's type (0 a report page).
  std::function<int(TvrPage*)> PageType;
  // The band's type (0 to 22).
  std::function<int(TvrBand*)> BandType;
  // The data set of the page's data band of a group (nothing when none).
  std::function<TvrDataset*(TvrPage*, TvrDataBandGroup)> PageDataBandDataset;
  // The component an object wraps (nothing when none).
  std::function<TComponent*(TvrObject*)> ViewComponent;
};

TvrDataModelHooks& DataModelHooks();

}  // namespace vr

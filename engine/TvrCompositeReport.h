// TvrCompositeReport: a report that builds several reports, in list order,
// into one set of prepared pages; a report whose first page prints to the
// previous page continues on the last page of the one before it when the
// paper matches.
#pragma once

#include <vector>

#include "engine/TvrReport.h"

namespace vr {

class TvrEMFPages;

class TvrCompositeReport : public TvrReport {
 public:
  VR_CLASS_NAME(TvrCompositeReport)
  using TvrReport::TvrReport;
  std::vector<TvrReport*> Reports;  // owned by the host

  // Builds the listed reports into EMFPages.
  bool PrepareReport() override;
};

// Builds the composite's listed reports into `pages`; false as
// TvrReportBuild::Prepare says.
bool PrepareCompositeReport(TvrCompositeReport& composite, TvrEMFPages& pages);

}  // namespace vr

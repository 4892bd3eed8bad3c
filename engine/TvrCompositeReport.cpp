// TvrCompositeReport: the listed reports built one after another into one
// set of prepared pages.
#include "engine/TvrCompositeReport.h"

#include "engine/TvrEMFPages.h"
#include "engine/TvrReportBuild.h"

namespace vr {

bool TvrCompositeReport::PrepareReport() {
  EMFPages->CanWriteReport = CanWriteReport;
  return PrepareCompositeReport(*this, *EMFPages);
}

bool PrepareCompositeReport(TvrCompositeReport& composite, TvrEMFPages& pages) {
  TvrReportBuild build(composite, pages);
  // Each listed report is saved and put back with its own stream.
  build.SaveTemplate = [&composite](TStream& s) {
    for (TvrReport* r : composite.Reports) {
      SaveBuildCopy(*r, s);
      if (r->OnBeginDoc) r->OnBeginDoc();
    }
  };
  build.LoadTemplate = [&composite](TStream& s) {
    for (TvrReport* r : composite.Reports) {
      if (r->OnEndDoc) r->OnEndDoc();
      LoadBuildCopy(*r, s);
    }
  };
  build.Pages = [&composite] {
    std::vector<TvrBuildPage> all;
    for (TvrReport* r : composite.Reports) {
      std::vector<TvrBuildPage> own = ReportPages(*r);
      for (size_t i = 0; i < own.size(); ++i) {
        own[i].Owner = r;
        own[i].StartsReport = i == 0 && !all.empty();
        // A report's first page continues a page only of the report before.
        if (i == 0 && all.empty()) own[i].PrintToPrevPage = false;
        all.push_back(own[i]);
      }
    }
    return all;
  };
  build.DoublePass = composite.DoublePassReport != 0;
  build.Composite = true;
  build.Dataset = composite.Dataset;
  build.Multiple = composite.Dataset != nullptr;
  TakeReportEvents(build, composite);
  const bool ok = build.Prepare();
  composite.CanRebuild = true;
  return ok;
}

}  // namespace vr

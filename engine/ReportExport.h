// Exporting prepared pages through an export filter: the report hands the
// objects' data and text lines to the running filter while each page's
// objects export themselves.
#pragma once

#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrReport;
class TvrEMFPages;
struct TvrEMFPage;
class TvrExportFilter;
class TvrProgressForm;

// Exports every prepared page into fileName (which the filter's
// OnBeforeExport may change). Returns false when the export was refused or a
// filter reported a failure; then, and on any error (raised again), the
// partial file is removed; the report's filter and document mode are put back
// on every path. With a progress window and the report's ShowProgress the
// pages are exported inside the window; after each page the report's
// OnProgress (when assigned) gets the page number.
bool ExportPreparedPages(TvrReport& report, TvrEMFPages& pages, TvrExportFilter& filter, AnsiString& fileName,
                         TvrProgressForm* progress = nullptr);
// Several filters over one walk of the pages (TvrExportFilter::ExportTogether):
// each page is read back once for all of them. Answers each filter's result.
std::vector<bool> ExportPreparedPages(TvrReport& report, TvrEMFPages& pages,
                                      const std::vector<TvrExportFilter*>& filters,
                                      std::vector<AnsiString>& fileNames, TvrProgressForm* progress = nullptr);

// A prepared page's extent in page pixels, which an export is given as the
// page's bounds (TvrExportFilter::PageBounds): its printer's when that is
// known already, else its paper's; a side that is unknown (or larger) is the
// largest a template page may have, so the layout is always bounded.
TRect PreparedPageBounds(const TvrEMFPage& page);

}  // namespace vr

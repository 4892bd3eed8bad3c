// ExportPagesApart: the page loop of an export whose filter exports its
// pages apart (TvrExportFilter::MakePageWorker).
//
// The export's thread copies each page (TvrExportSource::CopyPage) and hands
// it over; worker threads, each with its filter's worker, an engine context
// and a list of prepared pages of its own (its report there, printing),
// take the pages one at a time and export each whole: BeginPageAt, the
// page's objects, EndPage. The export's thread reports the pages done in
// page order (the source's PageDone, the progress window's line), the
// filter taking first what the worker made of the page for it
// (TakePagePiece, AdoptPagePiece), and stops handing them over once the
// report is cancelled. The pages handed over and not yet taken hold a
// megabyte of bytes at most; each worker one page more; and no more than
// four pages a worker are handed over past the last page reported.
//
// A page whose export raises ends the export: no more pages are handed
// over, the pages taken are finished, and the error of the first page
// that raised is raised again on the export's thread, as the loop on one
// thread raises it. The workers go back to the filter (AdoptPageWorker)
// once every page is done.
#pragma once

#include <functional>

namespace vr {

class TvrExportFilter;
class TvrExportSource;

// Answers false, having done nothing, when the pages are to go through the
// filter itself: one thread only (SetPageThreads), fewer than two pages, a
// filter that gives no workers or a source that gives no copies.
// `pageDone` runs on the export's thread for each page done, in page order;
// `cancelled` is set when the report was cancelled on the way.
bool ExportPagesApart(TvrExportFilter& filter, TvrExportSource& source, int pageCount,
                      const std::function<void(int pageIndex)>& pageDone, bool& cancelled);

}  // namespace vr

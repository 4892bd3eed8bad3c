// The report component's build: its template built into its own prepared
// pages (again after a drill-down click, keeping the drill-down states), and
// what happens before each object prints.
#include "engine/DataSetHelpers.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrReport.h"
#include "engine/TvrReportBuild.h"
#include "platform/data/TField.h"

namespace vr {

bool TvrReport::PrepareReport() {
  EMFPages->CanWriteReport = CanWriteReport;
  return vr::PrepareReport(*this, *EMFPages);
}

bool TvrReport::RebuildReport() {
  EMFPages->CanWriteReport = CanWriteReport;
  return vr::RebuildReport(*this, *EMFPages);
}

void TvrReport::DoBeforePrint(TStringList& evaluatedText, TvrView* view) {
  if (view && view->BoundDataSet && !view->BoundField.empty()) {
    TDataSet* ds = view->BoundDataSet;
    if (!ds->Active()) ds->Open();
    TField* field = ds->FindField(view->BoundField);
    if (field && IsBlobField(field)) view->LoadFromBlob(field->Value());
  }
  if (OnBeforePrint) OnBeforePrint(evaluatedText, view);
}

}  // namespace vr

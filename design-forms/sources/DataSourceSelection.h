// The three uses of the data-source selection dialog (the designer's
// TfSelDataSource: the host's folder tree on the left, the sources of the
// selected folder as a check list on the right, the checked sources in the
// order they were checked):
//   * SelectReportSources: the data sources a report uses;
//   * SelectParentSources: the parent sources of an SQL over other sources;
//     the source itself is never listed, in any folder, and never returned;
//   * SelectMasterSource: the master of a data source: the first checked
//     source that is not the source itself.
// Names of the record that no longer name a data source are dropped from
// the selection without a word. Each returns true when the dialog ended
// with OK; the record is written only then.
#pragma once

#include "foundation/ProjectRecords.h"

namespace vr {

class TReportsFormBase;

bool SelectReportSources(TReportsFormBase& mainWindow, TXmlReportInfo& info);
bool SelectParentSources(TReportsFormBase& mainWindow, TXmlDataSourceRecord& rec);
bool SelectMasterSource(TReportsFormBase& mainWindow, TXmlDataSourceRecord& rec);

}  // namespace vr

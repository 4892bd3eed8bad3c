// The Qt option dialogs of the export filters (text, CSV, PDF, workbook,
// HTML, page pictures, RTF), installed into the filters by a program with a
// screen at start.
#pragma once

namespace vr {

void InstallQtExportOptionDialogs();

}  // namespace vr

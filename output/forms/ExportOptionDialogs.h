// The Qt option dialogs of the text and CSV exports, installed into the
// export filters by a program with a screen at start.
#pragma once

namespace vr {

void InstallQtExportOptionDialogs();

}  // namespace vr

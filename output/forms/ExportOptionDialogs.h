// The Qt option dialogs of the text, CSV and PDF exports, installed into the
// export filters by a program with a screen at start.
#pragma once

namespace vr {

void InstallQtExportOptionDialogs();

}  // namespace vr

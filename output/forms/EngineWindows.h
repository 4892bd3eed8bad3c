// The engine's windows for a program with a screen: the preview window, the
// progress window in
// which reports build, print and export, the export filters' small progress
// window, the export dialog, the print dialog and the export filters'
// option dialogs. A program calls
// InstallQtEngineWindows() once its QApplication exists and before the
// engine's globals are first used; headless programs call nothing and keep
// the windowless kinds.
#pragma once

namespace vr {

void InstallQtEngineWindows();

}  // namespace vr

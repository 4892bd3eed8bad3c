// The drawing backend of the programs without a screen: the main job, the
// report server and the batch tool call InstallHeadlessGraphics once at
// start. Bitmaps (pictures and drawn objects of the PDF export, JPEG pages,
// the pictures of workbooks and HTML) are then drawn by the Qt raster
// canvas. The canvas and Qt come from the raster canvas module
// (module/RasterCanvasModule.h), loaded when the first bitmap canvas is asked
// for, and the Qt application object is then made on the "offscreen"
// platform: a run that draws no pixels loads nothing of Qt. A program that
// installs this backend exports the graphics symbols the module takes from
// it (CMakeLists.txt). Text keeps being measured by the text metrics service
// alone; printing stays with the virtual printer.
#pragma once

namespace vr {

// Installs the raster canvas factory (and nothing else). Calling it again
// changes nothing.
void InstallHeadlessGraphics();

// Whether this backend has made the Qt application object (a bitmap was
// drawn in this process). The first bitmap canvas raises EInvalidGraphic
// when the module cannot be found or loaded.
bool HeadlessGraphicsStarted();

}  // namespace vr

// The drawing backend of the programs without a screen: the main job, the
// report server and the batch tool call InstallHeadlessGraphics once at
// start. Bitmaps (pictures and drawn objects of the PDF export, JPEG pages,
// the pictures of workbooks and HTML) are then drawn by the Qt raster
// canvas. The Qt application object the canvas leans on is made, on the
// "offscreen" platform, when the first bitmap canvas is asked for, so a run
// that draws no pixels starts nothing of Qt. Text keeps being measured by the
// text metrics service alone; printing stays with the virtual printer.
#pragma once

namespace vr {

// Installs the raster canvas factory (and nothing else). Calling it again
// changes nothing.
void InstallHeadlessGraphics();

// Whether this backend has made the Qt application object (a bitmap was
// drawn in this process).
bool HeadlessGraphicsStarted();

}  // namespace vr

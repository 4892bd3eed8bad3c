// The Qt editors of the object kinds, installed into the engine's kind
// editor hooks by a program with a screen (the designer) at start.
#pragma once

namespace vr {

void InstallQtObjectEditors();

}  // namespace vr

// The editors of this library's object kinds, as Qt dialogs. A program with
// a screen registers them once (InstallQtObjectEditors) and keeps the
// registration while it edits; the objects then open them through the
// editor registry (engine/TvrEditorRegistry.h), and a report's dialog pages
// show their windows (TvrDialogForm).
#pragma once

namespace vr {

class TvrEditorRegistration;

void InstallQtObjectEditors(TvrEditorRegistration& registration);

}  // namespace vr

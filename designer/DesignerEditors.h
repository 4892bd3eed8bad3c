// The designer's dialogs behind the editor hooks of the object kinds: the
// database objects' fields, master/detail link, SQL and parameter editors
// and their data-link file chooser, the user control's field list and the
// query-condition object's condition and sort lists. A program with a
// screen that edits templates calls InstallQtDesignerEditors once.
#pragma once

namespace vr {

void InstallQtDesignerEditors();

}  // namespace vr

// The designer's dialogs in the editor registry of the object kinds: the
// text and script editor of every object (the "Memo" editor), the database
// objects' fields, master/detail link, SQL and parameter editors and their
// data-link file chooser, the user control's field list and the
// query-condition object's condition and sort lists, with the small object
// editors (ObjectEditorDialogs.h). A program with a screen that edits
// templates registers them once and keeps the registration while it edits.
#pragma once

#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrEditorRegistration;
class TvrTextEditorForm;

void InstallQtDesignerEditors(TvrEditorRegistration& registration);

// The text editor of the process: TvrEditorForm while the designer's
// "SyntaxHighlight" setting is on (the default), TvrEditorForm1 while it is
// off; made on first use and made again as the other kind when the setting
// has changed. It lives until the application quits.
TvrTextEditorForm& MemoEditorForm();

// What a designer window's InsertExpression and InsertDBField do: the
// expression builder, whose non-empty expression comes back in "[" "]"
// (unless it already is one bracketed expression), and the field picker,
// whose field comes back as "[" DataSet."Field" "]"; empty on Cancel.
AnsiString RunExpressionBuilder();
AnsiString RunFieldPicker();
// The expression text as InsertExpression hands it on.
AnsiString BracketExpression(const AnsiString& expression);

}  // namespace vr

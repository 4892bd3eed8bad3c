// The text editor with the syntax-highlighting script pane.
#include "designer/tools/TvrEditorForm.h"

#include "foundation/forms/TSyntaxMemo.h"

namespace vr {

// Backs the text editor's script pane with a syntax memo: the overrides pass the base window's
// calls on to that memo, so the lines, caret, font and error message live there alone. The
// constructor makes the memo a child of ScriptPanel, which therefore owns it, and hands it to
// WatchPane last, once it is set up.
TvrEditorForm::TvrEditorForm(QWidget* parent) : TvrTextEditorForm("TvrEditorForm", parent) {
  ScriptEditor = new TSyntaxMemo(ScriptPanel);
  ScriptEditor->setObjectName("ScriptEditor");
  ScriptEditor->SetSyntax(kSyntaxScript);
  ScriptEditor->SetFontFace("Courier New", 10);
  WatchPane(ScriptEditor);
}

QWidget* TvrEditorForm::ScriptWidget() const { return ScriptEditor; }

TStringList TvrEditorForm::ScriptLines() const { return ScriptEditor->GetLines().List(); }

void TvrEditorForm::SetScriptLines(const TStringList& lines) { ScriptEditor->GetLines().Assign(lines); }

void TvrEditorForm::SetScriptReadOnly(bool readOnly) { ScriptEditor->SetReadOnly(readOnly); }

void TvrEditorForm::SetScriptFont(const AnsiString& name, int size) { ScriptEditor->SetFontFace(name, size); }

void TvrEditorForm::HideScriptError() { ScriptEditor->SetMessage(""); }

void TvrEditorForm::ShowScriptError(const TStringList& errors, TScriptErrorPlace place) {
  ScriptEditor->setFocus(Qt::OtherFocusReason);
  // The caret first: moving it takes a message bar away.
  ScriptEditor->SetCaret(place.Column, place.Line);
  // Needs at least one error; the others are not shown.
  ScriptEditor->SetMessage(errors[0]);
}

bool TvrEditorForm::IsDefaultScriptText(const TStringList& lines) {
  AnsiString packed;
  const AnsiString text = lines.Text();
  // The cast matters where char is signed: bytes of 128 and up would be negative there and be
  // dropped like blanks. "Begin" and " end;" pack to "Beginend;", which the semicolon keeps from
  // counting as the default.
  for (char c : text)
    if (static_cast<unsigned char>(c) > 32) packed += c;
  return packed.empty() || SameText(packed, "beginend");
}

void TvrEditorForm::InsertIntoScript(const AnsiString& text) { ScriptEditor->InsertText(text); }

void TvrEditorForm::ScriptClipboard(char action) {
  if (action == 'x') ScriptEditor->CutToClipboard();
  if (action == 'c') ScriptEditor->CopyToClipboard();
  if (action == 'v') ScriptEditor->PasteFromClipboard();
}

void TvrEditorForm::PlaceScriptPane() {
  if (ScriptEditor) ScriptEditor->setGeometry(ScriptPanel->rect());
}

}  // namespace vr

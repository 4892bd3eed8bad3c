// TvrEditorForm: the text editor whose script pane is the syntax-
// highlighting memo (report-script syntax); a compile error shows in the
// memo's message bar. A script counts as the default one when, without its
// characters of code 32 and less, it is "beginend" in any case, or empty.
#pragma once

#include "designer/tools/TvrTextEditorForm.h"

namespace vr {

class TSyntaxMemo;

class TvrEditorForm : public TvrTextEditorForm {
 public:
  explicit TvrEditorForm(QWidget* parent = nullptr);

  TSyntaxMemo* ScriptEditor = nullptr;

  QWidget* ScriptWidget() const override;
  TStringList ScriptLines() const override;
  static bool IsDefaultScriptText(const TStringList& lines);

 protected:
  void SetScriptLines(const TStringList& lines) override;
  void SetScriptReadOnly(bool readOnly) override;
  void SetScriptFont(const AnsiString& name, int size) override;
  void HideScriptError() override;
  void ShowScriptError(const TStringList& errors, TScriptErrorPlace place) override;
  bool IsDefaultScript(const TStringList& lines) const override { return IsDefaultScriptText(lines); }
  void InsertIntoScript(const AnsiString& text) override;
  void ScriptClipboard(char action) override;
  void PlaceScriptPane() override;
};

}  // namespace vr

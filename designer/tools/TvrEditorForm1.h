// TvrEditorForm1: the text editor whose script pane is a plain edit box
// (no word wrap, both scroll bars); compile errors show in a panel below
// it, which any key in either pane and any resize hide again. A script
// counts as the default one only as exactly three lines that trim to
// "begin", "" and "end".
#pragma once

#include "designer/tools/TvrTextEditorForm.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrEditorForm1 : public TvrTextEditorForm {
 public:
  explicit TvrEditorForm1(QWidget* parent = nullptr);

  QPlainTextEdit* ScriptEditor = nullptr;
  QLabel* ErrorPanel = nullptr;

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
  bool PaneKey(QKeyEvent* key) override;
  void resizeEvent(QResizeEvent* event) override;
  void PlaceScriptPane() override;

 private:
  TStringList loaded_;  // the lines the pane was given: kept while it is not edited
};

}  // namespace vr

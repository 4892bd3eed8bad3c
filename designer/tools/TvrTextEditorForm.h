// The object editors of the designer and the text editor both memo editors
// share.
//
// TvrObjEditorForm is the window the designer opens on one report object:
// ShowEditor(View) edits it modally and answers the modal result.
//
// TvrTextEditorForm is the layout and behaviour of the two text editors
// (TvrEditorForm with the syntax-highlighting memo, TvrEditorForm1 with a
// plain edit box as script pane): for one report object its text (M1, the
// memo lines the engine evaluates and prints) and its script (the script
// pane), or for bands and dialog controls the script alone. OK compiles the
// script with the engine's script interpreter and keeps the window open,
// the caret on the error, while the script has one. The settings (fonts,
// the splitter's place) are the designer's, under Form\DesignerForm.
//
// The editors work without a designer (CurDesigner unset): a change is then
// stored without BeforeChange, and the insert buttons, which ask the
// designer for an expression or a data field, stay disabled.
#pragma once

#include <QDialog>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrSpeedButton;
class TvrView;

// The designer's settings key of the editors (below Software\VessaReports).
inline constexpr const char* kDesignerSettingsKey = "Form\\DesignerForm";
// A Boolean of the designer's settings: "1" or "True" (any case) is true,
// "0" or "False" false; a missing or unreadable value is `def`.
bool ReadDesignerFlag(const char* name, bool def);
// The default script an object without script opens with.
inline constexpr const char* kDefaultScript = "begin\r\n  \r\nend";

class TvrObjEditorForm : public QDialog {
 public:
  using QDialog::QDialog;
  // Edits the object; the modal result (mrOk when the user accepted).
  virtual int ShowEditor(TvrView* view) = 0;
};

// The line and column of a compile error "Line <line>/<column>: <message>":
// the number from the 6th character up to the "/", and the one between the
// "/" and the ":"; line 0 and column 1 without a "/". A part that is no
// number raises EConvertError.
struct TScriptErrorPlace {
  int Line = 0;
  int Column = 1;
};
TScriptErrorPlace ParseScriptError(const AnsiString& error);

class TvrTextEditorForm : public TvrObjEditorForm {
 public:
  explicit TvrTextEditorForm(const char* name, QWidget* parent = nullptr);
  ~TvrTextEditorForm() override;

  int ShowEditor(TvrView* view) override;

  QWidget* Panel1 = nullptr;  // the tool bar
  QFrame* Bevel1 = nullptr;
  TvrSpeedButton* InsExprBtn = nullptr;
  TvrSpeedButton* InsDBBtn = nullptr;
  TvrSpeedButton* CutBtn = nullptr;
  TvrSpeedButton* CopyBtn = nullptr;
  TvrSpeedButton* PasteBtn = nullptr;
  TvrSpeedButton* WordWrapBtn = nullptr;
  TvrSpeedButton* ScriptBtn = nullptr;
  TvrSpeedButton* CancelBtn = nullptr;
  TvrSpeedButton* OkBtn = nullptr;
  QWidget* MemoPanel = nullptr;
  QFrame* Bevel2 = nullptr;
  QFrame* Panel2 = nullptr;
  QPlainTextEdit* M1 = nullptr;  // the text
  QWidget* Splitter = nullptr;
  QWidget* ScriptPanel = nullptr;

  QWidget* ActiveEditor = nullptr;  // M1 or the script pane, whichever had the focus last
  TvrView* View = nullptr;          // while ShowEditor runs
  bool ScriptVisible = true;        // remembered between calls
  int SplitterPos = 0;              // the splitter's top

  // The script pane (the memo or the plain edit box).
  virtual QWidget* ScriptWidget() const = 0;
  // The script pane's lines.
  virtual TStringList ScriptLines() const = 0;
  // Compiles the script; OK (mrOk) without errors, else the error is shown
  // and the caret put on it.
  void OkBtnClick();
  void CancelBtnClick();
  void InsExprBtnClick();
  void InsDBBtnClick();
  void CutBtnClick();
  void CopyBtnClick();
  void PasteBtnClick();
  void WordWrapBtnClick();
  void ScriptBtnClick();
  bool HasText() const { return hasText_; }

 protected:
  virtual void SetScriptLines(const TStringList& lines) = 0;
  virtual void SetScriptReadOnly(bool readOnly) = 0;
  virtual void SetScriptFont(const AnsiString& name, int size) = 0;
  virtual void HideScriptError() = 0;
  // Shows the errors and puts the caret on the place of the first.
  virtual void ShowScriptError(const TStringList& errors, TScriptErrorPlace place) = 0;
  virtual bool IsDefaultScript(const TStringList& lines) const = 0;
  virtual void InsertIntoScript(const AnsiString& text) = 0;
  virtual void ScriptClipboard(char action) = 0;  // 'x' cut, 'c' copy, 'v' paste
  // Places the script pane (and what goes with it) in ScriptPanel.
  virtual void PlaceScriptPane() = 0;

  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Attaches the pane's focus and key handling (both panes share them).
  void WatchPane(QWidget* pane);
  // Key handling of both panes; true when the key was taken.
  virtual bool PaneKey(class QKeyEvent* key);
  void InsertIntoActive(const AnsiString& text);

 private:
  void Relayout();
  void SplitterPress(int y);
  void SplitterMove(int y);
  void ReadSettings();
  void StoreOnOk();

  bool hasText_ = true;
  int scriptHeight_ = 140;
  bool dragging_ = false;
  int dragStartY_ = 0;
};

}  // namespace vr

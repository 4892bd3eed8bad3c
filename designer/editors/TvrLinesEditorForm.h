// TvrLinesEditorForm: the editor of a list of text lines ("字符串表编辑器"),
// behind the dialog-page controls' text and item editors. The caller puts
// the text into M1, runs the form and, on OK, takes M1's text. Cut, copy
// and paste act on the memo through the clipboard; Ctrl+Enter anywhere on
// the form closes it with OK.
#pragma once

#include <QDialog>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrSpeedButton;

class TvrLinesEditorForm : public QDialog {
 public:
  explicit TvrLinesEditorForm(QWidget* parent = nullptr);

  QPlainTextEdit* M1;
  TvrSpeedButton* CutBtn;
  TvrSpeedButton* CopyBtn;
  TvrSpeedButton* PasteBtn;
  TvrSpeedButton* OkBtn;
  TvrSpeedButton* CancelBtn;

  // The memo's text, lines separated by CR LF.
  AnsiString Text() const;
  void SetText(const AnsiString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* e) override;
};

// Edits the text (lines separated by CR LF); true on OK.
bool EditLines(AnsiString& text, QWidget* parent = nullptr);

}  // namespace vr

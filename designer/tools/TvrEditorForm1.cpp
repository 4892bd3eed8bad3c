// The text editor with the plain script pane.
#include "designer/tools/TvrEditorForm1.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include "platform/graphics/FontSubstitution.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {
// Runs the script pane on a plain Qt edit box with an error label beneath it. Text goes in through
// SetScriptLines, which also keeps the lines it was given, and comes back from ScriptLines, which
// rebuilds them only after an edit. ShowScriptError and HideScriptError switch the label and then
// call PlaceScriptPane, because the label's hidden state decides how much height the edit box
// gets.
constexpr int kErrorPanelHeight = 18;
}

TvrEditorForm1::TvrEditorForm1(QWidget* parent) : TvrTextEditorForm("TvrEditorForm1", parent) {
  ScriptEditor = new QPlainTextEdit(ScriptPanel);
  ScriptEditor->setObjectName("ScriptEditor");
  ScriptEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
  ScriptEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ScriptEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ErrorPanel = new QLabel(ScriptPanel);
  ErrorPanel->setObjectName("ErrorPanel");
  ErrorPanel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  ErrorPanel->setFrameShape(QFrame::Box);
  ErrorPanel->setAutoFillBackground(true);
  QPalette pal = ErrorPanel->palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Base));
  ErrorPanel->setPalette(pal);
  ErrorPanel->hide();
  WatchPane(ScriptEditor);
}

QWidget* TvrEditorForm1::ScriptWidget() const { return ScriptEditor; }

TStringList TvrEditorForm1::ScriptLines() const {
  // An unedited pane hands back the very lines it was given, so the trip through Unicode cannot
  // alter them; an empty list stays empty, where the split below would give one empty line.
  if (!ScriptEditor->document()->isModified()) return loaded_;
  AnsiString text;
  FromQStringRefusing(ScriptEditor->toPlainText(), text);
  TStringList lines;
  size_t start = 0;
  // Runs one step past the last character so that the text after the last line feed becomes a line
  // too: "a\nb\n" gives "a", "b" and "".
  for (size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || text[i] == '\n') {
      lines.Add(text.substr(start, i - start));
      start = i + 1;
    }
  return lines;
}

void TvrEditorForm1::SetScriptLines(const TStringList& lines) {
  loaded_ = lines;
  QStringList text;
  for (int i = 0; i < lines.Count(); ++i) text << ToQString(lines[i]);
  ScriptEditor->setPlainText(text.join('\n'));
  // ScriptLines reads this flag to tell whether loaded_ still holds, so it is cleared after the
  // fill, which must not count as an edit.
  ScriptEditor->document()->setModified(false);
}

void TvrEditorForm1::SetScriptReadOnly(bool readOnly) { ScriptEditor->setReadOnly(readOnly); }

void TvrEditorForm1::SetScriptFont(const AnsiString& name, int size) {
  QFont f(QString::fromStdString(SubstituteFontFamily(name)));
  f.setPointSize(size > 0 ? size : 10);
  ScriptEditor->setFont(f);
}

void TvrEditorForm1::HideScriptError() {
  if (ErrorPanel->isHidden()) return;
  ErrorPanel->hide();
  PlaceScriptPane();
}

void TvrEditorForm1::ShowScriptError(const TStringList& errors, TScriptErrorPlace place) {
  AnsiString all;
  for (int i = 0; i < errors.Count(); ++i) all += " " + errors[i];
  ErrorPanel->setText(ToQString(all));
  ErrorPanel->show();
  PlaceScriptPane();
  ScriptEditor->setFocus(Qt::OtherFocusReason);
  // The error's line and column (a byte column of the system's text) as a
  // place in the pane's Unicode text.
  const QTextBlock block = ScriptEditor->document()->findBlockByNumber(std::max(0, place.Line - 1));
  // Stays 0, the start of the text, when the error has no line or its line is not in the pane.
  int position = 0;
  if (block.isValid() && place.Line >= 1) {
    AnsiString line;
    FromQStringRefusing(block.text(), line);
    // Column counts bytes from 1, while the cursor counts UTF-16 units. For column 5 after two
    // double-byte characters, the 4 bytes before it become 2 units, so the cursor goes 2 past the
    // block's start.
    const size_t bytes = CharBoundaryLength(line, static_cast<size_t>(std::max(0, place.Column - 1)));
    position = block.position() + static_cast<int>(Cp936ToUtf16Lossy(line.substr(0, bytes)).size());
  }
  QTextCursor cursor = ScriptEditor->textCursor();
  cursor.setPosition(position);
  ScriptEditor->setTextCursor(cursor);
  ScriptEditor->ensureCursorVisible();
}

bool TvrEditorForm1::IsDefaultScriptText(const TStringList& lines) {
  return lines.Count() == 3 && Trim(lines[0]) == "begin" && Trim(lines[1]).empty() && Trim(lines[2]) == "end";
}

void TvrEditorForm1::InsertIntoScript(const AnsiString& text) {
  if (!ScriptEditor->isReadOnly()) ScriptEditor->insertPlainText(ToQString(text));
}

void TvrEditorForm1::ScriptClipboard(char action) {
  if (action == 'x') ScriptEditor->cut();
  if (action == 'c') ScriptEditor->copy();
  if (action == 'v') ScriptEditor->paste();
}

bool TvrEditorForm1::PaneKey(QKeyEvent* key) {
  HideScriptError();
  return TvrTextEditorForm::PaneKey(key);
}

void TvrEditorForm1::PlaceScriptPane() {
  if (!ScriptEditor) return;
  const QRect r = ScriptPanel->rect();
  const int error = ErrorPanel->isHidden() ? 0 : kErrorPanelHeight;
  ScriptEditor->setGeometry(0, 0, r.width(), std::max(0, r.height() - error));
  ErrorPanel->setGeometry(0, r.height() - kErrorPanelHeight, r.width(), kErrorPanelHeight);
}

void TvrEditorForm1::resizeEvent(QResizeEvent* event) {
  TvrTextEditorForm::resizeEvent(event);
  HideScriptError();
}

}  // namespace vr

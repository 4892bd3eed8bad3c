// The clipboard of the windows, over Qt's.
#include "platform/ui/Clipboard.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "platform/ui/QtText.h"

namespace vr {

// Carries text between the program's AnsiString and Qt's clipboard; when Qt gives no clipboard,
// setting does nothing and reading gives empty text.
void SetClipboardText(const AnsiString& text) {
  if (QClipboard* board = QGuiApplication::clipboard()) board->setText(ToQString(text));
}

AnsiString ClipboardText() {
  QClipboard* board = QGuiApplication::clipboard();
  if (!board) return {};
  AnsiString text;
  FromQStringRefusing(board->text(), text);
  return text;
}

}  // namespace vr

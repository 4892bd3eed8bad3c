// Fuzz target: the designer's code memo over script text from templates.
// The first byte picks the syntax, the second how many of the last bytes
// are editing steps (keys, typed characters, caret moves); the bytes
// between are the text. After every step the caret and both ends of the
// selection stand at character starts, and the styles equal those of one
// pass over the whole text.
#include <stdlib.h>

#include <QApplication>
#include <QKeyEvent>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/forms/TSyntaxMemo.h"
#include "fuzz/FuzzReader.h"
#include "platform/ui/QtDisplay.h"

using namespace vr;

namespace {

// The application lives until the process ends (Qt's objects must not be
// freed by the exit handlers).
QApplication& App() {
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return &vr::ProcessApplication("fuzz_code_memo");
  }();
  return *app;
}

void Send(TSyntaxMemo& memo, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(&memo, &press);
}

bool AtCharacterStart(const TSyntaxMemo& memo, TMemoPoint p) {
  if (p.X == 0) return true;  // no selection
  if (p.Y < 1 || p.Y > memo.LineCount() || p.X < 1) return false;
  const AnsiString& line = memo.Line(p.Y);
  return static_cast<size_t>(p.X - 1) >= line.size() || !IsTrailByteAt(line, static_cast<size_t>(p.X - 1));
}

void Step(TSyntaxMemo& memo, uint8_t op) {
  static const Qt::Key kKeys[] = {Qt::Key_Left,     Qt::Key_Right,  Qt::Key_Up,     Qt::Key_Down,
                                  Qt::Key_Home,     Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown,
                                  Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Tab};
  static const char kTyped[] = "a{}*()'\"-/_ ";
  const int kind = op % 20, param = op / 20;
  if (kind < 12) {
    Send(memo, kKeys[kind], param % 2 ? Qt::ShiftModifier : Qt::NoModifier);
  } else if (kind == 12) {
    Send(memo, Qt::Key_A, Qt::NoModifier, QString(QChar(kTyped[param % 12])));
  } else if (kind == 13) {
    Send(memo, Qt::Key_I, Qt::ControlModifier);
  } else if (kind == 14) {
    Send(memo, Qt::Key_U, Qt::ControlModifier);
  } else if (kind == 15) {
    Send(memo, Qt::Key_Z, Qt::ControlModifier);
  } else if (kind == 16) {
    memo.SetCaret(param * 3 + 1, param % 4 + 1);
  } else if (kind == 17) {
    memo.InsertText("\xD5\x66\xEE\x7D");  // two characters with the trail bytes "f" and "}"
  } else if (kind == 18) {
    memo.SetSelection({param + 1, 1}, {1, param % 5 + 1});
  } else {
    memo.InsertText("x\r\n{ (*");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  App();
  static TSyntaxMemo& memo = *new TSyntaxMemo;  // lives with the application
  static TSyntaxMemo& check = *new TSyntaxMemo;
  memo.resize(300, 200);
  const int syntax = data[0] % 3;
  const size_t steps = std::min<size_t>(data[1], size - 2);
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2 - steps);
  memo.SetSyntax(syntax);
  memo.GetLines().SetText(text);
  memo.SetReadOnly(false);
  for (size_t i = 0; i < steps; ++i) {
    Step(memo, data[size - steps + i]);
    fuzzing::Check(memo.LineCount() >= 1);
    fuzzing::Check(AtCharacterStart(memo, {memo.CaretX(), memo.CaretY()}));
    fuzzing::Check(AtCharacterStart(memo, memo.SelStart()) && AtCharacterStart(memo, memo.SelEnd()));
    check.GetLines().Assign(memo.GetLines().List());
    check.SetSyntax(syntax);  // one pass over the whole text
    fuzzing::Check(check.StyleMap() == memo.StyleMap());
  }
  return 0;
}

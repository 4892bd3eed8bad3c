// The designer's code memo on a 20,000-line script (with Chinese text on
// every fifth line): typing in its middle, the first key after a caret move
// (which takes an undo snapshot of the whole text), and paging through it,
// each with the repaint the user waits for (the memo painted into an image:
// its own drawing, without the offscreen platform's flush to its screen).
// Target: under 5 ms per key and per page on one core.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <memory>

#include "foundation/forms/TSyntaxMemo.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/TStringList.h"

using namespace vr;

namespace {

constexpr int kLines = 20000;

// The application lives until the process ends (Qt's objects must not be
// freed by the exit handlers).
QApplication& App() {
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_code_memo";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

// A script of kLines lines: nested blocks, comments, strings, Chinese text.
std::unique_ptr<TSyntaxMemo> BigMemo() {
  App();
  auto memo = std::make_unique<TSyntaxMemo>();
  memo->resize(800, 600);
  memo->show();
  TStringList lines;
  const AnsiString chinese = Utf8ToCp936("  Memo1.Memo.Text := '客户订单明细：' + [Orders.\"名称\"]; // 说明");
  for (int i = 0; i < kLines; ++i) {
    switch (i % 5) {
      case 0: lines.Add("begin { block " + IntToStr(i) + " }"); break;
      case 1: lines.Add("  if [Orders.\"Amount\"] > " + IntToStr(i) + " then"); break;
      case 2: lines.Add(chinese); break;
      case 3: lines.Add("  (* a comment *) x := x + 1;"); break;
      default: lines.Add("end;"); break;
    }
  }
  memo->GetLines().Assign(lines);
  QApplication::processEvents();
  return memo;
}

// Paints the memo as a repaint would.
void Repaint(TSyntaxMemo& memo) {
  static QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
  memo.render(&image);
}

void Send(TSyntaxMemo& memo, Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(&memo, &press);
}

// Typing in the middle of the script: a character, then Backspace, each
// repainted.
void BM_TypeInTheMiddle(benchmark::State& state) {
  auto memo = BigMemo();
  memo->SetCaret(10, kLines / 2);
  bool type = true;
  for (auto _ : state) {
    if (type)
      Send(*memo, Qt::Key_X, "x");
    else
      Send(*memo, Qt::Key_Backspace);
    type = !type;
    Repaint(*memo);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypeInTheMiddle)->Unit(benchmark::kMillisecond);

// The first key after a caret move: it takes the undo snapshot.
void BM_FirstKeyAfterAMove(benchmark::State& state) {
  auto memo = BigMemo();
  memo->SetCaret(10, kLines / 2);
  for (auto _ : state) {
    Send(*memo, Qt::Key_Down);
    Send(*memo, Qt::Key_X, "x");
    Repaint(*memo);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FirstKeyAfterAMove)->Unit(benchmark::kMillisecond);

// Paging down through the script and up again, each page repainted.
void BM_Paging(benchmark::State& state) {
  auto memo = BigMemo();
  bool down = true;
  for (auto _ : state) {
    Send(*memo, down ? Qt::Key_PageDown : Qt::Key_PageUp);
    if (memo->TopOffset() >= kLines - 1) down = false;
    if (memo->TopOffset() == 0) down = true;
    Repaint(*memo);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Paging)->Unit(benchmark::kMillisecond);

}  // namespace

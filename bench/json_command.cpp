// Reading the viewer control's JSON command lines: a ReportInit line that
// carries an 8 MB package text (a large package as a page hands it over),
// and many small commands (a script polling the control). Target: the large
// line under 0.2 s (Qt's parser builds the text a character at a time), a
// small command read and answered under 10 microseconds.
#include <benchmark/benchmark.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include "viewer/control/TJsonCommandChannel.h"

using namespace vr;

namespace {

// A package text's kind of bytes: base64 in lines of 76 with CR LF between.
const std::string& LargeLine() {
  static const std::string line = [] {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve(8u << 20);
    for (size_t i = 0; text.size() < (8u << 20); ++i) {
      text += kDigits[(i * 7 + i / 13) % 64];
      if (i % 76 == 75) text += "\r\n";
    }
    const QJsonObject command{{"id", 1}, {"method", "ReportInit"}, {"args", QJsonArray{QString::fromStdString(text)}}};
    return QJsonDocument(command).toJson(QJsonDocument::Compact).toStdString();
  }();
  return line;
}

void BM_ReadPackageLine(benchmark::State& state) {
  const std::string& line = LargeLine();
  TJsonCommand command;
  HRESULT status = kHrOk;
  AnsiString error;
  for (auto _ : state) {
    if (!TJsonCommandChannel::ReadCommand(line, command, status, error)) state.SkipWithError("not read");
    benchmark::DoNotOptimize(command.Args[0].Text.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_ReadPackageLine)->Unit(benchmark::kMillisecond);

void BM_ReadAndAnswerSmallCommand(benchmark::State& state) {
  const std::string line = R"({"id":17,"method":"GetPageCount","args":["Sales by region"]})";
  TJsonCommand command;
  HRESULT status = kHrOk;
  AnsiString error;
  for (auto _ : state) {
    if (!TJsonCommandChannel::ReadCommand(line, command, status, error)) state.SkipWithError("not read");
    benchmark::DoNotOptimize(TJsonCommandChannel::AnswerLine(command.IdJson, kHrOk, TDispValue::OfInt(12), {}));
  }
}
BENCHMARK(BM_ReadAndAnswerSmallCommand)->Unit(benchmark::kMicrosecond);

}  // namespace

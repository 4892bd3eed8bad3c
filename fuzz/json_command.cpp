// Fuzz target of the viewer control's JSON command lines.
//
// Whatever the line holds, reading never raises; a line that reads names a
// member of the dispatch table with flags, and its answer line (with the
// command's first argument as the result) is one JSON object that gives back
// the command's id and the argument unchanged. A line that does not read
// gets an error answer that is JSON too.
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/rtl/Cp936.h"
#include "viewer/control/TJsonCommandChannel.h"

using namespace vr;

namespace {

QJsonObject ReadAnswer(const std::string& line) {
  QJsonParseError e{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &e);
  if (e.error != QJsonParseError::NoError || !doc.isObject()) abort();
  return doc.object();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  TJsonCommand command;
  HRESULT status = kHrOk;
  AnsiString error;
  if (!TJsonCommandChannel::ReadCommand(line, command, status, error)) {
    if (status >= 0 || error.empty()) abort();
    const QJsonObject answer = ReadAnswer(TJsonCommandChannel::AnswerLine(command.IdJson, status, {}, error));
    if (answer.value("hr").toInt() != status || !answer.value("error").isString()) abort();
    return 0;
  }
  if (!TVessaReportDispatch::FindById(command.DispId) || command.Flags == 0) abort();
  const TDispValue first = command.Args.empty() ? TDispValue{} : command.Args[0];
  const std::string text = TJsonCommandChannel::AnswerLine(command.IdJson, kHrOk, first, {});
  const QJsonObject answer = ReadAnswer(text);
  // The id comes back as it was read.
  const std::string id = "{\"id\":" + command.IdJson + "}";
  if (ReadAnswer(id).value("id") != answer.value("id")) abort();
  const QJsonValue r = answer.value("result");
  switch (first.Kind) {
    case TDispValue::vkEmpty:
      if (!r.isNull()) abort();
      break;
    case TDispValue::vkInt:
      if (r.toInteger() != first.Int) abort();
      break;
    case TDispValue::vkBool:
      if (!r.isBool() || r.toBool() != (first.Int != 0)) abort();
      break;
    case TDispValue::vkText:
      if (Utf8ToCp936(r.toString().toStdString()) != first.Text) abort();
      break;
  }
  return 0;
}

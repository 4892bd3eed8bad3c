// The JSON-lines command channel: reads a command with Qt's JSON parser,
// runs it through the dispatch table and writes the answer. Every failure
// of a line (no JSON, too long, wrong shape, wrong value) becomes an error
// answer; nothing is thrown out of Run.
#include "viewer/control/TJsonCommandChannel.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <algorithm>
#include <cmath>

#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"

namespace vr {
namespace {

// The value as compact JSON text.
std::string JsonText(const QJsonValue& v) {
  // A JSON document holds only an array or an object at its top, so a bare value such as 7 or "x"
  // is wrapped in an array first: 7 becomes [7], and dropping the first and last byte leaves 7.
  const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
  return std::string(a.constData() + 1, static_cast<size_t>(a.size()) - 2);  // without [ ]
}

QString Utf8Text(const AnsiString& cp936) { return QString::fromStdString(Cp936ToUtf8Lossy(cp936)); }

// A command's failure: its status and message.
struct TLineError {
  // Has to be negative: AnswerLine tells an error from a result by the sign alone.
  HRESULT Status;
  AnsiString Message;
};

// Converts one JSON value to the dispatch's value kinds; where names the value in error messages,
// such as "Argument 2". Failures leave as TLineError, which ReadCommand catches.
TDispValue ValueOf(const QJsonValue& v, const char* where) {
  switch (v.type()) {
    case QJsonValue::Null: return TDispValue{};
    case QJsonValue::Bool: return TDispValue::OfBool(v.toBool());
    case QJsonValue::Double: {
      // Whole numbers that fit 32 bits; colours may be written unsigned.
      const double d = v.toDouble();
      // The range joins the signed and unsigned 32-bit ranges, from -2147483648 to 4294967295. 1.0
      // passes as a whole number, 1.5 does not.
      if (std::floor(d) != d || d < -2147483648.0 || d > 4294967295.0)
        throw TLineError{kHrTypeMismatch, AnsiString(where) + " is a number that is no 32-bit whole number"};
      // Going through 64 bits keeps the conversion defined for values above 2147483647, which a
      // direct cast from double to int32_t would not be. 4294967295 becomes 0xFFFFFFFF and arrives
      // as -1; -1 arrives as -1 too.
      return TDispValue::OfInt(static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(d))));
    }
    case QJsonValue::String: {
      const QString text = v.toString();
      // The view borrows the string's buffer, so text must outlive u. Its size counts UTF-16
      // units, not characters.
      const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
      const std::u16string_view u(units, static_cast<size_t>(text.size()));
      // A package text is ASCII throughout: its bytes are its characters.
      if (std::all_of(u.begin(), u.end(), [](char16_t c) { return c < 0x80; }))
        return TDispValue::OfText(AnsiString(u.begin(), u.end()));
      try {
        return TDispValue::OfText(Utf16ToCp936(u));
      } catch (const EEncodingError&) {
        throw TLineError{kHrInvalidArg, AnsiString(where) + " is a text with a broken character"};
      }
    }
    // Nested arrays and objects end here.
    default: throw TLineError{kHrTypeMismatch, AnsiString(where) + " must be a text, a number, true, false or null"};
  }
}

// A member named by a JSON name or dispatch id.
int32_t MemberOf(const QJsonValue& v, const char* key) {
  if (v.isString()) {
    const std::string name = v.toString().toStdString();
    const TDispMember* m = TVessaReportDispatch::FindByName(name);
    if (!m) throw TLineError{kHrUnknownName, "No member is named \"" + Utf8ToCp936Lossy(name) + "\""};
    return m->DispId;
  }
  if (v.isDouble()) {
    const double d = v.toDouble();
    // Stricter than ValueOf: an id must fit the signed range, so 4294967295 is refused instead of
    // wrapping to -1. The check has to come before the cast.
    if (std::floor(d) != d || d < -2147483648.0 || d > 2147483647.0)
      throw TLineError{kHrInvalidArg, AnsiString("\"") + key + "\" is no dispatch id"};
    const int32_t id = static_cast<int32_t>(d);
    if (!TVessaReportDispatch::FindById(id)) throw TLineError{kHrUnknownName, "No member has the dispatch id " + IntToStr(id)};
    return id;
  }
  throw TLineError{kHrInvalidArg, AnsiString("\"") + key + "\" must be a member's name or dispatch id"};
}

}  // namespace

// Turns each control event into one line, written during the event call itself. It keeps no queue,
// so events raised while no writer is set are lost.
class TJsonCommandChannel::TEventLines : public IVessaReportFormXEvents {
 public:
  TLineWriter Writer;

  void OnActivate() override { Write("OnActivate"); }
  void OnClick() override { Write("OnClick"); }
  void OnCreate() override { Write("OnCreate"); }
  void OnDblClick() override { Write("OnDblClick"); }
  void OnDestroy() override { Write("OnDestroy"); }
  void OnDeactivate() override { Write("OnDeactivate"); }
  // The key is only reported; the control gets it back unchanged.
  void OnKeyPress(int16_t& key) override { Write("OnKeyPress", &key); }
  void OnPaint() override { Write("OnPaint"); }

 private:
  void Write(std::string_view event, const int16_t* key = nullptr) {
    if (Writer) Writer(EventLine(event, key));
  }
};

TJsonCommandChannel::TJsonCommandChannel(IVessaReportFormX& control, TPageResolver pages)
    : dispatch_(control, std::move(pages)), events_(std::make_unique<TEventLines>()) {}

// Defined here because the unique_ptr member needs the complete TEventLines to delete it.
TJsonCommandChannel::~TJsonCommandChannel() = default;

// The sink belongs to the channel, so a control still connected to it must be disconnected before
// the channel is destroyed.
IVessaReportFormXEvents& TJsonCommandChannel::Events() { return *events_; }

void TJsonCommandChannel::SetEventWriter(TLineWriter writer) { events_->Writer = std::move(writer); }

// Status and error are written only on failure, so the caller sets them beforehand. After a
// failure the command may be partly filled, with a member id or some arguments already in it.
bool TJsonCommandChannel::ReadCommand(std::string_view line, TJsonCommand& command, HRESULT& status,
                                      AnsiString& error) {
  command = TJsonCommand{};
  try {
    // Checked before parsing, so an oversized line costs no parse. The limit is 33554432 bytes and
    // counts a trailing line break, which is removed only afterwards.
    if (line.size() > kMaxLineBytes)
      throw TLineError{kHrInvalidArg, "The command line is longer than " +
                                          IntToStr(static_cast<long long>(kMaxLineBytes)) + " bytes"};
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // Qt's parser refuses bytes that are no UTF-8, inside texts and out.
    QJsonParseError parse{};
    // fromRawData does not copy: the parser reads the caller's bytes in place, so they must stay
    // valid until fromJson returns.
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), static_cast<qsizetype>(line.size())), &parse);
    if (parse.error != QJsonParseError::NoError)
      throw TLineError{kHrInvalidArg, "The command line is no JSON (" +
                                          Utf8ToCp936Lossy(parse.errorString().toStdString()) + " at byte " +
                                          IntToStr(parse.offset) + ")"};
    if (!doc.isObject()) throw TLineError{kHrInvalidArg, "A command is a JSON object"};
    const QJsonObject o = doc.object();
    // Taken before the other checks, so that an error found further down is still answered under
    // the caller's id.
    if (o.contains("id")) command.IdJson = JsonText(o.value("id"));

    const char* keys[] = {"method", "dispid", "get", "put"};
    const char* key = nullptr;
    // Exactly one of the four keys may appear. With both "get" and "put" present, the second one
    // found raises the error.
    for (const char* k : keys)
      if (o.contains(k)) {
        if (key) throw TLineError{kHrInvalidArg, "A command names one of \"method\", \"dispid\", \"get\" or \"put\""};
        key = k;
      }
    if (!key) throw TLineError{kHrInvalidArg, "A command names \"method\", \"dispid\", \"get\" or \"put\""};
    // As a string_view, the comparisons below compare the text and not the pointers.
    const std::string_view k = key;
    if (k == "method" && !o.value("method").isString())
      throw TLineError{kHrInvalidArg, "\"method\" must be a member's name"};
    if (k == "dispid" && !o.value("dispid").isDouble())
      throw TLineError{kHrInvalidArg, "\"dispid\" must be a dispatch id"};
    command.DispId = MemberOf(o.value(key), key);

    if (k == "put") {
      command.Flags = kDispatchPropertyPut;
      if (o.contains("args")) throw TLineError{kHrInvalidArg, "A put takes \"value\", not \"args\""};
      // A missing value is an error, while "value":null is present and puts an empty value.
      if (!o.contains("value")) throw TLineError{kHrBadParamCount, "A put needs a \"value\""};
      command.Args.push_back(ValueOf(o.value("value"), "\"value\""));
      return true;
    }
    if (o.contains("value")) throw TLineError{kHrInvalidArg, "Only a put takes a \"value\""};
    // "method" and "dispid" both carry the two flags, so either can also read a property; "get"
    // asks for a property alone.
    command.Flags = k == "get" ? kDispatchPropertyGet : kDispatchMethod | kDispatchPropertyGet;
    if (o.contains("args")) {
      const QJsonValue a = o.value("args");
      if (!a.isArray()) throw TLineError{kHrInvalidArg, "\"args\" must be an array"};
      const QJsonArray list = a.toArray();
      for (qsizetype i = 0; i < list.size(); ++i) {
        // Messages count arguments from 1. The string must live through the ValueOf call, which
        // gets only a pointer to its text.
        const std::string where = "Argument " + std::to_string(i + 1);
        command.Args.push_back(ValueOf(list.at(i), where.c_str()));
      }
    }
    return true;
  } catch (const TLineError& e) {
    status = e.Status;
    error = e.Message;
    return false;
  }
}

std::string TJsonCommandChannel::AnswerLine(const std::string& idJson, HRESULT status, const TDispValue& result,
                                            const AnsiString& error) {
  // The id goes in unescaped, so it must already be JSON text. The status is written as a signed
  // decimal: kHrFail, 0x80004005, reads -2147467259.
  std::string line = "{\"id\":" + idJson + ",\"hr\":" + std::to_string(status);
  if (status < 0) return line + ",\"error\":" + JsonText(Utf8Text(error)) + "}";
  QJsonValue r;  // null
  switch (result.Kind) {
    case TDispValue::vkEmpty: break;
    case TDispValue::vkInt: r = result.Int; break;
    // The scripting True is -1; comparing with 0 gives JSON true instead of a number.
    case TDispValue::vkBool: r = result.Int != 0; break;
    case TDispValue::vkText: r = Utf8Text(result.Text); break;
  }
  return line + ",\"result\":" + JsonText(r) + "}";
}

std::string TJsonCommandChannel::EventLine(std::string_view event, const int16_t* key) {
  std::string line = "{\"event\":" + JsonText(QString::fromUtf8(event.data(), static_cast<qsizetype>(event.size())));
  // Tests the pointer, not the key, so a key of 0 is still written.
  if (key) line += ",\"key\":" + std::to_string(*key);
  return line + "}";
}

std::string TJsonCommandChannel::Run(std::string_view line) {
  // Declared outside the try so that the handlers below can still answer with the id read so far.
  TJsonCommand command;
  HRESULT status = kHrOk;
  AnsiString error;
  TDispValue result;
  try {
    // When reading fails, nothing is invoked and the status and error it set go straight into the
    // answer.
    if (ReadCommand(line, command, status, error))
      status = dispatch_.Invoke(command.DispId, command.Flags, command.Args, result, error);
    return AnswerLine(command.IdJson, status, result, error);
  } catch (const std::exception& e) {
    return AnswerLine(command.IdJson, kHrFail, {}, AnsiString("The command failed: ") + e.what());
  } catch (...) {
    return AnswerLine(command.IdJson, kHrFail, {}, "The command failed");
  }
}

}  // namespace vr

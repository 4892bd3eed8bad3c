// Parameter lists and the ":name" marker scanner.
#include "platform/data/TParameters.h"

#include <cctype>

#include "platform/data/FieldTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

// Adding a parameter does not check for a name already present; of several with one name, the
// first in list order is found.
TParameter* TParameters::FindParam(std::string_view name) {
  for (auto& p : items_)
    if (SameText(p->Name, name)) return p.get();
  return nullptr;
}

TParameter& TParameters::ParamByName(std::string_view name) {
  TParameter* p = FindParam(name);
  if (!p) throw EDatabaseError("Parameter '" + AnsiString(name) + "' not found");
  return *p;
}

TParameter& TParameters::AddParameter() {
  // Each parameter is its own heap object, so references handed out stay valid while the list
  // grows; Clear ends them.
  items_.push_back(std::make_unique<TParameter>());
  return *items_.back();
}

TParameter& TParameters::CreateParameter(const AnsiString& name, TFieldType type, TParameterDirection dir, int size,
                                         const Variant& value) {
  TParameter& p = AddParameter();
  p.Name = name;
  p.DataType = type;
  p.Direction = dir;
  p.Size = size;
  p.Value = value;
  return p;
}

namespace {
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
}  // namespace

// Copies the text to out piece by piece, skipping whole over the stretches where a colon means
// nothing. For a = :x or b = :x the result is a = ? or b = ? with the names x and x, one for each
// marker replaced.
AnsiString ParseSqlParameters(std::string_view s, std::vector<AnsiString>& names) {
  names.clear();
  AnsiString out;
  out.reserve(s.size());
  size_t i = 0;
  auto copyQuoted = [&](char close) {
    // The opening sign is copied before the loop, which would otherwise take a quote for its own
    // closing one.
    out += s[i++];
    while (i < s.size()) {
      char c = s[i];
      out += c;
      ++i;
      if (c == close) {
        if (close != ']' && i < s.size() && s[i] == close) {
          out += s[i++];
          continue;
        }
        return;
      }
    }
  };
  while (i < s.size()) {
    char c = s[i];
    // Comes first so that the second byte of a double-byte character is not taken for a quote,
    // bracket or colon.
    if (const size_t len = CharLength(s, i); len > 1) {
      out.append(s.substr(i, len));
      i += len;
    } else if (c == '\'' || c == '"') {
      copyQuoted(c);
    } else if (c == '[') {
      copyQuoted(']');
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      size_t end = s.find('\n', i);
      if (end == std::string_view::npos) end = s.size();
      out.append(s.substr(i, end - i));
      i = end;
    } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      size_t end = s.find("*/", i + 2);
      end = end == std::string_view::npos ? s.size() : end + 2;
      out.append(s.substr(i, end - i));
      i = end;
    } else if (c == ':' && i + 1 < s.size() && s[i + 1] == ':') {
      // Both colons are consumed together; otherwise the second one in x::int would start a marker
      // named int.
      out += "::";
      i += 2;
    } else if (c == ':' && i + 1 < s.size() && s[i + 1] == '"') {
      size_t end = s.find('"', i + 2);
      if (end == std::string_view::npos) {
        out.append(s.substr(i));
        i = s.size();
      } else {
        names.emplace_back(s.substr(i + 2, end - i - 2));
        out += '?';
        i = end + 1;
      }
    } else if (c == ':' && i + 1 < s.size() && IsNameChar(s[i + 1])) {
      size_t end = i + 1;
      while (end < s.size() && IsNameChar(s[end])) end += CharLength(s, end);
      // The last step may carry end past the text when its final character is cut short.
      if (end > s.size()) end = s.size();
      names.emplace_back(s.substr(i + 1, end - i - 1));
      out += '?';
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// True means that the type is handled, not that the text converted: abc for an integer type stores
// 0 and still answers true.
bool SetParameterFromText(TParameter& p, const AnsiString& text) {
  const TFieldType type = p.DataType;
  if (type == ftArray || IsTextFieldType(type)) {
    p.Value = Variant(text);
  } else if (type == ftLargeint) {
    // The 64-bit type has its own branch ahead of the other whole numbers, which go through an
    // int.
    long long n = 0;
    try {
      n = StrToInt64(text);
    } catch (const std::exception&) {
      n = 0;
    }
    p.Value = Variant(n);
  } else if (IsIntegerFieldType(type)) {
    int n = 0;
    if (!TryStrToInt(text, n)) n = 0;
    p.Value = Variant(n);
  } else if (IsFloatFieldType(type)) {
    double d = 0;
    if (!TryStrToFloat(text, d)) d = 0;
    p.Value = Variant(d);
  } else if (type == ftDate || type == ftDateTime) {
    TDateTime d;
    if (!TryStrToDate(text, d)) d = Date();
    p.Value = Variant::FromDateTime(d);
  } else {
    return false;
  }
  return true;
}

}  // namespace vr

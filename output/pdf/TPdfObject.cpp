// TPdfObject: scalar forms, references and the string writer.
#include "output/pdf/TPdfObject.h"

#include <charconv>
#include <cmath>

#include "output/QPDFSecurity.h"
#include "output/pdf/TPdfDictionary.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

void PdfInternalError(const AnsiString& detail) { throw Exception("Internal error: " + detail); }

AnsiString PdfReal(double v) {
  // Below the 15 digits a real keeps after the point there is nothing to write.
  if (!(std::fabs(v) >= 1e-15)) return "0";
  // 15 significant digits, then the point put in place by hand: a PDF
  // number has no exponent.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  std::string sci(buf, r.ptr);
  const bool negative = sci[0] == '-';
  if (negative) sci.erase(0, 1);
  const size_t e = sci.find('e');
  const int exponent = std::stoi(sci.substr(e + 1));
  std::string digits = sci.substr(0, 1) + sci.substr(2, e - 2);  // 15 digits
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string text;
  const int point = exponent + 1;  // digits before the point
  if (point <= 0)
    text = "0." + std::string(size_t(-point), '0') + digits;
  else if (size_t(point) >= digits.size())
    text = digits + std::string(size_t(point) - digits.size(), '0');
  else
    text = digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
  return negative ? "-" + text : text;
}

TPdfObject::TPdfObject() : Context(TPdfContext::Default()) {
  if (!Context) PdfInternalError("Default pdf context is not specified");
}

TPdfObject::TPdfObject(const AnsiString& text) : TPdfObject() {
  if ((!text.empty() && text[0] == '(') || text == "true" || text == "false")
    Value = text;
  else
    Value = "/" + text;
}

TPdfObject::TPdfObject(int value) : TPdfObject() { Value = IntToStr(value); }

TPdfObject::TPdfObject(double value) : TPdfObject() { Value = PdfReal(value); }

AnsiString TPdfObject::GetNumber() {
  if (Number == 0) Context->NumberOf(this);
  return IntToStr(Number);
}

void TPdfObject::WriteReference() { Context->Emit(GetNumber() + " 0 R"); }

void TPdfObject::Write() {
  if (Number == 0)
    WriteBody();
  else
    Context->Emit(IntToStr(Number) + " 0 R");
}

void TPdfObject::WriteBody() {
  if (Value.empty()) PdfInternalError("Print body was not defined");
  if (Value[0] != '(')
    Context->Emit(Value);
  else
    WriteString();
}

void TPdfObject::WriteString() {
  std::string bytes = Value.substr(1);
  if (!Context->Key.empty()) {
    // The string takes the key of the nearest numbered object that holds it;
    // the encryption dictionary's own strings (and strings outside any
    // numbered object, the file identifier) stay plain.
    TPdfObject* holder = this;
    while (holder && (holder->Number == 0 || holder == Context->EncryptDict)) holder = holder->Parent;
    if (holder) bytes = EncryptObjectText(bytes, holder->Number, Context->Key);
  }
  bool hex = false;
  for (unsigned char c : bytes)
    if (c < 32 || c >= 128) {
      hex = true;
      break;
    }
  std::string out;
  if (hex) {
    static const char kHex[] = "0123456789ABCDEF";
    out.reserve(bytes.size() * 2 + 2);
    out += '<';
    for (unsigned char c : bytes) {
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    out += '>';
  } else {
    out.reserve(bytes.size() + 8);
    out += '(';
    for (char c : bytes) {
      if (c == '(' || c == ')' || c == '\\') out += '\\';
      out += c;
    }
    out += ')';
  }
  Context->Emit(out);
}

}  // namespace vr

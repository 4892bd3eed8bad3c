// TPdfStream: deflate, encipher, then "<<dict>> stream\n" data "endstream".
#include "output/pdf/TPdfStream.h"

#include <charconv>
#include <cmath>
#include <clocale>
#include <cstdarg>
#include <cstdio>

#include <zlib.h>

#include "output/QPDFSecurity.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

std::string PdfDeflate(const std::string& data) {
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) throw Exception("Compression error");
  size_t n = data.size();
  std::string out((n + n / 10 + 12 + 255) / 256 * 256, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(n);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  for (;;) {
    int rc = deflate(&z, Z_FINISH);
    if (rc < 0 && rc != Z_BUF_ERROR) {
      deflateEnd(&z);
      throw Exception("Compression error");
    }
    if (rc == Z_STREAM_END) break;
    size_t used = out.size() - z.avail_out;
    out.resize(out.size() + 256);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
    z.avail_out = uInt(out.size() - used);
  }
  out.resize(z.total_out);
  // The room was sized for the input: a stream kept until the document ends
  // holds only its packed bytes.
  out.shrink_to_fit();
  deflateEnd(&z);
  return out;
}

void TPdfStream::AppendFixed(double value, int decimals) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (r.ec == std::errc()) {
    Data.append(buffer, r.ptr);
    return;
  }
  AppendFormat("%.*f", decimals, value);  // too long for the buffer
}

void TPdfStream::AppendHundredths(double hundredths) {
  // A whole number of hundredths (text positions always are) is written from
  // its digits: the same text as the quotient rounded to two decimals.
  if (hundredths != std::trunc(hundredths) || !(std::fabs(hundredths) < 1e15)) {
    AppendFixed(hundredths / 100, 2);
    return;
  }
  long long n = static_cast<long long>(hundredths);
  if (std::signbit(hundredths)) {
    Data += '-';
    n = -n;
  }
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, n / 100);
  Data.append(buffer, r.ptr);
  const char tail[3] = {'.', char('0' + n % 100 / 10), char('0' + n % 10)};
  Data.append(tail, 3);
}

void TPdfStream::AppendInt(int value) {
  char buffer[16];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  Data.append(buffer, r.ptr);
}

void TPdfStream::AppendHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const size_t at = Data.size();
  Data.resize(at + 2 * bytes.size());
  char* out = Data.data() + at;
  for (unsigned char b : bytes) {
    *out++ = kDigits[b >> 4];
    *out++ = kDigits[b & 0xF];
  }
}

void TPdfStream::AppendFormat(const char* format, ...) {
  // A C locale for the call, so that "%f" writes '.' whatever the process uses.
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  locale_t previous = uselocale(cLocale);
  va_list ap;
  va_start(ap, format);
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  if (n > 0) {
    size_t at = Data.size();
    Data.resize(at + size_t(n) + 1);
    std::vsnprintf(Data.data() + at, size_t(n) + 1, format, ap2);
    Data.resize(at + size_t(n));
  }
  va_end(ap2);
  uselocale(previous);
}

void TPdfStream::WriteBody() {
  if (!GetEntry("Filter")) {
    std::string packed = Packed ? std::move(*Packed) : PdfDeflate(Data);
    Packed.reset();
    const size_t plain = PackedFrom ? PackedFrom : Data.size();
    if (PackedFrom && packed.size() + kPdfCompressionSaving > plain)
      PdfInternalError("a stream's packed content saves too little");
    PackedFrom = 0;
    if (packed.size() + kPdfCompressionSaving <= plain) {
      SetEntry("Length1", PdfNew<TPdfObject>(int(plain)));
      SetEntry("Filter", PdfNew<TPdfObject>("FlateDecode"));
      Data = std::move(packed);
    }
  }
  if (!Context->Key.empty()) Data = EncryptObjectText(Data, Context->NumberOf(this), Context->Key);
  SetEntry("Length", PdfNew<TPdfObject>(int(Data.size())));
  TPdfDictionary::WriteBody();
  Context->Emit(" stream\n");
  Context->Emit(Data);
  Context->Emit("endstream");
}

}  // namespace vr

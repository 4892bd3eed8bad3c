// TPdfStream: deflate, encipher, then "<<dict>> stream\n" data "endstream".
#include "output/pdf/TPdfStream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <zlib.h>

#include "output/QPDFSecurity.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {

// A thread's deflate stream and the room its output is made in, kept from
// one stream it packs to the next (the pages of a document, one after the
// other): a stream reset packs the very bytes one made anew does, and the
// next page finds its memory where the last one left it, not allocated,
// touched and handed back for each.
class TDeflater {
 public:
  // Room kept for output up to this size; a larger stream (a big picture,
  // a font file) is packed into room of its own, not kept for the thread.
  static constexpr size_t kMostKeptRoom = size_t{4} << 20;

  TDeflater() = default;
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;
  ~TDeflater() {
    if (ready_) deflateEnd(&z_);
  }

  std::string Deflate(const std::string& data) {
    Start();
    const size_t n = data.size();
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z_.avail_in = uInt(n);
    // Room for the whole output of one call (what zlib answers for the
    // input), so the stream is finished in one step as a rule.
    const size_t bound = deflateBound(&z_, uLong(n));
    std::string own;
    std::string& out = bound <= kMostKeptRoom ? room_ : own;
    if (out.size() < bound) out.resize(bound);
    z_.next_out = reinterpret_cast<Bytef*>(out.data());
    z_.avail_out = uInt(out.size());
    for (;;) {
      const int rc = deflate(&z_, Z_FINISH);
      if (rc == Z_STREAM_END) break;
      if (rc < 0 && rc != Z_BUF_ERROR) Fail();
      // Short of room after all: more, past what is written.
      const size_t used = out.size() - z_.avail_out;
      out.resize(out.size() + 256);
      z_.next_out = reinterpret_cast<Bytef*>(out.data() + used);
      z_.avail_out = uInt(out.size() - used);
    }
    // Exactly the packed bytes: a stream kept until the document ends holds
    // no room for growing.
    std::string packed(out.data(), size_t(z_.total_out));
    if (room_.size() > kMostKeptRoom) std::string().swap(room_);
    return packed;
  }

 private:
  void Start() {
    if (ready_ && deflateReset(&z_) == Z_OK) return;
    if (ready_) deflateEnd(&z_);
    ready_ = false;
    z_ = z_stream{};
    if (deflateInit(&z_, 9) != Z_OK) throw Exception("Compression error");
    ready_ = true;
  }
  [[noreturn]] void Fail() {
    // The stream is made anew for the next call.
    deflateEnd(&z_);
    ready_ = false;
    throw Exception("Compression error");
  }

  z_stream z_{};
  bool ready_ = false;
  std::string room_;
};

}  // namespace

std::string PdfDeflate(const std::string& data) {
  thread_local TDeflater deflater;
  return deflater.Deflate(data);
}

void TPdfStream::AppendFixed(double value, int decimals) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (r.ec == std::errc()) {
    Data.append(buffer, size_t(r.ptr - buffer));
    return;
  }
  AppendFormat("%.*f", decimals, value);  // too long for the buffer
}

namespace {

// The most bytes PutWholeHundredths writes: a sign, 13 digits (below 1e15
// hundredths), the point and two decimals.
constexpr size_t kHundredthsBytes = 17;

// "00" to "99", side by side.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[size_t(2 * i)] = char('0' + i / 10);
    pairs[size_t(2 * i + 1)] = char('0' + i % 10);
  }
  return pairs;
}();

// A whole number of hundredths (text positions always are) written from its
// digits at `out`: the same text as the quotient rounded to two decimals.
// Answers the end of what it wrote, or nullptr (nothing written) for a value
// that is not whole or is out of the range written so.
char* PutWholeHundredths(char* out, double hundredths) {
  if (!(std::fabs(hundredths) < 1e15)) return nullptr;
  const long long n = static_cast<long long>(hundredths);
  if (static_cast<double>(n) != hundredths) return nullptr;
  if (std::signbit(hundredths)) *out++ = '-';
  const unsigned long long magnitude = n < 0 ? 0ull - static_cast<unsigned long long>(n) : n;
  if (magnitude < 1000000) {
    // Below 10000 (as the moves of a page's text are): from pairs of digits.
    const auto small = static_cast<unsigned>(magnitude);
    const unsigned whole = small / 100, high = whole / 100, low = whole % 100;
    if (high >= 10) {
      std::memcpy(out, &kDigitPairs[2 * high], 2);
      out += 2;
    } else if (high > 0) {
      *out++ = char('0' + high);
    }
    if (whole >= 10) {
      std::memcpy(out, &kDigitPairs[2 * low], 2);
      out += 2;
    } else {
      *out++ = char('0' + low);
    }
    *out++ = '.';
    std::memcpy(out, &kDigitPairs[2 * (small % 100)], 2);
    return out + 2;
  }
  const unsigned long long whole = magnitude / 100;
  const unsigned rest = static_cast<unsigned>(magnitude - whole * 100);
  out = std::to_chars(out, out + kHundredthsBytes - 4, whole).ptr;  // at most 13 digits
  out[0] = '.';
  out[1] = char('0' + rest / 10);
  out[2] = char('0' + rest % 10);
  return out + 3;
}

}  // namespace

void TPdfStream::AppendHundredths(double hundredths) {
  char buffer[kHundredthsBytes];
  if (char* end = PutWholeHundredths(buffer, hundredths)) {
    Data.append(buffer, size_t(end - buffer));
    return;
  }
  AppendFixed(hundredths / 100, 2);
}

void TPdfStream::AppendTextMove(double x, double y) {
  char buffer[2 * kHundredthsBytes + 8];
  char* at = buffer;
  for (double v : {x, y}) {
    *at++ = ' ';
    if (char* end = PutWholeHundredths(at, v)) {
      at = end;
    } else {
      Data.append(buffer, size_t(at - buffer));
      AppendFixed(v / 100, 2);
      at = buffer;
    }
  }
  std::memcpy(at, " Td", 3);
  Data.append(buffer, size_t(at + 3 - buffer));
}

void TPdfStream::AppendFontSelection(int font, int piece, int size) {
  constexpr int kIntBytes = 11;  // "-2147483648"
  char buffer[3 * kIntBytes + 8];
  char* at = buffer;
  *at++ = '/';
  *at++ = 'F';
  at = std::to_chars(at, at + kIntBytes, font).ptr;
  if (piece > 1) {
    *at++ = '-';
    at = std::to_chars(at, at + kIntBytes, piece).ptr;
  }
  *at++ = ' ';
  at = std::to_chars(at, at + kIntBytes, size).ptr;
  std::memcpy(at, " Tf", 3);
  Data.append(buffer, size_t(at + 3 - buffer));
}

void TPdfStream::AppendInt(int value) {
  char buffer[16];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  Data.append(buffer, size_t(r.ptr - buffer));
}

namespace {

// The two upper-case hexadecimal digits of each byte value, side by side.
constexpr std::array<char, 512> kHexPairs = [] {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::array<char, 512> pairs{};
  for (int b = 0; b < 256; ++b) {
    pairs[size_t(2 * b)] = kDigits[b >> 4];
    pairs[size_t(2 * b + 1)] = kDigits[b & 0xF];
  }
  return pairs;
}();

// Bytes of a show string put together in a buffer at a time (appending a
// piece costs less than growing the content and writing over it).
constexpr size_t kShownAtOnce = 120;

char* PutHex(char* out, std::string_view bytes) {
  for (unsigned char b : bytes) {
    std::memcpy(out, &kHexPairs[2 * size_t(b)], 2);
    out += 2;
  }
  return out;
}

}  // namespace

void TPdfStream::AppendShow(std::string_view bytes) {
  char buffer[2 * kShownAtOnce + 4];
  char* at = buffer;
  *at++ = '<';
  for (size_t done = 0; done < bytes.size();) {
    const size_t n = std::min(bytes.size() - done, kShownAtOnce);
    at = PutHex(at, bytes.substr(done, n));
    done += n;
    if (done < bytes.size()) {
      Data.append(buffer, size_t(at - buffer));
      at = buffer;
    }
  }
  std::memcpy(at, ">Tj", 3);
  Data.append(buffer, size_t(at + 3 - buffer));
}

void TPdfStream::AppendMoveAndShow(double x, double y, std::string_view bytes, TPdfTextMoves& moves) {
  char buffer[2 * kHundredthsBytes + 8 + 2 * kShownAtOnce + 4];
  static_assert(sizeof TPdfTextMoves::TMove::Text >= 2 * kHundredthsBytes + 2);
  const auto xBits = std::bit_cast<uint64_t>(x), yBits = std::bit_cast<uint64_t>(y);
  char* at = buffer;
  int kept = 0;
  while (kept < moves.Count && (moves.Moves[kept].X != xBits || moves.Moves[kept].Y != yBits)) ++kept;
  if (kept < moves.Count) {
    std::memcpy(at, moves.Moves[kept].Text, moves.Moves[kept].Length);
    at += moves.Moves[kept].Length;
  } else {
    for (double v : {x, y}) {
      *at++ = ' ';
      at = PutWholeHundredths(at, v);
      if (!at) break;
    }
    if (at) {
      TPdfTextMoves::TMove& move = moves.Moves[moves.Next];
      move.X = xBits;
      move.Y = yBits;
      move.Length = uint8_t(at - buffer);
      std::memcpy(move.Text, buffer, move.Length);
      moves.Next = (moves.Next + 1) % TPdfTextMoves::kKept;
      if (moves.Count < TPdfTextMoves::kKept) ++moves.Count;
    }
  }
  if (!at || bytes.size() > kShownAtOnce) {
    // A move not written from its digits, or a long string.
    AppendTextMove(x, y);
    AppendShow(bytes);
    return;
  }
  std::memcpy(at, " Td<", 4);
  at = PutHex(at + 4, bytes);
  std::memcpy(at, ">Tj", 3);
  Data.append(buffer, size_t(at + 3 - buffer));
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

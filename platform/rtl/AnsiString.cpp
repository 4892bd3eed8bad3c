// Classic 8-bit string routines over CP936 byte strings.
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TextKeys.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>

#include "platform/rtl/Exceptions.h"

namespace vr {

size_t CharBoundaryLength(std::string_view s, size_t limit) {
  if (s.size() <= limit) return s.size();
  size_t n = 0;
  while (n < limit) {
    size_t step = CharLength(s, n);
    if (n + step > limit) break;
    n += step;
  }
  return n;
}

bool IsTrailByteAt(std::string_view s, size_t i) {
  if (i >= s.size()) return false;
  size_t k = 0;
  while (k <= i) {
    size_t step = CharLength(s, k);
    if (k < i && i < k + step) return true;
    k += step;
  }
  return false;
}

namespace {

// Folds the ASCII letters of s by `fold`, stepping over whole characters so
// that no byte of a double-byte or four-byte character changes.
template <typename Fold>
AnsiString FoldLetters(std::string_view s, Fold fold) {
  AnsiString r(s);
  for (size_t i = 0; i < r.size(); i += CharLength(r, i))
    r[i] = fold(r[i]);
  return r;
}

inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

AnsiString UpperCase(std::string_view s) { return FoldLetters(s, UpperAscii); }

AnsiString LowerCase(std::string_view s) { return FoldLetters(s, LowerAscii); }

int CompareText(std::string_view a, std::string_view b) {
  // Single-byte characters compare folded; the bytes of longer characters as
  // they are. A character boundary in one text is one in the other up to the
  // first difference, so both walk in step.
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n;) {
    size_t len = CharLength(a, i);
    for (size_t k = i; k < i + len && k < n; ++k) {
      unsigned char x = static_cast<unsigned char>(a[k]), y = static_cast<unsigned char>(b[k]);
      if (len == 1) {
        x = static_cast<unsigned char>(UpperAscii(static_cast<char>(x)));
        y = static_cast<unsigned char>(UpperAscii(static_cast<char>(y)));
      }
      if (x != y) return x - y;
    }
    i += len;
  }
  return (a.size() < b.size()) ? -1 : (a.size() > b.size() ? 1 : 0);
}

size_t TextHash(std::string_view s) {
  // FNV-1a over the bytes, each single-byte character folded.
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < s.size();) {
    const size_t len = CharLength(s, i);
    for (size_t k = i; k < i + len && k < s.size(); ++k) {
      const char c = len == 1 ? UpperAscii(s[k]) : s[k];
      h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    i += len;
  }
  return static_cast<size_t>(h);
}

int CompareStr(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  int d = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (d) return d;
  return (a.size() < b.size()) ? -1 : (a.size() > b.size() ? 1 : 0);
}

size_t Pos(std::string_view sub, std::string_view s) { return PosEx(sub, s, 1); }

size_t PosEx(std::string_view sub, std::string_view s, size_t offset) {
  if (sub.empty() || offset == 0 || offset > s.size()) return 0;
  size_t p = s.find(sub, offset - 1);
  return p == std::string_view::npos ? 0 : p + 1;
}

AnsiString Copy(std::string_view s, long long index, long long count) {
  if (index < 1) index = 1;
  if (count <= 0 || index > static_cast<long long>(s.size())) return {};
  size_t start = static_cast<size_t>(index - 1);
  size_t n = std::min<size_t>(static_cast<size_t>(count), s.size() - start);
  // The end never falls inside a character: one that the count would cut
  // through is left out.
  size_t end = CharBoundaryLength(s, start + n);
  return end <= start ? AnsiString() : AnsiString(s.substr(start, end - start));
}

void Insert(std::string_view sub, AnsiString& s, long long index) {
  if (index < 1) index = 1;
  if (index > static_cast<long long>(s.size()) + 1) index = static_cast<long long>(s.size()) + 1;
  s.insert(static_cast<size_t>(index - 1), sub);
}

void Delete(AnsiString& s, long long index, long long count) {
  if (index < 1 || index > static_cast<long long>(s.size()) || count <= 0) return;
  s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

static inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

AnsiString TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return AnsiString(s.substr(i));
}

AnsiString TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return AnsiString(s.substr(0, n));
}

AnsiString Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

AnsiString StringOfChar(char c, size_t count) { return AnsiString(count, c); }

AnsiString StringReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return AnsiString(s);
  AnsiString r;
  size_t i = 0;
  for (;;) {
    size_t p = s.find(from, i);
    if (p == std::string_view::npos) break;
    r.append(s.substr(i, p - i));
    r.append(to);
    i = p + from.size();
  }
  r.append(s.substr(i));
  return r;
}

AnsiString IntToStr(long long v) { return std::to_string(v); }

static bool ParseInt64(std::string_view s, long long& out) {
  AnsiString t = Trim(s);
  if (t.empty()) return false;
  size_t i = 0;
  bool neg = false;
  if (t[i] == '+' || t[i] == '-') {
    neg = t[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= t.size()) return false;
  unsigned long long acc = 0;
  for (; i < t.size(); ++i) {
    int d;
    char c = t[i];
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    if (acc > (~0ULL - d) / base) return false;
    acc = acc * base + d;
  }
  if (base == 10) {
    if (!neg && acc > 9223372036854775807ULL) return false;
    if (neg && acc > 9223372036854775808ULL) return false;
    out = neg ? static_cast<long long>(0 - acc) : static_cast<long long>(acc);
  } else {
    out = static_cast<long long>(acc);
    if (neg) out = -out;
  }
  return true;
}

bool TryStrToInt(std::string_view s, int& out) {
  long long v;
  if (!ParseInt64(s, v) || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

int StrToInt(std::string_view s) {
  int v;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + AnsiString(s) + "' is not a valid integer value");
  return v;
}

long long StrToInt64(std::string_view s) {
  long long v;
  if (!ParseInt64(s, v)) throw EConvertError("'" + AnsiString(s) + "' is not a valid integer value");
  return v;
}

int StrToIntDef(std::string_view s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}

AnsiString IntToHex(unsigned long long v, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llX", digits, v);
  return buf;
}

namespace {

// Most numbers a report prints are amounts: a whole number of hundredths or
// so. Such a value is the double nearest to n / 10^k for a whole n below
// 10^15, and %.15g then writes exactly n's digits with the point put in (a
// decimal of at most 15 significant digits is what the double rounds back
// to). Writes them into `buf` and answers their length; 0 for any other
// value (zero, below 1e-4, from 1e15, more than four decimals), which takes
// the general way.
size_t ShortDecimalDigits(double v, char* buf) {
  static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
  static constexpr long long kWhole[] = {1, 10, 100, 1000, 10000};
  const double a = std::fabs(v);
  if (!(a >= 1e-4 && a < 1e15)) return 0;
  for (int k = 0; k < 5; ++k) {
    const double m = std::round(a * kScale[k]);
    if (m >= 1e15) return 0;
    // A division of two exact values rounds once: the nearest double to
    // n / 10^k. The first k that gives `a` back has no trailing zero.
    if (m / kScale[k] != a) continue;
    const auto n = static_cast<long long>(m);
    char* p = buf;
    if (v < 0) *p++ = '-';
    p = std::to_chars(p, buf + 32, n / kWhole[k]).ptr;
    if (k > 0) {
      *p++ = '.';
      long long fraction = n % kWhole[k];
      for (int d = k - 1; d >= 0; --d) {
        p[d] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
      }
      p += k;
    }
    return static_cast<size_t>(p - buf);
  }
  return 0;
}

}  // namespace

AnsiString FloatToStr(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  char buf[64];
  // to_chars gives the same digits as printf's %.15g at a fraction of its
  // cost; printf stays for a locale whose decimal point is not '.'.
  AnsiString r;
  const char* point = std::localeconv()->decimal_point;
  if (point[0] == '.' && point[1] == 0) {
    if (const size_t n = ShortDecimalDigits(v, buf)) return AnsiString(buf, n);
    const auto done = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    r.assign(buf, done.ptr);
  } else {
    std::snprintf(buf, sizeof buf, "%.15g", v);
    r = buf;
  }
  // %.15g switches to exponent form from 1e15; the classic routine keeps plain
  // digits up to 15 integer digits and uses "E+NN" beyond, as we do.
  size_t e = r.find('e');
  if (e != AnsiString::npos) {
    AnsiString mant = r.substr(0, e);
    int ex = std::atoi(r.c_str() + e + 1);
    r = mant + (ex < 0 ? "E-" : "E+") + (std::abs(ex) < 10 ? "0" : "") + std::to_string(std::abs(ex));
  }
  return r;
}

bool TryStrToFloat(std::string_view s, double& out) {
  AnsiString t = Trim(s);
  if (t.empty()) return false;
  std::istringstream in(t);
  in.imbue(std::locale::classic());
  double v;
  in >> v;
  if (in.fail()) return false;
  char extra;
  if (in >> extra) return false;
  out = v;
  return true;
}

double StrToFloat(std::string_view s) {
  double v;
  if (!TryStrToFloat(s, v)) throw EConvertError("'" + AnsiString(s) + "' is not a valid floating point value");
  return v;
}

AnsiString Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  AnsiString r;
  if (n > 0) {
    r.resize(static_cast<size_t>(n));
    std::vsnprintf(r.data(), r.size() + 1, fmt, ap2);
  }
  va_end(ap2);
  return r;
}

}  // namespace vr

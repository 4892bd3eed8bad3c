// The reading of a request's head and of a chunked body's framing (see
// TRequestHead.h for the rules).
#include "server/host/TRequestHead.h"

#include <algorithm>
#include <cstdio>

namespace vr {

namespace {

// tchar of a token: what a method and a field name are made of.
bool IsTokenChar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // Setting bit 0x20 maps upper case onto lower case, so one range test covers both; bytes from
  // 0x80 up stay outside the range.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

bool IsToken(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!IsTokenChar(c)) return false;
  return true;
}

// Setting bit 0x20 also makes some other bytes equal, such as CR and "-". The match is exact apart
// from case only because callers have first refused names that are not tokens and values with
// control bytes; keep that order.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if ((static_cast<unsigned char>(a[i]) | 0x20) != (static_cast<unsigned char>(b[i]) | 0x20)) return false;
  return true;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
  return out;
}

// Calls each(element) for the comma-separated elements of a list value.
template <class F>
void ForEachElement(std::string_view value, F each) {
  // Empty elements are passed on too: "a,,b" gives "a", "" and "b", and an empty value gives one
  // empty element. Each callback decides what an empty element means.
  size_t start = 0;
  for (;;) {
    const size_t comma = value.find(',', start);
    each(Trimmed(value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) return;
    start = comma + 1;
  }
}

std::string Hex2(unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

// The copy returned keeps what was read before the refusal, so the method and target can still be
// reported once the request line was read.
TRequestHead Refused(TRequestHead& h, int status, std::string reason) {
  h.State = TScanState::Refused;
  h.Status = status;
  h.Reason = std::move(reason);
  return h;
}

// A request line: method SP target SP HTTP-version.
bool ReadRequestLine(std::string_view line, TRequestHead& h) {
  const size_t a = line.find(' ');
  if (a == std::string_view::npos) return false;
  const size_t b = line.find(' ', a + 1);
  // Exactly two spaces are allowed, so a target with a blank in it fails here rather than being
  // cut short.
  if (b == std::string_view::npos || line.find(' ', b + 1) != std::string_view::npos) return false;
  const std::string_view method = line.substr(0, a), target = line.substr(a + 1, b - a - 1),
                         version = line.substr(b + 1);
  if (!IsToken(method) || target.empty()) return false;
  for (unsigned char c : target)
    if (c <= 0x20 || c == 0x7F) return false;
  // The size is tested first, which makes the fixed indexes valid. Any digits pass, so "HTTP/2.0"
  // is well formed here and gets its 505 from the caller instead of a 400.
  if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' || version[5] < '0' ||
      version[5] > '9' || version[7] < '0' || version[7] > '9')
    return false;
  h.Method = method;
  h.Target = target;
  h.Version = version;
  return true;
}

}  // namespace

// Nothing is remembered between calls: the caller passes the whole buffer again when more has
// arrived. Size and the Expect offsets count from the start of bytes, skipped empty lines
// included, and hold only until the caller changes that buffer.
TRequestHead ScanRequestHead(std::string_view bytes, uint64_t maxBody, size_t maxHead) {
  TRequestHead h;
  size_t at = 0;
  while (bytes.substr(at, 2) == "\r\n") at += 2;
  if (at >= maxHead) return Refused(h, 431, "The request starts with more empty lines than this server takes");
  h.Skipped = at;
  const size_t end = bytes.find("\r\n\r\n", at);
  // The limit counts from the request line, blank line included. When maxHead bytes are there
  // without a blank line, no head within the limit can follow, so it is refused without waiting
  // for more.
  if (end == std::string_view::npos || end + 4 - at > maxHead) {
    if (bytes.size() - at >= maxHead || end != std::string_view::npos)
      return Refused(h, 431,
                     "The request line and headers are larger than the " + std::to_string(maxHead) +
                         " bytes this server takes");
    return h;  // incomplete
  }
  h.Size = end + 4;

  // The request line.
  size_t lineStart = at;
  size_t lineEnd = bytes.find("\r\n", lineStart);
  const std::string_view requestLine = bytes.substr(lineStart, lineEnd - lineStart);
  if (!ReadRequestLine(requestLine, h)) return Refused(h, 400, "The request line is not METHOD TARGET HTTP/1.x");
  if (h.Version != "HTTP/1.1" && h.Version != "HTTP/1.0")
    return Refused(h, 505, "The HTTP version " + h.Version + " is not served; this server speaks HTTP/1.1");
  const bool http11 = h.Version == "HTTP/1.1";

  // The header lines.
  int hosts = 0;
  bool hasLength = false, hasCoding = false;
  std::string length;  // the Content-Length value, its leading zeros gone
  std::vector<std::string> codings;
  int number = 0;
  // end is the CRLF of the last line before the blank one, so end + 2 is where the blank line
  // starts. With no header lines lineStart is already end + 2 and the loop does not run. A line
  // here is never empty, as the first empty one ends the head, so front() below is valid.
  for (lineStart = lineEnd + 2; lineStart < end + 2; lineStart = lineEnd + 2) {
    lineEnd = bytes.find("\r\n", lineStart);
    const std::string_view line = bytes.substr(lineStart, lineEnd - lineStart);
    ++number;
    const std::string which = "The header line " + std::to_string(number);
    if (line.front() == ' ' || line.front() == '\t')
      return Refused(h, 400, which + " is folded onto the line before it");
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return Refused(h, 400, which + " has no colon");
    const std::string_view name = line.substr(0, colon);
    if (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
      return Refused(h, 400, which + " has white space before its colon");
    if (!IsToken(name)) return Refused(h, 400, which + " has a field name that is not a token");
    const std::string_view value = Trimmed(line.substr(colon + 1));
    // Lines are split at CRLF alone, so a lone CR or LF is still inside the value and is caught
    // here.
    for (unsigned char c : value)
      if ((c < 0x20 && c != '\t') || c == 0x7F) return Refused(h, 400, which + " holds the control byte " + Hex2(c));
    if (SameLetters(name, "Host")) {
      ++hosts;
    } else if (SameLetters(name, "Content-Length")) {
      bool bad = false;
      // The length found so far is kept across elements and header lines alike, so "5, 5" and two
      // headers of 5 are taken, while 5 and 6 are refused. Leading zeros are dropped before
      // comparing, so "007" agrees with "7".
      ForEachElement(value, [&](std::string_view e) {
        if (e.empty() || e.find_first_not_of("0123456789") != std::string_view::npos) {
          bad = true;
          return;
        }
        const size_t first = e.find_first_not_of('0');
        const std::string digits(first == std::string_view::npos ? std::string_view("0") : e.substr(first));
        if (hasLength && digits != length) bad = true;
        hasLength = true;
        length = digits;
      });
      if (bad)
        return Refused(h, 400,
                       hasLength ? "The Content-Length headers do not agree"
                                 : "The Content-Length header is not a number");
    } else if (SameLetters(name, "Transfer-Encoding")) {
      // Set even when the list holds no coding, so that an empty Transfer-Encoding is refused
      // below and not read as a request without a body.
      hasCoding = true;
      ForEachElement(value, [&](std::string_view e) {
        if (!e.empty()) codings.push_back(Lower(e));
      });
    } else if (SameLetters(name, "Expect")) {
      // The entries are in ascending order of offset; whoever cuts the lines out can go from the
      // last to the first without shifting those still to come.
      h.ExpectLines.emplace_back(lineStart, lineEnd + 2 - lineStart);
      if (SameLetters(value, "100-continue")) h.ExpectContinue = true;
    }
  }
  if (hosts > 1) return Refused(h, 400, "The request has " + std::to_string(hosts) + " Host headers");
  if (hosts == 0 && http11) return Refused(h, 400, "The request has no Host header, which version 1.1 asks for");

  // The body's end must have one meaning, or the rest of this body would be read as the next
  // request. So "chunked, gzip" gets 400 because its end is unknown, while "gzip, chunked" has a
  // clear end and gets 501.
  if (hasCoding) {
    if (!http11) return Refused(h, 400, "An HTTP/1.0 request cannot have a Transfer-Encoding");
    if (hasLength) return Refused(h, 400, "The request has both a Transfer-Encoding and a Content-Length");
    if (codings.empty() || codings.back() != "chunked")
      return Refused(h, 400, "The request's Transfer-Encoding does not end with chunked");
    if (codings.size() > 1)
      return Refused(h, 501, "The transfer coding \"" + codings.front() + "\" is not taken; only chunked is");
    h.Body = TBodyFraming::Chunked;
  } else if (hasLength) {
    // 19 digits always fit in 64 bits (the maximum has 20), so std::stoull cannot throw. Longer
    // numbers become UINT64_MAX, and the message then quotes the digits as they came.
    h.Length = length.size() > 19 ? UINT64_MAX : std::stoull(length);
    if (h.Length > maxBody)
      return Refused(h, 413,
                     "The request body of " + (length.size() > 19 ? length : std::to_string(h.Length)) +
                         " bytes is larger than the " + std::to_string(maxBody) + " bytes this server takes");
    // A length of 0 leaves the framing at None, so such a request is whole once its head is in.
    if (h.Length > 0) h.Body = TBodyFraming::Length;
  }
  h.State = TScanState::Complete;
  return h;
}

TScanState TChunkedScan::Refuse(int status, std::string reason) {
  status_ = status;
  reason_ = std::move(reason);
  return TScanState::Refused;
}

// Goes through the steps until bytes run out. pos_ is an offset into the body, so each call must
// pass the same start, with earlier bytes unchanged. For "5 CRLF hello CRLF 0 CRLF CRLF" without
// the blanks, pos_ goes 3, 8, 10, 13, 15; End() is then 15 and DataBytes() 5. A refusal is final,
// as status_ stays set.
TScanState TChunkedScan::Feed(std::string_view body) {
  if (status_ != 0) return TScanState::Refused;
  for (;;) {
    switch (step_) {
      case TStep::Size: {
        const size_t crlf = body.find("\r\n", pos_);
        if (crlf == std::string_view::npos) {
          if (body.size() - pos_ > kMaxChunkLineBytes) return Refuse(400, "A chunk size line is too long");
          return TScanState::Incomplete;
        }
        if (crlf - pos_ > kMaxChunkLineBytes) return Refuse(400, "A chunk size line is too long");
        const std::string_view line = body.substr(pos_, crlf - pos_);
        size_t digits = 0;
        uint64_t size = 0;
        while (digits < line.size()) {
          const unsigned char c = static_cast<unsigned char>(line[digits]);
          int v;
          if (c >= '0' && c <= '9') v = c - '0';
          else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') v = (c | 0x20) - 'a' + 10;
          else break;
          // Another hex digit shifts size by four bits; above this bound the top bits would be
          // lost and a huge chunk would look small.
          if (size > (UINT64_MAX >> 4)) return Refuse(413, "A chunk is larger than this server takes");
          size = size << 4 | static_cast<uint64_t>(v);
          ++digits;
        }
        if (digits == 0) return Refuse(400, "A chunk size is not a hex number");
        // What follows the digits must be an extension: "1A;x=1" is a chunk of 26 bytes, while
        // "1G" stops at the G and is refused.
        const std::string_view ext = Trimmed(line.substr(digits));
        if (!ext.empty() && ext.front() != ';') return Refuse(400, "A chunk size is not a hex number");
        for (unsigned char c : ext)
          if ((c < 0x20 && c != '\t') || c == 0x7F) return Refuse(400, "A chunk extension holds a control byte");
        // This check keeps data_ at or below maxBody_, so the subtraction cannot wrap, whereas
        // data_ + size could. With a limit of 10 and 8 bytes read, a chunk of 3 exceeds the 2 left
        // and is refused before its data comes.
        if (size > maxBody_ - data_)
          return Refuse(413, "The request body is larger than the " + std::to_string(maxBody_) +
                                 " bytes this server takes");
        pos_ = crlf + 2;
        left_ = size;
        step_ = size == 0 ? TStep::LastEnd : TStep::Data;
        break;
      }
      case TStep::Data: {
        // A chunk may arrive in several pieces; left_ carries what is missing over to the next
        // call.
        const uint64_t take = std::min<uint64_t>(left_, body.size() - pos_);
        pos_ += static_cast<size_t>(take);
        left_ -= take;
        data_ += take;
        if (left_ > 0) return TScanState::Incomplete;
        step_ = TStep::DataEnd;
        break;
      }
      case TStep::DataEnd:
      case TStep::LastEnd: {
        const size_t avail = body.size() - pos_;
        // A single CR may be the first half of a CRLF whose LF is still on its way; any other
        // single byte is refused at once.
        if (avail == 0 || (avail == 1 && body[pos_] == '\r')) return TScanState::Incomplete;
        if (body.substr(pos_, 2) != "\r\n") {
          if (step_ == TStep::LastEnd) return Refuse(400, "Trailer fields after a chunked body are not taken");
          return Refuse(400, "A chunk's data is not followed by CRLF");
        }
        pos_ += 2;
        if (step_ == TStep::LastEnd) {
          step_ = TStep::Done;
          return TScanState::Complete;
        }
        step_ = TStep::Size;
        break;
      }
      case TStep::Done:
        return TScanState::Complete;
    }
  }
}

}  // namespace vr

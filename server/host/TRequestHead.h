// TRequestHead: the reading of an HTTP/1.1 request's line and headers as
// they arrive, and of a chunked body's framing, before the request is given
// a thread. Whatever is read here decides where a request ends, so it is
// strict where the message syntax of HTTP/1.1 says a server must refuse:
//
//   request-line  = method SP request-target SP HTTP-version CRLF
//   field-line    = field-name ":" OWS field-value OWS CRLF
//   head          = *( CRLF ) request-line *( field-line ) CRLF
//
// Refused with 400: a header line without a colon, white space before the
// colon, a field name that is no token, a control byte other than HTAB in
// a value (a bare CR or LF included), a line folded onto the one before
// (obs-fold: a line that starts with SP or HTAB), an HTTP/1.1 request
// without a Host header, a request with more than one Host, Content-Length
// values that differ or are no number, Content-Length together with
// Transfer-Encoding, Transfer-Encoding in an HTTP/1.0 request. A coding
// other than "chunked" alone is answered 501, another major version 505,
// a head past its limit 431, a body announced past the limit 413.
//
// Empty lines before the request line (some clients send a CRLF after a
// body) are skipped. "Expect: 100-continue" is noted; the lines that say it
// are listed so that the one who answers it can take them out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vr {

// Largest request line and headers taken (431 beyond).
inline constexpr size_t kMaxRequestHeadBytes = 64 * 1024;
// Longest chunk-size line (with its extensions) of a chunked body.
inline constexpr size_t kMaxChunkLineBytes = 4096;

enum class TScanState {
  Incomplete,  // more bytes are needed
  Complete,    // the whole thing is in
  Refused,     // refused: Status and Reason say why
};

enum class TBodyFraming { None, Length, Chunked };

struct TRequestHead {
  TScanState State = TScanState::Incomplete;
  int Status = 0;       // when refused: 400, 413, 431, 501 or 505
  std::string Reason;   // when refused: for the client, one line

  size_t Skipped = 0;   // empty lines before the request line, in bytes
  size_t Size = 0;      // bytes of the head from the start, the blank line included
  std::string Method, Target, Version;
  TBodyFraming Body = TBodyFraming::None;
  uint64_t Length = 0;  // announced by Content-Length (UINT64_MAX: too many digits)
  bool ExpectContinue = false;
  // The bytes (offset, length) of each Expect line, its CRLF included.
  std::vector<std::pair<size_t, size_t>> ExpectLines;
};

// Reads the head at the start of bytes. maxBody is the largest body taken:
// a Content-Length past it is refused (413) here, before any of the body.
TRequestHead ScanRequestHead(std::string_view bytes, uint64_t maxBody, size_t maxHead = kMaxRequestHeadBytes);

// The framing of a chunked body, read as it arrives: Feed is given the
// body's bytes from its start each time (the ones it has seen already are
// not read again) and says whether the last chunk and the end are in.
//   chunked-body = *( chunk-size [ chunk-ext ] CRLF chunk-data CRLF )
//                  "0" [ chunk-ext ] CRLF CRLF
// Trailer fields are refused (400), as is a size that is no hex number or a
// chunk not followed by CRLF; more than maxBody bytes of data give 413.
class TChunkedScan {
 public:
  explicit TChunkedScan(uint64_t maxBody) : maxBody_(maxBody) {}

  TScanState Feed(std::string_view body);
  // When complete: the body's bytes on the wire, the last CRLF included.
  size_t End() const { return pos_; }
  uint64_t DataBytes() const { return data_; }
  int Status() const { return status_; }
  const std::string& Reason() const { return reason_; }

 private:
  enum class TStep { Size, Data, DataEnd, LastEnd, Done };
  TScanState Refuse(int status, std::string reason);

  uint64_t maxBody_;
  TStep step_ = TStep::Size;
  size_t pos_ = 0;        // bytes of the body read so far
  uint64_t left_ = 0;     // data bytes of the current chunk still to come
  uint64_t data_ = 0;     // data bytes of all chunks
  int status_ = 0;
  std::string reason_;
};

}  // namespace vr

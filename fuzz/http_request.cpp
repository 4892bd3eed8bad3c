// Fuzz target of vessa-server's reading of a request before it is given a
// thread: the request line and headers, and a chunked body's framing. The
// head is read from every prefix the bytes arrive in (cut where the input's
// first byte says): a prefix that reads as a whole head reads as the same
// head from the whole input, a refusal has a status and a reason, and a
// chunked body fed in pieces ends where it ends when fed at once.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/host/TRequestHead.h"

using namespace vr;

namespace {

constexpr uint64_t kMaxBody = 1 << 20;

void Check(bool ok) {
  if (!ok) std::abort();
}

bool SameHead(const TRequestHead& a, const TRequestHead& b) {
  return a.State == b.State && a.Status == b.Status && a.Size == b.Size && a.Method == b.Method &&
         a.Target == b.Target && a.Version == b.Version && a.Body == b.Body && a.Length == b.Length &&
         a.ExpectContinue == b.ExpectContinue && a.ExpectLines == b.ExpectLines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t step = 1 + data[0] % 61;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const TRequestHead whole = ScanRequestHead(bytes, kMaxBody, 4096);
  if (whole.State == TScanState::Refused) Check(whole.Status >= 400 && whole.Status < 600 && !whole.Reason.empty());
  if (whole.State == TScanState::Complete) {
    Check(whole.Size > whole.Skipped && whole.Size <= bytes.size());
    Check(!whole.Method.empty() && !whole.Target.empty());
    for (const auto& [at, length] : whole.ExpectLines) Check(at >= whole.Skipped && at + length <= whole.Size);
  }
  for (size_t cut = step; cut < bytes.size(); cut += step) {
    const TRequestHead part = ScanRequestHead(bytes.substr(0, cut), kMaxBody, 4096);
    if (part.State == TScanState::Complete) {
      Check(SameHead(part, whole));
      break;
    }
  }
  if (whole.State != TScanState::Complete || whole.Body != TBodyFraming::Chunked) return 0;
  const std::string_view body = bytes.substr(whole.Size);
  TChunkedScan once(kMaxBody);
  const TScanState onceState = once.Feed(body);
  TChunkedScan pieces(kMaxBody);
  TScanState state = TScanState::Incomplete;
  for (size_t cut = step; state == TScanState::Incomplete; cut += step) {
    state = pieces.Feed(body.substr(0, std::min(cut, body.size())));
    if (cut >= body.size()) break;
  }
  Check(state == onceState);
  if (state == TScanState::Complete) Check(pieces.End() == once.End() && once.End() <= body.size());
  if (state == TScanState::Refused) Check(pieces.Status() == once.Status() && !once.Reason().empty());
  Check(once.DataBytes() <= kMaxBody);
  return 0;
}

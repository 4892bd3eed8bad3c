// The reception of vessa-server's connections: one thread over epoll that
// reads requests until they are whole, and the workers that serve them
// (see TRequestReception.h).
#include "server/host/TRequestReception.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace vr {

namespace {

// What one connection reads in one turn before the others get theirs.
constexpr size_t kReadPerTurn = size_t(1) << 20;
// How long a refusal lingers for the client to take it, and how much of
// what it still sends is dropped meanwhile.
constexpr auto kLinger = std::chrono::milliseconds(500);
constexpr size_t kLingerBytes = size_t(8) << 20;
// How often the times of the connections are looked at.
constexpr auto kCheckInterval = std::chrono::milliseconds(50);
// A body has a second more for each of these bytes.
constexpr int kBodyBytesPerSecondShift = 18;  // 256 kB

const char* StatusText(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
  }
}

// extra holds complete header lines, each with its own CRLF, because the blank line that ends the
// head follows it directly.
std::string PlainAnswer(int status, const std::string& text, const char* extra = "") {
  return "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) +
         "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(text.size()) +
         "\r\nConnection: close\r\n" + extra + "\r\n" + text;
}

// The address of a connection's peer, "" when unknown.
std::string PeerAddress(int sock) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  if (::getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return {};
  char text[INET6_ADDRSTRLEN] = {0};
  if (addr.ss_family == AF_INET)
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in&>(addr).sin_addr, text, sizeof text);
  else if (addr.ss_family == AF_INET6)
    ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6&>(addr).sin6_addr, text, sizeof text);
  return text;
}

// The shift rounds down: 1 MiB gives 4 seconds, and a body under 256 kB gives none.
std::chrono::seconds BodySeconds(uint64_t bytes) {
  return std::chrono::seconds(static_cast<long long>(bytes >> kBodyBytesPerSecondShift));
}

}  // namespace

// The objects are owned through conns_ and keep their address, so the workers' queue can hold
// plain pointers. Phase tells who may use one: during Working it belongs to a worker, otherwise to
// the reception thread.
struct TRequestReception::TConn : TConnection {
  // Also the key in epoll's events. It must never be 0 or UINT64_MAX, which stand for the listener
  // and the wake-up.
  uint64_t Id = 0;
  TPhase Phase = TPhase::Head;
  TClock::time_point By;         // when the phase's time is over
  TClock::time_point LastByte;   // of the body
  TClock::time_point BodyStart;
  TRequestHead Head;
  std::optional<TChunkedScan> Chunks;
  uint64_t Reserved = 0;         // body room held
  std::string Out;               // the reception's own bytes still to be written
  bool ReadyWhenFlushed = false; // whole, but an interim answer is still going out
  bool SendingShut = false;
  size_t Dropped = 0;            // bytes read and dropped while lingering
  uint32_t Events = 0;           // as registered; 0: not registered
};

TRequestReception::TRequestReception(TLimits limits, int threads, TWorkerScope scope, TServe serve,
                                     TAnswered answered, TRefused refused)
    : limits_(limits),
      threads_(std::max(1, threads)),
      scope_(std::move(scope)),
      serve_(std::move(serve)),
      answered_(std::move(answered)),
      refused_(std::move(refused)) {
  // Made here rather than in Run, so that a Stop that comes before Run has a descriptor to write
  // to. A failure shows when Run returns false.
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

// After Run has gone through its loop the workers are joined and the connections closed already,
// which leaves the two descriptors. The listening socket is not closed here.
TRequestReception::~TRequestReception() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workersEnd_ = true;
  }
  ready_.notify_all();
  for (auto& t : workers_) t.join();
  for (auto& [id, c] : conns_) ::close(c->Fd);
  if (epoll_ >= 0) ::close(epoll_);
  if (wake_ >= 0) ::close(wake_);
}

void TRequestReception::Stop(TClock::duration grace) {
  const auto by = TClock::now() + grace;
  // The deadline is stored before stopping_, because the loop in Run acts on stopping_ and
  // BeginStop then needs the deadline.
  stopBy_ = by.time_since_epoch().count();
  stopping_ = true;
  const uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
}

// Blocks until Stop was called and the last connection is gone, then returns true. False means
// that epoll or the eventfd could not be had, or that waiting for events failed.
bool TRequestReception::Run(int listenFd) {
  listen_ = listenFd;
  ::fcntl(listen_, F_SETFL, ::fcntl(listen_, F_GETFL) | O_NONBLOCK);
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  if (epoll_ < 0 || wake_ < 0) return false;
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = 0;  // the listener
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, listen_, &ev);
  ev.data.u64 = UINT64_MAX;  // the wake-up
  ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev);
  for (int i = 0; i < threads_; ++i)
    workers_.emplace_back([this] { scope_([this] { Work(); }); });

  bool ok = true;
  epoll_event events[128];
  for (;;) {
    if (stopping_ && !stopBegun_) BeginStop();
    // After the stop has begun the loop goes on while connections remain, so that requests already
    // with a worker are finished and handed back.
    if (stopBegun_ && conns_.empty()) break;
    // The time limit makes the loop turn even when no socket has anything to say; otherwise
    // CheckTimes would not run and silent clients would never time out.
    const int n = ::epoll_wait(epoll_, events, 128, static_cast<int>(kCheckInterval.count()));
    if (n < 0 && errno != EINTR) {
      ok = false;
      break;
    }
    for (int i = 0; i < n; ++i) {
      const uint64_t key = events[i].data.u64;
      if (key == 0) {
        Accept();
      } else if (key == UINT64_MAX) {
        uint64_t count;
        (void)!::read(wake_, &count, sizeof count);
      } else {
        // An earlier event of the same batch may have closed this connection. Looking it up by id,
        // which counts up and is not taken over by a newcomer as a descriptor number is, drops the
        // stale event.
        auto it = conns_.find(key);
        if (it != conns_.end()) OnEvent(*it->second, events[i].events);
      }
    }
    TakeReturned();
    if (TClock::now() - lastCheck_ >= kCheckInterval) CheckTimes();
  }
  {
    // Set under the mutex so that a worker between testing its condition and falling asleep cannot
    // miss the notification and block the join.
    std::lock_guard<std::mutex> lock(mutex_);
    workersEnd_ = true;
  }
  ready_.notify_all();
  for (auto& t : workers_) t.join();
  workers_.clear();
  // Whatever a worker handed back at the end.
  TakeReturned();
  for (auto& [id, c] : conns_) ::close(c->Fd);
  conns_.clear();
  return ok;
}

// ---- the workers ----

void TRequestReception::Work() {
  for (;;) {
    TConn* c = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [&] { return !queue_.empty() || workersEnd_; });
      // Reached with an empty queue only at the end, so requests still queued are served before
      // the worker leaves.
      if (queue_.empty()) return;
      c = queue_.front();
      queue_.pop_front();
    }
    TAfter after = TAfter::Close;
    // An exception that left the thread's function would end the whole process; here it costs one
    // connection.
    try {
      after = serve_(*c, stopping_);
    } catch (...) {
      after = TAfter::Close;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      returned_.emplace_back(c, after);
    }
    // Written after the connection is in returned_, so that the reception thread finds it there
    // once woken.
    const uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
  }
}

void TRequestReception::TakeReturned() {
  std::vector<std::pair<TConn*, TAfter>> back;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping keeps the lock short: workers can hand back more while this batch is dealt with.
    back.swap(returned_);
  }
  for (auto& [c, after] : back) {
    if (after == TAfter::Close || (after == TAfter::Keep && stopBegun_)) {
      Close(*c);
      continue;
    }
    // The request is served, so its body room goes back now, which may start waiting connections
    // before this one goes on.
    Release(*c);
    if (after == TAfter::Linger) {
      c->Bytes.clear();
      StartLinger(*c);
      continue;
    }
    // What the client sent after the request is the start of the next.
    c->Bytes.erase(0, c->RequestEnd);
    if (c->Bytes.capacity() > kMaxRequestHeadBytes && c->Bytes.size() < kMaxRequestHeadBytes)
      c->Bytes.shrink_to_fit();  // a large body's room goes
    c->RequestEnd = 0;
    ++c->Served;
    c->Head = TRequestHead();
    c->Chunks.reset();
    c->Phase = TPhase::Idle;
    c->By = TClock::now() + limits_.KeepAlive;
    Watch(*c);
    // Bytes of a next request already in the buffer raise no further event on the socket, so they
    // must be looked at here or they would sit until the time runs out.
    if (!c->Bytes.empty()) Advance(*c);
  }
}

// ---- accepting ----

void TRequestReception::PauseListener(bool paused) {
  // Once the stop has begun the listener is no longer registered with epoll, so there is nothing
  // to change.
  if (paused == listenerPaused_ || stopBegun_) return;
  listenerPaused_ = paused;
  epoll_event ev{};
  // With no events asked for, the listener stays registered but new clients wait in the kernel's
  // backlog. Left at EPOLLIN, it would be reported on every turn without being accepted, and the
  // loop would spin.
  ev.events = paused ? 0 : EPOLLIN;
  ev.data.u64 = 0;
  ::epoll_ctl(epoll_, EPOLL_CTL_MOD, listen_, &ev);
}

// Takes clients until accept4 has none left, which relies on the listener being non-blocking as
// set in Run; a blocking one would hold up every connection here.
void TRequestReception::Accept() {
  for (;;) {
    if (static_cast<int>(conns_.size()) >= limits_.MaxConnections) {
      PauseListener(true);
      return;
    }
    const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE) PauseListener(true);  // until a connection closes
      return;
    }
    const std::string address = PeerAddress(fd);
    // A new address starts at 0. Close takes the count down again, so each connection put in
    // conns_ must be counted exactly once.
    int& held = perAddress_[address];
    if (held >= limits_.PerAddress) {
      // Sent directly, without a TConn: this client takes up no place among the connections, and
      // if the socket cannot take the text at once it goes without it.
      static const std::string busy =
          PlainAnswer(503, "Too many connections from your address.\r\n", "Retry-After: 1\r\n");
      (void)!::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      ::shutdown(fd, SHUT_RDWR);
      ::close(fd);
      if (refused_) refused_(address);
      continue;
    }
    ++held;
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto c = std::make_unique<TConn>();
    c->Id = ++lastId_;
    c->Fd = fd;
    c->Address = address;
    c->Phase = TPhase::Head;
    c->By = TClock::now() + limits_.Header;
    TConn& ref = *c;
    conns_[c->Id] = std::move(c);
    Watch(ref);
  }
}

// ---- reading ----

void TRequestReception::Watch(TConn& c) {
  // Brings epoll in line with the phase and with Out, and must be called after either changes.
  // Unsent bytes add EPOLLOUT whatever the phase; when nothing is wanted the socket is taken out
  // of epoll.
  uint32_t want = 0;
  switch (c.Phase) {
    case TPhase::Idle: case TPhase::Head: case TPhase::Body: case TPhase::Linger:
      want = EPOLLIN | EPOLLRDHUP;
      break;
    case TPhase::Waiting:
      want = EPOLLRDHUP;  // nothing is read; only a connection that goes away is heard of
      break;
    default:
      break;
  }
  if (!c.Out.empty()) want |= EPOLLOUT;
  if (want == c.Events) return;
  epoll_event ev{};
  ev.events = want;
  ev.data.u64 = c.Id;
  if (want == 0) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.Fd, &ev);
  else ::epoll_ctl(epoll_, c.Events == 0 ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, c.Fd, &ev);
  c.Events = want;
}

void TRequestReception::Unwatch(TConn& c) {
  if (c.Events == 0) return;
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.Fd, nullptr);
  c.Events = 0;
}

// Destroys c, so a caller must return or stop using it at once. Release comes first and may start
// other connections while c still exists.
void TRequestReception::Close(TConn& c) {
  Release(c);
  Unwatch(c);
  ::close(c.Fd);
  auto held = perAddress_.find(c.Address);
  // The entry goes at zero, or the map would grow with every address ever seen.
  if (held != perAddress_.end() && --held->second <= 0) perAddress_.erase(held);
  const uint64_t id = c.Id;
  conns_.erase(id);  // c is gone
  if (listenerPaused_) PauseListener(false);
}

// Writes what the reception has to say; false when the connection failed.
bool TRequestReception::Flush(TConn& c) {
  // A full socket buffer is no failure: the rest stays in Out and true is returned, so callers
  // must look at Out to learn whether all went. MSG_NOSIGNAL turns a closed peer into an error
  // instead of a SIGPIPE.
  while (!c.Out.empty()) {
    const ssize_t n = ::send(c.Fd, c.Out.data(), c.Out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      if (errno == EINTR) continue;
      return false;
    }
    c.Out.erase(0, static_cast<size_t>(n));
  }
  return true;
}

void TRequestReception::OnEvent(TConn& c, uint32_t events) {
  // An event fetched before the connection was unwatched can still come up in the same batch; by
  // then a worker may be using the connection, so it is left alone.
  if (c.Phase == TPhase::Ready || c.Phase == TPhase::Working) return;
  if ((events & EPOLLOUT) && !c.Out.empty()) {
    if (!Flush(c)) return Close(c);
    if (c.Out.empty()) {
      // The answer is out. Closing the sending side tells the client so, and the short linger time
      // starts only now, not while the answer was still going out.
      if (c.Phase == TPhase::Linger && !c.SendingShut) {
        ::shutdown(c.Fd, SHUT_WR);
        c.SendingShut = true;
        c.By = TClock::now() + kLinger;
      } else if (c.ReadyWhenFlushed) {
        c.ReadyWhenFlushed = false;
        return MakeReady(c);
      }
    }
    Watch(c);
  }
  if (!(events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))) return;
  if (c.Phase == TPhase::Waiting) {
    // Nothing is read while waiting; only a connection gone ends it.
    if (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) Close(c);
    return;
  }
  char buf[65536];
  size_t taken = 0;
  bool ended = false;  // the client sent all it will (or the connection failed)
  // What is left after this share is not lost: epoll reports the socket again on the next turn,
  // after the other connections had theirs.
  while (taken < kReadPerTurn) {
    const ssize_t n = ::recv(c.Fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      ended = true;
      break;
    }
    taken += static_cast<size_t>(n);
    // The bytes are read just to be dropped. Closing a socket with unread data makes TCP send a
    // reset, which could take the answer away before the client has read it.
    if (c.Phase == TPhase::Linger) {
      c.Dropped += static_cast<size_t>(n);
      if (c.Dropped > kLingerBytes) return Close(c);
      continue;
    }
    c.Bytes.append(buf, static_cast<size_t>(n));
    // A head is read in pieces no larger than its limit.
    if ((c.Phase == TPhase::Head || c.Phase == TPhase::Idle) && c.Bytes.size() > kMaxRequestHeadBytes) break;
  }
  if (c.Phase == TPhase::Linger) {
    if (ended) Close(c);
    return;
  }
  if (taken > 0) {
    if (c.Phase == TPhase::Body) c.LastByte = TClock::now();
    // Advance may close the connection and free c, so the id is kept to find out without touching
    // c.
    const uint64_t id = c.Id;
    Advance(c);
    if (!conns_.count(id)) return;
  }
  // A request still incomplete when the client has sent all it will has
  // nobody to answer to; a whole one is served and its answer written.
  if (ended && c.Phase != TPhase::Working && c.Phase != TPhase::Linger) Close(c);
}

// Takes the connection as far as its bytes allow: Idle to Head, then Body, or Waiting when there
// is no room, then to a worker. It can end in Close, so c may be gone on return.
void TRequestReception::Advance(TConn& c) {
  if (c.Phase == TPhase::Idle) {
    c.Phase = TPhase::Head;
    c.By = TClock::now() + limits_.Header;
  }
  if (c.Phase == TPhase::Head) {
    // The head is scanned from its start on each arrival, which stays affordable because its size
    // is limited.
    c.Head = ScanRequestHead(c.Bytes, limits_.MaxBody);
    if (c.Head.State == TScanState::Incomplete) return;
    if (c.Head.State == TScanState::Refused) return Answer(c, c.Head.Status, c.Head.Reason);
    if (c.Head.Skipped > 0 || !c.Head.ExpectLines.empty()) {
      // The empty lines before the request and the Expect lines go: the
      // interim answer is given here, and the worker must not give another.
      for (auto it = c.Head.ExpectLines.rbegin(); it != c.Head.ExpectLines.rend(); ++it)
        c.Bytes.erase(it->first, it->second);
      // The empty lines go last: the Expect offsets count from the buffer's start, and erasing
      // from the back leaves the earlier ones valid.
      c.Bytes.erase(0, c.Head.Skipped);
      const bool expect = c.Head.ExpectContinue;
      // Size and the offsets described the buffer before the cuts, so the head must be read again
      // before the body is located.
      c.Head = ScanRequestHead(c.Bytes, limits_.MaxBody);
      if (c.Head.State != TScanState::Complete) return Answer(c, 400, "The request head cannot be read");
      // The interim answer is for a client holding its body back; one whose body has begun to
      // arrive needs none. The text only goes into Out here and is sent by a later Flush.
      if (expect && c.Head.Body != TBodyFraming::None && c.Bytes.size() == c.Head.Size)
        c.Out += "HTTP/1.1 100 Continue\r\n\r\n";
    }
    if (c.Head.Body == TBodyFraming::None) {
      c.RequestEnd = c.Head.Size;
      return MakeReady(c);
    }
    // A chunked body does not tell its size in advance, so room for the largest one allowed is
    // held.
    const uint64_t need = c.Head.Body == TBodyFraming::Length ? c.Head.Length : limits_.MaxBody;
    // With nothing reserved any body is let in, even one larger than BodyRoom, or it would wait
    // forever. reserved_ can then exceed BodyRoom, and std::min keeps the unsigned subtraction
    // from wrapping: room 100 with 150 held gives 0 left.
    if (reserved_ > 0 && need > limits_.BodyRoom - std::min(reserved_, limits_.BodyRoom)) {
      c.Phase = TPhase::Waiting;
      waiting_.push_back(c.Id);
      Watch(c);
      return;
    }
    c.Reserved = need;
    reserved_ += need;
    StartBody(c);
    return;
  }
  if (c.Phase != TPhase::Body) return;
  // Taken anew on each call, because appending to Bytes may move its storage; the chunk scan keeps
  // offsets, not pointers.
  const std::string_view body = std::string_view(c.Bytes).substr(c.Head.Size);
  if (c.Head.Body == TBodyFraming::Length) {
    if (body.size() < c.Head.Length) return;
    c.RequestEnd = c.Head.Size + static_cast<size_t>(c.Head.Length);
    return MakeReady(c);
  }
  switch (c.Chunks->Feed(body)) {
    case TScanState::Incomplete:
      // The time grows with the data received, as the total is unknown: 10 MiB so far adds 40
      // seconds. A body with a Content-Length got its whole allowance in StartBody.
      c.By = c.BodyStart + limits_.Body + BodySeconds(c.Chunks->DataBytes());
      return;
    case TScanState::Refused:
      return Answer(c, c.Chunks->Status(), c.Chunks->Reason());
    case TScanState::Complete:
      c.RequestEnd = c.Head.Size + c.Chunks->End();
      return MakeReady(c);
  }
}

void TRequestReception::StartBody(TConn& c) {
  c.Phase = TPhase::Body;
  c.BodyStart = c.LastByte = TClock::now();
  c.By = c.BodyStart + limits_.Body + BodySeconds(c.Head.Body == TBodyFraming::Length ? c.Head.Length : 0);
  if (c.Head.Body == TBodyFraming::Chunked) c.Chunks.emplace(limits_.MaxBody);
  Watch(c);
  // Part or all of the body may have come with the head, and no new event would announce it.
  Advance(c);
}

void TRequestReception::MakeReady(TConn& c) {
  if (!c.Out.empty()) {
    // The interim answer goes out before the worker writes the real one.
    if (!Flush(c)) return Close(c);
    if (!c.Out.empty()) {
      c.ReadyWhenFlushed = true;
      Watch(c);
      return;
    }
  }
  c.Phase = TPhase::Ready;
  // Taken out of epoll before it is queued, so that the reception thread does not read from a
  // socket a worker is using.
  Unwatch(c);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(&c);
    // Set under the lock, before a worker can take the pointer. While it says Working, neither
    // OnEvent, CheckTimes nor BeginStop closes the connection, which keeps the queued pointer
    // valid.
    c.Phase = TPhase::Working;  // the worker's from here until it hands it back
  }
  ready_.notify_one();
}

void TRequestReception::Release(TConn& c) {
  // Makes a second call harmless: Answer gives the room back and the Close that follows later
  // calls here again. It is zeroed before others are started because StartBody can lead back into
  // this method.
  if (c.Reserved == 0) return;
  reserved_ -= c.Reserved;
  c.Reserved = 0;
  // Those waiting for room start, first come first, while room is free.
  while (!waiting_.empty()) {
    // waiting_ holds ids, not pointers, so a connection that closed while waiting leaves a stale
    // entry that is simply dropped here.
    auto it = conns_.find(waiting_.front());
    if (it == conns_.end() || it->second->Phase != TPhase::Waiting) {
      waiting_.pop_front();
      continue;
    }
    TConn& w = *it->second;
    const uint64_t need = w.Head.Body == TBodyFraming::Length ? w.Head.Length : limits_.MaxBody;
    // Stops at the first that does not fit instead of trying smaller ones behind it, so a large
    // body is not overtaken again and again within the queue.
    if (reserved_ > 0 && need > limits_.BodyRoom - std::min(reserved_, limits_.BodyRoom)) break;
    waiting_.pop_front();
    w.Reserved = need;
    reserved_ += need;
    StartBody(w);
  }
}

// ---- the reception's own answers ----

void TRequestReception::Answer(TConn& c, int status, const std::string& reason) {
  const std::string text = reason + "\n";
  // Appended, so that an interim answer still partly unsent goes out whole before this one.
  c.Out += PlainAnswer(status, text);
  // The method and target are empty when the request was refused before its request line could be
  // read. The size reported is that of the text, without the headers.
  if (answered_) answered_(c.Address, c.Head.Method, c.Head.Target, status, text.size());
  Release(c);
  c.Bytes.clear();
  c.Bytes.shrink_to_fit();
  StartLinger(c);
}

void TRequestReception::StartLinger(TConn& c) {
  c.Phase = TPhase::Linger;
  c.Dropped = 0;
  if (!Flush(c)) return Close(c);
  // Also the case after a worker asked for Linger with nothing left in Out: the sending side is
  // shut at once.
  if (c.Out.empty()) {
    ::shutdown(c.Fd, SHUT_WR);
    c.SendingShut = true;
    c.By = TClock::now() + kLinger;
  } else {
    c.By = TClock::now() + limits_.Stall;  // for the client to take the answer
  }
  Watch(c);
}

// ---- times ----

void TRequestReception::CheckTimes() {
  const auto now = lastCheck_ = TClock::now();
  // The connections are collected first because Close erases from conns_, which would break the
  // loop over it. The pointers stay valid while the list is worked through: what Release starts
  // was Waiting, and a waiting connection is never in the list.
  std::vector<TConn*> due;
  for (auto& [id, c] : conns_) {
    switch (c->Phase) {
      case TPhase::Idle: case TPhase::Head: case TPhase::Linger:
        if (c->By <= now) due.push_back(c.get());
        break;
      case TPhase::Body:
        // Two limits apply: By for the whole body, and Stall for the gap since the last byte, so a
        // client that goes silent is caught early.
        if (c->By <= now || now - c->LastByte >= limits_.Stall) due.push_back(c.get());
        break;
      default:
        break;
    }
  }
  for (TConn* c : due) {
    switch (c->Phase) {
      case TPhase::Head:
        // A client that sent nothing asked nothing, so it gets no 408, just a close.
        if (c->Bytes.empty() || stopBegun_) {
          Close(*c);
        } else {
          Answer(*c, 408, "The request line and headers did not all arrive in time");
        }
        break;
      case TPhase::Body: {
        // Counts everything after the head, so for a chunked body the size lines are included.
        const size_t received = c->Bytes.size() - c->Head.Size;
        if (stopBegun_) {
          Close(*c);
        } else if (c->Head.Body == TBodyFraming::Length) {
          Answer(*c, 400, "The request body ended after " + std::to_string(received) + " bytes of the " +
                              std::to_string(c->Head.Length) + " announced");
        } else {
          Answer(*c, 400, "The chunked request body ended after " + std::to_string(received) + " bytes");
        }
        break;
      }
      default:
        Close(*c);
        break;
    }
  }
  // A pause for lack of descriptors also ends here, so accepting is tried again at the next check
  // even if no connection has closed.
  if (listenerPaused_ && static_cast<int>(conns_.size()) < limits_.MaxConnections) PauseListener(false);
}

void TRequestReception::BeginStop() {
  stopBegun_ = true;
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, listen_, nullptr);
  const auto by = StopBy();
  std::vector<TConn*> now;
  for (auto& [id, c] : conns_) {
    switch (c->Phase) {
      case TPhase::Idle: case TPhase::Head: case TPhase::Waiting:
        now.push_back(c.get());
        break;
      case TPhase::Body: case TPhase::Linger:
        // Bodies still arriving and answers still going out get the grace period but no more;
        // CheckTimes closes them when it is over. Those with a worker are left to finish.
        c->By = std::min(c->By, by);
        break;
      default:
        break;
    }
  }
  // Cleared before the closing starts, or the room released by one Close could start a waiting
  // connection that is itself about to be closed.
  waiting_.clear();
  for (TConn* c : now) Close(*c);
}

}  // namespace vr

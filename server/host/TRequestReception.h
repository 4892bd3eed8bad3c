// TRequestReception: where vessa-server's connections wait while nothing of
// theirs can be worked on. One thread (the one that calls Run) accepts the
// connections and reads each request's line, headers and body as they
// arrive, without blocking on any of them; only a request that is whole is
// handed to one of a fixed set of worker threads, which serves it and hands
// the connection back. So a client that trickles its headers or its body,
// or that keeps an idle connection open, holds no thread: the workers only
// ever build pages.
//
// The phases of a connection and the time each may take:
//   Idle     kept alive between requests, for KeepAlive;
//   Head     a request's line and headers, for Header from the accept (the
//            first) or from its first byte (the next ones);
//   Waiting  a body is announced but the room for bodies being received is
//            taken (see BodyRoom): nothing is read until room is free;
//   Body     the body, for Body plus a second for each 256 kB announced (or
//            received, for a chunked one), and never Stall without a byte;
//   Ready, Working   whole, queued for or served by a worker (no time here:
//            the worker's writes have times of their own);
//   Linger   an answer of the reception's own (a refusal) is written, the
//            sending side closed, and what the client still sends is read
//            and dropped for a moment so the answer is not reset under it.
// A head that breaks the message syntax (TRequestHead.h), a body past the
// size limit or a body cut short by its time is answered here (400, 408,
// 413, 431, 501, 505) and never reaches a worker. An address holds at most
// PerAddress connections (one past it is answered 503 at once), and all
// addresses together MaxConnections (past that, new connections wait in the
// listener's backlog).
//
// Stop() may be called from any thread: idle connections and those still
// sending headers close at once, bodies get the grace, requests that are
// whole are served (each connection then closes), and Run returns when no
// connection is left.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/host/TRequestHead.h"

namespace vr {

class TRequestReception {
 public:
  using TClock = std::chrono::steady_clock;

  struct TLimits {
    TClock::duration Header = std::chrono::seconds(10);
    TClock::duration KeepAlive = std::chrono::seconds(2);
    TClock::duration Body = std::chrono::seconds(120);
    TClock::duration Stall = std::chrono::seconds(10);
    uint64_t MaxBody = uint64_t(256) << 20;
    // Bytes of bodies being received at once (each announced length, or
    // MaxBody for a chunked body, is held from its head to its end).
    uint64_t BodyRoom = uint64_t(256) << 20;
    int PerAddress = 256;
    int MaxConnections = 1024;
  };

  // A connection whose request is whole, as a worker sees it. Bytes holds
  // the request exactly up to RequestEnd and what the client sent after it.
  struct TConnection {
    int Fd = -1;
    std::string Address;
    std::string Bytes;
    size_t RequestEnd = 0;
    int Served = 0;  // requests served on the connection before this one
  };

  enum class TAfter {
    Keep,    // the connection waits for its next request
    Close,   // closed at once
    Linger,  // the answer said the connection ends: closed after a moment
  };
  // Serves a whole request on a worker thread; last: the connection must
  // close after this answer (the server stops).
  using TServe = std::function<TAfter(TConnection&, bool last)>;
  // Runs a worker's loop inside what each worker keeps for its whole life.
  using TWorkerScope = std::function<void(const std::function<void()>& loop)>;
  // An answer of the reception's own: the client, the request line's method
  // and target (empty when unread), the status and the body's size.
  using TAnswered = std::function<void(const std::string& address, const std::string& method,
                                       const std::string& target, int status, size_t bytes)>;
  // A connection refused because its address holds as many as it may.
  using TRefused = std::function<void(const std::string& address)>;

  TRequestReception(TLimits limits, int threads, TWorkerScope scope, TServe serve, TAnswered answered,
                    TRefused refused);
  ~TRequestReception();
  TRequestReception(const TRequestReception&) = delete;
  TRequestReception& operator=(const TRequestReception&) = delete;

  // Accepts on the listening socket (made non-blocking here) until Stop;
  // false when waiting for events failed.
  bool Run(int listenFd);
  void Stop(TClock::duration grace);
  // The time by which everything must end once Stop was called; max before.
  TClock::time_point StopBy() const { return TClock::time_point(TClock::duration(stopBy_.load())); }

 private:
  enum class TPhase { Idle, Head, Waiting, Body, Ready, Working, Linger };
  struct TConn;

  void Accept();
  void OnEvent(TConn& c, uint32_t events);
  void Advance(TConn& c);
  void StartBody(TConn& c);
  void MakeReady(TConn& c);
  void Answer(TConn& c, int status, const std::string& reason);
  void StartLinger(TConn& c);
  bool Flush(TConn& c);
  void TakeReturned();
  void CheckTimes();
  void BeginStop();
  void Release(TConn& c);
  void Watch(TConn& c);
  void Unwatch(TConn& c);
  void Close(TConn& c);
  void PauseListener(bool paused);
  void Work();

  const TLimits limits_;
  const int threads_;
  const TWorkerScope scope_;
  const TServe serve_;
  const TAnswered answered_;
  const TRefused refused_;

  // The reception thread's own.
  int epoll_ = -1, wake_ = -1, listen_ = -1;
  bool listenerPaused_ = false;
  bool stopBegun_ = false;
  std::map<uint64_t, std::unique_ptr<TConn>> conns_;
  std::map<std::string, int> perAddress_;
  std::deque<uint64_t> waiting_;  // connections waiting for room, first come first
  uint64_t reserved_ = 0;         // body room taken
  uint64_t lastId_ = 0;
  TClock::time_point lastCheck_{};

  // Shared with the workers.
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<TConn*> queue_;                          // whole requests waiting for a worker
  std::vector<std::pair<TConn*, TAfter>> returned_;  // served, back to the reception
  bool workersEnd_ = false;
  std::atomic<bool> stopping_{false};
  std::atomic<TClock::rep> stopBy_{TClock::time_point::max().time_since_epoch().count()};
  std::vector<std::thread> workers_;
};

}  // namespace vr

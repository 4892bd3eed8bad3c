// THttpHost: the HTTP/1.1 side of vessa-server. It listens (on loopback
// unless configured otherwise); its reception (TRequestReception) reads
// every connection's requests as they arrive and hands each whole request
// to one thread of a fixed set, which routes it to its application and
// writes the answer and one log line. A connection waiting for its request
// or kept idle holds no thread; its request line and headers, its body and
// the reply's transfer each have a time, one client address holds a
// bounded number of connections, a head that breaks the message syntax is
// refused, and a body is taken only whole and within the size limit. The
// threads serve their requests' pages themselves, side by side, each in an
// engine context of its own. Stop() may be called from any thread; Run()
// then closes idle connections, lets the requests in progress finish (those
// still being read or answered within a grace) and returns.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/host/TServerConfig.h"

namespace vr {

class TVessaReportsGlobal;

class THttpHost {
 public:
  explicit THttpHost(TServerConfig config);
  ~THttpHost();
  THttpHost(const THttpHost&) = delete;
  THttpHost& operator=(const THttpHost&) = delete;

  // Checks that every application's project exists and loads; false with
  // the reason in error.
  bool CheckApplications(std::string& error) const;
  // Binds the configured address and port; false with the reason in error
  // (the port and the system's reason when it is taken).
  bool Bind(std::string& error);
  // The port bound (the one picked when the configuration asks for 0).
  int Port() const;
  // Serves until Stop(); false when serving failed.
  bool Run();
  void Stop();

  // The project holder of the application of that name (null when none):
  // what every page of the application shares.
  TVessaReportsGlobal* Holder(const AnsiString& application) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace vr

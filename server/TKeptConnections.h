// TKeptConnections: the open database connections one thread keeps from
// page to page. The report server's worker threads each keep their own, so
// a page reuses its thread's connection of a connection string instead of
// connecting for every data source (connecting is the dearest step of a
// small page, and the driver manager looks its driver's entry points up
// under a lock of the whole process each time). No connection is ever
// used by two threads: the set is the thread's, made current on it by a
// TKeepConnectionsScope; a thread without one connects per data source as
// before.
//
// A kept connection is dropped, and the next page connects afresh, when
// its run failed (the data engine closes it), when the set is full (the
// one used longest ago goes), and for an SQLite database when the file
// that its name gives is another file than the one connected to (replaced
// or made again since).
#pragma once

#include <sys/types.h>

#include <memory>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TADOConnection;

class TKeptConnections {
 public:
  // Connections one thread keeps at most.
  static constexpr size_t kMaxKept = 8;

  TKeptConnections();
  ~TKeptConnections();
  TKeptConnections(const TKeptConnections&) = delete;
  TKeptConnections& operator=(const TKeptConnections&) = delete;

  // The connection of that connection string: the kept one, or a new one
  // (not yet open; the data engine opens it). Valid until the next call.
  TADOConnection& For(const AnsiString& connectionString);
  size_t Count() const { return entries_.size(); }

  // The set current on this thread; null when none.
  static TKeptConnections* Current();

 private:
  struct TEntry {
    AnsiString ConnectionString;
    std::unique_ptr<TADOConnection> Connection;
    // The SQLite database file connected to (0, 0: none or not SQLite).
    dev_t Device = 0;
    ino_t Inode = 0;
  };
  std::vector<TEntry> entries_;  // the one used last at the end
};

// Makes a set of kept connections current on this thread for the scope's
// life (the host's worker threads hold one for theirs).
class TKeepConnectionsScope {
 public:
  TKeepConnectionsScope();
  ~TKeepConnectionsScope();
  TKeepConnectionsScope(const TKeepConnectionsScope&) = delete;
  TKeepConnectionsScope& operator=(const TKeepConnectionsScope&) = delete;
  TKeptConnections& Connections() { return kept_; }

 private:
  TKeptConnections kept_;
  TKeptConnections* earlier_;
};

}  // namespace vr

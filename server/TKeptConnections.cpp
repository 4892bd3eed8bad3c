// A thread's kept database connections.
#include "server/TKeptConnections.h"

#include <sys/stat.h>

#include "platform/data/ConnectionString.h"
#include "platform/data/TADOConnection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

namespace vr {

namespace {

thread_local TKeptConnections* tCurrent = nullptr;

// The device and inode of the SQLite database file a connection string
// names; false when it names none (another driver, memory, a missing file).
bool SQLiteFileOf(const AnsiString& connectionString, dev_t& device, ino_t& inode) {
  try {
    const std::vector<TConnectionItem> items = ParseConnectionString(TranslateConnectionString(connectionString));
    if (LowerCase(ConnectionValue(items, "Driver")).find("sqlite") == AnsiString::npos) return false;
    const AnsiString file = ConnectionValue(items, "Database");
    if (file.empty() || file == ":memory:" || LowerCase(file.substr(0, 5)) == "file:") return false;
    struct stat st {};
    if (::stat(DiskPath(file).c_str(), &st) != 0) return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
  } catch (const Exception&) {
    return false;  // connecting says what is wrong with the string
  }
}

}  // namespace

TKeptConnections::TKeptConnections() = default;
TKeptConnections::~TKeptConnections() = default;

TKeptConnections* TKeptConnections::Current() { return tCurrent; }

TADOConnection& TKeptConnections::For(const AnsiString& connectionString) {
  dev_t device = 0;
  ino_t inode = 0;
  SQLiteFileOf(connectionString, device, inode);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->ConnectionString != connectionString) continue;
    TEntry entry = std::move(*it);
    entries_.erase(it);
    // Another file under the database's name: the open connection still
    // reads the one it opened.
    if (entry.Device != device || entry.Inode != inode) entry.Connection->Close();
    entry.Device = device;
    entry.Inode = inode;
    entries_.push_back(std::move(entry));
    return *entries_.back().Connection;
  }
  if (entries_.size() >= kMaxKept) entries_.erase(entries_.begin());
  TEntry entry{connectionString, std::make_unique<TADOConnection>(), device, inode};
  // A page reads the project's databases: a missing file is an error,
  // never a new empty database.
  entry.Connection->ExistingDatabaseOnly = true;
  entry.Connection->SetConnectionString(connectionString);
  entries_.push_back(std::move(entry));
  return *entries_.back().Connection;
}

TKeepConnectionsScope::TKeepConnectionsScope() : earlier_(tCurrent) { tCurrent = &kept_; }

TKeepConnectionsScope::~TKeepConnectionsScope() { tCurrent = earlier_; }

}  // namespace vr

// The project holder: paths, the reload rule and the document table.
#include "server/TVessaReportsGlobal.h"

#include <sys/stat.h>

#include <map>

#include "platform/rtl/Files.h"
#include "server/TDataBaseConfig.h"
#include "server/TOstraReportEngine.h"
#include "server/TReportPackage.h"

namespace vr {

namespace {

// The file's last-write time in nanoseconds since the epoch; 0 when the
// file does not exist.
int64_t FileWriteTime(const AnsiString& fileName) {
  if (fileName.empty()) return 0;
  struct stat st;
  // Directories and other non-regular files count as absent, so ReloadLocked never tries to load
  // one.
  if (stat(DiskPath(fileName).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  // 2 s and 5 ns give 2'000'000'005; keeping the nanoseconds lets two writes within one second
  // count as different times.
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// An empty folder leaves the name relative instead of rooting it at "/"; "/srv/app" and
// "/srv/app/" give the same path.
AnsiString JoinPath(const AnsiString& folder, const AnsiString& name) {
  return folder.empty() ? name : IncludeTrailingPathDelimiter(folder) + name;
}

// Handles of the project documents this process handed out. Entries keep
// no document alive; the holder drops its entry when it lets a document go.
class TDocumentTable {
 public:
  int32_t Add(const std::shared_ptr<const TOstraReportEngine>& doc) {
    std::lock_guard<std::mutex> hold(lock_);
    // Entries whose document has died are swept on each insertion, which keeps the table from
    // collecting them.
    for (auto it = docs_.begin(); it != docs_.end();) it = it->second.expired() ? docs_.erase(it) : std::next(it);
    const int32_t handle = next_++;
    if (next_ <= 0) next_ = 1;
    docs_[handle] = doc;
    return handle;
  }
  std::shared_ptr<const TOstraReportEngine> Find(int32_t handle) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = docs_.find(handle);
    // The lookup yields either a full share, which keeps the document alive after the table's lock
    // is released, or null if the last owner has gone.
    return it == docs_.end() ? nullptr : it->second.lock();
  }
  void Remove(int32_t handle) {
    std::lock_guard<std::mutex> hold(lock_);
    docs_.erase(handle);
  }

 private:
  std::mutex lock_;
  std::map<int32_t, std::weak_ptr<const TOstraReportEngine>> docs_;
  int32_t next_ = 1;
};

// Built on first use. A holder's constructor calls this, so the table is complete before that
// holder is and outlives even a static one, whose destructor still needs it.
TDocumentTable& Documents() {
  static TDocumentTable table;
  return table;
}

}  // namespace

std::shared_ptr<const TOstraReportEngine> FindProjectDocument(int32_t handle) { return Documents().Find(handle); }

// Starts with a document that has loaded nothing, so a snapshot has a project and getInstance a
// handle before any file is read.
TVessaReportsGlobal::TVessaReportsGlobal()
    : project_(std::make_shared<TOstraReportEngine>()), pageType_(kCommandsPageType) {
  projectHandle_ = Documents().Add(project_);
}

// The handle stops resolving at once, even while pages still keep the document through their
// snapshots.
TVessaReportsGlobal::~TVessaReportsGlobal() { Documents().Remove(projectHandle_); }

void TVessaReportsGlobal::setReportProject(const AnsiString& paramPath, const AnsiString& paramName) {
  std::lock_guard<std::mutex> hold(lock_);
  projectFile_ = JoinPath(paramPath, paramName + kProjectFileExt);
}

void TVessaReportsGlobal::setDataBasePath(const AnsiString& paramPath) {
  std::lock_guard<std::mutex> hold(lock_);
  connectionFile_ = JoinPath(paramPath, kDataBaseConfigFileName);
}

void TVessaReportsGlobal::setIISName(const AnsiString& iisName) {
  std::lock_guard<std::mutex> hold(lock_);
  iisName_ = iisName;
}

void TVessaReportsGlobal::getIISName(AnsiString& iisName) const {
  std::lock_guard<std::mutex> hold(lock_);
  iisName = iisName_;
}

void TVessaReportsGlobal::setViewerVer(const AnsiString& verName) {
  std::lock_guard<std::mutex> hold(lock_);
  viewerVer_ = verName;
}

void TVessaReportsGlobal::setPageType(const AnsiString& pageType) {
  std::lock_guard<std::mutex> hold(lock_);
  pageType_ = pageType;
}

void TVessaReportsGlobal::setServerPath(const AnsiString& serPath) {
  std::lock_guard<std::mutex> hold(lock_);
  serverFolder_ = JoinPath(serPath, "bin/");
}

void TVessaReportsGlobal::getInstance(int32_t& instance) const {
  std::lock_guard<std::mutex> hold(lock_);
  instance = projectHandle_;
}

void TVessaReportsGlobal::loadReportConfig() {
  std::lock_guard<std::mutex> hold(lock_);
  ReloadLocked();
}

// The caller must hold lock_, which is not recursive. Loading happens under it, so other pages
// wait in StartPage meanwhile. The table's own lock is taken inside this one; the table never
// calls back into a holder, so the order cannot reverse.
void TVessaReportsGlobal::ReloadLocked() {
  // A file counts as changed when its time differs from the one last read,
  // so a file put back to an older copy is read again too.
  const int64_t projectTime = FileWriteTime(projectFile_);
  // A time of 0 means no file: a deleted project leaves the loaded document and the recorded time
  // as they are.
  if (projectTime != 0 && projectTime != projectTime_) {
    // Recorded before the load, so a broken file is not retried for every page, and a write that
    // lands during the load shows up as a new time at the next check.
    projectTime_ = projectTime;
    ++projectLoads_;
    try {
      auto doc = std::make_shared<TOstraReportEngine>();
      doc->CurrProjectName = projectFile_;
      doc->OpenProject();
      // Reached only when OpenProject did not raise. From here the old handle finds nothing,
      // though pages may still hold the old document, so a handle from getInstance must be fetched
      // again after a reload.
      Documents().Remove(projectHandle_);
      project_ = std::move(doc);
      projectHandle_ = Documents().Add(project_);
    } catch (...) {
      // The previous document stays; the file is read again once it changes.
    }
  }
  // Judged separately from the project, whose failure was caught above and does not stop this
  // check.
  const int64_t connectionTime = FileWriteTime(connectionFile_);
  if (connectionTime != 0 && connectionTime != connectionTime_) {
    connectionTime_ = connectionTime;
    ++connectionLoads_;
    try {
      auto config = std::make_shared<TDataBaseConfig>();
      // Unlike the project, a failed load drops the previous data, whether it returns false or
      // raises; pages already started keep the copy in their snapshot.
      if (config->LoadDataBaseConfig(connectionFile_)) connections_ = std::move(config);
      else connections_.reset();
    } catch (...) {
      connections_.reset();
    }
  }
}

// Reloading and copying share one hold of the lock, so no other thread can swap the project or
// connections between the check and the snapshot.
TVessaReportsGlobal::TSnapshot TVessaReportsGlobal::StartPage() {
  std::lock_guard<std::mutex> hold(lock_);
  ReloadLocked();
  return {project_, connections_, iisName_, viewerVer_, pageType_};
}

// Does not look at the disk, so the result can be older than the files.
TVessaReportsGlobal::TSnapshot TVessaReportsGlobal::Current() const {
  std::lock_guard<std::mutex> hold(lock_);
  return {project_, connections_, iisName_, viewerVer_, pageType_};
}

template <class T>
T TVessaReportsGlobal::Locked(const T& field) const {
  // The argument is only a reference to the member until this point; the returned copy is made
  // before the lock is released.
  std::lock_guard<std::mutex> hold(lock_);
  return field;
}

AnsiString TVessaReportsGlobal::ProjectFileName() const { return Locked(projectFile_); }
AnsiString TVessaReportsGlobal::ConnectionFileName() const { return Locked(connectionFile_); }
AnsiString TVessaReportsGlobal::ServerFolder() const { return Locked(serverFolder_); }
// Failed attempts count too, since ReloadLocked increments before opening: one good load followed
// by a broken file gives 2.
int TVessaReportsGlobal::ProjectLoads() const { return Locked(projectLoads_); }
int TVessaReportsGlobal::ConnectionLoads() const { return Locked(connectionLoads_); }

}  // namespace vr

// TVessaReportsGlobal: the project holder of one web application. All pages
// of the application share it; it owns the current project document and the
// current connection data (the parsed server connection file) and reloads
// either when its file changes on disk.
//
// One lock guards every member. A loaded document or connection document is
// never changed afterwards: a reload builds new ones and swaps the shared
// references under the lock, so a page that took the previous ones keeps
// them, valid and unchanged, until it ends. Nothing is cached here that
// another process serving the same folder would need to see: each process
// decides from the files' times alone.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/TProjectDocument.h"
#include "platform/rtl/AnsiString.h"

namespace vr {

class TDataBaseConfig;
class TOstraReportEngine;

class TVessaReportsGlobal {
 public:
  // What a page takes from the holder at its start, in one step under the
  // lock; the references stay valid for as long as the page keeps them.
  struct TSnapshot {
    std::shared_ptr<const TOstraReportEngine> Project;     // never null
    std::shared_ptr<const TDataBaseConfig> Connections;     // null: no connection data
    AnsiString IISName;
    AnsiString ViewerVer;
    AnsiString PageType;
  };

  TVessaReportsGlobal();
  ~TVessaReportsGlobal();
  TVessaReportsGlobal(const TVessaReportsGlobal&) = delete;
  TVessaReportsGlobal& operator=(const TVessaReportsGlobal&) = delete;

  // ---- the holder's interface ----
  // Project file := paramPath + "/" + paramName + ".ldr". Loads nothing.
  void setReportProject(const AnsiString& paramPath, const AnsiString& paramName);
  // Connection file := paramPath + "/VessaDataBaseConnectioin.xml". Loads nothing.
  void setDataBasePath(const AnsiString& paramPath);
  void setIISName(const AnsiString& iisName);
  void getIISName(AnsiString& iisName) const;
  void setViewerVer(const AnsiString& verName);
  // The PageType the packages announce (kPageTypeJsp, kPageTypeAsp or
  // kPageTypeAspNet; kCommandsPageType until set). Not part of the holder's
  // scripting interface: the server program sets it from its configuration.
  void setPageType(const AnsiString& pageType);
  // Server folder := serPath + "/bin/"; nothing else reads it.
  void setServerPath(const AnsiString& serPath);
  // The current project document as a handle of this process's document
  // table (see FindProjectDocument); never 0.
  void getInstance(int32_t& instance) const;
  // Always false.
  void getInstanc(bool& retValue) const { retValue = false; }
  // Reloads the project file and the connection file when their times
  // changed since they were last read. A project that fails to load keeps
  // the previous document; a connection file that fails leaves no
  // connection data. Either way the failed file is not read again until its
  // time changes. Errors are not reported.
  void loadReportConfig();

  // ---- for page engines of this process ----
  // Reloads what changed, then takes the current state.
  TSnapshot StartPage();
  TSnapshot Current() const;
  AnsiString ProjectFileName() const;
  AnsiString ConnectionFileName() const;
  AnsiString ServerFolder() const;
  // How often each file was read (tests watch the reload rule with them).
  int ProjectLoads() const;
  int ConnectionLoads() const;

 private:
  void ReloadLocked();
  // A copy of one of the fields below, taken under the lock.
  template <class T>
  T Locked(const T& field) const;

  mutable std::mutex lock_;
  std::shared_ptr<const TOstraReportEngine> project_;
  int32_t projectHandle_ = 0;  // project_ in the document table
  std::shared_ptr<const TDataBaseConfig> connections_;
  AnsiString projectFile_, connectionFile_, iisName_, viewerVer_, serverFolder_;
  AnsiString pageType_;
  // File times (nanoseconds since the epoch) of the last read; 0 before any.
  int64_t projectTime_ = 0, connectionTime_ = 0;
  int projectLoads_ = 0, connectionLoads_ = 0;
};

// The project document of a handle that getInstance gave in this process;
// null when the handle is unknown or its document is gone. The table holds
// no document alive: a document goes with its last holder and page.
std::shared_ptr<const TOstraReportEngine> FindProjectDocument(int32_t handle);

}  // namespace vr

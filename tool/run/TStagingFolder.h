// TStagingFolder: the private folder a run of the main job writes its
// outputs into, inside the output folder, before they are moved over the
// old ones. A folder is named ".vessa-run-XXXXXX" (six letters or digits,
// mode 0700) and holds a marker file naming its owner:
//
//   .owner          text lines "KEY VALUE":
//     vessa-run-staging 1     the marker's own version
//     pid N                   the owning process
//     start N                 its start time (field 22 of /proc/N/stat, in
//                             clock ticks since boot), so that a reused
//                             process id is not taken for the owner
//     boot ID                 the boot id (/proc/sys/kernel/random/boot_id)
//     host NAME               the machine (an output folder may be shared)
//
// Several runs may write into one output folder at once, so a folder is
// only ever removed by its owner or, once the owner is gone, by a later run:
//   - a run removes its own folder when it ends, and when SIGINT, SIGTERM or
//     SIGHUP stops it (a handler writes the signal to a pipe; a thread reads
//     it, removes the run's folders and raises the signal again with its
//     default action, so the process still ends as the signal says);
//   - a run that is killed (SIGKILL, a crash, a power cut) leaves its
//     folder behind: the next run into the same folder removes every
//     staging folder whose marker names this machine and a process that no
//     longer runs (no such pid, another start time, another boot);
//   - a staging folder without a readable marker (a run that was stopped
//     between making the folder and writing the marker, or older programs)
//     is removed once nothing in it changed for kStaleUnmarkedSeconds.
// A folder of another machine, or whose owner still runs, is never touched.
#pragma once

#include <string>

namespace vr {

class TStagingFolder {
 public:
  // The name of a staging folder: this prefix and six letters or digits.
  static constexpr const char* kPrefix = ".vessa-run-";
  // The marker file inside one.
  static constexpr const char* kMarkerName = ".owner";
  // An unmarked staging folder is taken as left behind after this long.
  static constexpr long kStaleUnmarkedSeconds = 3600;

  // Removes the staging folders left behind in `folder` (a UTF-8 disk path),
  // then makes this run's own, marked and registered for removal on a
  // stopping signal. When it cannot be made, Made() is false and errno
  // says why.
  explicit TStagingFolder(const std::string& folder);
  // Removes the folder and everything in it.
  ~TStagingFolder();
  TStagingFolder(const TStagingFolder&) = delete;
  TStagingFolder& operator=(const TStagingFolder&) = delete;

  bool Made() const { return !path_.empty(); }
  // The folder's disk path, without a trailing '/'.
  const std::string& Path() const { return path_; }

  // While one lives, a stopping signal waits until it is gone: the moves
  // over the old outputs are never cut in half.
  class TNoStop {
   public:
    TNoStop();
    ~TNoStop();
    TNoStop(const TNoStop&) = delete;
    TNoStop& operator=(const TNoStop&) = delete;
  };

  // Removes the staging folders in `folder` that are left behind (their
  // owner is gone). Answers how many were removed.
  static int RemoveLeftBehind(const std::string& folder);

 private:
  std::string path_;
};

}  // namespace vr

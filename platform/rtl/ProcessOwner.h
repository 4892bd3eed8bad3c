// The owner of what a process leaves beside its work (a staging folder, a
// file being saved) and whether that owner still runs, so that a later
// process removes what a killed one left and never what a running one is
// still writing.
//
// A process is known by its id, its start time (field 22 of /proc/N/stat,
// in clock ticks since boot: a reused id has another), the boot it runs in
// (/proc/sys/kernel/random/boot_id) and the machine (a folder may be shared
// between machines, and another machine's processes cannot be seen).
#pragma once

#include <string>
#include <string_view>

namespace vr {

struct TProcessOwner {
  unsigned long long Pid = 0;
  unsigned long long Start = 0;
  std::string Boot;  // the boot id, or its short form (see OwnerToken)
  std::string Host;  // the host name, or its short form
};

enum class TOwnerState { Runs, Gone, Unknown };

// This process.
const TProcessOwner& ThisProcess();

// Whether the owner runs: Gone for an earlier boot of this machine, or an id
// that no process of this boot has (or one started at another time);
// Unknown for another machine's process or what /proc does not tell.
TOwnerState OwnerState(const TProcessOwner& owner);

// This process as a short token that fits in a file name:
// "<pid>-<start>-<boot>-<host>", the boot id and host name as 8 hex digits
// of a hash (equal names give equal digits).
const std::string& OwnerToken();
// The state of the owner a token names; Unknown for what is no token.
TOwnerState TokenOwnerState(std::string_view token);

}  // namespace vr

// ThreadPriority: a worker thread that gives way to its process's main
// work. A run of the main job keeps more threads busy than it has cores at
// times (readers, packers), while one thread (the page build) is the one
// every other thread waits for; a worker that yields to it on a busy core
// shortens the run without changing anything it makes.
#pragma once

namespace vr {

// The calling thread runs at `steps` of the system's niceness below the
// thread that started it (Linux keeps niceness per thread). A thread never
// goes back up; a step refused is no error (the thread runs as before).
void LowerThisThreadPriority(int steps);
// The steps a worker beside the main work gives way by: a busy core's time
// goes about two and a half to one to the main work.
inline constexpr int kWorkerPriorityDrop = 4;

}  // namespace vr

// Modal results of windows and dialogs, with the values the class library
// gives them (stored nowhere, but shared by every window of the system).
#pragma once

namespace vr {

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

}  // namespace vr

// Text ids of the captions that dialogs of every layer share, for
// LoadLocaleStr (engine/TOstraLocalize.h). A dialog names its own texts
// where it is written; the button captions that all of them show are
// named here once.
#pragma once

namespace vr {

inline constexpr int kTextOk = 55000;      // "确认", an OK button
inline constexpr int kTextCancel = 55001;  // "取消", a Cancel button

}  // namespace vr

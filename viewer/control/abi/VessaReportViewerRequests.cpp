// libVessaReportViewer.so: the host's checks in front of the controls'
// server requests (VessaViewer_SetRequestCheck), over the transport's
// request check, and in front of their prints and opened files
// (VessaViewer_SetActionCheck), over the control's print check and the
// desktop opener's check.
#include <string>

#include "platform/rtl/Cp936.h"
#include "platform/rtl/ShellOpen.h"
#include "viewer/TVessaServerCommand.h"
#include "viewer/control/TVessaReportMain.h"
#include "viewer/control/abi/VessaReportViewer.h"

namespace {

// The longest reason a check may give.
constexpr size_t kMaxReasonBytes = 1024;

}  // namespace

VRV_API vrv_status VessaViewer_SetRequestCheck(vrv_request_check check, void* user) {
  if (!check) {
    vr::SetServerRequestCheck(nullptr);
    return VRV_OK;
  }
  vr::SetServerRequestCheck([check, user](const AnsiString& url, AnsiString& reason) {
    char text[kMaxReasonBytes] = {0};
    const bool allowed = check(user, vr::Cp936ToUtf8Lossy(url).c_str(), text, sizeof text) != 0;
    if (!allowed) reason = vr::Utf8ToCp936Lossy(text);
    return allowed;
  });
  return VRV_OK;
}

VRV_API vrv_status VessaViewer_SetActionCheck(vrv_action_check check, void* user) {
  if (!check) {
    vr::SetControlPrintCheck(nullptr);
    vr::SetShellOpenCheck(nullptr);
    return VRV_OK;
  }
  vr::SetControlPrintCheck([check, user](const AnsiString& report) {
    return check(user, VRV_ACTION_PRINT, vr::Cp936ToUtf8Lossy(report).c_str()) != 0;
  });
  vr::SetShellOpenCheck([check, user](const AnsiString& path) {
    return check(user, VRV_ACTION_OPEN_FILE, vr::Cp936ToUtf8Lossy(path).c_str()) != 0;
  });
  return VRV_OK;
}

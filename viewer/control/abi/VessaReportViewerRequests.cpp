// libVessaReportViewer.so: the host's check in front of the controls'
// server requests (VessaViewer_SetRequestCheck), over the transport's
// request check.
#include <string>

#include "platform/rtl/Cp936.h"
#include "viewer/TVessaServerCommand.h"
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

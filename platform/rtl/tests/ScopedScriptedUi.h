// For tests: the scripted UI service (message boxes answered from a queue,
// what was shown kept) installed while the object lives; the service that
// was installed before comes back as it goes.
#pragma once

#include <memory>

#include "platform/rtl/UiService.h"

namespace vr::testing {

class TScopedScriptedUi {
 public:
  TScopedScriptedUi() {
    auto ui = std::make_unique<TScriptedUiService>();
    asked_ = ui.get();
    saved_ = InstallUiService(std::move(ui));
  }
  ~TScopedScriptedUi() { InstallUiService(std::move(saved_)); }
  TScopedScriptedUi(const TScopedScriptedUi&) = delete;
  TScopedScriptedUi& operator=(const TScopedScriptedUi&) = delete;

  TScriptedUiService* Asked() const { return asked_; }

 private:
  TScriptedUiService* asked_ = nullptr;
  std::unique_ptr<TUiService> saved_;
};

}  // namespace vr::testing

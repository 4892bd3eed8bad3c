// TBrowseForFolder.
#include "engine/TBrowseForFolder.h"

#include "engine/Ostra_ConstUnit.h"
#include "platform/rtl/UiService.h"

namespace vr {

bool TBrowseForFolder::Execute() {
  AnsiString chosen = Path;
  // OK is enabled for existing folders unless the handlers decide otherwise.
  auto check = [this](const AnsiString& p) {
    bool enable = IsExistingDirectory(p);
    if (OnSelChanged) OnSelChanged(this, p, enable);
    DoSelChanged(p, enable);
    return enable;
  };
  AnsiString title = Title;
  if (!StatusText.empty() && !NewDialogStyle) title = Title.empty() ? StatusText : Title + " - " + StatusText;
  if (!UiService().SelectFolder(title, chosen, check)) return false;
  Path = chosen;
  return true;
}

}  // namespace vr

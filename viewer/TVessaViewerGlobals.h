// TVessaViewerGlobals: the viewer's globals object, and the start and end of
// the viewer engine's unit that owns it.
//
// The unit starts once, before the first engine component: it creates the
// globals object, lets it load its settings and registers the project-function
// library with the report engine. At its end (the process or the viewer
// library going away, or an explicit finish) it unregisters the library,
// lets the globals save their settings and frees them. Both are idempotent;
// a finished unit may start again.
#pragma once

#include "foundation/TVessaGlobalsBaseUtil.h"

namespace vr {

class TVessaViewerGlobals : public TVessaGlobalsBaseUtil {
 public:
  VR_CLASS_NAME(TVessaViewerGlobals)
  void LoadGlobals() override { TVessaGlobalsBaseUtil::LoadGlobals(); }
  void SaveGlobals() override { TVessaGlobalsBaseUtil::SaveGlobals(); }
};

void StartViewerEngineUnit();
void FinishViewerEngineUnit();
// The unit's globals object; nullptr while the unit is not started.
TVessaViewerGlobals* ViewerGlobals();

}  // namespace vr

// TVessaFormVarGlobals: the designer program's globals object, one for the
// process, made at program start before the main window with its settings
// read at once, handed to both design libraries, and saved and freed when
// the program ends (after the main window is gone).
//
// It owns the settings object (TOstraVessaDesignerGlobals, also reachable
// as DesignerOptions), and through its bases the script interpreter and the
// plug-in manager; the SQL-builder window and the database-tools object
// are the design-forms library's, only referred to here.
#pragma once

#include <memory>

#include "designer-app/TOstraVessaDesignerGlobals.h"
#include "foundation/TVessaFormBaseVarGlobals.h"

namespace vr {

class TVessaFormVarGlobals : public TVessaFormBaseVarGlobals {
 public:
  VR_CLASS_NAME(TVessaFormVarGlobals)
  TVessaFormVarGlobals();
  ~TVessaFormVarGlobals() override;

  void LoadGlobals() override;
  void SaveGlobals() override;

  TOstraVessaDesignerGlobals& Settings() const { return *Settings_; }

 private:
  std::unique_ptr<TOstraVessaDesignerGlobals> Settings_;
};

// The process's globals object, none before the program made it.
TVessaFormVarGlobals* VessaGlobals();
void SetVessaGlobals(TVessaFormVarGlobals* globals);

}  // namespace vr

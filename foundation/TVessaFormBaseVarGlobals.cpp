// The designer's globals.
#include "foundation/TVessaFormBaseVarGlobals.h"

#include "foundation/TVessaPluginManager.h"

namespace vr {

// Creates and destroys the plug-in manager here, where its type is complete; the header only
// forward-declares it.
TVessaFormBaseVarGlobals::TVessaFormBaseVarGlobals() : PluginManager_(std::make_unique<TVessaPluginManager>()) {}

TVessaFormBaseVarGlobals::~TVessaFormBaseVarGlobals() = default;

}  // namespace vr

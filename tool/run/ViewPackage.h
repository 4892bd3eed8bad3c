// vessa-run --view-package: a report package loaded as the viewer control
// loads it.
#pragma once

namespace vr {

// PACKAGE-FILE or the address of a server page (an empty POST answered by a
// package text): prints the package header, the report hosts and the rows
// of every data source; 1 when the package does not load or reports an error.
int RunViewPackage(int argc, char** argv);

}  // namespace vr

// The main job's report package commands: building a report server package
// from a project, and taking a package apart into a folder.
#pragma once

namespace vr {

// vessa-run --package PROJECT.ldr OUTPUT-FILE REPORT... [NAME=VALUE]...
// (argv[0] is PROJECT.ldr). 0 for a whole package, 1 for the error form.
int RunServerPackage(int argc, char** argv);
// vessa-run --unpack-package PACKAGE-FILE FOLDER (argv[0] is PACKAGE-FILE).
int RunUnpackPackage(int argc, char** argv);

}  // namespace vr

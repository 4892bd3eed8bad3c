// Shared steps of the report-building tests: the engine as a build needs it,
// and the objects of prepared pages as they are printed.
#pragma once

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"

namespace vr::testing {

// Starts the engine with the shared parser and interpreter current.
inline void StartBuildEngine() {
  StartEngine();
  Engine().GlobalParser = EngineGlobals().GlobalParser;
  Engine().GlobalInterpreter = EngineGlobals().GlobalInterpreter;
}

// A printed text without the line breaks that end it.
inline AnsiString PrintedText(const TvrView& v) {
  AnsiString t = v.Memo.Text();
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

// Rebuilds every prepared page from its stream and hands each object to
// visit(page index, object).
template <class Visit>
void VisitPrintedObjects(TvrEMFPages& pages, Visit visit) {
  for (int p = 0; p < pages.Count(); ++p) {
    pages.Pages(p).Page.reset();
    pages.BuildPage(p);
    for (auto& v : pages.Pages(p).Page->Objects) visit(p, *v);
  }
}

}  // namespace vr::testing

// The global hook object: decisions that the host of the design library plugs
// into code that cannot see the host.
#pragma once

#include <functional>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TComponent;

class TOstraHackGlobals {
 public:
  // Resolves a component name. Called with a container name and the name of
  // a component inside it (which the hook may change); returns the container,
  // or nothing to let the caller fall back to its own lookup.
  using TFindComponentHook = std::function<TComponent*(const AnsiString& name, AnsiString& subName)>;
  // Consulted by the chart pack's data-source lists for each candidate.
  using TDataSetListHook =
      std::function<TComponent*(const AnsiString& ownerName, AnsiString& name, bool& include, TComponent* c)>;
  // Consulted by the chart pack's editor for each entry of one of its lists.
  using TChartEditorFilterHook = std::function<bool(const AnsiString& entry)>;

  // Told of something a build or a drawing carried on past (a chart value
  // that holds no number); the message is the system's text.
  using TWarningHook = std::function<void(const AnsiString& message)>;

  TFindComponentHook FindComponentHook;
  TWarningHook WarningHook;
  TDataSetListHook DataSetListHook;
  TChartEditorFilterHook ChartEditorFilterHook;

  ~TOstraHackGlobals() { FindComponentHook = nullptr; }
};

// The current engine context's hooks.
TOstraHackGlobals& OstraHackGlobals();

}  // namespace vr

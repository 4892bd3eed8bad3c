// A designer form for the tests of objects and their editors: it is put
// into the designer's hooks as the current designer and notes, in order,
// what the code under test asks of it, so a test can check that a change
// was bracketed by BeforeChange and AfterChange (or that nothing was noted
// when an edit was cancelled).
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/DesignerHooks.h"

namespace vr::testing {

class TLoggingDesigner : public TvrReportDesigner {
 public:
  // "before" and "after" for each BeforeChange and AfterChange, followed by
  // ":" and State() when State is set; "modified" or "unmodified" for each
  // SetModified.
  std::vector<std::string> Log;
  // The state of the object under edit, as a test wants to see it at each
  // change notice; unset: the notices carry no state.
  std::function<std::string()> State;
  // What InsertExpression answers (empty: the dialog was cancelled).
  AnsiString Expression;
  // What SelectedCount answers.
  int Selected = 1;

  void SetModalMode(bool) override {}
  int ShowModal() override { return 0; }
  void BeforeChange() override { Note("before"); }
  void AfterChange() override { Note("after"); }
  void RedrawPage() override {}
  void SetModified(bool value) override { Log.push_back(value ? "modified" : "unmodified"); }
  int SelectedCount() override { return Selected; }
  bool EditFormat(int32_t&, AnsiString&) override { return false; }
  AnsiString InsertExpression() override { return Expression; }

  // How many times the entry was noted.
  int Count(const std::string& entry) const { return static_cast<int>(std::count(Log.begin(), Log.end(), entry)); }

 private:
  void Note(const char* what) { Log.push_back(State ? std::string(what) + ":" + State() : std::string(what)); }
};

}  // namespace vr::testing

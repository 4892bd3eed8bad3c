// The round trip of a kind's property table: each property is set by a
// script that the report's own interpreter runs ("Memo1.Left := 12"), read
// back through GetPropertyValue, and read again from the object of a copy of
// the report loaded from its template stream after that one set. A kind's test gives one case
// per property; a row of the kind's table (its parents' rows included) that
// has a getter or a setter and no case fails the test, so a property added
// to a table without a case is seen.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/EngineState.h"
#include "engine/TvrInterpretator.h"
#include "engine/TvrPage.h"
#include "engine/TvrPropertyTable.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/VariantOps.h"

namespace vr::testing {

struct TPropertyCase {
  const char* Name;
  // The right-hand side of the script's assignment; nullptr for a property
  // that scripts read only (the set must change nothing).
  const char* Script;
  // What the property reads after the set.
  Variant Expected;
  // What the loaded copy reads when the template does not carry the
  // property (Unassigned: the same as Expected).
  Variant AfterStream = Variant();
  // The test that covers a property this round trip cannot (one that a
  // script hands over by address, say); the case is then skipped here.
  const char* TestedBy = nullptr;
};

inline std::string Shown(const Variant& v) {
  if (v.IsNull()) return "Null";
  if (v.IsEmpty()) return "Unassigned";
  return std::to_string(static_cast<int>(v.Type())) + ":" + v.AsString();
}

inline bool SameValue(const Variant& a, const Variant& b) {
  return a.Type() == b.Type() && (a.IsNull() || a.IsEmpty() || VarEquals(a, b));
}

// Runs the statement as the one line of a script of the current report.
inline void RunScriptLine(const AnsiString& statement) {
  TvrInterpretator* interp = Engine().GlobalInterpreter;
  ASSERT_NE(interp, nullptr) << "the engine's interpreter is not started";
  TStringList src, compiled, errors;
  src.Add("begin");
  src.Add(statement);
  src.Add("end");
  interp->PrepareScript(src, compiled, errors);
  ASSERT_EQ(errors.Count(), 0) << statement << ": " << errors.Text();
  interp->DoScript(compiled);
}

// The names of the rows that read or write something, from the root class down.
inline std::set<std::string> AccessedRows(const TvrPropertyTable& table) {
  std::set<std::string> names;
  for (const TvrPropertyTable* t = &table; t; t = t->Parent)
    for (const TvrPropertyDef& d : *t)
      if (d.Get || d.Set) names.insert(UpperCase(d.Name));
  return names;
}

// Finds the object in a report (the original or the loaded copy).
using TObjectFinder = std::function<TvrObject*(TvrReport& report, const AnsiString& name)>;

inline TvrObject* FindView(TvrReport& report, const AnsiString& name) {
  return dynamic_cast<TvrObject*>(report.FindObject(name));
}

// `report` holds the object that scripts call `objectName` on its page
// `pageIndex`. The page is made the current one, so that properties naming
// other objects of the page find them. After each set the whole report goes
// through its template stream into a fresh `TReport`.
template <class TReport = TvrReport>
void ExpectPropertiesRoundTrip(TvrReport& report, int pageIndex, const AnsiString& objectName,
                               const std::vector<TPropertyCase>& cases, const TObjectFinder& find = FindView) {
  auto& e = Engine();
  e.CurReport = &report;
  e.PageLink = &report.Pages[pageIndex];
  AnsiString name = objectName;  // follows a case that renames the object
  TvrObject* obj = find(report, name);
  ASSERT_NE(obj, nullptr) << objectName;
  ASSERT_NE(obj->PropertyTable(), nullptr) << obj->ClassName() << " has no property table";

  std::set<std::string> covered;
  for (const TPropertyCase& c : cases) covered.insert(UpperCase(c.Name));
  for (const std::string& row : AccessedRows(*obj->PropertyTable()))
    EXPECT_TRUE(covered.count(row)) << obj->ClassName() << ": no case for the property " << row;

  for (const TPropertyCase& c : cases) {
    SCOPED_TRACE(std::string(obj->ClassName()) + "." + c.Name);
    if (c.TestedBy) continue;
    e.CurReport = &report;
    e.PageLink = &report.Pages[pageIndex];
    if (c.Script) {
      RunScriptLine(name + "." + c.Name + " := " + c.Script);
      if (UpperCase(c.Name) == "NAME") name = c.Expected.AsString();
    } else {
      const Variant before = obj->GetPropertyValue(c.Name);
      obj->SetPropertyValue(c.Name, Variant(12345));
      EXPECT_TRUE(SameValue(obj->GetPropertyValue(c.Name), before)) << c.Name << ": a read-only property changed";
    }
    const Variant got = obj->GetPropertyValue(c.Name);
    EXPECT_TRUE(SameValue(got, c.Expected)) << c.Name << " read " << Shown(got) << ", expected " << Shown(c.Expected);

    TMemoryStream stream;
    report.SaveToStream(stream);
    stream.SetPosition(0);
    TReport copy;
    ASSERT_TRUE(copy.LoadFromStream(stream)) << "the template stream does not load back";
    ASSERT_GT(copy.Pages.Count(), pageIndex);
    e.CurReport = &copy;
    e.PageLink = &copy.Pages[pageIndex];
    TvrObject* loaded = find(copy, name);
    ASSERT_NE(loaded, nullptr) << name << " is not in the loaded copy";
    EXPECT_STREQ(loaded->ClassName(), obj->ClassName());
    const Variant& want = c.AfterStream.IsEmpty() ? c.Expected : c.AfterStream;
    const Variant again = loaded->GetPropertyValue(c.Name);
    EXPECT_TRUE(SameValue(again, want)) << c.Name << " after the stream read " << Shown(again) << ", expected " << Shown(want);
  }
  e.CurReport = &report;
  e.PageLink = nullptr;
}

}  // namespace vr::testing

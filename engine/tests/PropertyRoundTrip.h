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
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrParser.h"
#include "engine/TvrPropertyTable.h"
#include "engine/TvrReport.h"
#include "engine/TvrSubReportView.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/VariantOps.h"

namespace vr::testing {

struct TPropertyCase {
  const char* Name;
  // The right-hand side of the script's assignment; nullptr to read only
  // (for a property without a setter, a set is tried and must change
  // nothing).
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

inline bool HasSetter(const TvrPropertyTable& table, const AnsiString& name) {
  for (const TvrPropertyTable* t = &table; t; t = t->Parent)
    for (const TvrPropertyDef& d : *t)
      if (d.Set && SameText(d.Name, name)) return true;
  return false;
}

// The names of the rows that read or write something, from the root class down.
inline std::set<std::string> AccessedRows(const TvrPropertyTable& table) {
  std::set<std::string> names;
  for (const TvrPropertyTable* t = &table; t; t = t->Parent)
    for (const TvrPropertyDef& d : *t)
      if (d.Get || d.Set) names.insert(UpperCase(d.Name));
  return names;
}

// The view's common rows (all but Name), for an object whose ObjectID is
// 7 on a page that PlaceViewPartners filled.
inline std::vector<TPropertyCase> ViewCases() {
  return {
      {"Left", "12", Variant(12)},
      {"Top", "34", Variant(34)},
      {"Width", "150", Variant(150)},
      {"Height", "40", Variant(40)},
      {"Flags", "6", Variant(6)},
      {"FrameTyp", "15", Variant(15)},
      {"FrameWidth", "2.5", Variant(2.5)},
      {"FrameColor", "255", Variant(255)},
      {"FrameStyle", "3", Variant(3)},
      {"FrameAngStyle", "2", Variant(2)},
      {"FillColor", "65280", Variant(65280)},
      {"Tag", "'tag one'", Variant("tag one")},
      {"BandAlign", "4", Variant(4)},
      {"Visible", "False", Variant(false)},
      {"PrintVisible", "False", Variant(false)},
      {"GapX", "5", Variant(5)},
      {"GapY", "4", Variant(4)},
      {"Stretched", "True", Variant(true)},
      {"Memo", "'one'", Variant("one\r\n")},
      {"DataField", "'two'", Variant("two")},
      {"Memo.Count", nullptr, Variant(1)},
      {"ObjectID", nullptr, Variant(7)},
      {"ControlSubReport", "'SubReport1'", Variant("SubReport1")},
      {"AlignXView", "'Other'", Variant("Other")},
  };
}

// The text object's own rows.
inline std::vector<TPropertyCase> TextObjectCases() {
  return {
      {"Font.Name", "'Arial'", Variant("Arial")},
      {"Font.Size", "14", Variant(14)},
      {"Font.Style", "2", Variant(2)},
      {"Font.Color", "255", Variant(255)},
      {"Alignment", "2", Variant(2)},
      {"LineSpacing", "5", Variant(5)},
      {"CharSpacing", "1", Variant(1)},
      {"WordWrap", "False", Variant(false)},
      {"WordBreak", "True", Variant(true)},
      {"AutoWidth", "True", Variant(true)},
      {"TextOnly", "True", Variant(true)},
      {"HideZeros", "True", Variant(true)},
      {"Underlines", "True", Variant(true)},
      {"RTLReading", "True", Variant(true)},
      {"MergeRepValues", "True", Variant(false)},  // refused while Suppress is off
      {"Suppress", "True", Variant(true)},
      {"MergeRepValues", "True", Variant(true)},
      {"Suppress", "False", Variant(false)},
      {"MergeRepValues", nullptr, Variant(false)},  // cleared with Suppress
      {"Lines.Count", nullptr, Variant(1)},
  };
}

// The cases of several tables, one after the other.
inline std::vector<TPropertyCase> Cases(std::initializer_list<std::vector<TPropertyCase>> parts) {
  std::vector<TPropertyCase> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The objects that the view's ControlSubReport and AlignXView cases name:
// a text object "Other" and a sub-report "SubReport1", placed apart.
inline void PlaceViewPartners(TvrPage& page) {
  auto other = std::make_unique<TvrMemoView>();
  other->Name = "Other";
  other->SetBounds(10, 400, 100, 20);
  page.AddObject(std::move(other));
  auto sub = std::make_unique<TvrSubReportView>();
  sub->Name = "SubReport1";
  sub->SetBounds(300, 400, 80, 40);
  page.AddObject(std::move(sub));
}

// Finds the object in a report (the original or the loaded copy).
using TObjectFinder = std::function<TvrObject*(TvrReport& report, const AnsiString& name)>;

inline TvrObject* FindView(TvrReport& report, const AnsiString& name) {
  return dynamic_cast<TvrObject*>(report.FindObject(name));
}

namespace detail {

// The round trip of the cases. With `holder` the loaded copy replaces the
// report after each case (the report is freed before the copy loads, so
// that the names its parts hold on the dialog host form are free again),
// and the next case sets the copy's object; without it the report stays
// and each copy is thrown away.
inline void RoundTrip(TvrReport& first, std::unique_ptr<TvrReport>* holder, TComponent* owner, int pageIndex,
                      const AnsiString& objectName, const std::vector<TPropertyCase>& cases,
                      const TObjectFinder& find) {
  auto& e = Engine();
  TvrReport* report = &first;
  // Scripts see the report's names (the kinds' constants among them).
  auto bind = [&](TvrReport& r) {
    e.CurReport = &r;
    e.PageLink = &r.Pages[pageIndex];
    r.BindGlobalParser();
  };
  struct TUnbind {
    ~TUnbind() {
      if (TvrParser* p = Engine().GlobalParser) {
        p->OnGetValue = nullptr;  // the report goes away
        p->OnCallFunction = nullptr;
      }
      Engine().PageLink = nullptr;
    }
  } unbind;
  bind(*report);
  AnsiString name = objectName;  // follows a case that renames the object
  TvrObject* obj = find(*report, name);
  ASSERT_NE(obj, nullptr) << objectName;
  ASSERT_NE(obj->PropertyTable(), nullptr) << obj->ClassName() << " has no property table";
  const std::string cls = obj->ClassName();

  std::set<std::string> covered;
  for (const TPropertyCase& c : cases) covered.insert(UpperCase(c.Name));
  for (const std::string& row : AccessedRows(*obj->PropertyTable()))
    EXPECT_TRUE(covered.count(row)) << cls << ": no case for the property " << row;

  for (const TPropertyCase& c : cases) {
    SCOPED_TRACE(cls + "." + c.Name);
    if (c.TestedBy) continue;
    bind(*report);
    if (c.Script) {
      RunScriptLine(name + "." + c.Name + " := " + c.Script);
      if (UpperCase(c.Name) == "NAME") name = c.Expected.AsString();
    } else if (!HasSetter(*obj->PropertyTable(), c.Name)) {
      const Variant before = obj->GetPropertyValue(c.Name);
      obj->SetPropertyValue(c.Name, Variant(12345));
      EXPECT_TRUE(SameValue(obj->GetPropertyValue(c.Name), before)) << c.Name << ": a read-only property changed";
    }
    const Variant got = obj->GetPropertyValue(c.Name);
    EXPECT_TRUE(SameValue(got, c.Expected)) << c.Name << " read " << Shown(got) << ", expected " << Shown(c.Expected);

    TMemoryStream stream;
    report->SaveToStream(stream);
    stream.SetPosition(0);
    std::unique_ptr<TvrReport> copy;
    if (holder) {
      obj = nullptr;
      holder->reset();
      report = nullptr;
    }
    copy = std::make_unique<TvrReport>(owner);
    ASSERT_TRUE(copy->LoadFromStream(stream)) << "the template stream does not load back";
    ASSERT_GT(copy->Pages.Count(), pageIndex);
    bind(*copy);
    TvrObject* loaded = find(*copy, name);
    ASSERT_NE(loaded, nullptr) << name << " is not in the loaded copy";
    EXPECT_EQ(loaded->ClassName(), cls);
    const Variant& want = c.AfterStream.IsEmpty() ? c.Expected : c.AfterStream;
    const Variant again = loaded->GetPropertyValue(c.Name);
    EXPECT_TRUE(SameValue(again, want)) << c.Name << " after the stream read " << Shown(again) << ", expected "
                                        << Shown(want);
    if (holder) {
      *holder = std::move(copy);
      report = holder->get();
      obj = loaded;
    }
  }
}

}  // namespace detail

// `report` holds the object that scripts call `objectName` on its page
// `pageIndex`. The page is made the current one, so that properties naming
// other objects of the page find them. After each set the whole report goes
// through its template stream into a fresh report, whose object must read
// the same; the report itself stays as the cases left it.
inline void ExpectPropertiesRoundTrip(TvrReport& report, int pageIndex, const AnsiString& objectName,
                                      const std::vector<TPropertyCase>& cases, const TObjectFinder& find = FindView) {
  detail::RoundTrip(report, nullptr, nullptr, pageIndex, objectName, cases, find);
}

// The same for objects whose wrapped parts are named on the dialog host
// form: after each case the report is freed and the copy loaded from its
// stream (owned by `owner`) takes its place, so the next case sets the
// copy's object. A value that the stream does not keep is therefore gone
// for the cases after it.
inline void ExpectPropertiesRoundTripReplacing(std::unique_ptr<TvrReport>& report, TComponent* owner, int pageIndex,
                                               const AnsiString& objectName, const std::vector<TPropertyCase>& cases,
                                               const TObjectFinder& find = FindView) {
  detail::RoundTrip(*report, &report, owner, pageIndex, objectName, cases, find);
}

}  // namespace vr::testing

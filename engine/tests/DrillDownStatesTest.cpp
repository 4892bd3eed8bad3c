// Drill-down state lists and the query-condition companion's reference to
// its user control.
#include <gtest/gtest.h>

#include "engine/EngineState.h"
#include "engine/TOstraUserControlClass.h"
#include "engine/TOstraVisibleControlLst.h"
#include "engine/TvrReport.h"
#include "engine/TvrView.h"

namespace vr {
namespace {

// The leading true marks the key as one that switches something; a default-made key, used further
// down, lacks it and is ignored.
TvrDrillDownKey Key(const char* subReport, int row) { return TvrDrillDownKey{true, subReport, row}; }

TEST(DrillDownStates, RegisterToggleAndDefaults) {
  TOstraVisibleControlLst states;
  // A name that was never registered counts as visible, so nothing disappears without an entry.
  EXPECT_TRUE(states.IsVisible("Never", 0));
  states.Register(Key("Detail1", 3), false);
  EXPECT_FALSE(states.IsVisible("DETAIL1", 3));  // names without regard to case
  states.SetVisible(Key("detail1", 3), true, false);
  EXPECT_TRUE(states.IsVisible("Detail1", 3));
  states.Register(Key("Detail1", 3), false);  // first registration wins
  EXPECT_TRUE(states.IsVisible("Detail1", 3));
  // A row without an entry: the default entry's flag, else false.
  states.SetVisible(Key("Detail1", 7), false, true);
  EXPECT_FALSE(states.IsVisible("Detail1", 7));
  // The call for row 7 made no entry, so the row follows the default entry as soon as there is
  // one.
  states.Register(Key("Detail1", TOstraVisibleControl::kDefaultRow), true);
  EXPECT_TRUE(states.IsVisible("Detail1", 7));
  // -1 sets every entry.
  TOstraVisibleControl* list = states.FindByName("detail1");
  ASSERT_NE(list, nullptr);
  // Both entries, row 3 and the default one, change their flag, and the count stays at 2.
  list->SetVisible(TOstraVisibleControl::kDefaultRow, false);
  EXPECT_FALSE(states.IsVisible("Detail1", 3));
  EXPECT_EQ(list->Count(), 2);
  // Unknown names and views that switch nothing are ignored.
  states.SetVisible(Key("Other", 1), true, true);
  states.Register(TvrDrillDownKey{}, true);
  EXPECT_EQ(states.Count(), 1);
  // After clearing, the name is unknown again, so row 3 goes from hidden back to visible.
  states.Clear();
  EXPECT_TRUE(states.IsVisible("Detail1", 3));
}

// A view whose wrapped component can be chosen by the test; the last test uses it as the user
// control.
class TSwitchView : public TvrView {
 public:
  VR_CLASS_NAME(TSwitchView)
  TComponent* WrappedComponent() override { return Wrapped; }
  TComponent* Wrapped = nullptr;
};

TEST(DrillDownStates, ViewsSwitchTheirSubReportRow) {
  TSwitchView view;
  // A view's key is made of its sub-report name and its data row, here "Sub" and 2.
  view.ControlSubReport = "Sub";
  view.DataRowIndex = 2;
  TOstraVisibleControlLst states;
  states.Register(&view, false);  // HasControlSubReport not set: ignored
  EXPECT_EQ(states.Count(), 0);
  view.HasControlSubReport = true;
  states.Register(&view, false);
  EXPECT_FALSE(states.IsVisible("SUB", 2));
  states.SetVisible(&view, true, false);
  EXPECT_TRUE(states.IsVisible("SUB", 2));
  states.SetVisible(&view, false, false);
  EXPECT_FALSE(states.IsVisible("sub", 2));
}

TEST(UserControlCompanions, Defaults) {
  TOstraUserControlClass user;
  EXPECT_FALSE(user.UserCanOrderBy);
  EXPECT_FALSE(user.UserCanWhere);
  EXPECT_EQ(user.UseDataSet, "");
  EXPECT_EQ(user.FieldCount, 0);
  TOstraSimpleWhereClass where;
  EXPECT_TRUE(where.SimpleWhere);
  EXPECT_EQ(where.WhereCaption, "\xc7\xeb\xd4\xda\xb4\xcb\xcc\xee\xd0\xb4\xcc\xf5\xbc\xfe\xb1\xea\xcc\xe2");
  EXPECT_EQ(where.SortCount + where.SelectedSort + where.ConditionCount, 0);
  EXPECT_EQ(where.UserControl(), "");
}

// A report whose objects are a name list.
class TObjectsReport : public TvrReport {
 public:
  // Finds the control under one name only, and only while present is set; clearing the flag plays
  // the deletion of the object.
  TvrObject* FindObject(const AnsiString& name) override {
    return present && SameText(name, "UserControl1") ? &control : nullptr;
  }
  bool present = true;
  TSwitchView control;
};

TEST(UserControlCompanions, ReferenceToADeletedObjectIsForgotten) {
  TObjectsReport report;
  // The companion holds just a name and has no link to the report, so the object is looked up
  // through the engine's current report.
  Engine().CurReport = &report;
  TComponent companion;
  report.control.Wrapped = &companion;
  TOstraSimpleWhereClass where;
  where.SetUserControl("UserControl1");
  EXPECT_EQ(where.UserControl(), "UserControl1");
  EXPECT_EQ(where.GetUserControlView(), &companion);
  report.present = false;  // the object was deleted
  // Reading the name while the object is missing also erases it, which is why the object's return
  // below does not bring it back.
  EXPECT_EQ(where.UserControl(), "");
  report.present = true;
  EXPECT_EQ(where.UserControl(), "");  // and stays empty
  EXPECT_EQ(where.GetUserControlView(), nullptr);
  // The report is local, so the engine must let go of it before the test ends.
  Engine().CurReport = nullptr;
}

}  // namespace
}  // namespace vr

// Drill-down state lists and the query-condition companion's reference to
// its user control.
#include <gtest/gtest.h>

#include "engine/DataModelHooks.h"
#include "engine/EngineState.h"
#include "engine/TOstraUserControlClass.h"
#include "engine/TOstraVisibleControlLst.h"
#include "engine/TvrReport.h"

namespace vr {
namespace {

TvrDrillDownKey Key(const char* subReport, int row) { return TvrDrillDownKey{true, subReport, row}; }

TEST(DrillDownStates, RegisterToggleAndDefaults) {
  TOstraVisibleControlLst states;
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
  states.Register(Key("Detail1", TOstraVisibleControl::kDefaultRow), true);
  EXPECT_TRUE(states.IsVisible("Detail1", 7));
  // -1 sets every entry.
  TOstraVisibleControl* list = states.FindByName("detail1");
  ASSERT_NE(list, nullptr);
  list->SetVisible(TOstraVisibleControl::kDefaultRow, false);
  EXPECT_FALSE(states.IsVisible("Detail1", 3));
  EXPECT_EQ(list->Count(), 2);
  // Unknown names and views that switch nothing are ignored.
  states.SetVisible(Key("Other", 1), true, true);
  states.Register(TvrDrillDownKey{}, true);
  EXPECT_EQ(states.Count(), 1);
  states.Clear();
  EXPECT_TRUE(states.IsVisible("Detail1", 3));
}

// Objects stand in as addresses only: the hooks answer for them.
const TvrView* FakeView(int& storage) { return reinterpret_cast<const TvrView*>(&storage); }

TEST(DrillDownStates, ViewsThroughTheModelHook) {
  int storage = 0;
  const TvrView* view = FakeView(storage);
  TOstraVisibleControlLst states;
  states.Register(view, false);  // no hook: the view switches nothing
  EXPECT_EQ(states.Count(), 0);
  DataModelHooks().DrillDownKey = [view](const TvrView* v) {
    return v == view ? TvrDrillDownKey{true, "Sub", 2} : TvrDrillDownKey{};
  };
  states.Register(view, false);
  states.SetVisible(view, true, false);
  EXPECT_TRUE(states.IsVisible("SUB", 2));
  DataModelHooks() = TvrDataModelHooks{};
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

TEST(UserControlCompanions, ReferenceToADeletedObjectIsForgotten) {
  TvrReport report;
  Engine().CurReport = &report;
  int storage = 0;
  TvrView* control = const_cast<TvrView*>(FakeView(storage));
  TComponent companion;
  bool present = true;
  DataModelHooks().FindObject = [&](TvrReport*, const AnsiString& name) -> TvrView* {
    return present && SameText(name, "UserControl1") ? control : nullptr;
  };
  DataModelHooks().ViewComponent = [&](TvrView* v) -> TComponent* { return v == control ? &companion : nullptr; };
  TOstraSimpleWhereClass where;
  where.SetUserControl("UserControl1");
  EXPECT_EQ(where.UserControl(), "UserControl1");
  EXPECT_EQ(where.GetUserControlView(), &companion);
  present = false;  // the object was deleted
  EXPECT_EQ(where.UserControl(), "");
  present = true;
  EXPECT_EQ(where.UserControl(), "");  // and stays empty
  EXPECT_EQ(where.GetUserControlView(), nullptr);
  Engine().CurReport = nullptr;
  DataModelHooks() = TvrDataModelHooks{};
}

}  // namespace
}  // namespace vr

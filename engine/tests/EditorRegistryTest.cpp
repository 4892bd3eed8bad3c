// The editor registry as report objects reach it: a registration's editors
// are in force while it lives, one registered later covers an earlier one
// until it goes, and each registration takes out exactly what it added,
// whichever goes first. The inspector's rows see the editor in force when
// they are used.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/DesignerHooks.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrMemoView.h"
#include "engine/tests/ObjectTestSupport.h"

namespace vr {
namespace {

using testing::TEngineGuard;

// The editor button of the object's row of that name; empty without one.
TvrPropEditor RowEditor(TvrObject& o, const char* name) {
  o.ClearProperties();
  o.ListProperties();
  for (const auto& rec : o.PropList)
    if (rec->Name == name) return rec->Editor;
  ADD_FAILURE() << "no row " << name;
  return {};
}

TEST(EditorRegistry, LaterRegistrationsCoverEarlierOnesUntilTheyGo) {
  TEngineGuard guard;
  TvrMemoView memo;
  memo.Name = "Memo1";
  std::vector<AnsiString> opened;
  auto editor = [&opened](const char* who) {
    return [&opened, who](TvrView* v) { opened.push_back(AnsiString(who) + " " + v->Name); };
  };

  // Nothing registered: the font row has no editor button, and a menu's
  // call is skipped.
  EXPECT_FALSE(RowEditor(memo, "Font"));
  EXPECT_FALSE(Editor<TvrEditorId::Font>());

  auto library = std::make_unique<TvrEditorRegistration>();
  library->Add<TvrEditorId::Font>(editor("library"));
  library->Add<TvrEditorId::Tag>(editor("library"));
  TvrPropEditor font = RowEditor(memo, "Font");
  ASSERT_TRUE(font);
  font();

  // A later registration covers the library's font editor; the row made
  // before it runs the one in force.
  auto test = std::make_unique<TvrEditorRegistration>();
  test->Add<TvrEditorId::Font>(editor("test"));
  font();
  Editor<TvrEditorId::Tag>()(&memo);  // not covered

  // The earlier one going first leaves the later one in force; the later
  // one going leaves nothing behind.
  library.reset();
  font();
  EXPECT_FALSE(Editor<TvrEditorId::Tag>());
  test.reset();
  EXPECT_FALSE(Editor<TvrEditorId::Font>());
  font();  // an empty slot: nothing runs

  EXPECT_EQ(opened, (std::vector<AnsiString>{"library Memo1", "test Memo1", "library Memo1", "test Memo1"}));

  // The covered one comes back when the one over it goes.
  TvrEditorRegistration first;
  first.Add<TvrEditorId::Font>(editor("first"));
  {
    TvrEditorRegistration second;
    second.Add<TvrEditorId::Font>(editor("second"));
    Editor<TvrEditorId::Font>()(&memo);
  }
  Editor<TvrEditorId::Font>()(&memo);
  EXPECT_EQ(opened.back(), "first Memo1");
  EXPECT_EQ(opened[opened.size() - 2], "second Memo1");
}

TEST(EditorRegistry, TheDesignerClassGoesWithItsRegistration) {
  TEngineGuard guard;
  EXPECT_FALSE(DesignerClass());
  {
    TvrEditorRegistration designer;
    designer.SetDesignerClass({.CreateDesigner = [](bool) { return std::unique_ptr<TvrReportDesigner>(); }});
    EXPECT_TRUE(DesignerClass());
  }
  EXPECT_FALSE(DesignerClass());
}

}  // namespace
}  // namespace vr

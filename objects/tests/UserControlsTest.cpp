// The user control and the query-condition object: the placement rule in
// the designer (and nowhere else), their records (empty lists, lists beyond
// their room of 21 entries, negative counts, the record order of the
// condition lists), the names they answer, a stale user-control name, and
// the chosen condition and sort applied to a real query with every literal
// bound as a parameter.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/DesignerHooks.h"
#include "engine/tests/LoggingDesigner.h"
#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrBandView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TOstraSimpleWhere.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/UiService.h"

namespace vr {
namespace {

// A designer that counts its change notifications.
struct Reported {
  AnsiString Caption, Message;
  int Level;
};

class UserControlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallObjectKinds(); }
  void SetUp() override {
    testing::StartBuildEngine();
    Engine().ReportErrorHook = [this](const AnsiString& c, const AnsiString& m, const AnsiString&, int level) {
      reported.push_back({c, m, level});
    };
    auto ui = std::make_unique<TScriptedUiService>();
    asked = ui.get();
    savedUi = InstallUiService(std::move(ui));
    Engine().CurReport = &report;
    page = &report.Pages.Add();
    auto band = std::make_unique<TvrBandView>();
    band->SetBandType(btMasterData);
    band->SetBounds(0, 100, 600, 40);
    band->Name = "Band1";
    page->AddObject(std::move(band));
    user = Put<TOstraUserControl>("UserControl1");
    where = Put<TOstraSimpleWhere>("SampleWhere1");
  }
  void TearDown() override {
    Engine().CurDesigner = nullptr;
    InstallUiService(std::move(savedUi));
  }
  template <class T>
  T* Put(const AnsiString& name) {
    auto owned = std::make_unique<T>();
    owned->Name = name;
    return page->AddObject(std::move(owned));
  }
  void OpenDesigner() {
    designer.Selected = 0;
    Engine().CurDesigner = &designer;
    Engine().DocMode = dmDesigning;
    Engine().DesignerPageLink = page;
  }
  // The object's record alone.
  template <class T>
  static void Record(T& from, TMemoryStream& s) {
    Engine().StreamVersion = kCurrentStreamVersion;
    from.SaveToStream(s);
  }

  testing::TEngineGuard guard;
  std::vector<Reported> reported;
  TScriptedUiService* asked = nullptr;
  std::unique_ptr<TUiService> savedUi;
  testing::TLoggingDesigner designer;
  TDataModule root;
  TvrReport report{&root};
  TvrPage* page = nullptr;
  TOstraUserControl* user = nullptr;
  TOstraSimpleWhere* where = nullptr;
};

TEST_F(UserControlsTest, PlacementOnABandInTheDesignerOnly) {
  EXPECT_EQ(user->Width, 24);
  EXPECT_EQ(user->Visible, 0);
  struct Case {
    int left, top;
    bool moved;
  } cases[] = {
      {10, 100, true},    // wholly inside, at the band's top edge
      {576, 116, true},   // touching the right and bottom edges
      {590, 110, false},  // over the band's right edge
      {10, 90, false},    // over its top edge
      {10, 300, false},   // below it
  };
  OpenDesigner();
  for (const Case& c : cases) {
    reported.clear();
    designer.Log.clear();
    user->SetBounds(c.left, c.top, 24, 24);
    EXPECT_EQ(user->CheckPlacement(), !c.moved) << c.left << "," << c.top;
    EXPECT_EQ(user->Left, c.moved ? -24 : c.left);
    EXPECT_EQ(user->Top, c.moved ? -24 : c.top);
    ASSERT_EQ(reported.size(), c.moved ? 1u : 0u);
    EXPECT_EQ(designer.Count("before"), c.moved ? 1 : 0);
    if (c.moved) {
      EXPECT_EQ(reported[0].Caption, LoadLocaleStr(1790));
      EXPECT_EQ(reported[0].Message, LoadLocaleStr(1791));
      EXPECT_NE(reported[0].Message.find("\n\n"), AnsiString::npos);
    }
  }
  // Saving in the designer moves and reports, and still writes the whole
  // record, which reads back.
  reported.clear();
  user->SetBounds(10, 100, 24, 24);
  user->Data().UseDataSet = "ReportForm._Orders";
  TMemoryStream s;
  Record(*user, s);
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_EQ(user->Left, -24);
  s.SetPosition(0);
  TOstraUserControl read;
  read.LoadFromStream(s);
  EXPECT_EQ(read.Left, -24);
  EXPECT_EQ(read.Data().UseDataSet, "ReportForm._Orders");
  EXPECT_EQ(s.Position(), s.Size());
  // Outside the designer nothing moves.
  Engine().CurDesigner = nullptr;
  user->SetBounds(10, 100, 24, 24);
  EXPECT_TRUE(user->CheckPlacement());
  OpenDesigner();
  Engine().DocMode = dmPrinting;
  EXPECT_TRUE(user->CheckPlacement());
  EXPECT_EQ(user->Left, 10);
}

TEST_F(UserControlsTest, FieldListsAtTheirRoomAndBeyond) {
  // No fields: the count 0 and nothing after it.
  TMemoryStream empty;
  Record(*user, empty);
  empty.SetPosition(empty.Size() - 4);
  EXPECT_EQ(ReadInteger(empty), 0);
  // 25 stored entries: all are read, the first 21 kept, with a warning.
  for (int n : {21, 25}) {
    reported.clear();
    std::vector<TOstraUserField> rows;
    for (int i = 0; i < n; ++i) rows.push_back({"f" + IntToStr(i), "Field " + IntToStr(i)});
    user->Data().UserFields = rows;  // as another writer might have stored them
    TMemoryStream s;
    Record(*user, s);
    WriteByte(s, 0xAB);
    s.SetPosition(0);
    TOstraUserControl read;
    read.LoadFromStream(s);
    EXPECT_EQ(ReadByte(s), 0xAB) << n;
    ASSERT_EQ(read.Data().UserFields.size(), 21u) << n;
    EXPECT_EQ(read.Data().FieldCount, 21);
    EXPECT_EQ(read.Data().UserFields[20].Caption, "Field 20");
    EXPECT_EQ(reported.size(), n > 21 ? 1u : 0u) << n;
  }
  // A negative count refuses the record.
  user->Data().UserFields.clear();
  TMemoryStream bad;
  Record(*user, bad);
  bad.SetPosition(bad.Size() - 4);
  WriteInteger(bad, -1);
  bad.SetPosition(0);
  TOstraUserControl read;
  EXPECT_THROW(read.LoadFromStream(bad), EReadError);
  // The field chooser's rows: empty field names dropped, at most 21 kept.
  std::vector<TOstraUserField> rows{{"a", "A"}, {"", "lost"}, {"b", "B"}};
  for (int i = 0; i < 30; ++i) rows.push_back({"x" + IntToStr(i), "X"});
  user->SetUserFields(rows);
  ASSERT_EQ(user->Data().FieldCount, 21);
  EXPECT_EQ(user->Data().UserFields[1].FieldName, "b");
}

TEST_F(UserControlsTest, TheFieldEditorNeedsAPermissionAndADataSet) {
  user->ListProperties();
  TvrPropRec* fields = user->FindProperty("UserFields");
  ASSERT_TRUE(fields && fields->Editor);
  fields->Editor();
  user->SetPropertyValue("UserCanWhere", Variant(true));
  fields->Editor();
  ASSERT_EQ(asked->Asked.size(), 2u);
  EXPECT_EQ(asked->Asked[0].Text, LoadLocaleStr(1792));
  EXPECT_NE(asked->Asked[0].Text.find("UserCanOrderBy"), AnsiString::npos);
  EXPECT_NE(asked->Asked[0].Text.find("UserCanWhere"), AnsiString::npos);
  EXPECT_EQ(asked->Asked[1].Text, LoadLocaleStr(1742));
}

TEST_F(UserControlsTest, AQueryConditionObjectAndItsRecord) {
  // A new object.
  EXPECT_EQ(where->GetPropertyValue("WhereCaption").AsString(), LoadLocaleStr(1744));
  EXPECT_TRUE(where->GetPropertyValue("SimpleWhere").AsBoolean());
  EXPECT_EQ(where->Data().SelectedSort, 0);
  EXPECT_EQ(where->Data().SelectedCondition, 0);
  where->SetPropertyValue("WhereCaption", Variant("Open orders"));
  where->SetPropertyValue("WhereCaption", Variant(""));
  EXPECT_EQ(where->GetPropertyValue("WhereCaption").AsString(), "Open orders");
  where->SetPropertyValue("SimpleWhere", Variant(false));
  EXPECT_TRUE(where->GetPropertyValue("SimpleWhere").AsBoolean());
  ASSERT_EQ(asked->Asked.size(), 1u);
  EXPECT_EQ(asked->Asked[0].Text, LoadLocaleStr(1740));

  // Two sorts and one condition, in the record's order: caption, clause,
  // reserved text; then caption, clause.
  where->SetPropertyValue("UserControl", Variant("UserControl1"));
  where->SetOrderBys({{"Order By id", "stale", "By number"}, {"Order By name DESC", "", "By name"}});
  where->SetWheres({{" where amount > 100", "Large"}});
  where->Data().SelectedSort = 2;
  where->Data().SelectedCondition = 1;
  EXPECT_EQ(where->Data().OrderBys[0].Reserved, "");
  TMemoryStream s;
  Record(*where, s);
  s.SetPosition(0);
  TOstraSimpleWhere read;
  read.LoadFromStream(s);
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(read.Data().UserControl(), "UserControl1");
  ASSERT_EQ(read.Data().OrderBys.size(), 2u);
  EXPECT_EQ(read.Data().OrderBys[1].Clause, "Order By name DESC");
  EXPECT_EQ(read.Data().OrderBys[1].Caption, "By name");
  ASSERT_EQ(read.Data().Wheres.size(), 1u);
  EXPECT_EQ(read.Data().Wheres[0].Caption, "Large");
  EXPECT_EQ(read.Data().SelectedSort, 2);
  EXPECT_EQ(read.Data().SelectedCondition, 1);
  // The tail of the record written out by hand: S = 2 sorts of three
  // strings, the selected sort, W = 1 condition of two strings, the
  // selected condition.
  TMemoryStream tail;
  WriteString(tail, "Open orders");
  WriteInteger(tail, 2);
  for (const char* t : {"By number", "Order By id", "", "By name", "Order By name DESC", ""}) WriteString(tail, t);
  WriteInteger(tail, 2);
  WriteInteger(tail, 1);
  for (const char* t : {"Large", " where amount > 100"}) WriteString(tail, t);
  WriteInteger(tail, 1);
  ASSERT_GE(s.Size(), tail.Size());
  AnsiString whole(static_cast<size_t>(s.Size()), '\0'), expected(static_cast<size_t>(tail.Size()), '\0');
  s.SetPosition(0);
  s.ReadBuffer(whole.data(), whole.size());
  tail.SetPosition(0);
  tail.ReadBuffer(expected.data(), expected.size());
  EXPECT_EQ(whole.substr(whole.size() - expected.size()), expected);
  // A shorter list keeps the selection as it was.
  where->SetOrderBys({{"Order By id", "", "By number"}});
  EXPECT_EQ(where->Data().SelectedSort, 2);

  // The user control deleted: the name reads empty, saves empty and the
  // editors refuse.
  page->DeleteObject(page->ObjectList.IndexOf(user));
  user = nullptr;
  EXPECT_EQ(where->GetPropertyValue("UserControl").AsString(), "");
  TMemoryStream after;
  Record(*where, after);
  after.SetPosition(0);
  TOstraSimpleWhere again;
  again.LoadFromStream(after);
  EXPECT_EQ(again.Data().UserControl(), "");
  where->ListProperties();
  where->FindProperty("Wheres")->Editor();
  EXPECT_EQ(asked->Asked.back().Text, LoadLocaleStr(1741));
}

// The chosen condition's literals are bound as parameters: a value holding
// SQL stays a value. Clauses of any other form are refused.
TEST_F(UserControlsTest, ConditionValuesAreBoundAsParameters) {
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("vessa-where-" + std::to_string(getpid()) + ".db")).string();
  std::filesystem::remove(file);
  TADOConnection conn;
  conn.SetConnectionString("Driver=SQLite3;Database=" + file);
  conn.Open();
  conn.Execute("CREATE TABLE x (id INTEGER, name VARCHAR(40), amount INTEGER)");
  conn.Execute("INSERT INTO x VALUES (1, 'plain', 50), (2, '''; DROP TABLE x; --', 150), (3, 'big', 500)");
  where->SetWheres({{" where name = '''; DROP TABLE x; --' or amount > 400", "Odd"},
                    {" where name = 'a'; DELETE FROM x", "Two statements"},
                    {" where id = 1 -- and more", "Comment"},
                    {"id = 1", "No where"}});
  where->SetOrderBys({{"Order By amount DESC, id", "", "Largest"}, {"Order By id; DROP TABLE x", "", "Bad"}});
  where->Data().SelectedCondition = 1;
  where->Data().SelectedSort = 1;
  TvrConditionQuery q = where->BuildQuery("SELECT id FROM x");
  EXPECT_EQ(q.Sql, "SELECT id FROM x  where name = :vrcond1 or amount > :vrcond2  Order By amount DESC, id");
  ASSERT_EQ(q.Params.size(), 2u);
  EXPECT_EQ(q.Params[0].second.AsString(), "'; DROP TABLE x; --");
  EXPECT_EQ(q.Params[1].second.AsInteger(), 400);

  TADOQuery query;
  query.SetConnection(&conn);
  query.SetSQL("SELECT id FROM x");
  where->ApplyTo(query);
  query.Open();
  std::vector<int> ids;
  for (query.First(); !query.Eof(); query.Next()) ids.push_back(query.FieldByName("id")->AsInteger());
  EXPECT_EQ(ids, (std::vector<int>{3, 2}));
  EXPECT_EQ(conn.Execute("DELETE FROM x WHERE id = 99"), 0);  // the table is still there

  for (int bad : {2, 3, 4}) {
    where->Data().SelectedCondition = bad;
    EXPECT_THROW(where->BuildQuery("SELECT id FROM x"), EDatabaseError) << bad;
  }
  where->Data().SelectedCondition = 0;
  where->Data().SelectedSort = 2;
  EXPECT_THROW(where->BuildQuery("SELECT id FROM x"), EDatabaseError);
  // Nothing chosen (or a choice beyond the list): the query stays as it is.
  where->Data().SelectedSort = 7;
  EXPECT_EQ(where->BuildQuery("SELECT id FROM x").Sql, "SELECT id FROM x");
  conn.Close();
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace vr

// Typed column storage of data-set rows: every value comes back as the very
// Variant stored, through kind changes, edits and a client data set's
// cancel.
#include <gtest/gtest.h>

#include "platform/data/TClientDataSet.h"
#include "platform/data/TRecordStore.h"

namespace vr {
namespace {

TEST(RecordStore, ValuesComeBackAsStoredWhateverTheirKind) {
  // Per column: Null and Empty before and between real values, a column
  // that meets a second kind, and one of arrays only.
  const std::vector<std::vector<Variant>> rows = {
      {Variant::Null(), Variant(), Variant(1.5), Variant("a"), Variant(true), Variant::Array({Variant(1)})},
      {Variant(7LL), Variant::FromDateTime(45000.25), Variant(), Variant(std::string(40, 'x')), Variant::Null(),
       Variant::Null()},
      {Variant(-9LL), Variant::Null(), Variant("not a number"), Variant(""), Variant(false), Variant()},
  };
  TRecordStore store;
  store.Reset(6);
  for (const auto& r : rows) store.Append(r);
  store.Append({Variant(3)});  // a short row: the rest are Empty
  ASSERT_EQ(store.Count(), 4u);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < 6; ++c)
      EXPECT_TRUE(store.Get(r, c).Identical(rows[r][c])) << r << "," << c << ": " << store.Get(r, c).DebugText();
  EXPECT_TRUE(store.Get(3, 0).Identical(Variant(3)));
  EXPECT_TRUE(store.Get(3, 5).IsEmpty());

  // Edits of any kind in place, and a whole row put back.
  const std::vector<Variant> saved = store.Row(1);
  store.Set(1, 0, Variant("text in a number column"));
  store.Set(1, 3, Variant("short"));
  store.Set(1, 1, Variant::Null());
  EXPECT_TRUE(store.Get(1, 0).Identical(Variant("text in a number column")));
  EXPECT_TRUE(store.Get(0, 0).IsNull());
  EXPECT_TRUE(store.Get(2, 0).Identical(Variant(-9LL)));
  EXPECT_TRUE(store.Get(1, 3).Identical(Variant("short")));
  store.SetRow(1, saved);
  for (size_t c = 0; c < 6; ++c) EXPECT_TRUE(store.Get(1, c).Identical(rows[1][c])) << c;
  EXPECT_THROW(store.Get(4, 0), std::out_of_range);
  EXPECT_THROW(store.Get(0, 6), std::out_of_range);
}

// Many rows across the column blocks: texts that come again (kept once),
// texts that stop coming again past the limit, an edit of one of a shared
// text's rows, and a copy of the store that goes on growing.
TEST(RecordStore, ManyRowsOfRepeatedAndDistinctTextsComeBackAsStored) {
  constexpr size_t kRows = 200000;
  auto city = [](size_t r) { return AnsiString(r % 3 == 0 ? "Beijing" : r % 3 == 1 ? "Shanghai" : ""); };
  auto name = [](size_t r) { return "Customer " + std::to_string(r % 20000); };  // past the repeated texts' limit
  auto note = [](size_t r) { return r % 1000 == 0 ? std::string(300, char('a' + r % 26)) : std::string("n"); };
  TRecordStore store;
  store.Reset(4);
  for (size_t r = 0; r < kRows; ++r)
    store.Append({Variant(city(r)), Variant(name(r)), Variant(note(r)), Variant(static_cast<long long>(r))});
  store.Set(4, 0, Variant("Xi'an"));  // row 4 shared "Shanghai"
  TRecordStore copy = store;
  copy.Append({Variant("Beijing"), Variant("late"), Variant("n"), Variant(-1LL)});
  for (const TRecordStore* s : {&store, &copy})
    for (size_t r = 0; r < kRows; r += 7) {
      ASSERT_EQ(s->Get(r, 0).AsString(), r == 4 ? AnsiString("Xi'an") : city(r)) << r;
      ASSERT_EQ(s->Get(r, 1).AsString(), name(r)) << r;
      ASSERT_EQ(s->Get(r, 2).AsString(), note(r)) << r;
      ASSERT_TRUE(s->Get(r, 3).Identical(Variant(static_cast<long long>(r)))) << r;
    }
  EXPECT_EQ(store.Get(7, 0).AsString(), "Shanghai");
  EXPECT_EQ(store.Get(kRows - 1, 2).AsString(), note(kRows - 1));
  EXPECT_EQ(copy.Get(kRows, 0).AsString(), "Beijing");
  EXPECT_EQ(copy.Get(kRows, 1).AsString(), "late");
  EXPECT_EQ(store.Count(), kRows);
}

TEST(RecordStore, AClientDataSetEditCancelledKeepsItsTextAndDeletedRowsStayHidden) {
  TComponent owner;
  auto* ds = new TClientDataSet(&owner);
  ds->FieldDefs() = {{"name", ftString, 20}, {"qty", ftInteger}};
  ds->CreateDataSet();
  for (int i = 0; i < 200; ++i) ds->AppendRecord({Variant("row " + IntToStr(i)), Variant(i)});
  ds->First();
  ds->MoveBy(70);
  ds->Edit();
  ds->FieldByName("name")->SetValue(Variant("changed"));
  ds->FieldByName("qty")->SetValue(Variant::Null());
  ds->Cancel();
  EXPECT_EQ(ds->FieldByName("name")->AsString(), "row 70");
  EXPECT_EQ(ds->FieldByName("qty")->AsInteger(), 70);
  ds->Delete();
  EXPECT_EQ(ds->RecordCount(), 199);
  EXPECT_EQ(ds->FieldByName("name")->AsString(), "row 71");
}

}  // namespace
}  // namespace vr

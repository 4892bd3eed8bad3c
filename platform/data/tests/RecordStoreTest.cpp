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

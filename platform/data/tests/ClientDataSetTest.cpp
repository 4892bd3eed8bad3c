// The in-memory data set: creating, editing, index definitions with
// descending fields, copies, and what it refuses.
#include <gtest/gtest.h>

#include "platform/data/TClientDataSet.h"
#include "platform/data/TDataSource.h"

namespace vr {
namespace {

TClientDataSet* MakePeople(TComponent* owner) {
  auto* ds = new TClientDataSet(owner);
  ds->SetName("People");
  ds->FieldDefs() = {{"dept", ftString, 10}, {"name", ftString, 20}, {"age", ftInteger}};
  ds->CreateDataSet();
  ds->AppendRecord({Variant("b"), Variant("Ann"), Variant(30)});
  ds->AppendRecord({Variant("a"), Variant("bob"), Variant(25)});
  ds->AppendRecord({Variant("b"), Variant("Cid"), Variant(41)});
  ds->AppendRecord({Variant("a"), Variant("Dee"), Variant::Null()});
  return ds;
}

std::string Names(TDataSet& ds) {
  std::string out;
  for (ds.First(); !ds.Eof(); ds.Next()) out += ds.FieldByName("name")->AsString() + ",";
  return out;
}

TEST(ClientDataSet, IndexDefinitionsWithDescendingFields) {
  TComponent owner;
  TClientDataSet* ds = MakePeople(&owner);
  ds->IndexDefs() = {{"byDeptAgeDesc", "dept;age", "age", 0},
                     {"allDesc", "name", "", ixDescending},
                     {"nameNoCase", "name", "", ixCaseInsensitive}};
  ds->SetIndexName("byDeptAgeDesc");
  EXPECT_EQ(Names(*ds), "bob,Dee,Cid,Ann,");  // within a dept the oldest first, NULL last when descending
  ds->SetIndexName("allDesc");
  EXPECT_EQ(Names(*ds), "bob,Dee,Cid,Ann,");  // bytes: lower case after upper case
  ds->SetIndexName("nameNoCase");
  EXPECT_EQ(Names(*ds), "Ann,bob,Cid,Dee,");
  ds->SetIndexFieldNames("age");
  EXPECT_EQ(ds->IndexName(), "");
  EXPECT_EQ(Names(*ds), "Dee,bob,Ann,Cid,");
  EXPECT_THROW(ds->SetIndexFieldNames("nosuch"), EDatabaseError);
}

TEST(ClientDataSet, MasterDetailOverTheFirstIndexFields) {
  TComponent owner;
  TClientDataSet* people = MakePeople(&owner);
  auto* depts = new TClientDataSet(&owner);
  depts->FieldDefs() = {{"code", ftString, 10}};
  depts->CreateDataSet();
  depts->AppendRecord({Variant("a")});
  depts->AppendRecord({Variant("b")});
  depts->AppendRecord({Variant("c")});
  depts->First();
  TDataSource source(&owner);
  source.SetDataSet(depts);
  people->IndexDefs() = {{"people_IndexDef", "dept;name", "name", 0}};
  people->SetIndexName("people_IndexDef");
  people->SetMasterFields("code");
  people->SetMasterSource(&source);
  EXPECT_EQ(Names(*people), "bob,Dee,");  // names descending, byte order
  depts->Next();
  EXPECT_EQ(Names(*people), "Cid,Ann,");
  depts->Next();
  EXPECT_TRUE(people->IsEmpty());
  // Appending to the detail while the master stands on "c" shows the new row.
  people->AppendRecord({Variant("c"), Variant("Eve"), Variant(50)});
  EXPECT_EQ(Names(*people), "Eve,");
  depts->Close();
  EXPECT_TRUE(people->IsEmpty());
}

TEST(ClientDataSet, EditingPostCancelAndDelete) {
  TComponent owner;
  TClientDataSet* ds = MakePeople(&owner);
  ds->First();
  ds->Edit();
  ds->FieldByName("age")->SetValue(Variant("31"));  // converted to the field's kind
  ds->Post();
  EXPECT_EQ(ds->FieldByName("age")->Value().Type(), VarType::Integer);
  EXPECT_EQ(ds->FieldByName("age")->AsInteger(), 31);
  ds->Edit();
  ds->FieldByName("name")->SetAsString("Zed");
  ds->Cancel();
  EXPECT_EQ(ds->FieldByName("name")->AsString(), "Ann");
  ds->Append();
  ds->FieldByName("name")->SetAsString("Tmp");
  EXPECT_THROW(ds->Next(), EDatabaseError);  // not in browse state
  ds->SetIndexFieldNames("name");  // re-sorted during the insert: "Tmp" moves before "bob"
  ds->Cancel();
  EXPECT_EQ(ds->RecordCount(), 4);
  EXPECT_EQ(Names(*ds), "Ann,Cid,Dee,bob,");
  ds->SetIndexFieldNames("");
  ds->SetRecNo(2);
  ds->Delete();
  EXPECT_EQ(Names(*ds), "Ann,Cid,Dee,");
  EXPECT_THROW(ds->FieldByName("name")->SetAsString("x"), EDatabaseError);  // browse state
  EXPECT_THROW(ds->FieldByName("age")->SetValue(Variant("x")), Exception);
  ds->Edit();
  EXPECT_THROW(ds->FieldByName("age")->SetValue(Variant("not a number")), Exception);
  ds->Cancel();
  // Closing keeps the records; emptying drops them.
  ds->Close();
  ds->Open();
  EXPECT_EQ(ds->RecordCount(), 3);
  ds->EmptyDataSet();
  EXPECT_TRUE(ds->IsEmpty());
  EXPECT_TRUE(ds->Eof() && ds->Bof());
}

TEST(ClientDataSet, CopyFromAnotherDataSetKeepsItsPosition) {
  TComponent owner;
  TClientDataSet* src = MakePeople(&owner);
  src->SetFilter("dept = 'b'");
  src->SetFiltered(true);
  src->Last();
  TClientDataSet copy(&owner);
  copy.CopyDataSet(*src);
  EXPECT_EQ(Names(copy), "Ann,Cid,");
  EXPECT_EQ(copy.FieldByName("age")->DataType(), ftInteger);
  EXPECT_EQ(src->FieldByName("name")->AsString(), "Cid");
}

TEST(ClientDataSet, RefusesWhatCannotBeBuilt) {
  TClientDataSet ds;
  EXPECT_THROW(ds.Open(), EDatabaseError);  // no data of its own yet
  EXPECT_FALSE(ds.Active());
  EXPECT_THROW(ds.CreateDataSet(), EDatabaseError);  // no definitions
  ds.FieldDefs() = {{"a", ftInteger}, {"A", ftString}};
  EXPECT_THROW(ds.CreateDataSet(), EDatabaseError);  // names clash without regard to case
  EXPECT_THROW(ds.First(), EDatabaseError);          // closed
  EXPECT_EQ(ds.RecordCount(), 0);
  ds.FieldDefs() = {{"a", ftInteger}};
  ds.CreateDataSet();
  EXPECT_TRUE(ds.Eof() && ds.Bof() && ds.IsEmpty());
  EXPECT_TRUE(ds.FieldByName("a")->IsNull());  // no current record reads as NULL
  EXPECT_THROW(ds.Delete(), EDatabaseError);
  ds.ReadOnly = true;
  EXPECT_THROW(ds.Append(), EDatabaseError);
}

TEST(FilterText, Cases) {
  TClientDataSet ds;
  ds.SetData({{"n", ftInteger}, {"s", ftString, 10}, {"d", ftDate}},
             {{Variant(1), Variant("it's"), Variant::FromDateTime(EncodeDate(2020, 5, 1))},
              {Variant(2), Variant("\xd6\xd0\xce\xc4"), Variant::Null()},
              {Variant(3), Variant("abc"), Variant::FromDateTime(EncodeDate(2021, 1, 1))}});
  struct Case {
    const char* filter;
    int count;
  } cases[] = {
      {"n >= 2", 2},
      {"s = 'it''s'", 1},
      {"s LIKE '_b%'", 1},
      {"s like '?'", 0},
      {"s like '\xd6\xd0_'", 1},  // a double-byte character counts as one
      {"d > '2020-12-31'", 1},
      {"d = 'not a date'", 0},     // a literal that does not convert matches nothing
      {"d is not null and not (n = 3)", 1},
      {"[n] <> 1 OR \"s\" = 'x'", 2},
      {"n = null", 0},
  };
  for (const Case& c : cases) {
    ds.SetFilter(c.filter);
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecordCount(), c.count) << c.filter;
    ds.SetFiltered(false);
  }
  for (const char* bad : {"n =", "(n = 1", "n = 1)", "n ~ 1", "s = 'open"}) EXPECT_THROW(ds.SetFilter(bad), EDatabaseError) << bad;
  std::string deep(300, '(');
  EXPECT_THROW(ds.SetFilter(deep + "n = 1"), EDatabaseError);
  ds.SetFilter("nosuch = 1");
  EXPECT_THROW(ds.SetFiltered(true), EDatabaseError);
}

}  // namespace
}  // namespace vr

namespace vr {
namespace {

// A data set that never lets an opening error escape, as packet readers do.
class TQuietDataSet : public TClientDataSet {
 public:
  using TClientDataSet::TClientDataSet;

 protected:
  void OpenCursor() override {
    try {
      TClientDataSet::OpenCursor();
    } catch (const Exception&) {
    }
  }
};

TEST(DataSetOpening, FailuresLeaveItClosed) {
  TQuietDataSet quiet;
  bool opened = false;
  quiet.AfterOpen = [&](TDataSet&) { opened = true; };
  quiet.Open();  // no data: the error is swallowed
  EXPECT_FALSE(quiet.Active());
  EXPECT_FALSE(opened);

  // A view that cannot be built (an index on a missing field) fails the open
  // and leaves the data set closed, its data kept.
  TClientDataSet ds;
  ds.FieldDefs() = {{"a", ftInteger}};
  ds.CreateDataSet();
  ds.AppendRecord({Variant(1)});
  ds.Close();
  ds.SetIndexFieldNames("nosuch");
  EXPECT_THROW(ds.Open(), EDatabaseError);
  EXPECT_FALSE(ds.Active());
  ds.SetIndexFieldNames("");
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 1);
}

}  // namespace
}  // namespace vr

// Engine data sources (user and data-set walks with ranges) and the data-set
// helpers and lookups of the engine.
#include <gtest/gtest.h>

#include "engine/TvrBandView.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrPage.h"
#include "engine/TvrPageBuilder.h"
#include "engine/TvrPrinter.h"
#include "engine/DataSetHelpers.h"
#include "engine/EngineState.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrReport.h"
#include "platform/data/TClientDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TStringList.h"

namespace vr {
namespace {

// A data set of five records, ids 1 to 5.
TClientDataSet* Numbers(TComponent* owner, const char* name = "Numbers") {
  // Each test picks the owner and the name, because the lookups tested further down find data sets
  // through both.
  auto* ds = new TClientDataSet(owner);
  ds->SetName(name);
  ds->FieldDefs() = {{"id", ftInteger}, {"big", ftLargeint}, {"s", ftString, 10}, {"flag", ftBoolean},
                     {"memo", ftMemo},  {"w", ftWideString, 10}, {"f", ftFloat}};
  ds->CreateDataSet();
  // Only id, big and s get values: record 2 holds 2, 2000000000000 and "r2", and nothing is passed
  // for the four fields from flag on. The LL suffix makes the product 64 bits wide, which
  // 1000000000000 already needs.
  for (int i = 1; i <= 5; ++i)
    ds->AppendRecord({Variant(i), Variant(i * 1000000000000LL), Variant("r" + IntToStr(i))});
  ds->First();
  return ds;
}

// Walks a source as the band engine does; the records the band saw.
std::vector<int> Walk(TvrDataset& src, TDataSet* ds, int limit = 20) {
  // Without a data set to read ids from, the source's own RecNo is noted, so user sources can be
  // walked too.
  std::vector<int> seen;
  src.Init();
  src.First();
  // Eof is asked before each record, so an empty range yields nothing. The limit ends a walk whose
  // source never reports its end, and Done still runs after it.
  while (!src.Eof() && limit-- > 0) {
    seen.push_back(ds ? ds->FieldByName("id")->AsInteger() : src.RecNo);
    src.Next();
  }
  src.Done();
  return seen;
}

// For a count of 3 the walk calls Next three times but OnNext fires twice, since the third call
// only reaches the end. For 0 there is no Next at all, and max keeps the expected number from
// becoming -1.
TEST(UserDataset, CountedWalk) {
  for (int count : {3, 0}) {
    TvrUserDataset u;
    u.RangeEnd = reCount;
    u.RangeEndCount = count;
    int nexts = 0;
    u.OnNext = [&](TObject*) { ++nexts; };
    EXPECT_EQ(Walk(u, nullptr).size(), static_cast<size_t>(count));
    EXPECT_EQ(nexts, std::max(count - 1, 0)) << count;  // not on the step that reaches the count
  }
  TvrUserDataset u;
  u.RangeEnd = reCount;
  u.RangeEndCount = 3;
  u.First();
  // The source stands on the first of three records here; two calls of Next bring it to the third,
  // where the answer turns true.
  EXPECT_FALSE(u.CheckLastRecord());
  u.Next();
  u.Next();
  EXPECT_TRUE(u.CheckLastRecord());
}

TEST(UserDataset, CheckEofHandlerDecides) {
  TvrUserDataset counted;
  counted.RangeEnd = reCount;
  counted.RangeEndCount = 10;
  // The handler receives the verdict the count has already given and may change it. Keeping the
  // old value with "or" means either condition can end the walk: RecNo runs 0, 1 and the walk
  // stops at 2, long before the count of 10.
  counted.OnCheckEOF = [&](TObject*, bool& eof) { eof = eof || counted.RecNo >= 2; };
  EXPECT_EQ(Walk(counted, nullptr).size(), 2u);
  TvrUserDataset open;  // reLast never ends by itself
  open.OnCheckEOF = [&](TObject*, bool& eof) { eof = open.RecNo >= 4; };
  EXPECT_EQ(Walk(open, nullptr).size(), 4u);
  // With the handler gone nothing ends a reLast walk, so the limit of 7 passed to Walk does.
  open.OnCheckEOF = nullptr;
  EXPECT_EQ(Walk(open, nullptr, 7).size(), 7u);
}

TEST(DBDataSet, RangesAroundTheCurrentRecord) {
  struct Case {
    TRangeBegin begin;
    TRangeEnd end;
    int count;
    int current;
    std::vector<int> seen;
    int after;  // position after the pass
  } cases[] = {
      {rbFirst, reLast, 0, 3, {1, 2, 3, 4, 5}, 5},
      {rbCurrent, reCurrent, 0, 3, {3}, 3},
      {rbCurrent, reCurrent, 0, 5, {5}, 5},
      {rbFirst, reCurrent, 0, 3, {1, 2, 3}, 3},
      {rbCurrent, reLast, 0, 3, {3, 4, 5}, 3},
      {rbFirst, reCount, 2, 3, {1, 2}, 3},
      {rbCurrent, reCount, 2, 2, {2, 3}, 2},
      {rbFirst, reCount, 0, 1, {}, 1},
  };
  // Every case gets its own owner, data set and source, so neither a cursor position nor a
  // bookmark carries over from the case before.
  for (const Case& c : cases) {
    TComponent owner;
    TClientDataSet* ds = Numbers(&owner);
    TvrDBDataSet src(&owner);
    src.SetDataSet(ds);
    src.RangeBegin = c.begin;
    src.RangeEnd = c.end;
    src.RangeEndCount = c.count;
    // The cursor must be placed before the walk, because Walk's Init and First take the current
    // record as they find it. From record 2, rbCurrent with reCount 2 sees records 2 and 3 and
    // then returns to 2.
    ds->SetRecNo(c.current);
    EXPECT_EQ(Walk(src, ds), c.seen) << c.begin << "/" << c.end << " from " << c.current;
    // The final position is compared only where the range depends on the current record; for the
    // other cases the "after" column is not checked.
    if (c.begin == rbCurrent || c.end == reCurrent) {
      EXPECT_EQ(ds->RecNo(), c.after) << c.begin << "/" << c.end << " from " << c.current;
    }
    // The bookmark belongs to one pass: after Done none may be left, whichever range was used.
    EXPECT_FALSE(src.RangeBookmark.Valid());
  }
}

// The source reaches a closed data set through a TDataSource. Init has to open it, and with
// CloseDataSource set, Done has to close it again.
TEST(DBDataSet, OpensClosesAndNotifies) {
  TComponent owner;
  TClientDataSet* ds = Numbers(&owner);
  ds->Close();
  TDataSource source(&owner);
  source.SetDataSet(ds);
  TvrDBDataSet src(&owner);
  src.SetDataSource(&source);
  src.CloseDataSource = true;
  std::vector<std::string> events;
  // Each handler notes whether the data set is active while it runs. That fixes the order: OnOpen
  // comes after the opening, OnClose before the closing.
  src.OnOpen = [&](TObject*) { events.push_back(ds->Active() ? "open:active" : "open:closed"); };
  src.OnClose = [&](TObject*) { events.push_back(ds->Active() ? "close:active" : "close:closed"); };
  EXPECT_EQ(Walk(src, ds).size(), 5u);
  EXPECT_EQ(events, (std::vector<std::string>{"open:active", "close:active"}));
  EXPECT_FALSE(ds->Active());
  // CheckLastRecord moves the cursor on.
  ds->Open();
  // From here the data set is opened by the test and the source is told not to close it.
  src.CloseDataSource = false;
  src.Init();
  src.First();
  EXPECT_FALSE(src.CheckLastRecord());
  EXPECT_EQ(ds->RecNo(), 2);
  // On record 5 there is no record to move on to, which is how the last one is recognised.
  ds->Last();
  EXPECT_TRUE(src.CheckLastRecord());
}

TEST(DBDataSet, DataSetAndDataSourceReferences) {
  TComponent owner;
  TClientDataSet* ds = Numbers(&owner);
  auto* source = new TDataSource(&owner);
  TvrDBDataSet src(&owner);
  src.SetName("Adapter");
  // The exception is caught by hand because its message is compared too: it must carry the
  // component name of the source.
  try {
    src.Init();
    FAIL() << "an adapter bound to nothing must not open";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Unable to open dataset Adapter");
  }
  src.SetDataSet(ds);
  src.SetDataSource(nullptr);
  EXPECT_EQ(src.DataSet(), ds);  // an empty source leaves the data set
  // Setting a real source replaces the data set, whereas the null source above changed nothing.
  src.SetDataSource(source);
  EXPECT_EQ(src.DataSet(), nullptr);
  src.SetDataSet(ds);
  EXPECT_EQ(src.DataSource(), nullptr);  // the data set always clears the source
  src.SetDataSource(source);
  delete source;  // freed: the reference goes
  EXPECT_EQ(src.DataSource(), nullptr);
  src.SetDataSet(ds);
  // The same holds for a data set that is freed: the source forgets it, and a later First raises
  // instead of reaching for it.
  delete ds;
  EXPECT_EQ(src.DataSet(), nullptr);
  EXPECT_THROW(src.First(), EDatabaseError);
}

TEST(DataSetHelpers, BlobFieldsAndFieldNames) {
  const TFieldType blobs[] = {ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary};
  // The loop goes through every field type up to kLastFieldType, so a type outside the list above
  // is checked not to be a blob.
  for (int t = 0; t <= kLastFieldType; ++t) {
    TFieldDef def{"x", static_cast<TFieldType>(t)};
    TField f(nullptr, 0, def);
    bool expected = std::find(std::begin(blobs), std::end(blobs), t) != std::end(blobs);
    EXPECT_EQ(IsBlobField(&f), expected) << FieldTypeName(static_cast<TFieldType>(t));
  }
  EXPECT_FALSE(IsBlobField(nullptr));

  TClientDataSet ds;
  ds.FieldDefs() = {{"z", ftInteger}, {"pic", ftBlob}};
  ds.CreateDataSet();
  ds.AppendRecord({Variant(1), Variant(AnsiString("line1\r\nline2"))});
  TMemoryStream stream;
  AssignBlobField(ds.FieldByName("pic"), &stream);
  // The stream comes back rewound, ready for reading. Its size of 12 is two words of 5 characters
  // plus the CR LF between them.
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(stream.GetSize(), 12);
  TStringList lines;
  AssignBlobField(ds.FieldByName("pic"), &lines);
  EXPECT_EQ(lines.Count(), 2);
  TObject other;
  AssignBlobField(ds.FieldByName("pic"), &other);  // left alone

  // A failed opening raises nothing here and leaves the list as it was, "kept" included.
  TStringList names;
  names.Add("kept");
  TClientDataSet unopenable;  // holds no data: opening fails
  GetDataSetFieldNames(&unopenable, names);
  EXPECT_EQ(names.Text(), "kept\r\n");
  ds.Close();
  // On success the list is replaced, not extended, and pic comes before z although the fields were
  // defined the other way round. The closed data set is opened for this and stays open.
  GetDataSetFieldNames(&ds, names);
  EXPECT_EQ(names.Text(), "pic\r\nz\r\n");
  EXPECT_TRUE(ds.Active());
}

TEST(DataSetHelpers, BookmarksAndLookups) {
  TComponent owner, other;
  other.SetName("Module2");
  TClientDataSet* ds = Numbers(&owner);
  TClientDataSet* far = Numbers(&other, "Far");
  ds->SetRecNo(2);
  TBookmark b = GetBookmark(ds);
  ds->Last();
  EXPECT_FALSE(BookmarksEqual(ds, b, GetBookmark(ds)));
  GotoBookmark(ds, b);
  EXPECT_TRUE(BookmarksEqual(ds, b, GetBookmark(ds)));
  // The bookmark is passed on to be freed and is itself invalid afterwards.
  FreeBookmark(ds, b);
  EXPECT_FALSE(b.Valid());

  ASSERT_NE(vrFindFieldDef(ds, "ID"), nullptr);
  EXPECT_EQ(vrFindFieldDef(ds, "ID")->Name, "id");
  EXPECT_EQ(vrFindFieldDef(ds, "nosuch"), nullptr);

  // s1 is bound to nothing, while s2 and s3 share one data set; the search has to skip the first
  // and return the earlier of the other two.
  auto* s1 = new TDataSource(&owner);
  auto* s2 = new TDataSource(&owner);
  s2->SetDataSet(ds);
  auto* s3 = new TDataSource(&owner);
  s3->SetDataSet(ds);
  EXPECT_EQ(vrFindDataSource(&owner, ds), s2);
  EXPECT_EQ(vrFindDataSource(&owner, far), nullptr);
  EXPECT_EQ(vrGetDataSetName(&owner, s2), "Numbers");
  // The data set "Far" belongs to another owner than the one asked about, so its name gets that
  // owner's name in front.
  s3->SetDataSet(far);
  EXPECT_EQ(vrGetDataSetName(&owner, s3), "Module2.Far");
  EXPECT_EQ(vrGetDataSetName(&owner, s1), "");
  EXPECT_EQ(vrGetDataSetName(&owner, nullptr), "");
}

// Sets up a data module that owns a report and makes that report the engine's current one, since
// the lookups under test are given no report and work from the engine state.
class EngineDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = new TDataModule();
    module_->SetName("CustomerData");
    report_ = new TvrReport(module_);
    report_->SetName("Report1");
    Engine().CurReport = report_;
  }
  // The engine's pointers are cleared before the module is deleted. CurPage and CurBand may still
  // hold objects local to the test body, which are gone by now.
  void TearDown() override {
    Engine().CurReport = nullptr;
    Engine().CurPage = nullptr;
    Engine().CurBand = nullptr;
    delete module_;
  }
  TDataModule* module_;
  TvrReport* report_;
};

TEST_F(EngineDataTest, DataSourcesByName) {
  bool isVirtual = false;
  std::unique_ptr<TvrDataset> holder;
  // A name that is a number stands for a source counting that many rows. It is created on the
  // spot, so the holder owns it and must outlive its use.
  TvrDataset* v = GetDataSetByName("25", isVirtual, holder);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(isVirtual);
  EXPECT_EQ(v, holder.get());
  // The limit is raised to 100 because the default of 20 would cut the walk short of 25.
  EXPECT_EQ(Walk(*v, nullptr, 100).size(), 25u);
  // A leading digit other than 0 is enough for the name to be taken as a number, so "2x" fails to
  // convert instead of being looked up.
  EXPECT_THROW(GetDataSetByName("2x", isVirtual, holder), EConvertError);

  TClientDataSet* ds = Numbers(module_);
  ds->Close();
  auto* adapter = new TvrDBDataSet(module_);
  adapter->SetName("vessa_Numbers");
  adapter->SetDataSet(ds);
  isVirtual = false;
  EXPECT_EQ(GetDataSetByName("vessa_numbers", isVirtual, holder), adapter);
  EXPECT_FALSE(isVirtual);
  EXPECT_TRUE(ds->Active());  // initialised
  auto* zero = new TvrUserDataset(module_);
  zero->SetName("0rows");
  EXPECT_EQ(GetDataSetByName("0rows", isVirtual, holder), zero);  // a leading 0 is a component name
  EXPECT_EQ(GetDataSetByName("", isVirtual, holder), nullptr);
  EXPECT_EQ(GetDataSetByName("nosuch", isVirtual, holder), nullptr);
  EXPECT_THROW(GetDataSetByName("Numbers", isVirtual, holder), EInvalidCast);  // not an engine source
}

// The current band's type decides which data set is the default one: that of the master band, that
// of the detail band, or the report's own.
TEST_F(EngineDataTest, DefaultDataSetFollowsTheBandGroup) {
  TClientDataSet* reportDs = Numbers(module_, "ReportDs");
  TClientDataSet* masterDs = Numbers(module_, "MasterDs");
  TClientDataSet* detailDs = Numbers(module_, "DetailDs");
  TvrDBDataSet reportSrc, masterSrc, detailSrc;
  reportSrc.SetDataSet(reportDs);
  masterSrc.SetDataSet(masterDs);
  detailSrc.SetDataSet(detailDs);
  // The report's own data set, a page being built with a master and a
  // detail band, and a template page.
  report_->Dataset = &reportSrc;
  TvrEMFPages prepared;
  TvrBuildState state;
  TvrPageBuilder page(*report_, prepared, state, TvrPageLayout{});
  // Puts a band with a source into the page's slot for its type; the default data set of a band
  // group is found through these slots.
  auto dataBand = [&](int type, TvrDataset* source) {
    page.Bands[static_cast<size_t>(type)] = std::make_unique<TvrBand>(type, page);
    page.Bands[static_cast<size_t>(type)]->DataSource = source;
  };
  dataBand(btMasterData, &masterSrc);
  dataBand(btDetailData, &detailSrc);
  TvrPage templatePage(StartupPaperSize(), 0, 0, 0, kDefaultBin);
  EXPECT_EQ(GetDefaultDataSet(), reportDs);  // no current band
  Engine().CurPage = &templatePage;
  // Detail and sub-detail headers get the report's data set, not that of their data band.
  // btSubDetailData and btCrossDataBand expect null, as only the master and detail slots were
  // filled.
  struct Case {
    int band;
    TDataSet* expected;
  } cases[] = {{btReportTitle, masterDs},    {btMasterFooter, masterDs},    {btGroupHeader, masterDs},
               {btGroupFooter, masterDs},    {btDetailHeader, reportDs},    {btDetailData, detailDs},
               {btDetailFooter, detailDs},   {btSubDetailHeader, reportDs}, {btSubDetailData, nullptr},
               {btOverlay, reportDs},        {btCrossHeaderBand, reportDs}, {btCrossDataBand, nullptr},
               {btChild, reportDs}};
  for (const Case& c : cases) {
    // This is a new band, not the one in the page's slot, and no source is set on it. That
    // btDetailData still yields detailDs shows that the page is consulted.
    TvrBand band(c.band, page);
    Engine().CurBand = &band;
    EXPECT_EQ(GetDefaultDataSet(), c.expected) << "band type " << c.band;
  }
  TvrBand detail(btDetailFooter, page);
  Engine().CurBand = &detail;
  // The current band is a detail footer, which gave detailDs in the table, so the changed result
  // comes from the page type alone.
  templatePage.PageType = 1;  // not a report page: the report's data set
  EXPECT_EQ(GetDefaultDataSet(), reportDs);
  templatePage.PageType = ptReportPage;
  page.Bands[btMasterData]->DataSource = nullptr;  // a master band without one walks the report's
  TvrBand footer(btMasterFooter, page);
  Engine().CurBand = &footer;
  EXPECT_EQ(GetDefaultDataSet(), reportDs);
  Engine().CurBand = nullptr;
  TvrUserDataset user;
  report_->Dataset = &user;
  EXPECT_EQ(GetDefaultDataSet(), nullptr);  // only data-set walks have a data set
  // The report outlives the local sources, so its pointer is cleared before they go.
  report_->Dataset = nullptr;
}

TEST_F(EngineDataTest, DataSetFieldPaths) {
  TClientDataSet* ds = Numbers(module_);
  // A dot inside the field name makes the plain path ambiguous, so the path below has to put the
  // field in quotes.
  auto* dotted = new TClientDataSet(module_);
  dotted->SetName("Dotted");
  dotted->FieldDefs() = {{"a.b", ftString, 5}};
  dotted->CreateDataSet();
  dotted->Close();
  auto* adapter = new TvrDBDataSet(module_);
  adapter->SetName("vessa_Numbers");
  adapter->SetDataSet(ds);

  TDataSet* found = nullptr;
  AnsiString field;
  // The data set argument works both ways: it goes in as the default for a bare field name and
  // comes out as the one the path names.
  FindDataSetField("id", found, field);  // no data set given: nothing
  EXPECT_EQ(field, "");
  found = ds;
  // The quotes are dropped and the field is found without regard to case, but the name comes back
  // as written in the path, "S" and not "s".
  FindDataSetField("\"S\"", found, field);
  EXPECT_EQ(field, "S");
  // Cleared so that the data set can only come from the path.
  found = nullptr;
  FindDataSetField("Numbers.s", found, field);
  EXPECT_EQ(found, ds);
  EXPECT_EQ(field, "s");
  FindDataSetField("CustomerData.vessa_Numbers.id", found, field);  // through the engine adapter
  EXPECT_EQ(found, ds);
  EXPECT_EQ(field, "id");
  found = nullptr;
  FindDataSetField("CustomerData.Dotted.\"a.b\"", found, field);
  EXPECT_EQ(found, dotted);
  EXPECT_EQ(field, "a.b");
  EXPECT_TRUE(dotted->Active());  // opened to look
  // The path's data set replaces the one found before, and the field name left by the previous
  // call is emptied.
  FindDataSetField("Numbers.nosuch", found, field);
  EXPECT_EQ(found, ds);  // unknown field: data set still set
  EXPECT_EQ(field, "");
  found = dotted;
  // A path of five parts matches nothing, and the data set passed in is kept.
  FindDataSetField("a.b.c.d.e", found, field);
  EXPECT_EQ(found, dotted);
  EXPECT_EQ(FindFieldName(nullptr, "id"), "");
}

TEST_F(EngineDataTest, FieldValuesForExpressions) {
  TClientDataSet* ds = Numbers(module_);
  ds->Last();
  ds->Edit();
  // Clears every field of record 5 except id and big, the first two, to give the table below its
  // empty values.
  for (int i = 2; i < ds->FieldCount(); ++i) ds->Fields(i)->Clear();
  ds->Post();
  ds->Close();
  ds->Open();
  // Reopening does not keep the place, so the cursor is moved back to the cleared record.
  ds->Last();
  // Expressions get an empty value that suits the field's type: "" for text and memo, false for a
  // boolean, 0 for a number. The id was not cleared and keeps its 5.
  struct Case {
    const char* field;
    Variant expected;
  } cases[] = {{"s", Variant("")},     {"w", Variant("")},    {"memo", Variant("")},
               {"flag", Variant(false)}, {"f", Variant(0)},  {"id", Variant(5)}};
  for (const Case& c : cases) {
    Variant v;
    GetFieldValue(ds->FieldByName(c.field), v);
    EXPECT_TRUE(v.Identical(c.expected)) << c.field << " " << v.DebugText();
  }
  ds->First();
  Variant v;
  GetFieldValue(ds->FieldByName("big"), v);  // large integers as their text
  EXPECT_TRUE(v.Identical(Variant("1000000000000")));
  // Where a field formats its own text, that text is the value: id 1 becomes "#1" instead of the
  // number.
  ds->FieldByName("id")->OnGetText = [](const TField& f, AnsiString& text, bool) { text = "#" + f.AsString(); };
  GetFieldValue(ds->FieldByName("id"), v);
  EXPECT_TRUE(v.Identical(Variant("#1")));
}

}  // namespace
}  // namespace vr

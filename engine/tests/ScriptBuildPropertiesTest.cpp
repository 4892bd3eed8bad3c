// Properties that scripts set and read while a report is built: a band
// hidden by a script prints nothing and takes no room (and its records stay
// out of the aggregates that do not count hidden records), the band
// object's position, size, child band and end of data are its run-time
// band's, and the common properties of the other objects apply to what
// they print. Built through a report component over its own template page.
#include <gtest/gtest.h>

#include <functional>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDataset.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/TvrReportBuild.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"

namespace vr {
namespace {

struct Printed {
  AnsiString Text;
  int Left, Top, Width, Height;
  int FillColor, FrameTyp;
  bool operator==(const Printed&) const = default;
};

class ScriptBuildPropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::StartBuildEngine();
    data.RangeEnd = reCount;
    data.RangeEndCount = 4;
    report.OnGetValue = [this](const AnsiString& name, Variant& v) {
      if (name == "ROW") v = Variant(data.RecNo + 1);
      else if (name == "VAL") v = Variant((data.RecNo + 1) * 10);
    };
    report.Dataset = &data;
  }

  TvrPage& Page() { return report.Pages.Count() ? report.Pages[0] : report.Pages.Add(); }

  TvrBandView* Band(int type, int top, int height, const AnsiString& name) {
    return testing::Band(Page(), type, top, height, "", 0, name);
  }
  TvrMemoView* Text(const AnsiString& name, int left, int top, const AnsiString& text) {
    auto m = std::make_unique<TvrMemoView>();
    m->SetBounds(left, top, 200, 18);
    m->Flags &= static_cast<uint16_t>(~flStretched);
    m->Memo.Add(text);
    m->Name = name;
    return static_cast<TvrMemoView*>(Page().AddObject(std::move(m)));
  }

  std::vector<Printed> Build() {
    EXPECT_TRUE(PrepareReport(report, pages));
    std::vector<Printed> out;
    testing::VisitPrintedObjects(pages, [&](int, TvrView& v) {
      out.push_back({testing::PrintedText(v), v.Left, v.Top, v.Width, v.Height, static_cast<int>(v.FillColor),
                     static_cast<int>(v.FrameTyp)});
    });
    return out;
  }
  static std::vector<AnsiString> Texts(const std::vector<Printed>& out) {
    std::vector<AnsiString> t;
    for (const Printed& p : out) t.push_back(p.Text);
    return t;
  }

  testing::TEngineGuard guard;
  TvrReport report{nullptr};
  TvrUserDataset data{nullptr};
  TvrEMFPages pages;
};

// Every way a script hides the data band for its second record: that
// record prints nothing, the next record takes its place, and only the
// aggregates with flag 1 count it.
TEST_F(ScriptBuildPropertiesTest, ABandHiddenByAScriptPrintsNothingAndTakesNoRoom) {
  const char* scripts[] = {
      "begin if ROW = 2 then Visible := False else Visible := True end",
      "begin if ROW = 2 then Hide else Show end",
      "begin if ROW = 2 then MasterData1.Visible := False else MasterData1.Visible := True end",
      "begin if ROW = 2 then MasterData1.Hide else MasterData1.Show end",
  };
  for (const char* script : scripts) {
    report.Pages.Clear();
    pages.Clear();
    TvrBandView* band = Band(btMasterData, 100, 20, "MasterData1");
    band->Script.Add(script);
    Text("Row", 10, 100, "row [ROW]");
    Band(btReportSummary, 200, 20, "Summary1");
    Text("Totals", 10, 200, "[SUM([VAL])] [SUM([VAL],MasterData1,1)] [COUNT(MasterData1)] [COUNT(MasterData1,1)]");
    const auto out = Build();
    ASSERT_EQ((std::vector<AnsiString>{"row 1", "row 3", "row 4", "80 100 3 4"}), Texts(out)) << script;
    EXPECT_EQ(out[1].Top - out[0].Top, 20) << script;
    EXPECT_EQ(out[2].Top - out[1].Top, 20) << script;
    EXPECT_EQ(out[3].Top - out[2].Top, 20) << script;
    // The template's band object is left as it was.
    EXPECT_TRUE(dynamic_cast<TvrView&>(*report.FindObject("MasterData1")).IsVisible()) << script;
  }
}

// A page header hiding the data band: no record prints, the summary follows
// the header at once, and the summary sees no record unless it counts
// hidden ones.
TEST_F(ScriptBuildPropertiesTest, ABandHiddenFromAnotherBandsScriptStaysHidden) {
  TvrBandView* header = Band(btPageHeader, 0, 30, "PageHeader1");
  header->Flags |= bfOnFirstPage;
  header->Script.Add("begin MasterData1.Visible := False end");
  Text("Head", 10, 0, "head");
  Band(btMasterData, 100, 20, "MasterData1");
  Text("Row", 10, 100, "row [ROW]");
  Band(btReportSummary, 200, 20, "Summary1");
  Text("Totals", 10, 200, "[COUNT(MasterData1)] [SUM([VAL],MasterData1,1)]");
  const auto out = Build();
  ASSERT_EQ((std::vector<AnsiString>{"head", "0 100"}), Texts(out));
  EXPECT_EQ(out[1].Top - out[0].Top, 30);
}

// What a script sets on a band object while the report is built acts on its
// run-time band, and what it reads comes from there; what it sets on any
// other object shows in what that object prints.
TEST_F(ScriptBuildPropertiesTest, PropertiesAScriptSetsWhileBuildingApplyToWhatPrints) {
  struct Case {
    const char* Name;
    const char* BandScript;
    const char* TextScript;
    std::function<void(const std::vector<Printed>&)> Check;
  } cases[] = {
      {"band height", "begin Height := 50 end", "",
       [](const std::vector<Printed>& out) { EXPECT_EQ(out[1].Top - out[0].Top, 50); }},
      {"band height read back", "begin Height := Height + 15 end", "",
       [](const std::vector<Printed>& out) { EXPECT_EQ(out[1].Top - out[0].Top, 35); }},
      {"band width read back", "begin if Width = 600 then Height := 40 end", "",
       [](const std::vector<Printed>& out) { EXPECT_EQ(out[1].Top - out[0].Top, 40); }},
      {"band visible read back", "begin if Visible then Height := 45 end", "",
       [](const std::vector<Printed>& out) { EXPECT_EQ(out[1].Top - out[0].Top, 45); }},
      {"band end of data", "", "begin if MasterData1.EOF then Memo := 'end' else Memo := 'more' end",
       [](const std::vector<Printed>& out) { EXPECT_EQ(out[0].Text, "more"); }},
      {"child band", "begin ChildBand := 'Child1' end", "",
       [](const std::vector<Printed>& out) {
         ASSERT_GE(out.size(), 3u);
         EXPECT_EQ(out[0].Text, "row 1");
         EXPECT_EQ(out[1].Text, "child");
         EXPECT_EQ(out[1].Top - out[0].Top, 20);
         EXPECT_EQ(out[2].Text, "row 2");
       }},
      {"text hidden", "", "begin if ROW = 2 then Visible := False else Visible := True end",
       [](const std::vector<Printed>& out) {
         EXPECT_EQ((std::vector<AnsiString>{"row 1", "row 3", "row 4"}), Texts(out));
         EXPECT_EQ(out[1].Top - out[0].Top, 40);  // the band keeps its room
       }},
      {"text hidden by name", "begin Row.Visible := ROW <> 3 end", "",
       [](const std::vector<Printed>& out) {
         EXPECT_EQ((std::vector<AnsiString>{"row 1", "row 2", "row 4"}), Texts(out));
       }},
      // The text's top while it prints is its place on the page.
      {"text place and size", "", "begin Left := 300; Top := Top + 4; Width := 77; Height := 12 end",
       [](const std::vector<Printed>& out) {
         EXPECT_EQ(out[0].Left, 300);
         EXPECT_EQ(out[0].Width, 77);
         EXPECT_EQ(out[0].Height, 12);
         EXPECT_EQ(out[1].Top - out[0].Top, 20);
       }},
      {"text memo", "", "begin Memo := 'record ' + Str(ROW) end",
       [](const std::vector<Printed>& out) { EXPECT_EQ(out[3].Text, "record 4"); }},
      {"text fill and frame", "", "begin FillColor := 255; FrameTyp := 15 end",
       [](const std::vector<Printed>& out) {
         EXPECT_EQ(out[0].FillColor, 255);
         EXPECT_EQ(out[0].FrameTyp, 15);
       }},
  };
  for (const Case& c : cases) {
    report.Pages.Clear();
    pages.Clear();
    TvrBandView* band = Band(btMasterData, 100, 20, "MasterData1");
    if (*c.BandScript) band->Script.Add(c.BandScript);
    TvrMemoView* row = Text("Row", 10, 100, "row [ROW]");
    if (*c.TextScript) row->Script.Add(c.TextScript);
    Band(btChild, 300, 20, "Child1");
    Text("ChildText", 10, 300, "child");
    SCOPED_TRACE(c.Name);
    const auto out = Build();
    ASSERT_GE(out.size(), 3u);
    c.Check(out);
  }
}

// Outside a build a band object's properties are its own.
TEST_F(ScriptBuildPropertiesTest, WhileDesigningABandObjectKeepsItsOwnProperties) {
  TvrBandView* band = Band(btMasterData, 100, 20, "MasterData1");
  Engine().DocMode = dmDesigning;
  band->SetPropertyValue("HEIGHT", Variant(70));
  band->SetPropertyValue("VISIBLE", Variant(false));
  EXPECT_EQ(band->Height, 70);
  EXPECT_FALSE(band->IsVisible());
  EXPECT_TRUE(band->GetPropertyValue("EOF").AsBoolean());
}

}  // namespace
}  // namespace vr

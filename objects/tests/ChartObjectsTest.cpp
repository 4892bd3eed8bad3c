// The two chart kinds as the engine drives them: the chart component's texts
// from the string table, its tick steps and settings stream, both records
// (settings and series sources; options, names and the stored picture),
// numbers read from collected texts, the top-N grouping, and collecting
// through a real report build into prepared pages.
#include <gtest/gtest.h>

#include "engine/ChartTexts.h"
#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrDataset.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TOstraChartView.h"
#include "objects/TvrChartView.h"
#include "platform/data/TClientDataSet.h"
#include "platform/graphics/TMetafile.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TComponent.h"

namespace vr {
namespace {

class ChartObjects : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InstallObjectKinds();
    testing::StartBuildEngine();
  }
  void SetUp() override { Engine().StreamVersion = kCurrentStreamVersion; }
  void TearDown() override {
    OstraHackGlobals().FindComponentHook = nullptr;
    OstraHackGlobals().WarningHook = nullptr;
  }
  testing::TEngineGuard guard;
};

TEST_F(ChartObjects, TextsComeFromTheStringTable) {
  EXPECT_EQ(ChartTranslate("Gradient Editor..."), "Gradient Editor...");  // before the switch
  EXPECT_EQ(ChartMessageText(TChartMessage::cmInvalidDataSource), "Invalid data source: %s");
  ChartUseChineseSimplified();
  const int entries = ChartTranslations().Count();
  EXPECT_GT(entries, 20);
  EXPECT_EQ(ChartTranslations()[0], LoadLocaleStr(2660));
  ChartUseChineseSimplified();  // built once
  EXPECT_EQ(ChartTranslations().Count(), entries);
  const struct {
    const char* english;
    const char* translated;  // UTF-8
  } cases[] = {
      {"Gradient Editor...", "渐彩编辑器..."},  // "..." put back
      {"Title:", "标题:"},
      {"&Add", "添加(&A)"},                    // the hot key at the end
      {"Horiz. &bar", "横条图(&B)"},
      {"No such caption", "No such caption"},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp936ToUtf8(ChartTranslate(c.english)), c.translated) << c.english;
  EXPECT_EQ(Cp936ToUtf8(ChartMessageText(TChartMessage::cmInvalidDataSource)), "不正确的资料来源: %s");
}

TEST_F(ChartObjects, NiceTickSteps) {
  const struct {
    double span;
    int ticks;
    double step;
  } cases[] = {{100, 5, 20}, {1, 5, 0.2}, {0.3, 3, 0.1}, {7, 5, 2}, {1234567890, 5, 500000000},
               {26, 5, 10},  {0, 5, 1},   {-4, 5, 1},  {1, 0, 1}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ChartNiceStep(c.span, c.ticks), c.step) << c.span << " / " << c.ticks;
}

TEST_F(ChartObjects, SettingsStreamRoundTripAndDamage) {
  TChart chart;
  chart.View3D = false;
  chart.Color = clYellow;
  chart.BackWallColor = clSilver;
  chart.Title.Add("Sales");
  chart.Title.Add("a \\ b");
  chart.TitleFont.Name = Utf8ToCp936("宋体");
  TChartSeries& pie = chart.AddSeries(cstPie);
  pie.Title = "Amounts\nper customer";
  pie.MarksVisible = true;
  pie.MarksStyle = smsLabelPercent;
  pie.XLabelsSource = "customer";
  pie.YValuesSource = "amount";
  pie.Add(5, "not stored");
  chart.AddSeries(cstHorizBar).SeriesColor = clRed;
  TMemoryStream s;
  chart.SaveToStream(s);
  s.SetPosition(0);
  TChart back;
  back.LoadFromStream(s);
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(back.SettingsText(), chart.SettingsText());
  ASSERT_EQ(back.SeriesCount(), 2);
  EXPECT_EQ(back.Series[0]->Title, "Amounts\nper customer");
  EXPECT_EQ(back.Series[0]->MarksStyle, smsLabelPercent);
  EXPECT_TRUE(back.Series[0]->Values.empty());  // values are not part of the settings
  EXPECT_EQ(back.Series[1]->SeriesType, cstHorizBar);
  EXPECT_EQ(back.TitleFont.Name, chart.TitleFont.Name);
  EXPECT_EQ(back.Title.Count(), 2);

  // Damaged settings raise a clear error and change nothing.
  const std::string good = s.Bytes();
  const std::string text = good.substr(4);
  auto withText = [](const std::string& t) {
    TMemoryStream m;
    m.WriteU32(static_cast<uint32_t>(t.size()));
    m.WriteBytes(t);
    m.SetPosition(0);
    return m.Bytes();
  };
  const std::string damaged[] = {
      good.substr(0, good.size() - 10),                                  // cut short
      std::string("\xFF\xFF\xFF\x7F", 4) + text,                          // a length beyond the stream
      withText("not a chart\r\n"),                                        // no header
      withText(std::string(kChartSettingsHeader) + "\r\n[Series]\r\nType=Radar\r\n"),
      withText(std::string(kChartSettingsHeader) + "\r\nView3D=yes\r\n"),
      withText(std::string(kChartSettingsHeader) + "\r\nTitleFont=8,0\r\n"),
  };
  for (const std::string& bytes : damaged) {
    TMemoryStream in(bytes);
    EXPECT_THROW(back.LoadFromStream(in), EReadError);
    EXPECT_EQ(back.SettingsText(), chart.SettingsText());
  }
}

TEST_F(ChartObjects, DataBoundChartRecordKeepsOneSourcePerSeries) {
  TDataModule module;
  module.SetName(kChartDataModuleName);
  auto* amounts = new TClientDataSet(&module);
  amounts->SetName("Amounts");
  OstraHackGlobals().FindComponentHook = [&module](const AnsiString& name, AnsiString&) -> TComponent* {
    return SameText(name, kChartDataModuleName) ? &module : nullptr;
  };

  TOstraChartView view;
  EXPECT_EQ(view.BaseName, "OstraChartView");
  view.Name = "OstraChartView1";
  view.SetBounds(10, 10, 300, 200);
  view.Chart->AddSeries(cstBar).DataSource = amounts;  // bound in the editor
  view.Chart->AddSeries(cstLine);                      // added and never bound
  TMemoryStream s;
  view.SaveToStream(s);
  // After the common record: 250, the settings, 251, one string per series.
  TMemoryStream base;
  view.TvrView::SaveToStream(base);
  TMemoryStream settings;
  view.Chart->SaveToStream(settings);
  TMemoryStream names;
  WriteString(names, "CustomerData.Amounts");
  WriteString(names, "");
  EXPECT_EQ(s.Bytes(), base.Bytes() + "\xFA" + settings.Bytes() + "\xFB" + names.Bytes());

  s.SetPosition(0);
  TOstraChartView back;
  back.LoadFromStream(s);
  EXPECT_EQ(s.Position(), s.Size());
  ASSERT_EQ(back.Chart->SeriesCount(), 2);
  EXPECT_EQ(back.SeriesSourceNames.Text(), "CustomerData.Amounts\r\n\r\n");
  EXPECT_EQ(back.Chart->Series[0]->DataSource, nullptr);
  // Drawing binds the series again through the component-name hook.
  testing::TRecordingCanvas canvas;
  back.Draw(canvas);
  EXPECT_EQ(back.Chart->Series[0]->DataSource, amounts);
  EXPECT_EQ(back.Chart->Series[1]->DataSource, nullptr);
  TMemoryStream again;
  back.SaveToStream(again);
  EXPECT_EQ(again.Bytes(), s.Bytes());

  // A first marker other than 250 keeps the current settings and still
  // reads the series marker and the names.
  TMemoryStream odd;
  view.TvrView::SaveToStream(odd);
  WriteByte(odd, 0);
  WriteByte(odd, kChartSeriesMarker);
  WriteString(odd, "CustomerData.Other");
  WriteString(odd, "x");
  odd.SetPosition(0);
  TOstraChartView kept;
  kept.Chart->AddSeries(cstPie);
  kept.Chart->AddSeries(cstArea);
  kept.Chart->View3D = false;
  kept.LoadFromStream(odd);
  EXPECT_EQ(odd.Position(), odd.Size());
  EXPECT_FALSE(kept.Chart->View3D);
  EXPECT_EQ(kept.Chart->SeriesCount(), 2);
  EXPECT_EQ(kept.SeriesSourceNames.Text(), "CustomerData.Other\r\nx\r\n");
  // Damaged settings raise; the chart keeps what it had.
  std::string bytes = s.Bytes();
  bytes.resize(base.Bytes().size() + 8);
  TMemoryStream cut(bytes);
  EXPECT_THROW(kept.LoadFromStream(cut), Exception);
  EXPECT_EQ(kept.Chart->SeriesCount(), 2);
}

TEST_F(ChartObjects, NumbersFromCollectedTexts) {
  const struct {
    const char* item;
    double value;
    bool isNumber;
  } cases[] = {
      {"1,234 kg", 1234, true},    {"  -12.5 %", -12.5, true}, {"USD 1,234,567,890.25", 1234567890.25, true},
      {"3", 3, true},              {"abc", 0, false},          {"", 0, false},
      {"-", 0, false},             {"1.2.3", 0, false},        {"\xA3\xA4" "88" "\xD4\xAA", 88, true},
      {"\x81\x30\x81\x30", 0, false},  // one four-byte character whose bytes look like digits
  };
  for (const auto& c : cases) {
    double v = -1;
    EXPECT_EQ(ChartItemNumber(c.item, v), c.isNumber) << c.item;
    EXPECT_DOUBLE_EQ(v, c.value) << c.item;
  }
}

TEST_F(ChartObjects, TopGroupsSortNumericallyAndKeepEveryPair) {
  const struct {
    const char* captions;
    const char* values;
    int top;
    const char* others;
    const char* wantCaptions;
    const char* wantValues;
  } cases[] = {
      // The batch tool's own example, with and without "other".
      {"A;B;C;", "3;10;7;", 2, "other", "B;C;other;", "10;7;3;"},
      {"A;B;C;", "3;10;7;", 2, "", "B;C;", "10;7;"},
      // Negatives: -5 is larger than -10 (as text it sorts the other way).
      {"a;b;c;d;", "-10;-5;2;-1;", 2, "rest", "c;d;rest;", "2;-1;-15;"},
      // Ten-digit values beyond the width of the old sort key.
      {"x;y;z;", "9999999999;12345678901;100;", 1, "rest", "y;rest;", "12345678901;10000000099;"},
      // Ties keep their collected order, and equal pairs are all kept.
      {"p;q;r;s;", "5;7;5;5;", 3, "rest", "q;p;r;rest;", "7;5;5;5;"},
      {"A;A;B;", "4;4;1;", 2, "other", "A;A;other;", "4;4;1;"},
      // A value that holds no number counts as 0.
      {"A;B;C;", "n/a;2;1 kg;", 2, "other", "B;C;other;", "2;1;0;"},
  };
  for (const auto& c : cases) {
    AnsiString captions = c.captions, values = c.values;
    std::vector<AnsiString> notNumbers;
    ChartTopGroups(captions, values, c.top, c.others, &notNumbers);
    EXPECT_EQ(captions, c.wantCaptions) << c.captions << " / " << c.values;
    EXPECT_EQ(values, c.wantValues) << c.captions << " / " << c.values;
  }
  AnsiString captions = "A;B;C;", values = "n/a;2;1 kg;";
  std::vector<AnsiString> notNumbers;
  ChartTopGroups(captions, values, 1, "", &notNumbers);
  EXPECT_EQ(notNumbers, std::vector<AnsiString>{"n/a"});
}

// A report whose master band prints a caption and a value per row, with the
// chart in the summary.
class ChartCollecting : public ChartObjects {
 protected:
  void SetUp() override {
    ChartObjects::SetUp();
    report = new TvrReport(&root);
    report->SetName("Report");
    report->ShowProgress = false;
    rows = testing::CountedRows(&root, 3);
    report->OnGetValue = [this](const AnsiString& name, Variant& v) {
      const int row = rows->RecNo;
      if (name == "CAPTION") v = Variant(AnsiString(1, static_cast<char>('A' + row)));
      else if (name == "VALUE") v = Variant(values[static_cast<size_t>(row)]);
    };
    TvrPage& page = report->Pages.Add();
    testing::Band(page, btMasterData, 20, 20, "Rows");
    Text(page, 20, "[CAPTION]", "Caption1");
    Text(page, 20, "[VALUE]", "Value1");
    testing::Band(page, btReportSummary, 60, 200);
    auto chart = std::make_unique<TvrChartView>();
    chart->SetBounds(0, 60, 400, 200);
    chart->Name = "Chart1";
    chart->LegendObjectName = "caption1";  // names compare without regard to case
    chart->ValueObjectName = "Value1";
    chart->OthersCaption = "other";
    chart->Options.TopCount = 2;
    page.AddObject(std::move(chart));
  }
  void Text(TvrPage& page, int top, const char* text, const char* name) {
    auto m = std::make_unique<TvrMemoView>();
    m->SetBounds(name[0] == 'C' ? 0 : 100, top, 100, 20);
    m->Memo.Add(text);
    m->Name = name;
    page.AddObject(std::move(m));
  }
  // The chart as the (single) prepared page holds it.
  TvrChartView* Printed() {
    EXPECT_TRUE(PrepareReport(*report, pages)) << Engine().LoadErrorText;
    EXPECT_EQ(pages.Count(), 1);
    pages.BuildPage(0);
    for (auto& v : pages.Pages(0).Page->Objects)
      if (auto* c = dynamic_cast<TvrChartView*>(v.get())) return c;
    return nullptr;
  }
  TDataModule root;
  TvrReport* report = nullptr;
  TvrUserDataset* rows = nullptr;
  std::vector<AnsiString> values{"3", "10", "7"};
  TvrEMFPages pages;
};

TEST_F(ChartCollecting, PrintedTextsBecomeTheSeries) {
  TvrChartView* c = Printed();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Memo.Text(), "A;B;C;\r\n3;10;7;\r\n");
  testing::TRecordingCanvas canvas;
  c->Draw(canvas);
  ASSERT_EQ(c->Chart.SeriesCount(), 1);
  const auto& v = c->Chart.Series[0]->Values;
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].Label, "B");
  EXPECT_EQ(v[0].Value, 10);
  EXPECT_EQ(v[1].Label, "C");
  EXPECT_EQ(v[1].Value, 7);
  EXPECT_EQ(v[2].Label, "other");
  EXPECT_EQ(v[2].Value, 3);
  // The next build collects afresh.
  TvrChartView* again = Printed();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Memo.Text(), "A;B;C;\r\n3;10;7;\r\n");
}

// One series per caption: each caption printed starts the next series, and
// every build (a second pass, a rebuilt preview) and every printed
// occurrence of the chart (one per row here) counts its series from the
// first again, as each occurrence collects afresh.
TEST_F(ChartCollecting, EachBuildCountsItsSeriesAfresh) {
  TvrChartView* tmpl = nullptr;
  for (int i = 0; i < report->Pages[0].ObjectList.Count(); ++i)
    if (auto* c = dynamic_cast<TvrChartView*>(report->Pages[0].ObjectList[i])) tmpl = c;
  ASSERT_TRUE(tmpl);
  tmpl->Options.SingleSeries = false;
  for (int build = 0; build < 2; ++build) {
    TvrChartView* c = Printed();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Memo.Text(), "A;B;C;\r\n3;\r\n10;\r\n7;\r\n") << "build " << build;
    ASSERT_TRUE(c->BuildChart()) << "build " << build;
    ASSERT_EQ(c->Chart.SeriesCount(), 3);
    EXPECT_EQ(c->Chart.Series[1]->Title, "B");
    EXPECT_EQ(c->Chart.Series[1]->Values[0].Value, 10);
  }
  // The chart in the master band: each row's chart holds that row's caption
  // as its one series. The builds reloaded the template: its objects are
  // new ones.
  TvrPage& page = report->Pages[0];
  for (int i = 0; i < page.ObjectList.Count(); ++i) {
    auto* band = dynamic_cast<TvrBandView*>(page.ObjectList[i]);
    if (band && band->GetTop() == 20) band->SetHeight(200);
    if (band && band->GetTop() == 60) band->SetTop(400);
  }
  tmpl = dynamic_cast<TvrChartView*>(page.FindObject("Chart1"));
  ASSERT_TRUE(tmpl);
  EXPECT_FALSE(tmpl->Options.SingleSeries);
  tmpl->SetBounds(200, 30, 200, 150);
  ASSERT_TRUE(PrepareReport(*report, pages)) << Engine().LoadErrorText;
  std::vector<std::string> memos;
  for (int p = 0; p < pages.Count(); ++p) {
    pages.BuildPage(p);
    for (auto& v : pages.Pages(p).Page->Objects)
      if (auto* c = dynamic_cast<TvrChartView*>(v.get())) memos.push_back(c->Memo.Text());
  }
  EXPECT_EQ(memos, (std::vector<std::string>{"A;\r\n3;\r\n", "B;\r\n10;\r\n", "C;\r\n7;\r\n"}));
}

TEST_F(ChartCollecting, ValuesWithoutANumberCountAsZeroAndAreReported) {
  values = {"1,234 kg", "n/a", "12"};
  std::vector<AnsiString> warnings;
  OstraHackGlobals().WarningHook = [&](const AnsiString& m) { warnings.push_back(m); };
  TvrChartView* c = Printed();
  ASSERT_TRUE(c);
  testing::TRecordingCanvas canvas;
  EXPECT_NO_THROW(c->Draw(canvas));
  EXPECT_NO_THROW(c->Draw(canvas));  // the preview draws a page again: told once
  const auto& v = c->Chart.Series[0]->Values;
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].Value, 1234);
  EXPECT_EQ(v[1].Value, 12);
  EXPECT_EQ(v[2].Label, "other");
  EXPECT_EQ(v[2].Value, 0);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Chart1"), AnsiString::npos);
  EXPECT_NE(warnings[0].find("n/a"), AnsiString::npos);
}

TEST_F(ChartCollecting, OneSeriesPerCaptionAndMismatchedCounts) {
  TvrChartView c;
  c.Options.SingleSeries = false;
  c.Memo.Add("X;Y;");
  c.Memo.Add("1;2;3;");
  c.Memo.Add("4;5;6");
  testing::TRecordingCanvas canvas;
  EXPECT_TRUE(c.BuildChart());
  ASSERT_EQ(c.Chart.SeriesCount(), 2);
  EXPECT_EQ(c.Chart.Series[0]->Title, "X");
  EXPECT_EQ(c.Chart.Series[1]->Title, "Y");
  EXPECT_EQ(c.Chart.Series[1]->Values.size(), 3u);
  EXPECT_EQ(c.Chart.Series[1]->Values[2].Value, 6);
  // A line count that does not fit, or counts that differ: nothing drawn.
  c.Memo.Add("7;");
  EXPECT_FALSE(c.BuildChart());
  TvrChartView single;
  single.Memo.Add("A;B;");
  single.Memo.Add("1;");
  EXPECT_FALSE(single.BuildChart());
  single.Memo.Clear();
  single.LegendObjectName = "Caption1";
  EXPECT_FALSE(single.BuildChart());  // no captions collected yet
}

TEST_F(ChartObjects, BatchChartRecordWithOptionsAndNames) {
  TvrChartView c;
  EXPECT_EQ(c.BaseName, "Chart");
  EXPECT_TRUE(c.Flags & mfHookList);
  c.Name = "Chart1";
  c.Options.ChartType = cstHorizBar;
  c.Options.Show3D = false;
  c.Options.ShowAxes = true;
  c.Options.MarksStyle = smsLabelValue;
  c.Options.TopCount = 5;
  c.Options.Reserved[35] = 0x5A;  // kept as read
  c.LegendObjectName = "Memo1";
  c.ValueObjectName = "Memo2";
  c.OthersCaption = Utf8ToCp936("其他");
  TMemoryStream s;
  c.SaveToStream(s);
  TMemoryStream base;
  c.TvrView::SaveToStream(base);
  std::string options = {4, 0, 1, 1, 1, 1, 1, 4, 5, 0, 0, 0};
  options += std::string(35, '\0') + "\x5A";
  TMemoryStream names;
  for (const AnsiString& n : {c.LegendObjectName, c.ValueObjectName, c.OthersCaption}) WriteString(names, n);
  EXPECT_EQ(s.Bytes(), base.Bytes() + std::string(1, '\0') + options + names.Bytes());
  s.SetPosition(0);
  TvrChartView back;
  back.LoadFromStream(s);
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(back.Options.ChartType, cstHorizBar);
  EXPECT_FALSE(back.Options.Show3D);
  EXPECT_TRUE(back.Options.ShowAxes);
  EXPECT_EQ(back.Options.MarksStyle, smsLabelValue);
  EXPECT_EQ(back.Options.TopCount, 5);
  EXPECT_EQ(back.Options.Reserved[35], 0x5A);
  EXPECT_EQ(back.OthersCaption, c.OthersCaption);
  TMemoryStream again;
  back.SaveToStream(again);
  EXPECT_EQ(again.Bytes(), s.Bytes());
}

TEST_F(ChartObjects, ChartWithoutSourcesKeepsItsPicture) {
  TvrChartView c;
  c.Name = "Chart1";
  c.SetBounds(0, 0, 240, 160);
  c.FillColor = clNone;
  TMemoryStream s;
  c.SaveToStream(s);
  TMemoryStream base;
  c.TvrView::SaveToStream(base);
  ASSERT_GT(s.Bytes().size(), base.Bytes().size() + 5);
  EXPECT_EQ(s.Bytes()[base.Bytes().size()], '\x01');
  s.SetPosition(0);
  TvrChartView back;
  back.LoadFromStream(s);
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(back.Picture.Kind(), TPictureKind::pkRecorded);
  EXPECT_EQ(back.Picture.Width(), 240);
  // Saved again, the stored picture goes out unchanged.
  TMemoryStream again;
  back.SaveToStream(again);
  EXPECT_EQ(again.Bytes(), s.Bytes());
  // Drawn from the picture: the chart's white ground (FillColor none).
  TMetafile page(240, 160);
  TMetafileCanvas recorder(page);
  back.Draw(recorder);
  bool white = false;
  for (const TMetaRecord& r : page.Records)
    white = white || (r.Kind == TMetaRecordKind::mrFillRect && r.Brush.Color == clWhite);
  EXPECT_TRUE(white);
  // A count beyond the record, or bytes that are no picture, raise.
  std::string bytes = s.Bytes();
  const size_t at = base.Bytes().size() + 1;
  std::string longer = bytes;
  longer[at + 3] = '\x7F';
  std::string garbage = bytes;
  garbage.replace(at + 4, 4, "JUNK");
  for (const std::string& broken : {longer, garbage}) {
    TMemoryStream in(broken);
    TvrChartView v;
    EXPECT_THROW(v.LoadFromStream(in), Exception);
  }
}

TEST_F(ChartObjects, BothKindsLoadFromATemplateByClassName) {
  TDataModule owner;
  TvrReport written(&owner);
  TvrPage& p = written.Pages.Add();
  auto bound = std::make_unique<TOstraChartView>();
  bound->Name = "OstraChartView1";
  bound->SetBounds(0, 0, 200, 100);
  bound->Chart->AddSeries(cstPie);
  p.AddObject(std::move(bound));
  auto batch = std::make_unique<TvrChartView>();
  batch->Name = "Chart1";
  batch->SetBounds(0, 120, 200, 100);
  batch->LegendObjectName = "Memo1";
  p.AddObject(std::move(batch));
  TMemoryStream s;
  written.SaveToStream(s);
  s.SetPosition(0);
  TvrReport read(&owner);
  ASSERT_TRUE(read.LoadFromStream(s)) << Engine().LoadErrorText;
  ASSERT_EQ(read.Pages[0].ObjectList.Count(), 2);
  auto* a = dynamic_cast<TOstraChartView*>(read.Pages[0].ObjectList[0]);
  auto* b = dynamic_cast<TvrChartView*>(read.Pages[0].ObjectList[1]);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Chart->Series[0]->SeriesType, cstPie);
  EXPECT_EQ(b->LegendObjectName, "Memo1");
}

}  // namespace
}  // namespace vr

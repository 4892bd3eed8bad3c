// The shape, check box and rounded rectangle objects as the engine drives
// them: their records in templates (the current form and hand-written older
// ones), their properties and script names, their XML report form, what
// they draw on a recording canvas, and the check box's values through a
// real report build into prepared pages and an export.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <map>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/Ostra_ConstUnit.h"
#include "engine/ReportExport.h"
#include "engine/ReportNames.h"
#include "engine/StreamRecords.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDataset.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/TvrReportBuild.h"
#include "engine/XmlReportDocument.h"
#include "engine/XmlReportForm.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/tests/ObjectKindsTest.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrCheckBoxView.h"
#include "objects/TvrRoundRectView.h"
#include "objects/TvrShapeView.h"
#include "platform/graphics/TMetafile.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

using ShapeObjectsTest = testing::TObjectKindsTest;

// A report template holding one object of each kind.
std::unique_ptr<TvrReport> ReportOfEveryKind(TComponent* owner) {
  auto r = std::make_unique<TvrReport>(owner);
  TvrPage& p = r->Pages.Add();
  auto* shape = new TvrShapeView;
  shape->Name = "Shape1";
  shape->SetBounds(10, 20, 90, 40);
  shape->ShapeType = skTriangle;
  shape->FillColor = clYellow;
  p.AddObject(std::unique_ptr<TvrView>(shape));
  auto* check = new TvrCheckBoxView;
  check->Name = "Check1";
  check->SetBounds(110, 20, 20, 20);
  check->CheckStyle = csCheck;
  check->CheckColor = clRed;
  check->Memo.Add("[Orders.\"paid\"]");
  p.AddObject(std::unique_ptr<TvrView>(check));
  auto* rr = new TvrRoundRectView;
  rr->Name = "RoundRect1";
  rr->SetBounds(140, 20, 200, 60);
  rr->Memo.Add("hello");
  rr->ShadowColor = clBlue;
  rr->ShadowWidth = kRoundRectGradientMode;
  rr->RoundSize = gsElliptic;
  rr->RoundRect = false;
  p.AddObject(std::unique_ptr<TvrView>(rr));
  return r;
}

// The whole template written and read back by the report component itself.
TEST_F(ShapeObjectsTest, EveryKindRoundTripsThroughATemplate) {
  TComponent owner;
  auto written = ReportOfEveryKind(&owner);
  TMemoryStream s;
  written->SaveToStream(s);
  TvrReport read(&owner);
  s.SetPosition(0);
  ASSERT_TRUE(read.LoadFromStream(s));
  ASSERT_EQ(read.Pages.Count(), 1);
  TvrPage& p = read.Pages[0];
  ASSERT_EQ(p.ObjectList.Count(), 3);
  auto* shape = dynamic_cast<TvrShapeView*>(p.ObjectList[0]);
  auto* check = dynamic_cast<TvrCheckBoxView*>(p.ObjectList[1]);
  auto* rr = dynamic_cast<TvrRoundRectView*>(p.ObjectList[2]);
  ASSERT_TRUE(shape && check && rr);
  EXPECT_EQ(shape->ShapeType, skTriangle);
  EXPECT_EQ(shape->FillColor, clYellow);
  EXPECT_EQ(shape->Width, 90);
  EXPECT_EQ(check->CheckStyle, csCheck);
  EXPECT_EQ(check->CheckColor, clRed);
  EXPECT_EQ(check->Memo.Text(), "[Orders.\"paid\"]\r\n");
  EXPECT_EQ(check->FrameTyp, frAll);
  EXPECT_EQ(rr->ShadowColor, clBlue);
  EXPECT_TRUE(rr->IsGradient());
  EXPECT_EQ(rr->RoundSize, gsElliptic);
  EXPECT_FALSE(rr->RoundRect);
  EXPECT_EQ(rr->Memo.Text(), "hello\r\n");
  EXPECT_EQ(rr->FrameTyp, 255);
}

// The common record of template version 23, written by hand from its
// layout: name, bounds, flags, frame, fill, format, text, script, visible.
void WriteVersion23ViewRecord(TStream& s, const AnsiString& name) {
  WriteString(s, name);
  for (int32_t v : {5, 6, 30, 20}) WriteInteger(s, v);
  WriteWord(s, flStretched);
  WriteWord(s, frAll);
  WriteInteger(s, 2);  // frame width 2
  WriteInteger(s, clBlack);
  WriteWord(s, fsSolid);
  WriteInteger(s, clNone);
  WriteInteger(s, 0);
  WriteString(s, "");
  TStringList memo;
  memo.Add("1");
  WriteMemo(s, memo);
  WriteMemo(s, TStringList());
  WriteWord(s, 0xFFFF);
}

TEST_F(ShapeObjectsTest, HandWrittenVersion23RecordsReadWithTheirDefaults) {
  Engine().StreamVersion = 23;
  {
    // The check box of version 23 has no style and colour: csCross in black.
    TMemoryStream s;
    WriteVersion23ViewRecord(s, "Check1");
    WriteByte(s, 0xEE);  // the next record's first byte
    s.SetPosition(0);
    TvrCheckBoxView check;
    check.CheckStyle = csCheck;
    check.CheckColor = clRed;
    TvrCheckBoxView fresh;
    check.CheckStyle = fresh.CheckStyle;
    check.CheckColor = fresh.CheckColor;
    check.LoadFromStream(s);
    EXPECT_EQ(check.Name, "Check1");
    EXPECT_EQ(check.CheckStyle, csCross);
    EXPECT_EQ(check.CheckColor, clBlack);
    EXPECT_EQ(check.Memo[0], "1");
    EXPECT_EQ(ReadByte(s), 0xEE);
  }
  {
    // The shape's byte follows in every version.
    TMemoryStream s;
    WriteVersion23ViewRecord(s, "Shape1");
    WriteByte(s, skEllipse);
    WriteByte(s, 0xEE);
    s.SetPosition(0);
    TvrShapeView shape;
    shape.LoadFromStream(s);
    EXPECT_EQ(shape.ShapeType, skEllipse);
    EXPECT_EQ(ReadByte(s), 0xEE);
  }
}

// The rounded rectangle's 14 bytes, written by hand after a text object's
// record: a shadow width of -99 alone switches it to gradient mode.
TEST_F(ShapeObjectsTest, TheRoundRectsBytesFollowTheTextRecord) {
  TvrMemoView text;
  text.Memo.Add("caption");
  TMemoryStream s;
  text.SaveToStream(s);
  const int64_t memoEnd = s.Position();
  WriteInteger(s, 0x00112233);
  WriteInteger(s, -99);
  WriteByte(s, 0);
  WriteByte(s, 1);
  WriteInteger(s, 4);
  s.SetPosition(0);
  TvrRoundRectView rr;
  rr.LoadFromStream(s);
  EXPECT_EQ(s.Position(), memoEnd + 14);
  EXPECT_EQ(rr.ShadowColor, 0x00112233);
  EXPECT_TRUE(rr.IsGradient());
  EXPECT_FALSE(rr.AllSidesFramed);
  EXPECT_TRUE(rr.RoundRect);
  EXPECT_EQ(rr.RoundSize, gsVertCenter);
  EXPECT_EQ(rr.Memo[0], "caption");
  // And the writer puts the same bytes back.
  TMemoryStream again;
  rr.SaveToStream(again);
  EXPECT_EQ(again.Bytes(), s.Bytes());
}

TEST_F(ShapeObjectsTest, DefaultsNamesAndScriptConstants) {
  TvrShapeView shape;
  TvrCheckBoxView check;
  TvrRoundRectView rr;
  EXPECT_EQ(shape.BaseName, "Shape");
  EXPECT_EQ(check.BaseName, "Check");
  EXPECT_EQ(check.FrameWidth, 2.0f);
  EXPECT_EQ(check.FrameTyp, frAll);
  EXPECT_EQ(rr.BaseName, "RoundRect");
  EXPECT_EQ(rr.ShadowColor, RGB(128, 128, 128));
  EXPECT_EQ(rr.ShadowWidth, 6);
  EXPECT_EQ(rr.RoundSize, 10);
  EXPECT_EQ(check.GetPlaceholderText(), "[CheckBox]");
  // The registered kinds are made by their class names.
  for (const char* cls : {"TvrShapeView", "TvrCheckBoxView", "TvrRoundRectView"}) {
    auto v = CreateViewByType(gtAddIn, cls);
    ASSERT_TRUE(v) << cls;
    EXPECT_STREQ(v->ClassName(), cls);
  }
  // Expressions know the names of the enumerated values.
  TvrReport report(nullptr);
  Engine().CurReport = &report;
  report.BindGlobalParser();
  TvrParser& parser = *EngineGlobals().GlobalParser;
  EXPECT_EQ(parser.Calculate("skDiagonal2").AsInteger(), 5);
  EXPECT_EQ(parser.Calculate("csCheck").AsInteger(), 1);
  EXPECT_EQ(parser.Calculate("gsHorizCenter").AsInteger(), 5);
  parser.OnGetValue = nullptr;  // the report goes away
  parser.OnCallFunction = nullptr;
}

TEST_F(ShapeObjectsTest, PropertiesAnswerTheirNamesAfterTheInheritedOnes) {
  TvrShapeView shape;
  shape.SetPropertyValue("Shape", Variant(3));
  EXPECT_EQ(shape.ShapeType, skTriangle);
  EXPECT_EQ(shape.GetPropertyValue("SHAPE").AsInteger(), 3);
  EXPECT_TRUE(shape.GetPropertyValue("Unknown").IsNull());
  shape.ListProperties();
  ASSERT_TRUE(shape.FindProperty("Shape"));
  EXPECT_EQ(shape.FindProperty("Shape")->PropType & ptEnum, ptEnum);

  TvrCheckBoxView check;
  check.SetPropertyValue("checkstyle", Variant(1));
  check.SetPropertyValue("CheckColor", Variant(static_cast<int>(clRed)));
  check.SetPropertyValue("DataField", Variant("[T.\"flag\"]"));
  EXPECT_EQ(check.CheckStyle, csCheck);
  EXPECT_EQ(check.GetPropertyValue("CHECKCOLOR").AsInteger(), static_cast<int>(clRed));
  EXPECT_EQ(check.GetPropertyValue("DataField").AsString(), "[T.\"flag\"]");
  check.ListProperties();
  ASSERT_TRUE(check.FindProperty("DataField"));
  EXPECT_EQ(check.FindProperty("DataField")->PropType, 321);
  EXPECT_EQ(check.FindProperty("CheckColor")->PropType, ptColor);

  // Gradient True, then a style; Gradient False keeps the style's value as
  // the corner size and a shadow of 10.
  TvrRoundRectView rr;
  rr.SetPropertyValue("Gradient", Variant(true));
  EXPECT_EQ(rr.ShadowWidth, -99);
  EXPECT_EQ(rr.RoundSize, 0);
  rr.SetPropertyValue("Style", Variant(2));
  EXPECT_EQ(rr.GetPropertyValue("Style").AsInteger(), gsElliptic);
  EXPECT_TRUE(rr.GetPropertyValue("GRADIENT").AsBoolean());
  rr.SetPropertyValue("Gradient", Variant(false));
  EXPECT_EQ(rr.ShadowWidth, 10);
  EXPECT_EQ(rr.RoundSize, 2);
  EXPECT_EQ(rr.GetPropertyValue("Style").AsInteger(), 0);  // outside gradient mode
  // Begin and end colours address the shadow and the fill colour.
  rr.SetPropertyValue("BeginColor", Variant(static_cast<int>(clLime)));
  rr.SetPropertyValue("EndColor", Variant(static_cast<int>(clNavy)));
  EXPECT_EQ(rr.ShadowColor, clLime);
  EXPECT_EQ(rr.FillColor, clNavy);
  // The text object's names still answer first.
  rr.SetPropertyValue("Memo", Variant("x"));
  EXPECT_EQ(rr.GetPropertyValue("Memo").AsString(), "x\r\n");
  rr.ListProperties();
  const TvrPropRec* style = rr.FindProperty("Style");
  ASSERT_TRUE(style && style->EnumNames);
  EXPECT_EQ(style->EnumNames->Text(),
            "gsVertical\r\ngsHorizontal\r\ngsElliptic\r\ngsRectangle\r\ngsHorizCenter\r\ngsVertCenter\r\n");
  EXPECT_EQ(style->EnumValues.Item(0).AsInteger(), 1);
  EXPECT_TRUE(rr.FindProperty("Font.Name") || rr.FindProperty("Font"));  // the text object's list comes first
}

// The XML report form: the kinds' attributes after the common ones, every
// value escaped and Color written once.
TEST_F(ShapeObjectsTest, XmlReportFormWritesEscapedAttributesAndOneColor) {
  TComponent owner;
  auto r = ReportOfEveryKind(&owner);
  auto* check = static_cast<TvrCheckBoxView*>(r->Pages[0].ObjectList[1]);
  check->Memo.SetText("[a<b] & \"c\"");
  TMemoryStream s;
  WriteLr3Document(*r, s);
  const std::string xml = s.Bytes();
  auto element = [&](const char* tag) {
    const size_t at = xml.find(std::string("<") + tag + " ");
    EXPECT_NE(at, std::string::npos) << tag;
    return xml.substr(at, xml.find("/>", at) - at);
  };
  const std::string shape = element("TvrShapeView");
  EXPECT_NE(shape.find(" Shape=\"3\""), std::string::npos);
  const std::string box = element("TvrCheckBoxView");
  EXPECT_NE(box.find(" CheckStyle=\"1\" CheckColor=\"255\""), std::string::npos) << box;
  EXPECT_NE(box.find(" Text=\"[a&#60;b] &#38; &#34;c&#34;\""), std::string::npos) << box;
  const std::string rr = element("TvrRoundRectView");
  EXPECT_NE(rr.find(" Font.Name="), std::string::npos);  // written as a text object
  for (const std::string& e : {shape, box, rr}) {
    size_t colors = 0;
    for (size_t at = e.find(" Color=\""); at != std::string::npos; at = e.find(" Color=\"", at + 1)) ++colors;
    EXPECT_EQ(colors, 1u) << e;
  }
}

// ---- drawing -------------------------------------------------------------

std::vector<TMetaRecord> Recorded(TvrView& v, uint8_t docMode) {
  Engine().DocMode = docMode;
  TMetafile mf(800, 600);
  TMetafileCanvas canvas(mf);
  v.Draw(canvas);
  return mf.Records;
}

const TMetaRecord* FirstOf(const std::vector<TMetaRecord>& records, TMetaRecordKind kind) {
  for (const auto& r : records)
    if (r.Kind == kind) return &r;
  return nullptr;
}

TEST_F(ShapeObjectsTest, ShapesDrawTheirGeometryInTheFrameColour) {
  struct Case {
    uint8_t Shape;
    TMetaRecordKind Kind;
  } cases[] = {{skRectangle, TMetaRecordKind::mrRectangle},
               {skRoundRectangle, TMetaRecordKind::mrRoundRect},
               {skEllipse, TMetaRecordKind::mrEllipse},
               {skTriangle, TMetaRecordKind::mrPolygon},
               {skDiagonal1, TMetaRecordKind::mrPolyline},
               {skDiagonal2, TMetaRecordKind::mrPolyline}};
  for (const Case& c : cases) {
    TvrShapeView shape;
    shape.SetBounds(10, 20, 9, 40);
    shape.ShapeType = c.Shape;
    shape.FrameColor = clMaroon;
    shape.FrameWidth = 3;
    shape.FillColor = clAqua;
    const auto records = Recorded(shape, dmPrinting);
    const TMetaRecord* r = FirstOf(records, c.Kind);
    ASSERT_TRUE(r) << int(c.Shape);
    EXPECT_EQ(r->Pen.Color, clMaroon);
    EXPECT_EQ(r->Pen.Width, 3);
    if (c.Kind == TMetaRecordKind::mrPolyline) {
      const TPoint a = c.Shape == skDiagonal1 ? TPoint{10, 60} : TPoint{10, 20};
      const TPoint b = c.Shape == skDiagonal1 ? TPoint{19, 20} : TPoint{19, 60};
      EXPECT_EQ(r->Points, (std::vector<TPoint>{a, b}));
      continue;  // a line has no interior
    }
    EXPECT_EQ(r->Brush.Style, TBrushStyle::bsSolid);
    EXPECT_EQ(r->Brush.Color, clAqua);
    if (c.Kind == TMetaRecordKind::mrPolygon) {
      // Nine pixels wide: the apex at L + 4.
      EXPECT_EQ(r->Points, (std::vector<TPoint>{{19, 60}, {10, 60}, {14, 20}, {19, 60}}));
    } else {
      EXPECT_EQ(r->Rect, (TRect{10, 20, 20, 61}));
    }
    if (c.Kind == TMetaRecordKind::mrRoundRect) {
      EXPECT_EQ(r->EllipseW, 2);  // the smaller side div 4
    }
  }
  // Without a fill colour only the outline is drawn, and nothing fills the
  // object's rectangle outside the designer.
  TvrShapeView outline;
  outline.SetBounds(0, 0, 50, 50);
  outline.ShapeType = skEllipse;
  const auto records = Recorded(outline, dmPrinting);
  const TMetaRecord* e = FirstOf(records, TMetaRecordKind::mrEllipse);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Brush.Style, TBrushStyle::bsClear);
  EXPECT_FALSE(FirstOf(records, TMetaRecordKind::mrFillRect));
  TvrShapeView unknown;
  unknown.SetBounds(0, 0, 50, 50);
  unknown.ShapeType = 9;
  EXPECT_TRUE(Recorded(unknown, dmPrinting).empty());
}

// The mark is one glyph in the mark colour, clipped to the object's drawing
// rectangle; shown for values other than 0, and always in the designer; the
// cross or the check mark by the style. No strokes are drawn for it.
TEST_F(ShapeObjectsTest, CheckBoxMarksAreGlyphsShownForValuesOtherThanZero) {
  struct Case {
    const char* Line;
    uint8_t Mode;
    bool Marked;
  } cases[] = {{"1", dmPrinting, true},  {"-1", dmPrinting, true}, {"2", dmPrinting, true},
               {"0", dmPrinting, false}, {"", dmPrinting, false},  {"0", dmDesigning, true}};
  for (const Case& c : cases) {
    TvrCheckBoxView check;
    check.SetBounds(100, 100, 24, 24);
    check.CheckColor = clGreen;
    check.FrameColor = clBlack;
    check.Memo.Add(c.Line);
    int marks = 0;
    for (const auto& r : Recorded(check, c.Mode)) {
      EXPECT_FALSE(r.Kind == TMetaRecordKind::mrPolyline && r.Pen.Color == clGreen);
      if (r.Kind != TMetaRecordKind::mrText) continue;
      ++marks;
      EXPECT_EQ(r.Text, kCrossMarkGlyph);
      EXPECT_EQ(r.Font.Color, clGreen);
      EXPECT_EQ(r.Rect, check.DrawRect);
    }
    EXPECT_EQ(marks, c.Marked ? 1 : 0) << c.Line << " mode " << int(c.Mode);
  }
  TvrCheckBoxView tick;
  tick.SetBounds(0, 0, 20, 20);
  tick.CheckStyle = csCheck;
  tick.Memo.Add("1");
  const auto records = Recorded(tick, dmPrinting);
  const TMetaRecord* glyph = FirstOf(records, TMetaRecordKind::mrText);
  ASSERT_TRUE(glyph);
  EXPECT_EQ(glyph->Text, kCheckMarkGlyph);
  EXPECT_EQ(glyph->Font.Name, kCheckMarkFace);
}

TEST_F(ShapeObjectsTest, RoundRectDrawsShadowThenBody) {
  TvrRoundRectView rr;
  rr.SetBounds(10, 10, 100, 50);
  auto records = Recorded(rr, dmPrinting);
  std::vector<const TMetaRecord*> shapes;
  for (const auto& r : records)
    if (r.Kind == TMetaRecordKind::mrRoundRect) shapes.push_back(&r);
  ASSERT_EQ(shapes.size(), 2u);
  // The gray shadow six pixels down and right, then the white body with a
  // black outline and corners of 10.
  EXPECT_EQ(shapes[0]->Rect, (TRect{16, 16, 111, 61}));
  EXPECT_EQ(shapes[0]->Brush.Color, clGray);
  EXPECT_EQ(shapes[1]->Rect, (TRect{10, 10, 105, 55}));
  EXPECT_EQ(shapes[1]->Brush.Color, clWhite);
  EXPECT_EQ(shapes[1]->Pen.Color, clBlack);
  EXPECT_EQ(shapes[1]->EllipseW, 10);
  EXPECT_TRUE(rr.AllSidesFramed);
  // One side off: no outline at all, the pen is the body's colour.
  rr.FrameTyp = frAll & ~frTop;
  rr.FillColor = clYellow;
  records = Recorded(rr, dmPrinting);
  const TMetaRecord* body = nullptr;
  for (const auto& r : records)
    if (r.Kind == TMetaRecordKind::mrRoundRect) body = &r;
  ASSERT_TRUE(body);
  EXPECT_EQ(body->Pen.Color, clYellow);
  EXPECT_FALSE(rr.AllSidesFramed);
  EXPECT_FALSE(FirstOf(records, TMetaRecordKind::mrPolyline));
}

// The gradient's centre rows: on an object 11 pixels high the middle row has
// the end colour and the edge rows the start colour; below 2 pixels nothing.
TEST_F(ShapeObjectsTest, CentredGradientRowsMeetInTheMiddle) {
  TMetafile mf(100, 100);
  TMetafileCanvas canvas(mf);
  DrawGradient(&canvas, 0, 0, 20, 11, clBlack, clWhite, gsVertCenter);
  std::map<int, TColor> rows;
  for (const auto& r : mf.Records)
    if (r.Kind == TMetaRecordKind::mrFillRect) rows[r.Rect.Top] = r.Brush.Color;
  EXPECT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[5], clWhite);
  EXPECT_EQ(rows[0], clBlack);
  EXPECT_EQ(rows[10], clBlack);
  mf.Records.clear();
  DrawGradient(&canvas, 0, 0, 20, 1, clBlack, clWhite, gsVertCenter);
  EXPECT_TRUE(mf.Records.empty());
  DrawGradient(nullptr, 0, 0, 20, 20, clBlack, clWhite, gsHorizontal);  // no canvas: nothing
}

TEST_F(ShapeObjectsTest, GradientModeFillsAndDrawsTheChosenSides) {
  TvrRoundRectView rr;
  rr.SetBounds(0, 0, 100, 40);
  rr.SetPropertyValue("Gradient", Variant(true));
  rr.SetPropertyValue("Style", Variant(gsElliptic));
  rr.FillColor = clRed;
  rr.ShadowColor = clBlue;
  rr.FrameTyp = frLeft | frBottom;
  const auto records = Recorded(rr, dmPrinting);
  std::vector<const TMetaRecord*> ellipses;
  int lines = 0;
  for (const auto& r : records) {
    if (r.Kind == TMetaRecordKind::mrEllipse) ellipses.push_back(&r);
    if (r.Kind == TMetaRecordKind::mrPolyline) ++lines;
  }
  ASSERT_EQ(ellipses.size(), 156u);
  EXPECT_EQ(ellipses.front()->Brush.Color, clRed);  // the rim
  EXPECT_EQ(ellipses.back()->Brush.Color, clBlue);  // the centre
  EXPECT_EQ(ellipses.front()->Pen.Style, TPenStyle::psClear);
  EXPECT_EQ(lines, 2);
  // The clip of the ellipses is taken off again.
  EXPECT_FALSE(records.back().Kind == TMetaRecordKind::mrClip && records.back().HasRegion);
  const TMetaRecord* clip = FirstOf(records, TMetaRecordKind::mrClip);
  ASSERT_TRUE(clip && clip->HasRegion);
  EXPECT_EQ(clip->Region.BoundsRect(), (TRect{0, 0, 100, 40}));
}

// ---- through a report build ------------------------------------------------

// A check box over values of a table: how each prints into the prepared
// page, whether it shows its mark, and the text line it exports.
class CheckBoxBuildTest : public ShapeObjectsTest {
 protected:
  void SetUp() override {
    ShapeObjectsTest::SetUp();
    report = std::make_unique<TvrReport>(&root);
    report->SetName("Report");
    report->ShowProgress = false;
    rows = testing::CountedRows(&root, 0);  // Build gives the count
    report->OnGetValue = [this](const AnsiString& name, Variant& v) {
      if (name == "V") v = values.at(static_cast<size_t>(rows->RecNo));
    };
    TvrPage& page = report->Pages.Add();
    auto* band = new TvrBandView;
    band->SetBandType(btMasterData);
    band->SetBounds(0, 100, 600, 30);
    band->FormatText = "Rows";
    band->Name = "Band1";
    page.AddObject(std::unique_ptr<TvrView>(band));
    check = new TvrCheckBoxView;
    check->Name = "Check1";
    check->SetBounds(20, 100, 24, 24);
    check->Memo.Add("[V]");
    page.AddObject(std::unique_ptr<TvrView>(check));
  }
  bool Build(std::vector<Variant> v) {
    values = std::move(v);
    rows->RangeEndCount = static_cast<int>(values.size());
    Engine().LoadErrorText.clear();
    return PrepareReport(*report, pages);
  }
  std::vector<AnsiString> PrintedLines() {
    std::vector<AnsiString> out;
    testing::VisitPrintedObjects(pages, [&](int, TvrView& v) {
      if (auto* c = dynamic_cast<TvrCheckBoxView*>(&v)) out.push_back(c->Memo.Count() ? c->Memo[0] : "");
    });
    return out;
  }

  TDataModule root;
  std::unique_ptr<TvrReport> report;
  TvrUserDataset* rows = nullptr;
  TvrCheckBoxView* check = nullptr;
  std::vector<Variant> values;
  TvrEMFPages pages;
};

// Collects the text lines an export hands over.
class TLineCollector : public TvrExportFilter {
 public:
  std::vector<AnsiString> Lines;
  TRect LastRect;
  void ExportTextLine(const TRect& rect, int, int, const AnsiString& text, int, TvrView* view) override {
    if (dynamic_cast<TvrCheckBoxView*>(view)) {
      Lines.push_back(text);
      LastRect = rect;
    }
  }
};

TEST_F(CheckBoxBuildTest, ValuesPrintAsWholeNumbersAndMarkWhenNotZero) {
  ASSERT_TRUE(Build({Variant(0), Variant(1), Variant(-1), Variant(2.7), Variant(0.9), Variant::Null(),
                     Variant(true), Variant(false), Variant("3")}))
      << Engine().LoadErrorText;
  const std::vector<AnsiString> printed = PrintedLines();
  // True is -1 as a number; a Null field shows an empty box.
  EXPECT_EQ(printed, (std::vector<AnsiString>{"0", "1", "-1", "2", "0", "0", "-1", "0", "3"}));
  std::vector<bool> marked;
  for (const AnsiString& line : printed) {
    TStringList l;
    l.Add(line);
    marked.push_back(TvrCheckBoxView::IsCheckedText(l));
  }
  EXPECT_EQ(marked, (std::vector<bool>{false, true, true, true, false, false, true, false, true}));
  // The export hands "X" for a checked box and an empty line otherwise,
  // with the rectangle inside the frame.
  TLineCollector filter;
  ASSERT_TRUE(testing::ExportToScratchFile(*report, pages, filter));
  EXPECT_EQ(filter.Lines, (std::vector<AnsiString>{"", "X", "X", "X", "", "", "X", "", "X"}));
  EXPECT_EQ(filter.LastRect.Left, 20);
  EXPECT_EQ(filter.LastRect.Width(), 24);
  EXPECT_EQ(filter.LastRect.Height(), 24);
}

// A value that is no number stops the build with the conversion error,
// naming the object.
TEST_F(CheckBoxBuildTest, ATextThatIsNoNumberStopsTheBuildWithItsReason) {
  EXPECT_FALSE(Build({Variant(1), Variant("yes")}) && !report->Terminated && Engine().LoadErrorText.empty());
  EXPECT_NE(Engine().LoadErrorText.find("Check1"), AnsiString::npos) << Engine().LoadErrorText;
}

}  // namespace
}  // namespace vr

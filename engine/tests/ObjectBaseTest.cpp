// The object base: property records and script methods, the common object
// record at every version gate, frames, clip regions, band alignment and
// the object list's reading order.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iomanip>
#include <limits>

#include "engine/StreamRecords.h"
#include "engine/TvrParser.h"
#include "engine/tests/ObjectTestSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

using testing::TEngineGuard;
using testing::TRecordingCanvas;
using testing::TTestPage;
using testing::TTestReport;

// The smallest concrete view the tests can draw, save and load. Its Draw runs the base class's own
// steps in the order a real object needs them, so what a recording canvas receives comes from the
// base code alone.
class TPlainView : public TvrView {
 public:
  VR_CLASS_NAME(TPlainView)
  void Draw(TCanvas& canvas) override {
    // The background and frame steps take no canvas argument, so the member has to be set before
    // they run.
    Canvas = &canvas;
    BeginDraw();
    DrawBackground();
    DrawFrame();
    // Undoes what BeginDraw did to the bounds, gaps and frame width. Without it a second Draw
    // would start from values that are already scaled and shifted.
    EndDraw();
  }
};

// Returns the object's record as raw bytes, so two objects can be compared over everything stored
// without naming each field. The layout follows the view's PreparedMode at the moment of the call.
std::string SaveBytes(TvrView& v) {
  TMemoryStream ms;
  v.SaveToStream(ms);
  return ms.Bytes();
}

// Gives the stored fields values that differ from the defaults (GapX 3 instead of 2, DataRowIndex
// 5 instead of -1, PrintVisible false instead of true), so a field lost in a save, load or copy
// shows up. A new stored field should get a value here too, or the tests built on this helper will
// not notice it missing.
void Fill(TvrView& v) {
  v.Name = "Memo7";
  v.SetBounds(10, 20, 300, 40);
  v.Flags = 3;
  v.FrameTyp = 15;
  // A fractional width, so the record has to take the thousandths form (1500) and not the plain
  // whole number.
  v.FrameWidth = 1.5f;
  v.FrameColor = 255;
  v.FrameStyle = 3;
  v.FrameAngStyle = 2;
  v.FillColor = 0xC0C0C0;
  // The low byte carries the separator character: with '.' (0x2E) the whole word is 0x0100022E.
  v.FormatCode = 0x01000200 | '.';
  v.FormatText = "#,##0.00";
  v.Memo.SetText("line one\r\n[Field]");
  v.Script.SetText("a := 1;");
  v.Visible = 0;
  v.Restrictions = 9;
  v.Tag = "[x]";
  v.GapX = 3;
  v.GapY = 4;
  v.BandAlign = baRest;
  v.ObjectID = 42;
  v.Reserved = 7;
  v.DataRowIndex = 5;
  // Set directly, without the property's lookup on a page. The flag HasControlSubReport is not
  // touched here, so the round trip can check that loading raises it.
  v.ControlSubReport = "Sub1";
  v.AlignXView = "Memo2";
  v.PrintVisible = false;
  v.NameEditable = false;
  v.OwnedByObject = true;
}

TEST(ObjectRecord, RoundTripAtCurrentVersionKeepsEveryFieldAndByte) {
  TEngineGuard guard;
  Engine().StreamVersion = kCurrentStreamVersion;
  TPlainView a;
  Fill(a);
  const std::string bytes = SaveBytes(a);
  TPlainView b;
  TMemoryStream in(bytes);
  b.LoadFromStream(in);
  // Nothing left over means the reader took exactly the bytes the writer made. Inside a longer
  // stream, a mismatch would shift every object that follows.
  EXPECT_EQ(in.Remaining(), 0);
  // Saving the copy again compares all stored fields at once. The single checks below are still
  // needed, because a reader and a writer that mix up the same two fields would produce equal
  // bytes.
  EXPECT_EQ(SaveBytes(b), bytes);
  EXPECT_EQ(b.Name, "Memo7");
  EXPECT_EQ(b.RecordFormat, kViewRecordFormat);
  EXPECT_FLOAT_EQ(b.FrameWidth, 1.5f);
  EXPECT_EQ(b.Memo.Count(), 2);
  EXPECT_EQ(b.Visible, 0);
  EXPECT_EQ(b.BandAlign, baRest);
  EXPECT_EQ(b.FrameAngStyle, 2);
  EXPECT_TRUE(b.HasControlSubReport);
  EXPECT_FALSE(b.PrintVisible);
  EXPECT_TRUE(b.OwnedByObject);
}

TEST(ObjectRecord, PreparedRecordHoldsEvaluatedTextAndOmitsTemplateFields) {
  TEngineGuard guard;
  TPlainView a;
  Fill(a);
  // Differs from the Memo text set by Fill, so the check after loading tells which of the two
  // texts the prepared record carried.
  a.EvaluatedText.SetText("printed");
  a.PreparedMode = true;
  const std::string prepared = SaveBytes(a);
  // Switched back so that the next SaveBytes writes the full template record of the same object,
  // against which the prepared one must be shorter.
  a.PreparedMode = false;
  EXPECT_LT(prepared.size(), SaveBytes(a).size());
  TPlainView b;
  // Set before loading, so that the reader expects the same short layout the bytes were written
  // in.
  b.PreparedMode = true;
  TMemoryStream in(prepared);
  b.LoadFromStream(in);
  // The list ends each line with a line break when it joins its text, hence the "\r\n" that was
  // not in the text assigned above.
  EXPECT_EQ(b.Memo.Text(), "printed\r\n");
  EXPECT_TRUE(b.IsVisible());  // invisible objects never reach prepared pages
  EXPECT_EQ(b.FormatText, "");
  EXPECT_EQ(b.Script.Count(), 0);
}

// The fields of a record up to the text lines, as older writers laid them.
void WriteCoreFields(TStream& s, bool legacyTexts) {
  // The order of these writes is the record layout itself. The values carry no tags, so a swapped
  // or missing one makes the reader take its neighbours' bytes.
  WriteInteger(s, 5);     // Left
  WriteInteger(s, 6);     // Top
  WriteInteger(s, 70);    // Width
  WriteInteger(s, 18);    // Height
  WriteWord(s, 1);        // Flags
  WriteWord(s, frAll);    // FrameTyp
  WriteInteger(s, 2);     // frame width 2 (a whole width)
  WriteInteger(s, 0);     // FrameColor
  WriteWord(s, 0);        // FrameStyle
  WriteInteger(s, clNone);
  WriteInteger(s, 0x01000000);  // FormatCode
  if (legacyTexts) {
    // The older text form is plain characters closed by a zero byte. The explicit lengths keep
    // that zero: "0.00" and its terminator make 5 bytes, "one", a carriage return, "two" and the
    // terminator make 8.
    s.WriteBytes(std::string("0.00\0", 5));           // FormatText
    s.WriteBytes(std::string("one\rtwo\0", 8));       // Memo
  } else {
    WriteString(s, "0.00");
    TStringList memo;
    memo.SetText("one\ntwo");
    WriteMemo(s, memo);
  }
}

TEST(ObjectRecord, OlderVersionsReadWithTheirDefaults) {
  TEngineGuard guard;
  TTestReport report(nullptr);
  // Records without a name get a generated one, and the search for a free name asks this report
  // which names are taken.
  Engine().CurReport = &report;
  {
    // Version 23 template record: the name, script and Visible, nothing after.
    Engine().StreamVersion = 23;
    TMemoryStream s;
    WriteString(s, "Old1");
    WriteCoreFields(s, false);
    TStringList script;
    script.SetText("x := 2;");
    WriteMemo(s, script);
    WriteWord(s, 0);  // hidden
    // Writing leaves the position at the end, so the stream is rewound before the object reads
    // from it.
    s.SetPosition(0);
    TPlainView v;
    v.LoadFromStream(s);
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(v.Name, "Old1");
    EXPECT_FLOAT_EQ(v.FrameWidth, 2.0f);
    EXPECT_EQ(v.Memo.Count(), 2);
    EXPECT_EQ(v.Script.Count(), 1);
    EXPECT_FALSE(v.IsVisible());
    // From here on the checks concern fields that a version 23 record does not hold. They must
    // come out with their defaults and not with bytes of whatever follows.
    EXPECT_EQ(v.GapX, 2);
    EXPECT_EQ(v.GapY, 1);
    EXPECT_EQ(v.BandAlign, baNone);
    EXPECT_EQ(v.DataRowIndex, -1);
    EXPECT_TRUE(v.PrintVisible);
  }
  {
    // Version 22 records carry no name: View1, View2 are generated.
    Engine().StreamVersion = 22;
    TMemoryStream s;
    WriteCoreFields(s, true);
    // A second record directly behind the first: it reads correctly only if the first load stops
    // at its exact end.
    WriteCoreFields(s, true);
    s.SetPosition(0);
    TPlainView v1, v2;
    v1.LoadFromStream(s);
    // Has to happen before v2 loads. The name search sees only objects in Views, so otherwise
    // View1 would still look free and both objects would get it.
    report.Views.push_back(&v1);
    v2.LoadFromStream(s);
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(v1.Name, "View1");
    EXPECT_EQ(v2.Name, "View2");
    EXPECT_EQ(v1.Memo[1], "two");
    EXPECT_EQ(v1.FormatText, "0.00");
  }
  {
    // Version 36 with RecordFormat 1: no BandAlign byte before the number.
    Engine().StreamVersion = 36;
    TMemoryStream s;
    WriteString(s, "Old3");
    WriteByte(s, 1);
    WriteByte(s, 0);
    WriteCoreFields(s, false);
    WriteMemo(s, TStringList());
    WriteWord(s, 0xFFFF);
    WriteWord(s, 0);      // Restrictions
    WriteString(s, "t");  // Tag
    WriteInteger(s, 4);   // GapX
    WriteInteger(s, 3);   // GapY
    WriteInteger(s, 99);  // ObjectID
    WriteInteger(s, 0);   // reserved
    WriteInteger(s, 8);   // DataRowIndex
    WriteString(s, "");   // ControlSubReport
    WriteString(s, "");   // AlignXView
    WriteBool(s, true);   // PrintVisible
    WriteBool(s, true);   // NameEditable
    WriteBool(s, false);  // OwnedByObject
    s.SetPosition(0);
    TPlainView v;
    // Set to something other than the default beforehand. The record has no byte for it, so the
    // value must survive the load, which a reader that consumed a byte too many would not manage.
    v.BandAlign = baCenter;
    v.LoadFromStream(s);
    EXPECT_EQ(s.Remaining(), 0);
    EXPECT_EQ(v.BandAlign, baCenter);
    EXPECT_EQ(v.ObjectID, 99);
    EXPECT_EQ(v.DataRowIndex, 8);
    EXPECT_EQ(v.FrameAngStyle, 0);
  }
}

TEST(ObjectRecord, TruncatedRecordRaisesReadError) {
  TEngineGuard guard;
  TPlainView a;
  Fill(a);
  std::string bytes = SaveBytes(a);
  // The cuts are an empty stream, one that ends near the start, one at the middle, and one that
  // lacks just the final byte, so even the last field has to notice the end. The typed zero and
  // five give the list a single element type, as its deduction requires.
  for (size_t cut : {size_t{0}, size_t{5}, bytes.size() / 2, bytes.size() - 1}) {
    TMemoryStream in(bytes.substr(0, cut));
    TPlainView b;
    EXPECT_THROW(b.LoadFromStream(in), EReadError) << cut;
  }
}

// Whole widths up to 10 are stored as they are and others in thousandths, so the size of the
// number tells the two forms apart: 7.0 is stored as 7, 1.5 as 1500, 12.0 as 12000. A width of
// 0.008 would be 8 thousandths and read back as 8.0, so it is raised to 11. Digits beyond the
// thousandths are lost (0.0124 returns as 0.012), and negative widths become 0.
TEST(FrameWidthEncoding, StoredValuesAndBack) {
  struct Case {
    float Width;
    int32_t Stored;
    float ReadBack;
  } cases[] = {
      {12.0f, 12000, 12.0f}, {1.5f, 1500, 1.5f}, {7.0f, 7, 7.0f},      {0.0f, 0, 0.0f},
      {10.0f, 10, 10.0f},    {0.5f, 500, 0.5f},  {0.0124f, 12, 0.012f}, {0.0001f, 0, 0.0f},
      {0.008f, 11, 0.011f},  {-3.0f, 0, 0.0f},   {0.0025f, 0, 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeFrameWidth(c.Width), c.Stored) << c.Width;
    EXPECT_FLOAT_EQ(DecodeFrameWidth(EncodeFrameWidth(c.Width)), c.ReadBack) << c.Width;
  }
  // The smallest stored number read as thousandths; 10 still means a width of ten.
  EXPECT_FLOAT_EQ(DecodeFrameWidth(11), 0.011f);
}

// Coordinates round to the nearest whole number, halves to the even one, and
// are held to the int range: the edges of the double's whole numbers (2^52)
// and of the int range included.
TEST(ObjectDrawing, RoundingGoesToTheEvenNeighbourWithinTheIntRange) {
  const double inf = std::numeric_limits<double>::infinity();
  // The values sit where simple methods go wrong. Adding 0.5 to 0.49999999999999994 and cutting
  // off gives 1, because the sum itself rounds up to 1.0. Not a number has no nearest integer and
  // is fixed at INT_MIN.
  struct Case {
    double V;
    int Rounded;
  } cases[] = {
      {0.0, 0},           {-0.0, 0},          {0.5, 0},           {1.5, 2},
      {2.5, 2},           {-0.5, 0},          {-1.5, -2},         {-2.5, -2},
      {0.49999999999999994, 0},               {1.4999999999999998, 1},
      {2.5000000000000004, 3},                {-3.7, -4},         {1e-300, 0},
      {2147483646.5, 2147483646},             {2147483647.4, INT_MAX},
      {2147483647.5, INT_MAX},                {-2147483648.5, INT_MIN},
      {-2147483648.6, INT_MIN},               {-2147483649.0, INT_MIN},
      {4503599627370495.5, INT_MAX},          {4503599627370497.0, INT_MAX},
      {-4503599627370495.5, INT_MIN},         {1e300, INT_MAX},   {-1e300, INT_MIN},
      {inf, INT_MAX},     {-inf, INT_MIN},    {std::nan(""), INT_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundToEven(c.V), c.Rounded) << std::setprecision(17) << c.V;
  // Every quarter step over a stretch of both signs, against the C library.
  for (int q = -4000; q <= 4000; ++q) {
    // Steps divisible by 3 stay exact quarters, including exact halves such as 1.5 (q = 6). The
    // others are pushed slightly away from zero, so 2.5 (q = 10) becomes just over a half and must
    // round to 3, not to the even 2.
    const double v = q / 4.0 + (q % 3) * 1e-9;
    // In the default rounding mode nearbyint also sends halves to the even neighbour. The
    // assertion stops at the first difference, which avoids thousands of messages from one
    // mistake.
    ASSERT_EQ(RoundToEven(v), static_cast<int>(std::nearbyint(v))) << std::setprecision(17) << v;
  }
}

TEST(ObjectList, SortedAddKeepsReadingOrder) {
  TPlainView a, b, c, d;
  a.SetBounds(50, 10, 1, 1);
  b.SetBounds(20, 10, 1, 1);
  c.SetBounds(90, 5, 1, 1);
  d.SetBounds(20, 10, 1, 1);
  TReportObjectList list;
  // Switched on before the first Add, since the place is chosen as each object goes in. The order
  // is by Top, then by Left: c at 5 comes first, then b and d at 20, then a at 50.
  list.Sorted = true;
  for (TvrView* v : {&a, &b, &c, &d}) list.Add(v);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list[0], &c);
  EXPECT_EQ(list[1], &b);
  EXPECT_EQ(list[2], &d);  // an equal object follows the earlier one
  EXPECT_EQ(list[3], &a);
  // Null is refused with -1, an index past the end reads as null and deleting there changes
  // nothing. Last on an empty list is the exception and raises an error.
  EXPECT_EQ(list.Add(nullptr), -1);
  EXPECT_EQ(list[9], nullptr);
  list.Delete(9);
  EXPECT_EQ(list.Count(), 4);
  TReportObjectList empty;
  EXPECT_THROW(empty.Last(), EListError);
}

TEST(ObjectProperties, ScriptMethodsAndNames) {
  TEngineGuard guard;
  TvrParser parser;
  // Script methods may receive expressions as text, and this parser evaluates them: "1+2" is added
  // to the memo as "3", and the search text 'zz' needs its inner quotes to be a string.
  Engine().GlobalParser = &parser;
  TPlainView v;
  v.CallMethod("MEMO.ADD", Variant("1+2"), Variant(), Variant());
  ASSERT_EQ(v.Memo.Count(), 1);
  EXPECT_EQ(v.Memo[0], "3");
  EXPECT_EQ(v.CallMethod("MEMO.INDEXOF", Variant("'zz'"), Variant(), Variant()).AsInteger(), -1);
  // A property name other than MEMO is ignored, so the line keeps its earlier text.
  v.CallMethod("SETINDEXPROPERTY", Variant("LINES"), Variant(0), Variant("x"));
  EXPECT_EQ(v.Memo[0], "3");
  v.CallMethod("SETINDEXPROPERTY", Variant("MEMO"), Variant(0), Variant("x"));
  EXPECT_EQ(v.Memo[0], "x");
  EXPECT_EQ(v.CallMethod("GETINDEXPROPERTY", Variant("MEMO"), Variant(0), Variant()).AsString(), "x");
  v.CallMethod("HIDE", Variant(), Variant(), Variant());
  EXPECT_FALSE(v.IsVisible());
  // An unknown method answers Null and raises nothing, so a caller cannot tell it from a method
  // without a result.
  EXPECT_TRUE(v.CallMethod("NOSUCH", Variant(), Variant(), Variant()).IsNull());

  // Property names match in any letter case, as the mixed spellings in this test show.
  v.SetPropertyValue("frameWidth", Variant(2.5));
  EXPECT_FLOAT_EQ(v.FrameWidth, 2.5f);
  v.SetPropertyValue("stretched", Variant(false));
  EXPECT_EQ(v.Flags & flStretched, 0);
  v.SetPropertyValue("NoSuchProperty", Variant(1));
  EXPECT_TRUE(v.GetPropertyValue("NoSuchProperty").IsNull());
  v.SetPropertyValue("Memo", Variant("a\r\nb"));
  EXPECT_EQ(v.GetPropertyValue("MEMO.COUNT").AsInteger(), 2);
  // The data field is the first line of the memo, so it follows from the text assigned above and
  // is not set separately.
  EXPECT_EQ(v.GetPropertyValue("DATAFIELD").AsString(), "a");
}

TEST(ObjectProperties, ControlSubReportNeedsAnObjectOfThePage) {
  TEngineGuard guard;
  TTestPage page;
  TPlainView sub;
  sub.Name = "Sub1";
  page.List.Add(&sub);
  // The name given to the property is looked up among the objects of this page.
  Engine().PageLink = &page;
  TPlainView v;
  v.SetPropertyValue("CONTROLSUBREPORT", Variant("Sub1"));
  EXPECT_TRUE(v.HasControlSubReport);
  // A name the page does not know leaves the earlier link in place; the empty name below is the
  // way to remove it.
  v.SetPropertyValue("CONTROLSUBREPORT", Variant("Missing"));
  EXPECT_EQ(v.ControlSubReport, "Sub1");
  v.SetPropertyValue("CONTROLSUBREPORT", Variant(""));
  EXPECT_FALSE(v.HasControlSubReport);
  EXPECT_EQ(v.ControlSubReport, "");
  v.SetPropertyValue("CONTROLSUBREPORT", Variant("Sub1"));
  sub.Name = "Renamed";
  // The link is held by name, so renaming the target goes unnoticed until the property is read.
  // That read looks the name up again, answers empty and also clears HasControlSubReport, which is
  // why the flag is checked after it.
  EXPECT_EQ(v.GetPropertyValue("CONTROLSUBREPORT").AsString(), "");
  EXPECT_FALSE(v.HasControlSubReport);
}

TEST(ObjectProperties, ListsAndUniqueNames) {
  TEngineGuard guard;
  TPlainView v;
  v.EnsurePropertyList();
  ASSERT_NE(v.FindProperty("framestyle"), nullptr);
  EXPECT_EQ(v.FindProperty("FrameStyle")->EnumNames->Count(), 6);
  EXPECT_EQ(v.FindProperty("Name")->PropType, 257);
  EXPECT_EQ(v.FindProperty("ControlSubReport"), nullptr);  // text objects only
  v.RemoveProperty("Tag");
  EXPECT_EQ(v.FindProperty("Tag"), nullptr);

  TvrNonVisualControl nv;
  nv.ListProperties();
  EXPECT_EQ(nv.Width, 28);
  EXPECT_EQ(nv.Height, 28);
  // A non-visual control offers just these two properties, in this order; the frame and text
  // properties of visible objects are absent.
  ASSERT_EQ(nv.PropList.size(), 2u);
  EXPECT_EQ(nv.PropList[0]->Name, "Name");
  EXPECT_EQ(nv.PropList[1]->Name, "Restrictions");

  TTestReport report(nullptr);
  Engine().CurReport = &report;
  TPlainView a, b;
  a.CreateUniqueName();
  report.Views.push_back(&a);
  b.CreateUniqueName();
  EXPECT_EQ(a.Name, "View1");
  EXPECT_EQ(b.Name, "View2");
}

TEST(ObjectCopy, AssignCopiesEveryStoredField) {
  TEngineGuard guard;
  // An older version on purpose: the copy must still carry every field, and the version in force
  // must be the same afterwards.
  Engine().StreamVersion = 30;
  TPlainView a, b;
  Fill(a);
  a.PreparedMode = true;
  a.Selected = true;
  b.Assign(a);
  EXPECT_EQ(Engine().StreamVersion, 30);
  // Assign takes the source out of prepared mode, so callers must not count on that flag
  // afterwards. Here it also means that SaveBytes(a) below writes the template record.
  EXPECT_FALSE(a.PreparedMode);
  EXPECT_TRUE(b.Selected);
  EXPECT_EQ(SaveBytes(b), SaveBytes(a));
}

// ---- drawing -----------------------------------------------------------------

TEST(ObjectFrame, DiagonalWithoutSidesDrawsOnlyInTheDesigner) {
  TEngineGuard guard;
  TPlainView v;
  v.SetBounds(10, 10, 100, 50);
  v.FrameAngStyle = 1;
  TRecordingCanvas c;
  Engine().DocMode = dmPrinting;
  v.Draw(c);
  EXPECT_TRUE(c.Lines.empty());
  Engine().DocMode = dmDesigning;
  v.Draw(c);
  ASSERT_EQ(c.Lines.size(), 9u);  // eight corner marks and the diagonal
  // The diagonal is drawn after the corner marks, so it is the last line recorded. It runs from
  // the top left corner to (10 + 100, 10 + 50).
  EXPECT_EQ(c.Lines.back().A, (TPoint{10, 10}));
  EXPECT_EQ(c.Lines.back().B, (TPoint{110, 60}));
}

TEST(ObjectFrame, DoubleAndDashedFrames) {
  TEngineGuard guard;
  Engine().DocMode = dmPrinting;
  TPlainView v;
  v.SetBounds(10, 10, 100, 50);
  v.FrameTyp = frTop;
  v.FrameStyle = fsDouble;
  v.FrameWidth = 2;
  v.FillColor = clWhite;
  TRecordingCanvas c;
  v.Draw(c);
  // One double side takes three lines: two outer ones the frame width away from the edge (10 - 2
  // and 10 + 2), and one on the edge in the fill colour that keeps the gap between them clear.
  ASSERT_EQ(c.Lines.size(), 3u);
  EXPECT_EQ(c.Lines[0].A.Y, 8);
  EXPECT_EQ(c.Lines[1].A.Y, 10);
  EXPECT_EQ(c.Lines[1].Pen.Color, clWhite);
  EXPECT_EQ(c.Lines[2].A.Y, 12);
  EXPECT_EQ(c.Lines[2].Pen.Width, 2);

  // A fresh canvas, because the first one still holds the lines of the double frame.
  TRecordingCanvas d;
  v.FrameStyle = fsDash;
  v.FrameWidth = 3;
  v.FrameTyp = frLeft;
  v.Draw(d);
  ASSERT_EQ(d.Lines.size(), 3u);  // three strokes of width 1, shifted -1, 0, 1
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(d.Lines[static_cast<size_t>(k)].A.X, 10 + k - 1);
    EXPECT_EQ(d.Lines[static_cast<size_t>(k)].Pen.Width, 1);
    EXPECT_EQ(d.Lines[static_cast<size_t>(k)].Pen.Style, TPenStyle::psDash);
  }
}

// A double frame's outer lines lie the frame's width away from it: for a
// stored width past the int range they lie at the edges of that range.
TEST(ObjectFrame, ADoubleFrameOfAnyStoredWidthKeepsItsLinesInOrder) {
  TEngineGuard guard;
  Engine().DocMode = dmPrinting;
  // The width is held to the int range before it is used, and so are the sums. For 3e9 it becomes
  // INT_MAX, giving 10 - INT_MAX before the edge and a held INT_MAX after it. For -3e9 it becomes
  // INT_MIN, so 10 - INT_MIN is held at INT_MAX and the other line lies at 10 + INT_MIN.
  struct TCase {
    float Width;
    int Before, After;  // the outer lines' places
  } cases[] = {{2, 8, 12}, {3e9f, 10 - INT_MAX, INT_MAX}, {-3e9f, INT_MAX, 10 + INT_MIN}};
  for (const TCase& k : cases) {
    TPlainView v;
    v.SetBounds(10, 10, 100, 50);
    v.FrameTyp = frTop;
    v.FrameStyle = fsDouble;
    v.FrameWidth = k.Width;
    TRecordingCanvas c;
    v.Draw(c);
    ASSERT_EQ(c.Lines.size(), 3u) << k.Width;
    EXPECT_EQ(c.Lines[0].A.Y, k.Before) << k.Width;
    EXPECT_EQ(c.Lines[1].A.Y, 10) << k.Width;
    EXPECT_EQ(c.Lines[2].A.Y, k.After) << k.Width;
  }
}

// A non-visual control draws a raised edge along its last column and row;
// for a place at INT_MIN they lie there, not at the other end of the range.
TEST(ObjectFrame, ANonVisualControlsEdgeFollowsItsPlace) {
  TEngineGuard guard;
  Engine().DocMode = dmPrinting;
  // In the first case the corner is (10 + 28, 20 + 28). In the second, adding a negative size to
  // INT_MIN would wrap to a large positive place, so all the points must stay at INT_MIN.
  struct TCase {
    int Left, Top, Width, Height;
    TPoint First, Corner;  // the edge's start, bottom left, and its bottom right corner
  } cases[] = {
      {10, 20, 28, 28, {10, 48}, {38, 48}},  // the drawn rectangle takes the frame's pixel
      {INT_MIN, INT_MIN, -5, -5, {INT_MIN, INT_MIN}, {INT_MIN, INT_MIN}},
  };
  for (const TCase& k : cases) {
    TvrNonVisualControl nv;
    nv.SetBounds(k.Left, k.Top, k.Width, k.Height);
    TRecordingCanvas c;
    nv.Draw(c);
    ASSERT_EQ(c.Lines.size(), 4u) << k.Left;
    EXPECT_EQ(c.Lines[0].A, k.First) << k.Left;
    EXPECT_EQ(c.Lines[2].B, k.Corner) << k.Left;
    EXPECT_EQ(c.Lines[3].B, k.First) << k.Left;
  }
}

TEST(ObjectFrame, ClipRegionOfADoubleFrame) {
  TPlainView v;
  v.SetBounds(100, 50, 80, 20);
  v.FrameTyp = frAll;
  v.FrameStyle = fsDouble;
  v.FrameWidth = 2;
  EXPECT_EQ(v.GetClipRegion(false).BoundsRect(), (TRect{97, 47, 183, 73}));
  EXPECT_EQ(v.GetClipRegion(true).BoundsRect(), (TRect{87, 37, 193, 83}));
  v.FrameTyp = 0;
  EXPECT_EQ(v.GetClipRegion(false).BoundsRect(), (TRect{100, 50, 181, 71}));
}

TEST(ObjectDrawing, BeginDrawScalesAndEndDrawRestores) {
  TEngineGuard guard;
  Engine().DocMode = dmPrinting;
  TPlainView v;
  v.SetBounds(10, 20, 100, 40);
  v.FrameTyp = frAll;
  v.FrameWidth = 2;
  v.ScaleX = v.ScaleY = 2;
  v.OffsetX = 5;
  v.BeginDraw();
  // The offset is added after scaling and is not scaled itself: 10 * 2 + 5 = 25.
  EXPECT_EQ(v.Left, 25);
  EXPECT_EQ(v.Width, 200);
  EXPECT_FLOAT_EQ(v.FrameWidth, 4.0f);
  EXPECT_EQ(v.GapX, 6);  // Round(2*2) + Round(4/2)
  // The scaled bounds less half the frame of 4: the left is 25 + 2 and the top 40 + 2, while the
  // right is 225 - 2 + 1 and the bottom 120 - 2 + 1.
  EXPECT_EQ(v.DrawRect, (TRect{27, 42, 224, 119}));
  v.EndDraw();
  EXPECT_EQ(v.Left, 10);
  EXPECT_EQ(v.Width, 100);
  EXPECT_FLOAT_EQ(v.FrameWidth, 2.0f);
  EXPECT_EQ(v.GapX, 2);
  // Unscaled, an object at the far edge of the coordinates: its right and
  // bottom ends are held to the int range as the scaled ones are.
  v.ScaleX = v.ScaleY = 1;
  v.OffsetX = 0;
  v.SetBounds(INT_MAX - 50, INT_MIN + 10, 100, 5);
  v.FrameWidth = 3;
  v.BeginDraw();
  // The right end, INT_MAX - 50 + 100, is past the range, so it is held at INT_MAX before being
  // drawn in to INT_MAX - 1. Width still returns as 100 after EndDraw, so it must not be worked
  // out from the shortened rectangle.
  EXPECT_EQ(v.DrawRect, (TRect{INT_MAX - 49, INT_MIN + 11, INT_MAX - 1, INT_MIN + 14}));
  v.EndDraw();
  EXPECT_EQ(v.Left, INT_MAX - 50);
  EXPECT_EQ(v.Width, 100);
}

TEST(ObjectDrawing, BandAlignment) {
  TEngineGuard guard;
  TTestPage page;
  Engine().PageLink = &page;
  Engine().DocMode = dmPrinting;
  TRecordingCanvas c;
  TPlainView centre;
  centre.SetBounds(0, 100, 101, 10);
  centre.BandAlign = baCenter;
  centre.ApplyBandAlign(&c);
  // The page's limits are 40 and 754: 40 + (714 - 101) / 2 is 346.5, which comes out as 346.
  EXPECT_EQ(centre.Left, 346);
  EXPECT_EQ(Engine().CurView, &centre);

  TPlainView left, right, rest;
  left.SetBounds(100, 30, 50, 10);
  left.BandAlign = baLeft;
  right.SetBounds(600, 30, 60, 10);
  right.BandAlign = baRight;
  rest.SetBounds(300, 30, 10, 10);
  rest.BandAlign = baRest;
  // All three share the same Top and must be in the page's list, because the object that takes the
  // rest finds its neighbours there.
  for (TvrView* v : {&left, &right, &rest}) page.List.Add(v);
  left.ApplyBandAlign(&c);
  EXPECT_EQ(left.Left, 40);
  right.ApplyBandAlign(&c);
  EXPECT_EQ(right.Left, 694);
  // Done last, since it measures the gap between the neighbours where they now stand: from 40 + 50
  // = 90 to 694, a width of 604. Before they moved, the gap ran from 150 to 600.
  rest.ApplyBandAlign(&c);
  EXPECT_EQ(rest.Left, 90);
  EXPECT_EQ(rest.Width, 604);

  TPlainView wide;
  wide.BandAlign = baWidth;
  wide.ApplyBandAlign(&c);
  EXPECT_EQ(wide.Left, 40);
  // One less than the distance between the limits: 754 - 40 - 1.
  EXPECT_EQ(wide.Width, 713);
}

}  // namespace
}  // namespace vr

// The barcode object: how it sizes itself to its symbol (zoom, rotation),
// what text it encodes and shows, what it leaves out, its XML attributes and
// its record at the current and at an older version.
#include <gtest/gtest.h>

#include "engine/EngineStart.h"
#include "engine/StreamRecords.h"
#include "engine/XmlReportForm.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrBarCodeView.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

using testing::TRecordingCanvas;

// Counts the painted symbol elements next to the recorded texts.
class TSymbolCanvas : public TRecordingCanvas {
 public:
  int Polygons = 0;
  // Keeps only the number of calls and drops the points; the tests ask whether a symbol was drawn,
  // not where its bars lie.
  void Polygon(const std::vector<TPoint>&) override { ++Polygons; }
};

class BarCodeView : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so this runs before every test body and the
  // settings a test changes, such as the stream version, are preceded by a fresh start.
  void SetUp() override {
    InstallObjectKinds();
    StartEngine();
    Engine().DocMode = dmPrinting;
  }
  // Gives a 50 by 60 object whose only memo line is the text. The memo has to be cleared first,
  // because a new object already holds the sample text and Add would put the wanted text on the
  // second line.
  static std::unique_ptr<TvrBarCodeView> Bar(const AnsiString& text, uint8_t type = bcCode39) {
    auto b = std::make_unique<TvrBarCodeView>();
    b->SetBounds(10, 10, 50, 60);
    b->Memo.Clear();
    b->Memo.Add(text);
    b->BarType = type;
    return b;
  }
  testing::TEngineGuard guard;
};

TEST_F(BarCodeView, Defaults) {
  TvrBarCodeView b;
  EXPECT_TRUE(b.CalcCheckSum);
  EXPECT_TRUE(b.ShowText);
  EXPECT_EQ(b.BarType, bcCode39);
  EXPECT_EQ(b.Zoom, 1.0);
  EXPECT_EQ(b.Rotation, 0.0);
  EXPECT_EQ(b.Memo.Text(), AnsiString(kBarcodeSampleText) + "\r\n");
  EXPECT_EQ(b.BaseName, "Bar");
  EXPECT_EQ(b.GetPlaceholderText(), "[BarCode]");
  b.ListProperties();
  ASSERT_TRUE(b.FindProperty("Barcode"));
  EXPECT_EQ(b.FindProperty("Barcode")->PropType, 320);
  ASSERT_TRUE(b.FindProperty("DataField"));
  EXPECT_EQ(b.FindProperty("DataField")->PropType, 321);
}

TEST_F(BarCodeView, SizeFollowsSymbolZoomAndRotation) {
  auto b = Bar("VESSA");
  TSymbolCanvas c;
  b->Draw(c);
  // Read after Draw and at zoom 1, so it serves as the unit for the zoomed sizes below.
  const int length = b->Barcode().Width();
  // Bar sets a width of 50, so a longer symbol proves that the equality below comes from resizing.
  EXPECT_GT(length, 50);
  EXPECT_EQ(b->Width, length);
  EXPECT_EQ(b->Height, 60);
  EXPECT_GT(c.Polygons, 0);
  b->Zoom = 2;
  b->Draw(c);
  EXPECT_EQ(b->Width, 2 * length);
  EXPECT_EQ(b->Height, 60);
  // Turned a quarter: the width stays, the height becomes the length.
  for (double r : {90.0, 270.0}) {
    // A new object for each angle, since b has already been resized and could not show that the
    // original width of 50 stays.
    auto t = Bar("VESSA");
    t->Rotation = r;
    t->Zoom = 1.5;
    t->Draw(c);
    EXPECT_EQ(t->Width, 50) << r;
    // An odd length gives a half, which goes to the even neighbour: 101 * 1.5 = 151.5 becomes 152,
    // while 103 * 1.5 = 154.5 becomes 154.
    EXPECT_EQ(t->Height, RoundToEven(length * 1.5)) << r;
  }
}

TEST_F(BarCodeView, EncodedAndShownText) {
  struct Case {
    const char* memo;
    uint8_t type;
    bool checksum;
    const char* shown;
  } cases[] = {
      {"1", bcCodeEAN13, true, "0000000000017"},          // padded, with its check digit
      {"[Orders.\"id\"]", bcCode39, false, "12345678"},   // an expression not yet evaluated
      {"ABC", bcCodeEAN13, true, "0000123456784"},        // no number for a numeric symbology
      {"Order-7", bcCode128B, false, "Order-7"},
  };
  // The check digit tops the weighted sum up to a multiple of ten. For 000012345678 the odd places
  // add up to 16 and the even ones to 20, so 16 + 3 * 20 = 76 and the digit is 4.
  for (const auto& k : cases) {
    auto b = Bar(k.memo, k.type);
    b->CalcCheckSum = k.checksum;
    TSymbolCanvas c;
    b->Draw(c);
    ASSERT_EQ(c.Texts.size(), 1u) << k.memo;
    EXPECT_EQ(c.Texts[0].Text, k.shown) << k.memo;
    EXPECT_EQ(c.Texts[0].Font.Name, kBarcodeTextFont);
    EXPECT_EQ(c.Texts[0].Font.Height(), -kBarcodeTextHeight);
  }
  // Without the human-readable line only the bars are drawn.
  auto b = Bar("42");
  b->ShowText = false;
  TSymbolCanvas c;
  b->Draw(c);
  EXPECT_TRUE(c.Texts.empty());
  EXPECT_GT(c.Polygons, 0);
  // A number that is not a digit string raises for a numeric symbology.
  auto d = Bar("1.5", bcCodeEAN13);
  // Unlike "ABC" above, "1.5" does parse as a number, so the sample digits don't replace it and
  // the encoder meets the point.
  EXPECT_THROW(d->Draw(c), Exception);
}

TEST_F(BarCodeView, WhatDrawsNothing) {
  struct Case {
    const char* text;  // the memo's text
    int width;
    const char* why;
  } cases[] = {
      {"\r\n", 50, "one empty line"},
      {"\r\nmore", 50, "an empty first line"},
      {"0", 50, "a value of 0 (what a failed expression prints)"},
      {"12", -1, "a negative width"},
  };
  for (const auto& k : cases) {
    auto b = Bar("");
    // Replaces the whole memo, line breaks included, which Bar's single Add can't express.
    b->Memo.SetText(k.text);
    b->Width = k.width;
    TSymbolCanvas c;
    b->Draw(c);
    EXPECT_EQ(c.Polygons, 0) << k.why;
    EXPECT_TRUE(c.Texts.empty()) << k.why;
  }
  // An empty line keeps the object's size.
  auto b = Bar("");
  TSymbolCanvas c;
  b->Draw(c);
  EXPECT_EQ(b->Width, 50);
}

TEST_F(BarCodeView, XmlAttributesAreEscaped) {
  auto b = Bar("A\"<&>B");
  b->Name = "Bar1";
  b->BarType = bcCode128B;
  b->CalcCheckSum = false;
  b->Rotation = 90;
  b->Zoom = 1.5;
  TMemoryStream s;
  b->SaveToLr3(s);
  const std::string x = s.Bytes();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(x.rfind("<TvrBarCodeView Name=\"Bar1\"", 0), 0u) << x;
  EXPECT_NE(x.find(" Text=\"A&#34;&#60;&#38;&#62;B\" BarType=\"6\" CalcCheckSum=\"0\" Rotation=\"90\" ShowText=\"1\""
                   " Zoom=\"1.5\""),
            std::string::npos)
      << x;
  size_t colours = 0;
  // The leading space keeps longer attribute names that end in Color out of the count.
  for (size_t at = x.find(" Color="); at != std::string::npos; at = x.find(" Color=", at + 1)) ++colours;
  EXPECT_EQ(colours, 1u);
}

TEST_F(BarCodeView, RecordRoundTripAndLayout) {
  Engine().StreamVersion = kCurrentStreamVersion;
  auto b = Bar("[Orders.\"id\"]", bcCodeEAN128C);
  b->Name = "Bar3";
  b->CalcCheckSum = false;
  b->ShowText = false;
  b->Zoom = 2.5;
  b->Rotation = 270;
  TMemoryStream s;
  b->SaveToStream(s);
  TMemoryStream common;
  // The qualified call writes just the inherited part of the same object, which gives the offset
  // where the barcode's own bytes begin.
  b->TvrView::SaveToStream(common);
  ASSERT_EQ(s.Bytes().size(), common.Bytes().size() + kBarcodeRecordSize);
  TMemoryStream expected;
  // The explicit length is needed because the literal starts with a zero byte. These 8 bytes and
  // two 8-byte doubles make a 24-byte tail.
  expected.WriteBytes(std::string("\0\0\0\x16\x01\0\0\0", 8));
  expected.WriteF64(2.5);
  expected.WriteF64(270);
  EXPECT_EQ(s.Bytes().substr(common.Bytes().size()), expected.Bytes());
  s.SetPosition(0);
  TvrBarCodeView back;
  back.LoadFromStream(s);
  // Nothing may be left over, or whatever follows the record in a stream would be read from the
  // wrong place.
  EXPECT_EQ(s.Remaining(), 0);
  EXPECT_EQ(back.Name, "Bar3");
  EXPECT_EQ(back.Memo[0], "[Orders.\"id\"]");
  EXPECT_FALSE(back.CalcCheckSum);
  EXPECT_FALSE(back.ShowText);
  EXPECT_EQ(back.BarType, bcCodeEAN128C);
  EXPECT_EQ(back.Reserved2, 1);
  EXPECT_EQ(back.Zoom, 2.5);
  EXPECT_EQ(back.Rotation, 270);
  // Lacks the last byte of the rotation, the final field, so even the smallest cut has to raise.
  TMemoryStream cut(s.Bytes().substr(0, s.Bytes().size() - 1));
  TvrBarCodeView broken;
  EXPECT_THROW(broken.LoadFromStream(cut), Exception);
}

TEST_F(BarCodeView, OlderRecordReadsWithDefaults) {
  // Version 22, by hand: no name or later common fields, legacy texts.
  Engine().StreamVersion = 22;
  TMemoryStream s;
  testing::WriteOldObjectPlace(s, 5, 6, 70, 40, 0);
  s.WriteBytes(std::string("\0", 1));
  // Thirteen digits and the terminating zero make 14 bytes.
  s.WriteBytes(std::string("4006381333931\0", 14));
  s.WriteBytes(std::string("\x01\x01\0\x0E\x01\0\0\0", 8));
  s.WriteF64(1.0);
  s.WriteF64(0.0);
  s.SetPosition(0);
  TvrBarCodeView b;
  b.LoadFromStream(s);
  EXPECT_EQ(s.Remaining(), 0);
  // The record holds no name, so only the prefix of the one the object has is checked.
  EXPECT_EQ(b.Name.substr(0, 3), "Bar");
  EXPECT_EQ(b.Memo[0], "4006381333931");
  EXPECT_EQ(b.BarType, bcCodeEAN13);
  EXPECT_TRUE(b.PrintVisible);
  EXPECT_EQ(b.DataRowIndex, -1);
  TSymbolCanvas c;
  b.Draw(c);
  ASSERT_EQ(c.Texts.size(), 1u);
  // The memo already ends in its check digit: 20 + 3 * 23 = 89 gives 1, and the text stays at
  // thirteen digits instead of gaining another.
  EXPECT_EQ(c.Texts[0].Text, "4006381333931");
}

}  // namespace
}  // namespace vr

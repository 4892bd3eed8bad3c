// Element patterns, check digits, text rewriting and errors of TvrBarcode.
//
// Expected patterns are written out by hand from the symbology tables; the
// reader test (TvrBarcodeScanTest) checks the tables as a whole.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "objects/TvrBarcode.h"
#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Exceptions.h"

using namespace vr;
using barcode::WidthsToElements;

namespace {

AnsiString Pattern(TvrBarcodeType typ, const AnsiString& text, bool checksum = false) {
  TvrBarcode b;
  b.SetTyp(typ);
  b.SetText(text);
  b.SetChecksum(checksum);
  return b.BuildPattern();
}

// Expects the given message from BuildPattern.
template <class E = Exception>
void ExpectError(TvrBarcode& b, const std::string& message) {
  try {
    b.BuildPattern();
    ADD_FAILURE() << "no error, expected " << message;
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

}  // namespace

TEST(BarcodeHelpers, FitToLengthAndCheckDigits) {
  EXPECT_EQ(barcode::FitToLength("123", 5), "00123");
  EXPECT_EQ(barcode::FitToLength("1234567", 5), "12345");
  EXPECT_EQ(barcode::FitToLength("", 2), "00");
  EXPECT_EQ(barcode::AppendModulo10Check("400638133393"), "4006381333931");
  EXPECT_EQ(barcode::AppendModulo10Check("1234567"), "12345670");
  EXPECT_EQ(barcode::AppendModulo10Check(""), "0");
  EXPECT_THROW(barcode::AppendModulo10Check("12a"), EConvertError);
  // Add-on check: drops the last character first (here the '0' placeholder).
  EXPECT_EQ(barcode::AppendSupplementCheck("524950"), "524951");
  EXPECT_EQ(barcode::WidthsToElements("211214"), "605153");
}

TEST(BarcodeHelpers, MsiCheckDigit) {
  // 1234: E = 1 + 3, O = 24, DigitSum(48) = 12, sum 16.
  EXPECT_EQ(barcode::MsiCheckDigit("1234"), 4);
  EXPECT_EQ(barcode::MsiCheckDigit(""), 0);
  // Twelve even-position nines: O = 999999999999 needs more than 32 bits;
  // 2 x O = 1999999999998 has digit sum 108; E = 11 + 2; sum 121.
  AnsiString longText;
  for (int i = 0; i < 11; ++i) longText += "19";
  longText += "29";
  EXPECT_EQ(barcode::MsiCheckDigit(longText), 9);
  // A carry out of the top digit counts too: O = 5, 2 x O = 10.
  EXPECT_EQ(barcode::MsiCheckDigit("05"), 9);
}

TEST(BarcodeHelpers, FullAsciiPairs) {
  struct Case {
    std::string in, code39;
  } cases[] = {
      {std::string(1, '\0'), "%U"}, {"\x01", "$A"}, {"\x1a", "$Z"}, {"\x1b", "%A"}, {"\x1f", "%E"},
      {" 09AZ", " 09AZ"},           {"!", "/A"},    {"-", "/M"},    {".", "/N"},    {"/", "/O"},
      {":", "/Z"},                  {";", "%F"},    {"?", "%J"},    {"@", "%V"},    {"[", "%K"},
      {"_", "%O"},                  {"`", "%W"},    {"a", "+A"},    {"z", "+Z"},    {"{", "%P"},
      {"\x7f", "%T"},               {"a\x80\xb0z", "+A+Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(barcode::Code39ExtendedText(c.in), c.code39) << c.in;
    AnsiString code93 = c.code39;
    for (char& ch : code93) {
      if (ch == '$') ch = '[';
      else if (ch == '%') ch = ']';
      else if (ch == '/') ch = '{';
      else if (ch == '+') ch = '}';
    }
    EXPECT_EQ(barcode::Code93ExtendedText(c.in), code93) << c.in;
  }
}

TEST(BarcodePattern, TwoOfFive) {
  // Interleaved: pairs (1,2) and (3,4); the odd fifth digit is dropped.
  EXPECT_EQ(Pattern(bcCode_2_5_interleaved, "12345"), "5050" "6051505061" "6060515051" "605");
  EXPECT_EQ(Pattern(bcCode_2_5_interleaved, ""), "5050605");
  EXPECT_EQ(Pattern(bcCode_2_5_industrial, "1"), "606050" "6050505060" "605060");
  // Matrix: bar, space, bar, space, bar, then a narrow space; 1 = W N N N W.
  EXPECT_EQ(Pattern(bcCode_2_5_matrix, "1"), "705050" "60506" "0" "70505");
}

TEST(BarcodePattern, Code39) {
  const AnsiString star = "515060605", a = "605051506";
  EXPECT_EQ(Pattern(bcCode39, "A"), star + "0" + a + "0" + star);
  EXPECT_EQ(Pattern(bcCode39, ""), star + "0" + star);
  // A comma is not in the table and is skipped; so is a lower-case letter.
  EXPECT_EQ(Pattern(bcCode39, "A,B"), Pattern(bcCode39, "AB"));
  EXPECT_EQ(Pattern(bcCode39, "AbB"), Pattern(bcCode39, "AB"));
  // With Checksum the single letter A (check value 10) is appended again.
  EXPECT_EQ(Pattern(bcCode39, "A", true), Pattern(bcCode39, "AA"));
  // Sum 0 selects '0', the first entry with that value (not '*').
  EXPECT_EQ(Pattern(bcCode39, "0", true), Pattern(bcCode39, "00"));
  // 'Z' + '.' = 35 + 37 = 72, mod 43 = 29: 'T'.
  EXPECT_EQ(Pattern(bcCode39, "Z.", true), Pattern(bcCode39, "Z.T"));
}

TEST(BarcodePattern, Code39ExtendedRestoresText) {
  TvrBarcode b;
  b.SetTyp(bcCode39Extended);
  b.SetText("a-");
  int changes = 0;
  b.OnChange = [&](TObject*) { ++changes; };
  EXPECT_EQ(b.BuildPattern(), Pattern(bcCode39, "+A/M"));
  EXPECT_EQ(b.Text(), "a-");
  EXPECT_EQ(changes, 0);
}

TEST(BarcodePattern, Code128) {
  const AnsiString stop = "2331112";
  // Hello in set B: values 40 69 76 76 79; check (104 + 40 + 138 + 228 + 304 + 395) mod 103 = 76.
  EXPECT_EQ(Pattern(bcCode128B, "Hello"),
            WidthsToElements("211214" "231113" "112214" "221114" "221114" "134111" "221114" + stop));
  // 123 in set C: pairs 01 and 23; check (105 + 1 + 46) mod 103 = 49.
  EXPECT_EQ(Pattern(bcCode128C, "123"), WidthsToElements("211232" "222122" "312131" "211331" + stop));
  // Set A has no lower case: a letter outside the set is a space (value 0);
  // check (103 + 33 + 0 x 2) mod 103 = 33.
  EXPECT_EQ(Pattern(bcCode128A, "Aa"), WidthsToElements("211412" "111323" "212222" "111323" + stop));
  // Empty texts keep start, check (of the start alone) and stop.
  EXPECT_EQ(Pattern(bcCode128B, ""), WidthsToElements("211214" "222122" + stop));
  // EAN-128: FNC1 after the start: (103 + 102) mod 103 = 102.
  EXPECT_EQ(Pattern(bcCodeEAN128A, ""), WidthsToElements("211412" "411131" "411131" + stop));
  // EAN-128C with Checksum encodes 123 + its check digit 6 as pairs 12 36:
  // check (105 + 102 + 12 x 2 + 36 x 3) mod 103 = 30.
  TvrBarcode b;
  b.SetTyp(bcCodeEAN128C);
  b.SetText("123");
  b.SetChecksum(true);
  EXPECT_EQ(b.BuildPattern(),
            WidthsToElements("211232" "411131" "112232" "112313" "212123" + stop));
  EXPECT_EQ(b.Text(), "123");
  // The check digit of a text with letters cannot be computed.
  b.SetTyp(bcCodeEAN128B);
  b.SetText("A1");
  EXPECT_THROW(b.BuildPattern(), EConvertError);
}

TEST(BarcodePattern, Code93CheckWeights) {
  const AnsiString start = "111141", stop = "1111411";
  const AnsiString zero = "131112", one = "111213";
  struct Case {
    int zeros;      // "1" followed by this many zeros
    const char* c;  // widths of the expected C and K characters
    const char* k;
  } cases[] = {
      {0, "111213", "111411"},   // C = 1, K = 2 + 1 = 3 ('1', '3')
      {14, "231111", "112113"},  // 15th from the right: C = 15, K = 1 + 15 = 16 ('F', 'G')
      {19, "132111", "212112"},  // 20th: C = 20, K = 6 + 20 = 26 ('K', 'Q')
      {20, "111213", "131211"},  // 21st: C restarts, 1; K = 7 + 1 = 8 ('1', '8')
  };
  for (const auto& c : cases) {
    AnsiString widths = start + one;
    for (int i = 0; i < c.zeros; ++i) widths += zero;
    widths += AnsiString(c.c) + c.k + stop;
    EXPECT_EQ(Pattern(bcCode93, "1" + AnsiString(static_cast<size_t>(c.zeros), '0')), WidthsToElements(widths))
        << c.zeros;
  }
  // No data: both checks are 0.
  EXPECT_EQ(Pattern(bcCode93, ""), WidthsToElements(start + zero + zero + stop));
  // The shift characters are part of the table.
  EXPECT_EQ(Pattern(bcCode93Extended, "a"), Pattern(bcCode93, "}A"));

  TvrBarcode b;
  b.SetTyp(bcCode93);
  b.SetText("AB*c");
  ExpectError(b, "TvrBarcode:Code93 bad Data <AB*c>");
}

TEST(BarcodePattern, MsiPostNetCodabar) {
  // 1234 then its check digit 4; bit 1 = "60", bit 0 = "51".
  EXPECT_EQ(Pattern(bcCodeMSI, "1234"),
            "60" "51515160" "51516051" "51516060" "51605151" "51605151" "515");
  // PostNet 1 = short short short tall tall; no check digit.
  EXPECT_EQ(Pattern(bcCodePostNet, "1"), "51" "A1A1A15151" "5");
  // Codabar: start A and stop B always; an unknown character is skipped.
  const AnsiString a = "5061515", b = "5151506", one = "5050615";
  EXPECT_EQ(Pattern(bcCodeCodabar, ""), a + "0" + b);
  EXPECT_EQ(Pattern(bcCodeCodabar, "1"), a + "0" + one + "0" + b);
  EXPECT_EQ(Pattern(bcCodeCodabar, "1x"), Pattern(bcCodeCodabar, "1"));
}

TEST(BarcodePattern, EanUpc) {
  // EAN-8 1234567 + check 0: L of 1..4, R of 5..8.
  EXPECT_EQ(Pattern(bcCodeEAN8, "1234567", true),
            "505" "1615" "1516" "0805" "0526" "05050" "5170" "5053" "5251" "7150" "505");
  // Two-digit add-on 34: 34 mod 4 = 2, parity G L.
  EXPECT_EQ(Pattern(bcCodeUPC_Supp2, "34"), "506" "0535" "05" "0526");
  // Five-digit add-on 52495, check 1: parity G L G L L.
  EXPECT_EQ(Pattern(bcCodeUPC_Supp5, "52495"),
            "506" "0715" "05" "1516" "05" "1705" "05" "2506" "05" "0625");
  // UPC-E 123456 + check (stands for 01234500006, check 5: parity G L L G G L).
  EXPECT_EQ(Pattern(bcCodeUPC_E0, "1234565"),
            "505" "0616" "1516" "0805" "1705" "0715" "0508" "050505");
  // Number system 1 (11234500006, check 2) takes the complementary row of 2:
  // L L G G L G.
  EXPECT_EQ(Pattern(bcCodeUPC_E1, "1234560"),
            "505" "1615" "1516" "0535" "1705" "0625" "3505" "050505");
}

TEST(BarcodeText, Rewrites) {
  struct Case {
    TvrBarcodeType typ;
    const char* text;
    bool checksum;
    const char* after;
  } cases[] = {
      {bcCodeEAN13, "400638133393", true, "4006381333931"},
      {bcCodeEAN13, "4006381333939", true, "4006381333931"},  // a stored check digit is recomputed
      {bcCodeEAN13, "123", false, "0000000000123"},
      {bcCodeEAN8, "123", true, "123"},                      // EAN-8 leaves Text alone
      {bcCodeUPC_A, "12345", true, "000000012348"},          // seven zeros, 1234, check 8
      {bcCodeUPC_A, "12345", false, "000000012345"},
      {bcCodeUPC_E0, "1234560", true, "1234565"},            // check of 01234500006
      {bcCodeUPC_E0, "123456", false, "0123456"},            // six digits are padded in front
      {bcCodeUPC_E1, "1234569", true, "1234562"},            // check of 11234500006
      {bcCodeUPC_E0, "0000003", true, "0000000"},            // stands for 00000000000
      {bcCodeUPC_Supp5, "52495", true, "524951"},
      {bcCodeUPC_Supp5, "7", false, "00007"},
      {bcCodeUPC_Supp2, "34", true, "349"},                  // 3 x 9 + 4 x 3 = 39
      {bcCode_2_5_interleaved, " 1234\t", false, "1234"},    // numeric texts are trimmed
      {bcCodeMSI, "12 ", false, "12"},
  };
  for (const auto& c : cases) {
    TvrBarcode b;
    b.SetTyp(c.typ);
    b.SetText(c.text);
    b.SetChecksum(c.checksum);
    const AnsiString first = b.BuildPattern();
    EXPECT_EQ(b.Text(), c.after) << BarcodeTypeTable[c.typ].Name << " " << c.text;
    // A second encoding of the rewritten text gives the same symbol and text.
    EXPECT_EQ(b.BuildPattern(), first) << BarcodeTypeTable[c.typ].Name << " " << c.text;
    EXPECT_EQ(b.Text(), c.after);
  }
}

TEST(BarcodeText, WithoutCheckMethod) {
  // EAN-8 and EAN-13 cannot make up the missing digit.
  TvrBarcode b;
  b.SetChecksum(true);
  b.SetCheckSumMethod(csmNone);
  b.SetTyp(bcCodeEAN13);
  b.SetText("400638133393");
  ExpectError(b, "Invalid Text len (EAN13)");
  b.SetTyp(bcCodeEAN8);
  b.SetText("1234567");
  ExpectError(b, "Invalid Text len (EAN8)");
  // UPC-A keeps its own twelfth digit; UPC-E takes its seventh digit as the
  // check digit that selects the parity.
  b.SetTyp(bcCodeUPC_A);
  b.SetText("036000291452");
  b.BuildPattern();
  EXPECT_EQ(b.Text(), "036000291452");
  b.SetTyp(bcCodeUPC_E0);
  b.SetText("1234565");
  EXPECT_EQ(b.BuildPattern(), Pattern(bcCodeUPC_E0, "1234560"));
  EXPECT_EQ(b.Text(), "1234565");
}

TEST(BarcodeErrors, Table) {
  TvrBarcode b;
  b.SetTyp(bcCodeEAN13);
  b.SetText(" 12a4 ");
  ExpectError(b, "Barcode must be numeric");
  EXPECT_EQ(b.Text(), "12a4");  // already trimmed when the error came
  b.SetText("123");
  b.SetTyp(static_cast<TvrBarcodeType>(23));
  ExpectError(b, "TvrBarcode: wrong BarcodeType");
  EXPECT_THROW(b.Width(), Exception);
  // Every numeric symbology refuses letters; none of the others does.
  for (int t = 0; t < kBarcodeTypeCount; ++t) {
    TvrBarcode n;
    n.SetTyp(static_cast<TvrBarcodeType>(t));
    n.SetText("12X");
    if (BarcodeTypeTable[static_cast<size_t>(t)].Numeric)
      ExpectError(n, "Barcode must be numeric");
    else
      EXPECT_NO_THROW(n.BuildPattern()) << BarcodeTypeTable[static_cast<size_t>(t)].Name;
  }
}

TEST(BarcodeProperties, DefaultsAndSetters) {
  TvrBarcode b;
  EXPECT_EQ(b.Height(), 0);
  EXPECT_EQ(b.Modul(), 1);
  EXPECT_EQ(b.Ratio(), 2.0);
  EXPECT_EQ(b.Typ(), bcCodeEAN13);
  EXPECT_FALSE(b.Checksum());
  EXPECT_EQ(b.CheckSumMethod(), csmModulo10);
  EXPECT_EQ(b.Color(), 0x00FFFFFF);
  EXPECT_EQ(b.ColorBar(), 0);

  int changes = 0;
  TObject* sender = nullptr;
  b.OnChange = [&](TObject* s) {
    sender = s;
    ++changes;
  };
  b.SetHeight(10);
  b.SetHeight(10);  // unchanged: no notification
  b.SetText("1");
  b.SetTop(1);
  b.SetLeft(1);
  b.SetRatio(2.5);
  b.SetTyp(bcCode39);
  b.SetChecksum(true);
  b.SetAngle(90);
  EXPECT_EQ(changes, 8);
  EXPECT_EQ(sender, &b);
  b.SetColor(1);
  b.SetColorBar(2);
  b.SetCheckSumMethod(csmNone);
  EXPECT_EQ(changes, 8);
  // Modul: 1..49 only, and an accepted value notifies even when unchanged.
  b.SetModul(50);
  b.SetModul(0);
  EXPECT_EQ(b.Modul(), 1);
  EXPECT_EQ(changes, 8);
  b.SetModul(1);
  b.SetModul(49);
  EXPECT_EQ(b.Modul(), 49);
  EXPECT_EQ(changes, 10);

  TvrBarcode copy;
  copy.Assign(&b);
  EXPECT_EQ(copy.Height(), 10);
  EXPECT_EQ(copy.Text(), "1");
  EXPECT_EQ(copy.Top(), 1);
  EXPECT_EQ(copy.Left(), 1);
  EXPECT_EQ(copy.Modul(), 49);
  EXPECT_EQ(copy.Ratio(), 2.5);
  EXPECT_EQ(copy.Typ(), bcCode39);
  EXPECT_TRUE(copy.Checksum());
  EXPECT_EQ(copy.CheckSumMethod(), csmNone);
  EXPECT_EQ(copy.Angle(), 90);
  EXPECT_EQ(copy.Color(), 1);
  EXPECT_EQ(copy.ColorBar(), 2);
  copy.SetHeight(11);
  EXPECT_EQ(changes, 11);  // the change event came along
  EXPECT_EQ(sender, &copy);
  TComponent other;
  EXPECT_THROW(copy.Assign(&other), EConvertError);
  EXPECT_THROW(copy.Assign(nullptr), EConvertError);
}

TEST(BarcodeProperties, RatioClampAndWidthClasses) {
  struct Case {
    TvrBarcodeType typ;
    int modul;
    double ratio, clamped;
    std::array<int, 4> widths;
  } cases[] = {
      {bcCode_2_5_matrix, 1, 2.0, 2.25, {1, 2, 3, 4}},  // raised, and 2.25 still rounds to 2
      {bcCode_2_5_matrix, 4, 3.5, 3.0, {4, 12, 18, 24}},
      {bcCode39, 1, 1.0, 2.0, {1, 2, 3, 4}},
      {bcCodeEAN13, 2, 2.5, 2.5, {2, 5, 7, 10}},
      {bcCodeUPC_Supp5, 1, 9.0, 3.0, {1, 3, 4, 6}},
      {bcCode128B, 1, 3.0, 3.0, {1, 3, 4, 6}},           // not clamped
      {bcCodeMSI, 1, 1.0, 1.0, {1, 1, 1, 2}},
      {bcCodeEAN128A, 3, 2.5, 2.5, {3, 8, 12, 16}},      // 7.5 rounds to even
      {bcCode128A, 49, 3.0, 3.0, {49, 147, 220, 294}},   // beyond a byte
  };
  for (const auto& c : cases) {
    TvrBarcode b;
    b.SetTyp(c.typ);
    b.SetModul(c.modul);
    b.SetRatio(c.ratio);
    // Count the notifications that came with a new Ratio (padding the
    // empty text notifies too).
    int changes = 0;
    double seen = c.ratio;
    b.OnChange = [&](TObject*) {
      if (b.Ratio() != seen) ++changes;
      seen = b.Ratio();
    };
    b.BuildPattern();
    EXPECT_EQ(b.Ratio(), c.clamped) << BarcodeTypeTable[c.typ].Name;
    EXPECT_EQ(changes, c.ratio == c.clamped ? 0 : 1) << BarcodeTypeTable[c.typ].Name;
    EXPECT_EQ(b.ModuleWidths(), c.widths) << BarcodeTypeTable[c.typ].Name;
  }
}

TEST(BarcodeProperties, Width) {
  TvrBarcode b;
  b.SetText("400638133393");
  b.SetChecksum(true);
  EXPECT_EQ(b.Width(), 95);  // EAN-13: 95 modules
  b.SetWidth(200);           // 1 x 200 div 95
  EXPECT_EQ(b.Modul(), 2);
  EXPECT_EQ(b.Width(), 190);
  b.SetWidth(95 * 2 * 60);   // would be 120: refused
  EXPECT_EQ(b.Modul(), 2);
  b.SetWidth(10);            // would be 0: refused
  EXPECT_EQ(b.Modul(), 2);
  // Code 128 at Ratio 3: module widths 1, 3, 4, 6.
  TvrBarcode c;
  c.SetTyp(bcCode128B);
  c.SetRatio(3.0);
  c.SetText("");
  // Start 211214, check 222122, stop 2331112: 7 ones, 9 twos, 2 threes, 1 four.
  EXPECT_EQ(c.Width(), 7 * 1 + 9 * 3 + 2 * 4 + 1 * 6);
}

TEST(BarcodeDrawing, ElementsUnrotated) {
  TvrBarcode b;
  b.SetTyp(bcCodePostNet);
  b.SetText("");
  b.SetHeight(10);
  b.SetLeft(100);
  b.SetTop(50);
  b.SetModul(2);
  b.SetColor(7);
  b.SetColorBar(9);
  // "51" then "5": bar 2, space 4, bar 2.
  auto e = b.Elements();
  ASSERT_EQ(e.size(), 3u);
  using P = TPoint;
  EXPECT_EQ(e[0].Corners, (std::array<P, 4>{P{100, 50}, P{100, 60}, P{101, 60}, P{101, 50}}));
  EXPECT_TRUE(e[0].IsBar);
  EXPECT_EQ(e[0].Color, 9);
  EXPECT_EQ(e[1].Corners, (std::array<P, 4>{P{102, 50}, P{102, 60}, P{105, 60}, P{105, 50}}));
  EXPECT_FALSE(e[1].IsBar);
  EXPECT_EQ(e[1].Color, 7);
  // Short bars are two fifths high and hang from the origin line.
  b.SetText("1");
  e = b.Elements();
  EXPECT_EQ(e[2].Corners[1], (P{106, 54}));
  EXPECT_EQ(e[8].Corners[1], (P{124, 60}));
  // A negative height draws upwards.
  b.SetHeight(-10);
  e = b.Elements();
  EXPECT_EQ(e[0].Corners[1], (P{100, 40}));
}

TEST(BarcodeDrawing, RotatedSymbolLiesRightOfAndBelowTheOrigin) {
  TvrBarcode b;
  b.SetTyp(bcCode128B);
  b.SetText("AB");
  b.SetHeight(30);
  b.SetLeft(10);
  b.SetTop(20);
  const int w = b.Width();
  for (double angle : {0.0, 30.0, 90.0, 135.0, 180.0, 200.0, 270.0, 300.0, -90.0, 450.0}) {
    b.SetAngle(angle);
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (const auto& e : b.Elements())
      for (const auto& p : e.Corners) {
        minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
      }
    EXPECT_NEAR(minX, 10, 1) << angle;
    EXPECT_NEAR(minY, 20, 1) << angle;
    const double a = angle / 180 * 3.141592653589793;
    const double boxW = std::abs(w * std::cos(a)) + std::abs(30 * std::sin(a));
    const double boxH = std::abs(w * std::sin(a)) + std::abs(30 * std::cos(a));
    EXPECT_NEAR(maxX - minX, boxW, 2) << angle;
    EXPECT_NEAR(maxY - minY, boxH, 2) << angle;
  }
  // 90 degrees counter-clockwise: the symbol reads from bottom to top.
  b.SetAngle(90);
  const auto e = b.Elements();
  EXPECT_GT(e.front().Corners[0].Y, e.back().Corners[0].Y);
}

// A stored angle that is no number draws the symbol unturned; a symbol placed
// at the edge of the int range keeps its corners at that edge.
TEST(BarcodeDrawing, AnyStoredAngleOrPlaceGivesCornersInsideTheIntRange) {
  TvrBarcode b;
  b.SetTyp(bcCode39);
  b.SetText("A");
  b.SetHeight(20);
  b.SetLeft(10);
  b.SetTop(20);
  const auto unturned = b.Elements();
  for (double angle : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    b.SetAngle(angle);
    const auto e = b.Elements();
    ASSERT_EQ(e.size(), unturned.size()) << angle;
    for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i].Corners, unturned[i].Corners) << angle << " " << i;
  }
  using P = TPoint;
  const int w = b.Width();
  struct TCase {
    double Angle;
    int Left, Top, Height;
    P First, Last;  // the first element's first corner, the last element's third
  } cases[] = {
      {0, INT_MAX, 0, 20, P{INT_MAX, 0}, P{INT_MAX, 20}},
      {0, INT_MAX - 3, INT_MIN + 5, -20, P{INT_MAX - 3, INT_MIN + 5}, P{INT_MAX, INT_MIN}},
      // Turned up: the origin, the symbol's length below Top, is held at
      // INT_MAX, and the symbol runs up from there.
      {90, 0, INT_MAX, INT_MAX, P{0, INT_MAX}, P{INT_MAX, INT_MAX - (w - 1)}},
  };
  for (const TCase& c : cases) {
    b.SetAngle(c.Angle);
    b.SetLeft(c.Left);
    b.SetTop(c.Top);
    b.SetHeight(c.Height);
    const auto e = b.Elements();
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.front().Corners[0], c.First) << c.Angle << " " << c.Left << " " << c.Top;
    EXPECT_EQ(e.back().Corners[2], c.Last) << c.Angle << " " << c.Left << " " << c.Top;
  }
}

namespace {
// Records the polygons drawn and the tools they were drawn with.
class RecordingCanvas : public TCanvas {
 public:
  struct Call {
    std::vector<TPoint> Points;
    TPen Pen;
    TBrush Brush;
  };
  std::vector<Call> Calls;
  void Polygon(const std::vector<TPoint>& points) override { Calls.push_back({points, Pen, Brush}); }
  void ExtTextOut(int, int, unsigned, const TRect*, const AnsiString&, const std::vector<int>*) override {}
  void Polyline(const std::vector<TPoint>&) override {}
  void Rectangle(const TRect&) override {}
  void RoundRect(const TRect&, int, int) override {}
  void Ellipse(const TRect&) override {}
  void FillRect(const TRect&) override {}
  void InvertRect(const TRect&) override {}
  void DrawBitmap(const TRect&, const TBitmap&) override {}
  void SetClipRegion(const TRegion*) override {}
  void SetTransform(const TTransform&) override {}
  TTransform Transform() const override { return {}; }
};
}  // namespace

TEST(BarcodeDrawing, DrawSymbolPaintsEveryElementAndRestoresTheTools) {
  TvrBarcode b;
  b.SetTyp(bcCode39);
  b.SetText("A");
  b.SetHeight(20);
  b.SetAngle(30);
  b.SetColorBar(clNavy);
  RecordingCanvas canvas;
  canvas.Font.Name = "Courier New";
  canvas.Pen = TPen{clRed, 3, TPenStyle::psDot, TPenMode::pmCopy};
  canvas.Brush.Color = clLime;
  canvas.Brush.Style = TBrushStyle::bsClear;
  const TFont font = canvas.Font;
  const TPen pen = canvas.Pen;
  const TBrush brush = canvas.Brush;
  b.DrawSymbol(canvas);
  const auto elements = b.Elements();
  ASSERT_EQ(canvas.Calls.size(), elements.size());
  for (size_t i = 0; i < elements.size(); ++i) {
    const auto& call = canvas.Calls[i];
    EXPECT_EQ(call.Points, std::vector<TPoint>(elements[i].Corners.begin(), elements[i].Corners.end()));
    EXPECT_EQ(call.Pen.Width, 1);
    EXPECT_EQ(call.Pen.Style, TPenStyle::psSolid);
    EXPECT_EQ(call.Brush.Style, TBrushStyle::bsSolid);
    EXPECT_EQ(call.Pen.Color, elements[i].IsBar ? clNavy : clWhite);
    EXPECT_EQ(call.Brush.Color, call.Pen.Color);
  }
  EXPECT_TRUE(canvas.Font == font);
  EXPECT_EQ(canvas.Pen, pen);
  EXPECT_EQ(canvas.Brush, brush);

  // A text the symbology refuses draws nothing and leaves the tools alone.
  canvas.Calls.clear();
  b.SetTyp(bcCodeEAN13);
  b.SetText("x");
  EXPECT_THROW(b.DrawSymbol(canvas), Exception);
  EXPECT_TRUE(canvas.Calls.empty());
  EXPECT_EQ(canvas.Pen, pen);
}

// Symbols painted on the Qt canvas into PNG files decode with a real barcode reader (zbarimg
// of zbar-tools) to the encoded text, for every symbology it reads. The PNGs
// stay in <build>/objects/barcode-scans for a look.
#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <cstdio>
#include <filesystem>

#include "objects/TvrBarcode.h"
#include "platform/graphics/qt/QtCanvas.h"
#include "platform/rtl/tests/ShellRun.h"

using namespace vr;

namespace {

// Paints the symbol through the Qt canvas, with a quiet zone around it,
// into a PNG and returns its path.
std::string Render(TvrBarcode& b, const std::string& name) {
  const int margin = 40;
  b.SetLeft(margin);
  b.SetTop(margin);
  int right = 0, bottom = 0;
  for (const auto& e : b.Elements())
    for (const auto& p : e.Corners) right = std::max(right, p.X), bottom = std::max(bottom, p.Y);
  QImage image(right + margin, bottom + margin, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    TQtCanvas canvas(&painter);
    b.DrawSymbol(canvas);
  }
  const std::filesystem::path dir = std::filesystem::path(VESSA_BINARY_DIR) / "objects" / "barcode-scans";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / (name + ".png")).string();
  EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
  return path;
}

// What zbarimg reads from the file (one line per symbol found).
std::string Scan(const std::string& path) {
#ifdef ZBARIMG_PROGRAM
  std::string out = vr::testing::ShellOutput("'" ZBARIMG_PROGRAM "' --raw -q '" + path + "' 2>/dev/null").Out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
#else
  (void)path;
  return {};
#endif
}

class BarcodeScan : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char arg0[] = "vessa_objects_tests";
    static char* argv[] = {arg0, nullptr};
    if (!QGuiApplication::instance()) app_ = new QGuiApplication(argc, argv);
  }
  void SetUp() override {
#ifndef ZBARIMG_PROGRAM
    GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
#endif
  }
  static QGuiApplication* app_;
};
QGuiApplication* BarcodeScan::app_ = nullptr;

struct ScanCase {
  TvrBarcodeType typ;
  const char* text;
  bool checksum;
  const char* expected;  // what the reader gives
  double ratio = 2.0;
};

}  // namespace

TEST_F(BarcodeScan, EverySymbologyTheReaderKnows) {
  // The full printable range of Code 128 set B checks its whole table.
  std::string setB;
  for (char c = ' '; c <= '~'; ++c) setB += c;
  const ScanCase cases[] = {
      {bcCodeEAN8, "1234567", true, "12345670"},
      {bcCodeEAN8, "96385074", false, "96385074"},
      {bcCodeEAN13, "400638133393", true, "4006381333931"},
      {bcCodeEAN13, "978020137962", true, "9780201379624"},
      {bcCodeUPC_A, "036000291450", true, "0036000291452"},
      // The reader gives UPC numbers in their 13-digit form; UPC-E expanded.
      {bcCodeUPC_E0, "1234560", true, "0012345000065"},
      {bcCodeUPC_E0, "4210003", true, "0042000001007"},
      {bcCodeUPC_E0, "0123440", true, "0001230000044"},
      {bcCodeUPC_E0, "9876530", true, "0098700000659"},
      {bcCode39, "CODE 39-$/+%.", false, "CODE 39-$/+%."},
      {bcCode39, "0123456789", false, "0123456789", 3.0},
      {bcCode39, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", false, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 2.5},
      {bcCode39, "Z.", true, "Z.T"},
      {bcCode39Extended, "Ab-", false, "A+B/M"},
      {bcCode93, "CODE 93-$/+%.", false, "CODE 93-$/+%."},
      {bcCode93, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", false, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {bcCode93Extended, "Code 93 {x}!", false, "Code 93 {x}!"},
      {bcCode128A, "HELLO_123 !/", false, "HELLO_123 !/"},
      {bcCode128B, "Hello", false, "Hello"},
      {bcCode128B, setB.c_str(), false, setB.c_str()},
      {bcCode128C, "0123456789", false, "0123456789"},
      {bcCode128C, "123", false, "0123"},
      // EAN-128: the reader takes the leading FNC1 and gives the data.
      {bcCodeEAN128C, "0101234567890128", false, "0101234567890128"},
      {bcCodeEAN128C, "123", true, "1236"},
      {bcCodeEAN128B, "10abc", false, "10abc"},
      {bcCodeEAN128A, "10ABC", false, "10ABC"},
      {bcCodeCodabar, "40156", false, "A40156B"},
      {bcCodeCodabar, "0123456789-$:/.+", false, "A0123456789-$:/.+B", 3.0},
      {bcCode_2_5_interleaved, "12345670", false, "12345670"},
      {bcCode_2_5_interleaved, "98765432109", false, "9876543210", 3.0},
  };
  int i = 0;
  for (const auto& c : cases) {
    TvrBarcode b;
    b.SetTyp(c.typ);
    b.SetText(c.text);
    b.SetChecksum(c.checksum);
    b.SetModul(2);
    b.SetRatio(c.ratio);
    b.SetHeight(80);
    const std::string name = std::to_string(i++) + "-" + BarcodeTypeTable[c.typ].Name;
    EXPECT_EQ(Scan(Render(b, name)), c.expected) << name << " " << c.text;
  }
}

TEST_F(BarcodeScan, RotatedAndColouredSymbolsRead) {
  for (double angle : {90.0, 180.0, 270.0}) {
    TvrBarcode b;
    b.SetTyp(bcCode128B);
    b.SetText("Vessa 42");
    b.SetModul(2);
    b.SetHeight(80);
    b.SetAngle(angle);
    b.SetColor(clYellow);
    b.SetColorBar(clNavy);
    const std::string name = "rotated-" + std::to_string(static_cast<int>(angle));
    EXPECT_EQ(Scan(Render(b, name)), "Vessa 42") << name;
  }
}

TEST_F(BarcodeScan, EveryElementCoversItsWidthInPixels) {
  // At one pixel per module a scan line through the symbol shows the
  // pattern's runs exactly: a bar one pixel too wide breaks a narrow space.
  TvrBarcode b;
  b.SetText("400638133393");
  b.SetChecksum(true);
  b.SetHeight(20);
  b.SetLeft(5);
  b.SetTop(3);
  QImage image(b.Width() + 10, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    TQtCanvas canvas(&painter);
    b.DrawSymbol(canvas);
  }
  std::string runs, expected;
  for (int x = 5; x < 5 + b.Width(); ++x) runs += qGray(image.pixel(x, 13)) < 128 ? '#' : '.';
  for (char e : b.BuildPattern())
    expected += std::string(static_cast<size_t>(b.ModuleWidths()[static_cast<size_t>((e - '0') % 5)]),
                            e >= '5' ? '#' : '.');
  EXPECT_EQ(runs, expected);
  EXPECT_EQ(qGray(image.pixel(4, 13)), 255);             // nothing left of the origin
  EXPECT_EQ(qGray(image.pixel(5 + b.Width(), 13)), 255);  // nor right of the symbol
  // The first bar runs from Top down by Height (its outline covers both
  // ends; the Qt backend may leave the top row out, which readers do not mind).
  int first = -1, rows = 0;
  for (int y = 0; y < image.height(); ++y)
    if (qGray(image.pixel(5, y)) < 128) {
      if (first < 0) first = y;
      ++rows;
    }
  EXPECT_GE(first, 3);
  EXPECT_LE(first, 4);
  EXPECT_EQ(first + rows - 1, 23);
}

TEST_F(BarcodeScan, EveryParityRowReads) {
  // EAN-13: every first digit selects its own parity row.
  for (char first = '0'; first <= '9'; ++first) {
    TvrBarcode b;
    b.SetText(AnsiString(1, first) + "12345678901");
    b.SetChecksum(true);
    b.SetModul(2);
    b.SetHeight(80);
    const std::string name = std::string("ean13-parity-") + first;
    const std::string path = Render(b, name);
    EXPECT_EQ(Scan(path), b.Text()) << name;
  }
  // UPC-E: one symbol per check digit. Six digits ending in 5..9 stand for
  // NS 1234a 0000 b. (The reader takes number system 0 only; the patterns of
  // number system 1 are checked by hand in the pattern tests.)
  for (TvrBarcodeType typ : {bcCodeUPC_E0}) {
    const char ns = typ == bcCodeUPC_E1 ? '1' : '0';
    bool seen[10] = {};
    for (char a = '0'; a <= '9'; ++a)
      for (char last = '5'; last <= '9'; ++last) {
        const AnsiString upcA = AnsiString(1, ns) + "1234" + a + "0000" + last;
        const AnsiString full = barcode::AppendModulo10Check(upcA);
        if (seen[full.back() - '0']) continue;
        seen[full.back() - '0'] = true;
        TvrBarcode b;
        b.SetTyp(typ);
        b.SetText(AnsiString("1234") + a + last + "0");
        b.SetChecksum(true);
        b.SetModul(2);
        b.SetHeight(80);
        const std::string name = std::string(BarcodeTypeTable[typ].Name) + "-check-" + full.back();
        EXPECT_EQ(Scan(Render(b, name)), "0" + full) << name;
        EXPECT_EQ(b.Text().back(), full.back()) << name;
      }
    for (bool s : seen) EXPECT_TRUE(s);
  }
}

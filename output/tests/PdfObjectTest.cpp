// Goldens of how each PDF object kind writes itself, where objects become
// indirect, how strings are escaped or written in hexadecimal, when streams
// are compressed, and which strings an encrypted document enciphers.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <thread>
#include <vector>

#include "output/QPDFSecurity.h"
#include "output/pdf/TPdfArray.h"
#include "output/pdf/TPdfContext.h"
#include "output/pdf/TPdfDictionary.h"
#include "output/pdf/TPdfStream.h"
#include "platform/rtl/Exceptions.h"

namespace vr {
namespace {

// A context with nothing numbered after its skeleton, and a way to see what
// one object writes.
class PdfObjectTest : public ::testing::Test {
 protected:
  std::string Written(TPdfObject* o, bool body = true) {
    ctx.FlushOutput();
    out.Clear();
    if (body)
      o->WriteBody();
    else
      o->Write();
    ctx.FlushOutput();
    return out.Bytes();
  }
  TMemoryStream out;
  TPdfContext ctx{out, 595, 842};
};

TEST_F(PdfObjectTest, ScalarsAndContainers) {
  const struct {
    TPdfObject* object;
    std::string text;
  } cases[] = {
      {PdfNew<TPdfObject>("Font"), "/Font"},
      {PdfNew<TPdfObject>("Times New Roman"), "/Times New Roman"},  // nothing escaped in names
      {PdfNew<TPdfObject>("true"), "true"},
      {PdfNew<TPdfObject>("false"), "false"},
      {PdfNew<TPdfObject>(-42), "-42"},
      {PdfNew<TPdfObject>(0.001), "0.001"},
      {PdfNew<TPdfObject>(2.5), "2.5"},
      {PdfNew<TPdfObject>(1e-7), "0.0000001"},
      {PdfNew<TPdfObject>(1e16), "10000000000000000"},
      {PdfNew<TPdfObject>(-1e-20), "0"},
      {PdfNew<TPdfObject>(-0.1 - 0.2), "-0.3"},
      {PdfNew<TPdfObject>(123456.789), "123456.789"},
      {PdfNew<TPdfObject>(1e300), "1" + std::string(300, '0')},
      {PdfNew<TPdfObject>("(plain"), "(plain)"},
      {PdfNew<TPdfObject>("(a(b)\\"), "(a\\(b\\)\\\\)"},
      {PdfNew<TPdfObject>(std::string("(A\x80", 3)), "<4180>"},
      {PdfNew<TPdfObject>("(a\nb"), "<610A62>"},
      {PdfNew<TPdfObject>("("), "()"},
      {PdfNew<TPdfArray>(), "[]"},
      {PdfNew<TPdfDictionary>(), "<<>>"},
      {PdfNew<TPdfArray>(TPdfValues{0, 1.5, "XYZ", AnsiString("(s")}), "[0 1.5 /XYZ (s)]"},
      {PdfNew<TPdfDictionary>(TPdfValues{"Type", "Font", 'F', 1, "Nested", PdfNew<TPdfDictionary>(TPdfValues{"A", 1})}),
       "<</Type /Font /F 1 /Nested <</A 1>>>>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Written(c.object), c.text);
}

TEST_F(PdfObjectTest, OnlyTypedDictionariesAndStreamsBecomeIndirect) {
  auto* typed = PdfNew<TPdfDictionary>(TPdfValues{"Type", "Font"});
  auto* child = PdfNew<TPdfDictionary>(TPdfValues{"Parent", typed});
  auto* plain = PdfNew<TPdfDictionary>(TPdfValues{"FitWindow", "true"});
  auto* stream = PdfNew<TPdfStream>();
  auto* holder = PdfNew<TPdfArray>(TPdfValues{typed, child, plain, stream, typed});
  // Catalog and Info hold 1 and 2; numbers follow the first reference.
  EXPECT_EQ(Written(holder), "[3 0 R 4 0 R <</FitWindow true>> 5 0 R 3 0 R]");
  EXPECT_EQ(ctx.Numbered.size(), 5u);
  // Something numbered earlier is referenced even when it would be in place.
  ctx.NumberOf(plain);
  EXPECT_EQ(Written(plain, false), "6 0 R");
}

TEST_F(PdfObjectTest, SetEntryReplacesInPlaceAndGetEntryIsExact) {
  auto* d = PdfNew<TPdfDictionary>(TPdfValues{"A", 1, "B", 2});
  d->SetEntry("A", PdfNew<TPdfObject>(9));
  d->SetEntry("C", PdfNew<TPdfObject>(3));
  EXPECT_EQ(Written(d), "<</A 9 /B 2 /C 3>>");
  EXPECT_EQ(d->GetEntry("a"), nullptr);
  EXPECT_EQ(d->GetEntry("B")->Parent, d);
}

TEST_F(PdfObjectTest, InternalErrors) {
  const struct {
    std::function<void()> make;
    const char* message;
  } cases[] = {
      {[] { PdfNew<TPdfArray>(TPdfValues{true}); }, "Internal error: Unknown type 1 in open array"},
      {[] { PdfNew<TPdfDictionary>(TPdfValues{1, 2}); }, "Internal error: Wrong sequence of dictionary params"},
      {[] { PdfNew<TPdfDictionary>(TPdfValues{"A"}); }, "Internal error: Wrong sequence of dictionary params"},
      {[] { PdfNew<TPdfDictionary>(TPdfValues{"A", 1.5}); },
       "Internal error: Unknown type 3 in dictionary open array"},
      {[this] { Written(PdfNew<TPdfObject>()); }, "Internal error: Print body was not defined"},
  };
  for (const auto& c : cases) {
    try {
      c.make();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

std::string Inflate(const std::string& packed, size_t size) {
  std::string out(size, '\0');
  uLongf len = uLongf(size);
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(packed.data()),
                       uLong(packed.size())),
            Z_OK);
  out.resize(len);
  return out;
}

TEST_F(PdfObjectTest, StreamsCompressOnlyWhenItSavesTwentyBytes) {
  auto* spaces = PdfNew<TPdfStream>();
  spaces->AppendText(std::string(1000, ' '));
  std::string text = Written(spaces);
  const std::string head = "<</Length1 1000 /Filter /FlateDecode /Length ";
  ASSERT_EQ(text.substr(0, head.size()), head);
  size_t close = text.find(">> stream\n");
  int length = std::stoi(text.substr(head.size(), close - head.size()));
  std::string data = text.substr(close + 10, size_t(length));
  EXPECT_EQ(text.substr(close + 10 + size_t(length)), "endstream");
  EXPECT_EQ(Inflate(data, 1000), std::string(1000, ' '));

  // Thirty bytes that deflate only roughly halves: 15 + 20 > 30, kept plain.
  auto* small = PdfNew<TPdfStream>();
  small->AppendText("abababababababababababababcdef");
  ASSERT_LT(PdfDeflate(small->Data).size(), 30u);
  EXPECT_EQ(Written(small), "<</Length 30>> stream\nabababababababababababababcdefendstream");

  // A stream that names its filter is written as held.
  auto* jpeg = PdfNew<TPdfStream>(TPdfValues{"Filter", "DCTDecode"});
  jpeg->AppendText(std::string(1000, 'j'));
  EXPECT_EQ(Written(jpeg), "<</Filter /DCTDecode /Length 1000>> stream\n" + std::string(1000, 'j') + "endstream");
}

// Text positions are written from their hundredths: the same text as the
// quotient written with two decimals, for whole and broken values alike.
// What a stream made anew for the one input packs it into: level 9, the
// whole input finished in one call.
std::string DeflatedAnew(const std::string& data) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  std::string out(deflateBound(&z, uLong(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A page's content as the text writer makes it: moves, font selections and
// shows, `lines` of them, varied by `seed`.
std::string PageContent(int lines, unsigned seed) {
  std::string text = "1 0 0 -1 0 842 cm BT 1 0 0 -1 0 0 Tm";
  for (int i = 0; i < lines; ++i) {
    seed = seed * 1103515245u + 12345u;
    text += " " + std::to_string(seed % 59000 / 100.0) + " " + std::to_string(i * 13.5) + " Td /F" +
            std::to_string(1 + seed % 3) + " 900 Tf <";
    for (int k = 0; k < 8; ++k) text += "0123456789ABCDEF"[(seed >> (k * 3)) % 16];
    text += ">Tj";
  }
  return text + " ET";
}

// Each thread packs the streams of its documents one after another: what
// one stream leaves behind (its window, its room, a larger stream packed
// before it) must not reach the bytes of the next, on any thread.
TEST(PdfDeflate, EachStreamPacksAsOneMadeAnewWhateverCameBefore) {
  std::string mixed(6u << 20, '\0');  // past the room a thread keeps
  unsigned seed = 7;
  for (char& c : mixed) {
    seed = seed * 1103515245u + 12345u;
    c = char(seed >> 24);
  }
  const std::vector<std::string> inputs = {
      PageContent(2000, 1), PageContent(2000, 1), "", "x", PageContent(40, 2), mixed,
      PageContent(3000, 3), std::string(100000, ' '), "abababababababababababababcdef",
  };
  std::vector<std::string> anew;
  for (const std::string& in : inputs) anew.push_back(DeflatedAnew(in));
  auto packAll = [&](std::vector<std::string>& packed) {
    for (const std::string& in : inputs) packed.push_back(PdfDeflate(in));
  };
  std::vector<std::string> here;
  packAll(here);
  for (size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_EQ(here[i], anew[i]) << "input " << i << " (" << inputs[i].size() << " bytes)";
    EXPECT_EQ(Inflate(here[i], inputs[i].size()), inputs[i]) << "input " << i;
  }
  // The same on three threads at once, and again here after them.
  std::vector<std::vector<std::string>> onThreads(3);
  {
    std::vector<std::thread> threads;
    for (auto& packed : onThreads) threads.emplace_back([&packAll, &packed] { packAll(packed); });
    for (std::thread& t : threads) t.join();
  }
  for (const auto& packed : onThreads) EXPECT_EQ(packed, anew);
  std::vector<std::string> again;
  packAll(again);
  EXPECT_EQ(again, anew);
}

TEST_F(PdfObjectTest, HundredthsWriteAsTheQuotientWithTwoDecimals) {
  const double cases[] = {0,      -0.0,    1,        -1,       5,       -5,        99,    -99,    100,
                          -100,   12345,   -12345,   250000,   -1e9,    123456789012, 0.5, -0.5, 12.5,
                          -37.25, 1e15,    -1e15,    2.5e17,   1.0 / 3, 9,  10,   999,
                          1000,   -9999,   10000,    99999,    100000,  999999,   -999999, 1000000, -1000001};
  for (double v : cases) {
    auto* quotient = PdfNew<TPdfStream>();
    quotient->AppendFixed(v / 100, 2);
    auto* hundredths = PdfNew<TPdfStream>();
    hundredths->AppendHundredths(v);
    EXPECT_EQ(hundredths->Data, quotient->Data) << v;
  }
  // A text move writes both of its values so, whichever of them is whole,
  // and so does a move with the string shown after it (the texts of the
  // last moves kept for the next ones, 0 and -0 apart).
  TPdfTextMoves kept;
  for (double x : cases)
    for (double y : {0.0, -37.25, 12345.0, 2.5e17}) {
      auto* quotients = PdfNew<TPdfStream>();
      quotients->AppendText(" ");
      quotients->AppendFixed(x / 100, 2);
      quotients->AppendText(" ");
      quotients->AppendFixed(y / 100, 2);
      quotients->AppendText(" Td");
      auto* move = PdfNew<TPdfStream>();
      move->AppendText("BT");
      move->AppendTextMove(x, y);
      EXPECT_EQ(move->Data, "BT" + quotients->Data) << x << " " << y;
      for (const std::string& shown : {std::string("\x01\xFF"), std::string(300, '\x7F')}) {
        auto* moveAndShow = PdfNew<TPdfStream>();
        moveAndShow->AppendMoveAndShow(x, y, shown, kept);
        auto* show = PdfNew<TPdfStream>();
        show->AppendShow(shown);
        EXPECT_EQ(moveAndShow->Data, quotients->Data + show->Data) << x << " " << y << " " << shown.size();
      }
    }
  EXPECT_EQ([] {
    auto* show = PdfNew<TPdfStream>();
    show->AppendShow(std::string("\x00\x1A\xFF", 3));
    return show->Data;
  }(), "<001AFF>Tj");
}

TEST(PdfObjectNoContext, CreatingWithoutAContextFailsAndADestroyedContextIsCleared) {
  {
    TMemoryStream out;
    TPdfContext ctx(out, 10, 10);
    EXPECT_EQ(TPdfContext::Default(), &ctx);
  }
  EXPECT_EQ(TPdfContext::Default(), nullptr);
  try {
    TPdfObject o;
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Internal error: Default pdf context is not specified");
  }
}

TEST(PdfObjectEncrypted, StringsTakeTheKeyOfTheirNumberedHolder) {
  TMemoryStream out;
  TPdfContext ctx(out, 100, 100, 128, -4, "owner", "user");
  auto* plainInfo = PdfNew<TPdfObject>("(Title");
  ctx.Info->SetEntry("Title", plainInfo);
  auto* loose = PdfNew<TPdfObject>("(loose");
  auto written = [&](TPdfObject* o) {
    ctx.FlushOutput();
    out.Clear();
    o->WriteBody();
    ctx.FlushOutput();
    return out.Bytes();
  };
  // Info is object 2: its strings are enciphered under object 2's key.
  // The key comes from the file's identifier, so the enciphered bytes differ
  // from run to run: the writer gives them as a hex string, or as a literal
  // string when every byte happens to be printable. Either reads back as the
  // cipher.
  std::string cipher = EncryptObjectText("Title", 2, ctx.Key);
  const std::string info = written(ctx.Info);
  ASSERT_EQ(info.substr(0, 9), "<</Title ") << info;
  ASSERT_EQ(info.substr(info.size() - 2), ">>") << info;
  const std::string value = info.substr(9, info.size() - 11);
  std::string read;
  if (value.front() == '<' && value.back() == '>') {
    for (size_t i = 1; i + 2 < value.size(); i += 2)
      read += static_cast<char>(std::stoi(value.substr(i, 2), nullptr, 16));
  } else {
    ASSERT_TRUE(value.front() == '(' && value.back() == ')') << info;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
      if (value[i] == '\\') ++i;
      read += value[i];
    }
  }
  EXPECT_EQ(read, cipher) << info;
  // Outside any numbered object, in the trailer, and in the encryption
  // dictionary, strings stay plain.
  EXPECT_EQ(written(loose), "(loose)");
  EXPECT_NE(written(ctx.Trailer).find("/ID [(" + ctx.FileId + ") (0000)]"), std::string::npos);
  std::string dict = written(ctx.EncryptDict);
  TPdfEncryption e = ComputeEncryption("owner", "user", ctx.FileId, -4, 16, 3);
  std::string o;
  for (unsigned char c : e.O) o += Format("%02X", c);
  EXPECT_NE(dict.find("/O <" + o + ">"), std::string::npos);
  EXPECT_EQ(dict.substr(0, 44), "<</Filter /Standard /V 2 /Length 128 /R 3 /P");
}

}  // namespace
}  // namespace vr

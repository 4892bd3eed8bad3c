// The OLE object: container bytes kept exactly, the stored presentation
// drawn when it reads, the placeholder otherwise, packages, and the
// compound files that hold them.
#include <gtest/gtest.h>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrOLEView.h"
#include "objects/tests/OleFixtures.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TMetafile.h"
#include "platform/graphics/TPicture.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TCompoundFile.h"

namespace vr {
namespace {

// A container form as another writer leaves it: a compound file with a
// presentation, a large native stream and a small one.
std::string LegacyContainer(bool withPresentation) {
  // The flag leaves out only the presentation stream, so both forms still hold an object and
  // differ in whether there is a picture to draw. The 9000-byte stream is above the compound
  // format's 4096-byte cutoff and lies in ordinary sectors, while the five-byte one goes to the
  // mini stream.
  std::vector<TCompoundStream> streams;
  if (withPresentation) streams.push_back({u"\x02OlePres000", fixtures::RedSquarePresentation()});
  streams.push_back({u"\x01Ole10Native", std::string(9000, 'n')});
  streams.push_back({u"\x01CompObj", "small"});
  return fixtures::OleContainer(streams);
}

class OleViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InstallObjectKinds();
    StartEngine();
  }
  // The test framework builds a new fixture for each test, so this guard spans one test, while the
  // kinds and the engine are set up once for the suite.
  testing::TEngineGuard guard;
};

TEST_F(OleViewTest, CompoundFilesKeepTheirStreams) {
  // The sizes cover the storage cases: 3 bytes fit the mini stream, 0 bytes need no sector, 70003
  // bytes need a long sector chain, and 4096 is the first size kept in ordinary sectors.
  std::vector<TCompoundStream> in = {
      {u"small", "abc"}, {u"empty", ""}, {u"big", std::string(70000, 'x') + "end"}, {u"\x01Ole", std::string(4096, 'y')}};
  const std::string file = WriteCompoundFile(in);
  const auto out = ReadCompoundFile(file);
  ASSERT_EQ(out.size(), in.size());
  for (const TCompoundStream& s : in) {
    // Streams are looked up by name because a compound file's directory need not keep the order
    // they were written in.
    auto it = std::find_if(out.begin(), out.end(), [&](const TCompoundStream& o) { return o.Name == s.Name; });
    ASSERT_NE(it, out.end());
    EXPECT_EQ(it->Data, s.Data);
  }
  // Damage: cut short, chains pointing outside, not a compound file.
  EXPECT_THROW(ReadCompoundFile(file.substr(0, 1000)), ECompoundFileError);
  EXPECT_THROW(ReadCompoundFile("not a file"), ECompoundFileError);
  std::string looped = file;
  // Header bytes 48 to 51 hold the directory's first sector number. Four equal bytes give
  // 0x7F7F7F7F in either byte order.
  looped[48] = looped[49] = looped[50] = looped[51] = '\x7F';  // the directory far outside
  EXPECT_THROW(ReadCompoundFile(looped), ECompoundFileError);
}

TEST_F(OleViewTest, ALegacyRecordReadsExactlyAndWritesBackByteForByte) {
  TvrOLEView source;
  source.Name = "Ole1";
  source.SetBounds(5, 6, 100, 80);
  TMemoryStream common;
  // The qualified call bypasses the override, so this holds the common fields alone. The test then
  // appends the object flag and the container itself.
  static_cast<TvrView&>(source).TvrView::SaveToStream(common);
  for (bool presentation : {true, false}) {
    SCOPED_TRACE(presentation);
    const std::string container = LegacyContainer(presentation);
    const std::string record = common.Bytes() + std::string(1, '\x01') + container;
    // The trailing bytes show that the reader takes the container's length from its header instead
    // of reading to the end of the stream.
    TMemoryStream in(record + "NEXT");
    TvrOLEView v;
    v.LoadFromStream(in);
    EXPECT_EQ(in.Position(), static_cast<int64_t>(record.size()));
    EXPECT_EQ(in.ReadBytes(4), "NEXT");
    EXPECT_EQ(v.OleData(), container);
    EXPECT_EQ(v.Presentation() != nullptr, presentation);
    TMemoryStream out;
    v.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), record);
  }
  // No object: one byte and an empty container.
  TMemoryStream empty(common.Bytes() + std::string(1, '\0'));
  TvrOLEView e;
  e.LoadFromStream(empty);
  EXPECT_FALSE(e.HasObject());
  // Damaged records stop with the reason.
  const std::string good = LegacyContainer(false);
  // The container header is three 4-byte values: signature, aspect and file size. The first case
  // leaves the size 10 bytes larger than the data, the second overwrites the signature, and the
  // third ends after 6 of the 12 bytes.
  const struct {
    const char* name;
    std::string bytes;
  } damaged[] = {
      {"data past the stream", good.substr(0, good.size() - 10)},
      {"unknown form", "XXXX" + good.substr(4)},
      {"cut header", good.substr(0, 6)},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.name);
    TMemoryStream in(common.Bytes() + std::string(1, '\x01') + d.bytes);
    TvrOLEView v;
    EXPECT_THROW(v.LoadFromStream(in), EReadError);
  }
}

TEST_F(OleViewTest, DrawsThePresentationOrThePlaceholder) {
  // The texts drawn, through a recording.
  auto text = [](TvrOLEView& v) {
    TMetafile mf;
    TMetafileCanvas canvas(mf);
    v.Draw(canvas);
    std::string all;
    for (const TMetaRecord& r : mf.Records)
      if (r.Kind == TMetaRecordKind::mrText) all += r.Text;
    return all;
  };
  TvrOLEView v;
  v.SetBounds(0, 0, 100, 100);
  EXPECT_NE(text(v).find("[OLE]"), std::string::npos);
  v.SetOleData(LegacyContainer(false));
  EXPECT_NE(text(v).find("[OLE]"), std::string::npos);
  v.SetOleData(LegacyContainer(true));
  EXPECT_EQ(text(v).find("[OLE]"), std::string::npos);
}

TEST_F(OleViewTest, PackagesCarryTheirFileAndResizingSetsTheExtentWhenNotStretched) {
  // The explicit length 10 keeps the zero byte and the text after it, so contents cut at a zero
  // would fail the comparison.
  const std::string contents = std::string("file\0bytes", 10) + std::string(5000, 'z');
  TvrOLEView v;
  v.SetOleData(TvrOLEView::PackageContainer("/tmp/report notes.txt", contents));
  AnsiString name;
  std::string back;
  ASSERT_TRUE(TvrOLEView::PackageContents(v.OleData(), name, back));
  EXPECT_EQ(name, "/tmp/report notes.txt");
  EXPECT_EQ(back, contents);
  // This container does have a native stream, but its bytes are all 'n', so the stream's presence
  // alone must not count as a package.
  EXPECT_FALSE(TvrOLEView::PackageContents(LegacyContainer(true), name, back));

  v.SetBounds(0, 0, 96, 48);
  v.SizeChanged();  // stretched: the extent stays
  EXPECT_EQ(v.ExtentX, 0);
  v.SetPropertyValue("Stretched", Variant(false));
  v.SizeChanged();
  // 96 pixels count as one inch, 2540 hundredths of a millimetre, so the height of 48 gives 1270.
  EXPECT_EQ(v.ExtentX, 2540);
  EXPECT_EQ(v.ExtentY, 1270);
}

}  // namespace
}  // namespace vr

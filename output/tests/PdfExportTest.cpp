// The PDF export filter driven as a report's export drives it: real text,
// line and picture objects handing themselves over, and the options that
// decide the document's protection.
#include <gtest/gtest.h>

#include <regex>

#include "engine/EngineState.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrReport.h"
#include "output/TOstraFrPDFExport.h"
#include "output/TPdfArray.h"
#include "output/TPdfContext.h"
#include "output/TPdfPage.h"
#include "output/TPdfWord.h"
#include "output/TFontManager.h"
#include "platform/graphics/TTextMetrics.h"
#include "platform/rtl/Cp936.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/UiService.h"

namespace vr {
namespace {

// One page of an export in progress, the report current as in a real run.
struct PdfExportTest : ::testing::Test {
  PdfExportTest() : savedReport(Engine().CurReport), savedMode(Engine().DocMode) {
    Engine().DocMode = dmPrinting;
    Engine().CurReport = &report;
    report.CurrentFilter = &filter;
    filter.Stream = &out;
  }
  ~PdfExportTest() override {
    Engine().CurReport = savedReport;
    Engine().DocMode = savedMode;
  }
  void Begin() {
    filter.BeginExport();
    filter.BeginPage();
  }
  std::string Drawn() const {
    const std::string& d = filter.Page->Data;
    return d.substr(d.find(" cm") + 3);
  }

  TvrReport* savedReport;
  decltype(Engine().DocMode) savedMode;
  TvrReport report{nullptr};
  TOstraFrPDFExport filter;
  TMemoryStream out;
};

TEST_F(PdfExportTest, FilledFramedTextFillsInsideTheStrokeAndWritesItsText) {
  Begin();
  TvrMemoView m;
  m.SetBounds(100, 50, 200, 25);
  m.FrameTyp = frAll;
  m.FillColor = 0x00FFFF;  // yellow
  m.Memo.SetText("Total");
  m.ExportData();
  // 100 x 50 at 0.8 is (80, 40), 200 x 25 is 160 x 20; a one-pixel frame is width 0.
  EXPECT_EQ(Drawn(), " 1.000 1.000 0.000 rg 81 41 159 19 re f 0 w 80 40 160 20 re S");
  ASSERT_EQ(filter.Page->Words.size(), 1u);
  std::u16string text;
  filter.Page->Words.ForEach([&](const TPdfWord& w) { text = w.Text; }, [](std::string_view) {});
  EXPECT_EQ(text, u"Total");
  filter.EndExport();
  EXPECT_EQ(out.Bytes().substr(0, 5), "%PDF-");
}

TEST_F(PdfExportTest, OneBorderIsOneLineWithoutFill) {
  Begin();
  TvrMemoView m;
  m.SetBounds(10, 10, 100, 20);
  m.FrameTyp = frBottom;
  m.FillColor = 0x00FFFF;
  m.FrameColor = 0x0000FF;
  m.FrameWidth = 2;
  m.ExportData();
  EXPECT_EQ(Drawn(), " 1.000 0.000 0.000 RG 1 w 8 24 m 88 24 l S");
  filter.ExportFrames = false;
  m.ExportData();
  EXPECT_EQ(Drawn(), " 1.000 0.000 0.000 RG 1 w 8 24 m 88 24 l S");
}

TEST_F(PdfExportTest, PictureKeepsItsProportionsAtTheTopLeftCorner) {
  Begin();
  TBitmap bitmap(200, 100, clRed);
  TvrPictureView picture;
  picture.SetBounds(50, 50, 100, 100);
  picture.Picture.Assign(bitmap);
  picture.ExportData();
  EXPECT_EQ(Drawn(), " q 80 0 0 -40 40 80 cm /X1 Do Q");
  ASSERT_EQ(filter.Document->Images->Count(), 1);
  auto* image = static_cast<TPdfImage*>(filter.Document->Images->Items[0]);
  EXPECT_EQ(image->GetEntry("Width")->Value, "100");
  EXPECT_EQ(image->GetEntry("Height")->Value, "50");

  TvrPictureView empty;  // no picture: nothing at all
  empty.SetBounds(0, 0, 100, 100);
  empty.ExportData();
  filter.ExportImages = false;
  picture.ExportData();
  EXPECT_EQ(filter.Document->Images->Count(), 1);
}

TEST_F(PdfExportTest, PermissionWordAndKeyLengthFollowTheOptions) {
  EXPECT_EQ(filter.KeyBits(), 0);
  filter.UseSecurity = true;
  EXPECT_EQ(filter.Permissions(), 2147479744);
  filter.AllowPrint = filter.AllowCopy = filter.AllowModify = true;
  EXPECT_EQ(filter.Permissions(), 2147483644);
  filter.AllowCopy = filter.AllowModify = false;
  EXPECT_EQ(filter.Permissions(), 0x7FFFF8C4);
  for (auto [level, bits] : {std::pair{kPdfSecurityNone, 0}, {kPdfSecurity40, 40}, {kPdfSecurity128, 128}}) {
    filter.SecurityLevel = level;
    EXPECT_EQ(filter.KeyBits(), bits);
  }
  filter.UseSecurity = false;
  EXPECT_EQ(filter.KeyBits(), 0);
}

TEST_F(PdfExportTest, ProtectionWithLevelNoneWarnsAndWritesAnOpenFile) {
  auto ui = std::make_unique<TScriptedUiService>();
  TScriptedUiService* asked = ui.get();
  auto previous = InstallUiService(std::move(ui));
  filter.UseSecurity = true;
  filter.OwnerPassword = "owner secret";
  Begin();
  filter.EndExport();
  ASSERT_EQ(asked->Asked.size(), 1u);
  EXPECT_EQ(asked->Asked[0].Text.find("owner secret"), AnsiString::npos);
  EXPECT_EQ(out.Bytes().find("/Encrypt"), std::string::npos);

  asked->Asked.clear();
  filter.SecurityLevel = kPdfSecurity40;
  out.SetSize(0);
  Begin();
  filter.EndExport();
  EXPECT_TRUE(asked->Asked.empty());
  EXPECT_NE(out.Bytes().find("/Encrypt"), std::string::npos);
  InstallUiService(std::move(previous));
}

// A character no installed face has is told once for the document, with
// how often it was written and its code: through the host's warning line
// where it has one, else as a message.
TEST_F(PdfExportTest, CharactersNoFaceHasAreToldOnceForTheDocument) {
  if (!TTextMetrics::Instance().FallbackFaceFile(0x20000).Path.empty())
    GTEST_SKIP() << "an installed face holds U+20000";
  auto exportTwo = [&] {
    Begin();
    for (int i = 0; i < 2; ++i) {
      TvrMemoView m;
      m.SetBounds(10, 10 + 30 * i, 200, 25);
      m.Memo.SetText(Utf8ToCp936("x𠀀"));
      m.ExportData();
    }
    filter.EndExport();
  };
  std::vector<AnsiString> told;
  auto& hook = OstraHackGlobals().WarningHook;
  auto savedHook = hook;
  hook = [&](const AnsiString& message) { told.push_back(message); };
  exportTwo();
  hook = savedHook;
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("U+20000"), AnsiString::npos) << Cp936ToUtf8(told[0]);
  EXPECT_NE(told[0].find(" 2 "), AnsiString::npos) << Cp936ToUtf8(told[0]);

  hook = nullptr;
  auto ui = std::make_unique<TScriptedUiService>();
  TScriptedUiService* asked = ui.get();
  auto previous = InstallUiService(std::move(ui));
  out.SetSize(0);
  exportTwo();
  InstallUiService(std::move(previous));
  hook = savedHook;
  ASSERT_EQ(asked->Asked.size(), 1u);
  EXPECT_NE(asked->Asked[0].Text.find("U+20000"), AnsiString::npos);
}

// An underlined text gets a stroke of its own colour under it, as long as
// the text is wide; a struck-out one a stroke through it, above the baseline.
TEST_F(PdfExportTest, UnderlineAndStrikeOutAreStrokesInTheTextsColour) {
  Begin();
  const struct {
    TFontStyles Style;
    bool Below;
  } cases[] = {{fsUnderline, true}, {fsStrikeOut, false}};
  for (const auto& c : cases) {
    const size_t before = filter.Page->Data.size();
    TvrMemoView m;
    m.SetBounds(100, 50, 300, 25);
    m.Font.Name = "Arial";
    m.Font.Size = 12;
    m.Font.Style = c.Style;
    m.Font.Color = clRed;
    m.Memo.SetText("Total due");
    m.ExportData();
    const std::string drawn = filter.Page->Data.substr(before);
    std::smatch bar;
    ASSERT_TRUE(std::regex_search(drawn, bar, std::regex(R"(([0-9.]+) ([0-9.]+) ([0-9.]+) ([0-9.]+) re f)"))) << drawn;
    int top = 0, ascent = 0, size = 0, width = 0, x = 0;
    filter.Page->Words.ForEach(
        [&](const TPdfWord& w) {
          x = w.X;
          top = w.Y;
          ascent = w.Ascent;
          size = w.Size;
          width = PdfFontManager().TextWidth(w.Text);
        },
        [](std::string_view) {});
    EXPECT_NEAR(std::stod(bar[1]), x / 100.0, 0.01);
    EXPECT_NEAR(std::stod(bar[3]), size * width / 1000.0, 0.01);
    EXPECT_GT(std::stod(bar[4]), 0.3);
    EXPECT_LT(std::stod(bar[4]), 2.0);
    const double baseline = top / 100.0 + ascent;
    if (c.Below)
      EXPECT_GT(std::stod(bar[2]), baseline) << drawn;
    else
      EXPECT_LT(std::stod(bar[2]) + std::stod(bar[4]), baseline) << drawn;
  }
  EXPECT_NE(filter.Page->Data.find(" 1.000 0.000 0.000 rg"), std::string::npos);
  filter.EndExport();
}

}  // namespace
}  // namespace vr

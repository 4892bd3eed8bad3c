// The saved print settings file: its exact bytes, a reading by an outside INI
// reader, the defaults of a missing file and the 101-entry bound.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/Ostra_ConstUnit.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/UiService.h"
#include "hosts/TPrintSettings.h"
#include "platform/rtl/tests/ScopedEnvironment.h"
#include "platform/rtl/tests/ShellRun.h"

using namespace vr;

namespace {

// Binary mode keeps each CR LF as written, which the byte comparison relies on. A file that cannot
// be opened reads as empty text.
std::string ReadAll(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string RunCommand(const std::string& cmd) { return vr::testing::ShellOutput(cmd).Out; }

}  // namespace

TEST(PrintSettings, FileBytesAndOutsideReader) {
  vr::testing::TTempFolder t("/tmp/vessa-print-XXXXXX");
  std::string f = t.Path() + "/VessaPrinter.ini";
  TPrintSettings s;
  // These two flags and Collate below are set opposite to their defaults, so a reader that skipped
  // them would be noticed.
  s.ShowPrintDialog = false;
  s.AutoLoadDefaultPrinter = true;
  TPrinterParam p;
  p.PrinterLogName = "\xB2\xC6\xCE\xF1";  // 财务
  p.PrinterName = "PDF";
  p.PagesType = 2;
  p.PagesNumbers = "1,3-5";
  p.Copys = 2;
  p.Collate = false;
  p.PrintPage = 1;
  // Adding the entry also raises PrinterCount, which the test never sets itself; the file then
  // says PrinterCount=1.
  ASSERT_TRUE(s.AddPrintSetting(p));
  s.SavePrintSettings(f);

  // Flags are written as 0 and 1, lines end in CR LF, each section is followed by an empty line,
  // and the name's bytes go out unconverted.
  EXPECT_EQ(ReadAll(f),
            "[VessaPrint Option]\r\nPrinterCount=1\r\nShowPrintDialog=0\r\nAutoLoadDefaultPrinter=1\r\n\r\n"
            "[VessaPrinter_0]\r\nPrinterLogName=\xB2\xC6\xCE\xF1\r\nPrinterName=PDF\r\nPagesType=2\r\n"
            "PagesNumbers=1,3-5\r\nCopys=2\r\nCollate=0\r\nPrintPage=1\r\n\r\n");

  // GTEST_SKIP leaves the test at once, so without python3 the reading back further down does not
  // run either.
  if (std::system("python3 -c 'import configparser' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  // The printer name is printed as hex so that the output stays plain ASCII whatever the console's
  // encoding is. Interpolation is off so that a percent sign would have no special meaning to
  // configparser.
  std::string got = RunCommand(
      "python3 -c \"import configparser,sys; c=configparser.ConfigParser(interpolation=None); "
      "c.read(sys.argv[1], encoding='gb18030'); o=c['VessaPrint Option']; e=c['VessaPrinter_0']; "
      "print(o['PrinterCount'], o['ShowPrintDialog'], o['AutoLoadDefaultPrinter'], "
      "e['PrinterLogName'].encode('gb18030').hex(), e['PagesNumbers'], e['Copys'], e['Collate'], e['PrintPage'])\" " +
      f);
  EXPECT_EQ(got, "1 0 1 b2c6cef1 1,3-5 2 0 1\n");

  TPrintSettings back;
  back.LoadPrintSettings(f);
  EXPECT_EQ(back.PrinterCount, 1);
  EXPECT_FALSE(back.ShowPrintDialog);
  EXPECT_TRUE(back.AutoLoadDefaultPrinter);
  const TPrinterParam& q = back.PrintSettings[0];
  EXPECT_EQ(q.PrinterLogName, p.PrinterLogName);
  EXPECT_EQ(q.PrinterName, "PDF");
  EXPECT_EQ(q.PagesType, 2);
  EXPECT_EQ(q.PagesNumbers, "1,3-5");
  EXPECT_EQ(q.Copys, 2);
  EXPECT_FALSE(q.Collate);
  EXPECT_EQ(q.PrintPage, 1);
}

TEST(PrintSettings, MissingFileAndCountOutOfRange) {
  vr::testing::TTempFolder t("/tmp/vessa-print-XXXXXX");
  TPrintSettings s;
  // The stale count of 7 shows that loading a missing file resets the settings instead of leaving
  // them alone.
  s.PrinterCount = 7;
  s.LoadPrintSettings(t.Path() + "/missing.ini");
  EXPECT_EQ(s.PrinterCount, 0);
  EXPECT_TRUE(s.ShowPrintDialog);
  EXPECT_FALSE(s.AutoLoadDefaultPrinter);

  // The count is brought into the range 0 to 101: 500 becomes 101, -3 becomes 0, and text that is
  // no number also reads as 0.
  struct Case {
    const char* count;
    int want;
  } cases[] = {{"500", 101}, {"-3", 0}, {"101", 101}, {"abc", 0}};
  for (const auto& c : cases) {
    std::string f = t.Path() + "/p.ini";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded. Section 100 is the last of 101 entries, which makes Copys=9 a check of the upper
    // end.
    std::ofstream(f, std::ios::binary) << "[VessaPrint Option]\r\nPrinterCount=" << c.count
                                       << "\r\n\r\n[VessaPrinter_100]\r\nCopys=9\r\n";
    TPrintSettings r;
    r.LoadPrintSettings(f);
    EXPECT_EQ(r.PrinterCount, c.want) << c.count;
    if (c.want == 101) {
      EXPECT_EQ(r.PrintSettings[100].Copys, 9);
      EXPECT_EQ(r.PrintSettings[0].PrinterLogName, "Default");  // a missing section reads its defaults
      EXPECT_TRUE(r.PrintSettings[0].Collate);
    }
  }
}

TEST(PrintSettings, A102ndEntryIsRefusedWithAMessage) {
  auto scripted = std::make_unique<TScriptedUiService>();
  // The service takes ownership of the object, so a plain pointer is kept to look at its records.
  // It is used only until the previous service is put back at the end.
  TScriptedUiService* ui = scripted.get();
  auto previous = InstallUiService(std::move(scripted));
  TPrintSettings s;
  // The list is filled to exactly its limit, and the check after the loop shows that no message
  // appears up to there.
  for (int i = 0; i < kMaxPrintSettings; ++i) ASSERT_TRUE(s.AddPrintSetting(TPrinterParam{}));
  EXPECT_TRUE(ui->Asked.empty());
  TPrinterParam extra;
  extra.PrinterName = "extra";
  // The refusal returns false, leaves the count as it was and shows one message.
  EXPECT_FALSE(s.AddPrintSetting(extra));
  EXPECT_EQ(s.PrinterCount, kMaxPrintSettings);
  ASSERT_EQ(ui->Asked.size(), 1u);
  EXPECT_EQ(ui->Asked[0].Kind, "message");
  EXPECT_FALSE(ui->Asked[0].Text.empty());
  InstallUiService(std::move(previous));
}

TEST(PrintSettings, DefaultFileLivesInThePrivateTemporaryFolder) {
  AnsiString f = DefaultPrintSettingsFile();
  // Folder and file name are joined with nothing between them, so the folder text has to bring its
  // own separator.
  EXPECT_EQ(f, GetPackageTempFolder() + "VessaPrinter.ini");
}

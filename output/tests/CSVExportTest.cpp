// The CSV export: fields placed by column, quoting that reads back, empty
// rows, the options string, and the golden page read back through Python's
// csv module.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "output/TvrCSVExport.h"
#include "output/tests/TextExportSupport.h"
#include "platform/rtl/tests/ShellRun.h"

namespace vr {
namespace {

using testing::GoldenPages;
using testing::ReadFileBytes;
using testing::RunExport;

TEST(CSVExport, FieldsByColumnAndQuoting) {
  struct TCase {
    const char* Name;
    testing::TPageSpec Page;
    std::string Expected;
  } cases[] = {
      {"one empty field between b and c", {{0, 0, "a"}, {64, 0, "b"}, {192, 0, "c"}}, "a;b;;c\r\n"},
      {"first text in column 2", {{128, 0, "a"}}, ";;a\r\n"},
      {"same column: no delimiter between", {{0, 0, "a"}, {10, 0, "b"}}, "ab\r\n"},
      {"delimiter inside is quoted", {{0, 0, "1;2"}}, "\"1;2\"\r\n"},
      {"delimiter and quotes: quotes doubled", {{0, 0, "say \"hi\"; bye"}}, "\"say \"\"hi\"\"; bye\"\r\n"},
      {"a quote alone is quoted and doubled too", {{0, 0, "\"x\""}}, "\"\"\"x\"\"\"\r\n"},
      {"plain text as it is", {{0, 0, "plain, text"}}, "plain, text\r\n"},
      // No double-byte character ends with a byte below 0x40: such a byte after
      // a lead byte is read on its own, as a reader of the file reads it.
      {"a quote after a lead byte is still doubled", {{0, 0, "\"hx\xF4\""}}, "\"\"\"hx\xF4\"\"\"\r\n"},
      {"a delimiter after a lead byte is still quoted", {{0, 0, "1\xF4;2"}}, "\"1\xF4;2\"\r\n"},
      {"a text ending with a lead byte alone is quoted", {{0, 0, "ab\xF4"}, {64, 0, "c"}}, "\"ab\xF4\";c\r\n"},
      {"a row of one empty text is dropped", {{0, 0, ""}, {0, 14, "b"}}, "b\r\n"},
      {"rows by height, empty rows dropped", {{0, 0, "a"}, {0, 70, "b"}}, "a\r\nb\r\n"},
      // What a spreadsheet program would run as a formula opens as text.
      {"a formula is marked as text", {{0, 0, "=HYPERLINK(\"http://x\",\"y\")"}},
       "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"\r\n"},
      {"formula marks", {{0, 0, "+A1"}, {64, 0, "-2+3"}, {128, 0, "@SUM(A1)"}, {192, 0, "\t=1"}},
       "'+A1;'-2+3;'@SUM(A1);'\t=1\r\n"},
      {"numbers and a lone minus stay", {{0, 0, "-12.5"}, {64, 0, "+3"}, {128, 0, "-1,234.50%"}, {192, 0, "-"}},
       "-12.5;+3;-1,234.50%;-\r\n"},
      {"a sign before words is a formula", {{0, 0, "- note"}}, "'- note\r\n"},
  };
  for (const TCase& c : cases) {
    TvrCSVExport f;
    f.PageBreaks = true;  // never gives a form feed here
    EXPECT_EQ(RunExport(f, {c.Page}), c.Expected) << c.Name;
  }
  TvrCSVExport keep;
  keep.KillEmptyLines = false;
  EXPECT_EQ(RunExport(keep, {{{0, 0, ""}, {0, 28, "b"}}}), "\r\n\r\nb\r\n");
  keep.Delimiter = ",";
  EXPECT_EQ(RunExport(keep, {{{0, 0, "1;2"}, {64, 0, "3,4"}}}), "1;2,\"3,4\"\r\n");
  // A trail byte that equals the delimiter is text.
  keep.Delimiter = "|";
  EXPECT_EQ(RunExport(keep, {{{0, 0, "\xB1|"}, {64, 0, "c\xF4"}}}), "\xB1||\"c\xF4\"\r\n");
}

// The rows of a CSV file of `bytes` as Python's csv module reads them, as
// JSON; bytes that are no character of the code page read as escapes.
std::string ReadBackThroughPython(const std::string& bytes, const char* delimiter = ";") {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("vessa-csv-readback-" + std::to_string(::getpid()) + ".csv");
  {
    TFileStream s(file.string(), fmCreate);
    s.WriteBuffer(bytes.data(), bytes.size());
  }
  const std::string cmd = "python3 -c \"import csv,json,sys; print(json.dumps(list(csv.reader("
                          "open(sys.argv[1], encoding='gb18030', errors='surrogateescape', newline=''), "
                          "delimiter=sys.argv[2]))))\" " +
                          file.string() + " '" + delimiter + "'";
  const testing::TShellRun run = testing::ShellOutput(cmd);
  EXPECT_EQ(run.Status, 0);
  std::filesystem::remove(file);
  return run.Out;
}

bool HasPython() { return std::system("python3 -c 'import csv' >/dev/null 2>&1") == 0; }

TEST(CSVExport, GoldenPageReadsBackThroughPython) {
  TvrCSVExport f;
  const std::string bytes = RunExport(f, GoldenPages());
  EXPECT_EQ(bytes, ReadFileBytes(std::string(VESSA_TEST_DATA) + "/page.csv"));

  if (!HasPython()) GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(ReadBackThroughPython(bytes),
            "[[\"\", \"Orders\"], [\"Name\", \"Qty\"], [\"\\u5f20\\u4e09\", \"\", \"12\"], "
            "[\"Total\", \"\", \"say \\\"hi\\\"; bye\"], [\"Page 2\"]]\n");
}

// A spreadsheet program opens a formula-looking text as that text: the
// file goes through LibreOffice (which runs a formula of a CSV file it
// opens) and back to CSV, where no cell holds what a formula would give.
TEST(CSVExport, AFormulaLookingTextOpensAsTextInASpreadsheetProgram) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice is not installed";
  TvrCSVExport f;
  const std::string bytes = RunExport(
      f, {{{0, 0, "=1+1"}, {64, 0, "=HYPERLINK(\"http://example.com\",\"click\")"}, {128, 0, "-2+3"}, {192, 0, "-12.5"}}});
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vessa-csv-office-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "out");
  {
    TFileStream s((dir / "page.csv").string(), fmCreate);
    s.WriteBuffer(bytes.data(), bytes.size());
  }
  // A profile of its own, so that no other LibreOffice running holds it;
  // semicolons, double quotes, UTF-8 (the texts are ASCII) in and out.
  const std::string cmd = "timeout 300 soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                          " --headless --infilter=CSV:59,34,76,1 --convert-to csv:\"Text - txt - csv (StarCalc)\":59,34,76,1"
                          " --outdir " + (dir / "out").string() + " " + (dir / "page.csv").string() + " >/dev/null 2>&1";
  const testing::TShellRun run = testing::ShellOutput(cmd);
  const std::string back = ReadFileBytes((dir / "out" / "page.csv").string());
  std::filesystem::remove_all(dir);
  ASSERT_EQ(run.Status, 0) << cmd;
  // Texts come back quoted, the number not.
  EXPECT_EQ(back, "\"'=1+1\";\"'=HYPERLINK(\"\"http://example.com\"\",\"\"click\"\")\";\"'-2+3\";-12.5\n") << back;
}

// A lead byte before a quote, a delimiter or the field's end is no character
// to a reader of the file: the fields around it still read back whole.
TEST(CSVExport, LeadBytesAloneReadBackThroughPython) {
  TvrCSVExport f;
  const std::string bytes =
      RunExport(f, {{{0, 0, "\"hx\xF4\""}, {64, 0, "1\xF4;2"}, {128, 0, "ab\xF4"}, {192, 0, "c"}}});
  if (!HasPython()) GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(ReadBackThroughPython(bytes),
            "[[\"\\\"hx\\udcf4\\\"\", \"1\\udcf4;2\", \"ab\\udcf4\", \"c\"]]\n");
}

// A Chinese character as the delimiter is written whole, never half of it:
// fields holding it are quoted, and its bytes across two other characters
// are no delimiter. Python reads the fields back with it.
TEST(CSVExport, ChineseDelimiterIsOneWholeCharacter) {
  TvrCSVExport f;
  f.Delimiter = "\xA3\xAC";  // ，
  // 保 (B1 A3) and a character of lead byte AC: the delimiter's bytes lie
  // across them.
  const std::string across = "\xB1\xA3\xAC\xB1";
  const std::string bytes =
      RunExport(f, {{{0, 0, "a"}, {64, 0, "b\xA3\xAC" "c"}, {192, 0, "\xD5\xC5\xC8\xFD"}, {256, 0, across}}});
  EXPECT_EQ(bytes, "a\xA3\xAC\"b\xA3\xAC" "c\"\xA3\xAC\xA3\xAC\xD5\xC5\xC8\xFD\xA3\xAC" + across + "\r\n");
  if (!HasPython()) GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(ReadBackThroughPython(bytes, "\xEF\xBC\x8C"),
            "[[\"a\", \"b\\uff0cc\", \"\", \"\\u5f20\\u4e09\", \"\\u4fdd\\ue0cc\"]]\n");
}

TEST(CSVExport, OptionStringWithoutDialog) {
  struct TCase {
    const char* Options;
    const char* Delimiter;
  } cases[] = {{"Csv_Delimiter=,", ","},          {"CSV_DELIMITER=#9", "\t"},  {"Csv_Delimiter=#59", ";"},
               {"Csv_Delimiter=", "|"},           {"Csv_Delimiter=#999", "|"}, {"Csv_Delimiter=ab", "|"},
               {"Csv_Delimiter=\xA3\xAC", "\xA3\xAC"}, {"Csv_Delimiter=\xA3\xACx", "|"},
               {"Csv_Delimiter=\x94\x39\xFC\x36", "\x94\x39\xFC\x36"}};
  for (const TCase& c : cases) {
    TvrCSVExport f;
    f.Delimiter = "|";
    f.ShowDialog = false;
    f.OptionString = c.Options;
    EXPECT_EQ(f.ShowOptionsDialog(), 1);
    EXPECT_EQ(f.Delimiter, c.Delimiter) << c.Options;
  }
  TvrCSVExport f;
  f.ShowDialog = false;
  f.OptionString = "Csv_ScaleX=0.5;Csv_KillEmptyLines=false;Csv_ConvertToOEM=true;Txt_ScaleY=3";
  f.ShowOptionsDialog();
  EXPECT_DOUBLE_EQ(f.ScaleX, 0.5);
  EXPECT_DOUBLE_EQ(f.ScaleY, 1.0);  // the text filter's keys are not the CSV filter's
  EXPECT_FALSE(f.KillEmptyLines);
  EXPECT_TRUE(f.ConvertToOEM);
}

}  // namespace
}  // namespace vr

// The document skeleton and file layout: the exact bytes of an empty
// document, cross-reference entries that point at their objects, the trailer
// with and without encryption, links, named destinations and dates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "output/pdf/TPdfArray.h"
#include "output/pdf/TPdfContext.h"
#include "output/pdf/TPdfDictionary.h"
#include "output/pdf/TPdfPage.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"

namespace vr {
namespace {

std::string Finished(TPdfContext& ctx, TMemoryStream& out) {
  ctx.Finish(true);
  return out.Bytes();
}

TEST(TPdfContext, EmptyDocumentBytes) {
  TMemoryStream out;
  out.WriteBytes("stale bytes of an earlier attempt");
  TPdfContext ctx(out, 595, 842);
  std::string id = ctx.FileId;
  ASSERT_TRUE(std::regex_match(id, std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})")));
  std::string objects =
      "1 0 obj <</Type /Catalog /Pages 3 0 R /ViewerPreferences <</FitWindow true>>>> endobj\n"
      "2 0 obj <<>> endobj\n"
      "3 0 obj <</Type /Pages /Kids [] /Count 0 /Resources <</Font <<>>>>>> endobj\n";
  std::string head = std::string("%PDF-1.0\n%\x80\x81\x82\x83\n");
  size_t o1 = head.size(), o2 = o1 + objects.find("2 0 obj"), o3 = o1 + objects.find("3 0 obj");
  size_t xref = head.size() + objects.size();
  std::string expected = head + objects + "xref\n0 4\n0000000000 65535 f \n" + Format("%010zu", o1) +
                         " 00000 n \n" + Format("%010zu", o2) + " 00000 n \n" + Format("%010zu", o3) +
                         " 00000 n \ntrailer\n<</Root 1 0 R /Info 2 0 R /ID [(" + id +
                         ") (0000)] /Size 4>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  EXPECT_EQ(Finished(ctx, out), expected);
}

// Every cross-reference entry is 20 bytes and points at "N 0 obj".
void ExpectConsistentXref(const std::string& file) {
  size_t start = std::stoul(file.substr(file.rfind("startxref\n") + 10));
  ASSERT_EQ(file.substr(start, 5), "xref\n");
  size_t line = file.find('\n', start + 5);
  int count = std::stoi(file.substr(start + 7, line - start - 7));
  size_t entries = line + 1;
  EXPECT_EQ(file.substr(entries, 20), "0000000000 65535 f \n");
  for (int i = 1; i < count; ++i) {
    std::string entry = file.substr(entries + 20 * size_t(i), 20);
    ASSERT_EQ(entry.substr(10), " 00000 n \n") << i;
    size_t offset = std::stoul(entry.substr(0, 10));
    std::string objLine = std::to_string(i) + " 0 obj ";
    EXPECT_EQ(file.substr(offset, objLine.size()), objLine);
  }
  EXPECT_EQ(file.substr(entries + 20 * size_t(count), 8), "trailer\n");
}

TEST(TPdfContext, EncryptedTrailerOrderAndObjectOrder) {
  TMemoryStream out;
  TPdfContext ctx(out, 100, 100, 40, -4, "", "secret");
  ctx.NewPage();
  ctx.NewPage();
  std::string file = Finished(ctx, out);
  ExpectConsistentXref(file);
  EXPECT_NE(file.find("3 0 obj <</Filter /Standard /V 1 /Length 40 /R 2 /P -4 /O <"), std::string::npos);
  EXPECT_NE(file.find("4 0 obj <</Type /Pages /Kids [5 0 R 6 0 R] /Count 2"), std::string::npos);
  EXPECT_NE(file.find("5 0 obj <</Type /Page /Parent 4 0 R /Contents 7 0 R /MediaBox [0 0 100 100]>>"),
            std::string::npos);
  std::string trailer = file.substr(file.find("trailer\n"));
  EXPECT_TRUE(std::regex_search(trailer, std::regex(R"(^trailer\n<</Root 1 0 R /Info 2 0 R /ID \[\(\{[-0-9A-F]+\}\) \(0000\)\] /Encrypt 3 0 R /Size 9>>\n)")))
      << trailer;
  // Key lengths outside 40..128 are clamped.
  TMemoryStream out2;
  TPdfContext big(out2, 10, 10, 256, -4, "o", "u");
  EXPECT_EQ(big.Key.size(), 16u);
}

TEST(TPdfContext, LinksAndDestinations) {
  TMemoryStream out;
  TPdfContext ctx(out, 200, 100);
  ctx.NewPage();
  ctx.AddLink("http://example.com/a", 1, 10, 50, 30);
  ctx.AddLink("HTTPS://example.com/b", 1, 10, 50, 30);
  ctx.AddLink("https:x", 1, 10, 50, 30);
  ctx.AddLink("Chapter", 1, 10, 50, 30);   // before the place is set
  ctx.AddLink("httpnothing", 1, 10, 50, 30);
  ctx.SetDestination("chapter", 5, 40);  // names ignore case
  ctx.SetDestination("CHAPTER", 7, 70);  // the first place wins
  std::string file = Finished(ctx, out);
  ExpectConsistentXref(file);
  for (const char* uri : {"(http://example.com/a)", "(HTTPS://example.com/b)", "(https:x)"})
    EXPECT_NE(file.find(std::string("/S /URI /URI ") + uri), std::string::npos) << uri;
  EXPECT_NE(file.find("/Rect [1 90 50 70] /Border [0 0 0]"), std::string::npos);
  // The page dictionary is object 4; the destination array is written in place.
  std::regex dest(R"(/Dest \[4 0 R /XYZ 5 60 0\])");
  EXPECT_EQ(std::distance(std::sregex_iterator(file.begin(), file.end(), dest), std::sregex_iterator()), 1);
  EXPECT_NE(file.find("/Dest []"), std::string::npos) << "a name that never gets a place";
  EXPECT_EQ(ctx.Destinations.size(), 2u);
}

// The document's date names the moment it was written: local time with
// the offset in force, in a zone that is on daylight-saving time all year
// (UTC+3, +4 in summer) as in one without it, east and west of UTC.
TEST(TPdfContext, TheDateIsTheLocalTimeWithTheOffsetInForce) {
  const char* saved = std::getenv("TZ");
  const std::string savedTz = saved ? saved : "";
  for (const auto& [tz, suffix] : std::vector<std::pair<std::string, std::string>>{
           {"XST-3XDT-4,0/0,J365/25", "+04'00'"}, {"CST-8", "+08'00'"}, {"EST5", "-05'00'"}, {"UTC0", "-00'00'"}}) {
    setenv("TZ", tz.c_str(), 1);
    const std::time_t before = std::time(nullptr);
    const std::string date = TPdfContext::PdfDateText();
    const std::time_t after = std::time(nullptr);
    ASSERT_TRUE(std::regex_match(date, std::regex(R"(D:\d{14}[-+]\d\d'\d\d')"))) << date;
    EXPECT_EQ(date.substr(16), suffix) << tz;
    std::tm fields{};
    fields.tm_year = std::stoi(date.substr(2, 4)) - 1900;
    fields.tm_mon = std::stoi(date.substr(6, 2)) - 1;
    fields.tm_mday = std::stoi(date.substr(8, 2));
    fields.tm_hour = std::stoi(date.substr(10, 2));
    fields.tm_min = std::stoi(date.substr(12, 2));
    fields.tm_sec = std::stoi(date.substr(14, 2));
    const int offset = (date[16] == '-' ? -1 : 1) * (std::stoi(date.substr(17, 2)) * 3600 + std::stoi(date.substr(20, 2)) * 60);
    const std::time_t written = timegm(&fields) - offset;
    EXPECT_GE(written, before) << tz << " " << date;
    EXPECT_LE(written, after) << tz << " " << date;
  }
  if (saved) setenv("TZ", savedTz.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

TEST(TPdfContext, InfoDatesAndPasswordsRefused) {
  std::string date = TPdfContext::PdfDateText();
  EXPECT_TRUE(std::regex_match(date, std::regex(R"(D:\d{14}[-+]\d\d'\d\d')"))) << date;

  TMemoryStream out;
  TPdfContext ctx(out, 10, 10);
  ctx.SetInfo("P", "C", "T", "A", "S", "K");
  std::string info = Finished(ctx, out);
  EXPECT_NE(info.find("2 0 obj <</Producer (P) /Creator (C) /Title (T) /Author (A) /Subject (S) /Keywords (K) "
                      "/CreationDate (D:"),
            std::string::npos);

  // Chinese is stored as UTF-16BE after the byte-order mark, in hexadecimal.
  TMemoryStream out3;
  TPdfContext chinese(out3, 10, 10);
  chinese.SetInfo("P", "C", Utf8ToCp936("销售报表"), "A", "S", "K");
  EXPECT_NE(Finished(chinese, out3).find("/Title <FEFF9500552E62A58868>"), std::string::npos);

  // A password a reader cannot type is refused before anything exists: the
  // earlier context stays the default.
  TMemoryStream out2;
  EXPECT_THROW(TPdfContext(out2, 10, 10, 128, -4, "\xD6\xD0\xCE\xC4", "u"), Exception);
  EXPECT_EQ(TPdfContext::Default(), &chinese);
  EXPECT_EQ(out2.Size(), 0);
}

}  // namespace
}  // namespace vr

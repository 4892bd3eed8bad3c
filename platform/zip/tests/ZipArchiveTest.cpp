// The in-memory zip archive: entries come back in the order and with the
// bytes they went in, unzip agrees, and damaged bytes fail clearly.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "platform/rtl/tests/ShellRun.h"
#include "platform/zip/TZipArchive.h"

namespace vr {
namespace {

TEST(ZipArchive, RoundTripKeepsOrderNamesAndBytes) {
  TZipWriter w;
  std::string big(200000, 'x');
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>(i & 0xff);
  w.Add("b.lrf", std::string("\0\1\2\3", 4));
  w.Add("\xb1\xa8\xb1\xed.xml", big);  // a CP936 name, stored as its bytes
  w.Add("ReportCommands.xml", "");
  const auto entries = ReadZipArchive(w.Bytes());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].Name, "b.lrf");
  EXPECT_EQ(entries[0].Data, std::string("\0\1\2\3", 4));
  EXPECT_EQ(entries[1].Name, "\xb1\xa8\xb1\xed.xml");
  EXPECT_EQ(entries[1].Data, big);
  EXPECT_EQ(entries[2].Name, "ReportCommands.xml");
  EXPECT_TRUE(entries[2].Data.empty());
  EXPECT_EQ(w.Bytes(), w.Bytes());  // same entries, same bytes
}

// An entry the check refuses is listed with its stated size and no bytes;
// the check sees every entry's name and size before it is unpacked, and the
// refused entry counts nothing towards the archive's limits.
TEST(ZipArchive, ACheckLeavesARefusedEntryPacked) {
  TZipWriter w;
  w.Add("small.xml", "abc");
  w.Add("big.xml", std::string(5000, 'z'));
  w.Add("ReportCommands.xml", "<x/>");
  std::vector<std::pair<AnsiString, uint64_t>> seen;
  const auto entries = ReadZipArchive(w.Bytes(), [&](const AnsiString& name, uint64_t size) {
    seen.emplace_back(name, size);
    return size <= 100;
  });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(seen, (std::vector<std::pair<AnsiString, uint64_t>>{
                      {"small.xml", 3}, {"big.xml", 5000}, {"ReportCommands.xml", 4}}));
  EXPECT_FALSE(entries[0].Skipped);
  EXPECT_EQ(entries[0].Data, "abc");
  EXPECT_TRUE(entries[1].Skipped);
  EXPECT_EQ(entries[1].Size, 5000u);
  EXPECT_TRUE(entries[1].Data.empty());
  EXPECT_EQ(entries[2].Data, "<x/>");
}

TEST(ZipArchive, EmptyArchiveAndRefusedNames) {
  TZipWriter w;
  EXPECT_TRUE(ReadZipArchive(w.Bytes()).empty());
  w.Add("a.xml", "1");
  EXPECT_THROW(w.Add("a.xml", "2"), EZipError);
  EXPECT_THROW(w.Add("", "2"), EZipError);
}

TEST(ZipArchive, DamagedBytesFail) {
  TZipWriter w;
  w.Add("a.xml", std::string(5000, 'a'));
  const std::string good = w.Bytes();
  for (const std::string& bad : {std::string(), std::string("PK"), good.substr(0, good.size() / 2),
                                 std::string("not a zip at all, just some text of some length")})
    EXPECT_THROW(ReadZipArchive(bad), EZipError) << bad.size();
  std::string flipped = good;
  // A byte inside the deflated data of the first entry: the check sum catches it.
  const size_t nameLength = static_cast<uint8_t>(good[26]) | static_cast<uint8_t>(good[27]) << 8;
  const size_t extraLength = static_cast<uint8_t>(good[28]) | static_cast<uint8_t>(good[29]) << 8;
  flipped[30 + nameLength + extraLength + 2] ^= 0x55;
  EXPECT_THROW(ReadZipArchive(flipped), EZipError);
}

// An independent reader agrees: the names in order, and every entry's
// check sum, deflated ones and one stored because deflating would not make
// it smaller; the archive from a thread's second use of its deflater is
// the same as from its first, and so is one written on another thread.
TEST(ZipArchive, UnzipListsAndChecksTheEntriesInOrder) {
  std::string noise(70000, '\0');
  uint32_t x = 12345;
  for (char& c : noise) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 24);
  }
  TZipWriter w;
  w.Add("first.lrf", "one");
  w.Add("second.xml", std::string(300000, 'z') + "two");
  w.Add("noise.bin", noise);
  w.Add("\xb1\xa8\xb1\xed.xml", "");
  const std::string bytes = w.Bytes();
  EXPECT_EQ(w.Bytes(), bytes);
  std::string elsewhere;
  std::thread([&] { elsewhere = w.Bytes(); }).join();
  EXPECT_EQ(elsewhere, bytes);
  const std::string path = ::testing::TempDir() + "zip_archive_test.zip";
  std::ofstream(path, std::ios::binary) << bytes;
  const vr::testing::TShellRun list = vr::testing::ShellOutput("unzip -Z1 " + path);
  EXPECT_EQ(list.Status, 0);
  EXPECT_EQ(list.Out, "first.lrf\nsecond.xml\nnoise.bin\n\xb1\xa8\xb1\xed.xml\n");
  const vr::testing::TShellRun check = vr::testing::ShellOutput("unzip -tq " + path + " 2>&1");
  EXPECT_EQ(check.Status, 0) << check.Out;
  // Stored, not deflated: the noise's bytes stand in the archive as they are.
  EXPECT_NE(bytes.find(noise.substr(0, 64)), std::string::npos);
  EXPECT_LT(bytes.size(), noise.size() + 5000);
  const auto entries = ReadZipArchive(bytes);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1].Data.size(), 300003u);
  EXPECT_EQ(entries[2].Data, noise);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace vr

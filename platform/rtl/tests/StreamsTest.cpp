// Streams: typed little-endian values, strict reads, files.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"

using namespace vr;

TEST(Streams, TypedValuesAreLittleEndian) {
  TMemoryStream s;
  s.WriteU16(0x1234);
  s.WriteI32(-2);
  s.WriteF64(1.5);
  EXPECT_EQ(s.Bytes().substr(0, 6), std::string("\x34\x12\xFE\xFF\xFF\xFF", 6));
  s.SetPosition(0);
  EXPECT_EQ(s.ReadU16(), 0x1234);
  EXPECT_EQ(s.ReadI32(), -2);
  EXPECT_EQ(s.ReadF64(), 1.5);
  EXPECT_EQ(s.Remaining(), 0);
}

TEST(Streams, ReadPastTheEndRaises) {
  TMemoryStream s(std::string("\x01\x02\x03", 3));
  EXPECT_EQ(s.ReadU16(), 0x0201);
  EXPECT_THROW(s.ReadU16(), EReadError);
  s.SetPosition(0);
  EXPECT_THROW(s.ReadI32(), EReadError);
  s.SetPosition(1);
  EXPECT_THROW(s.ReadBytes(3), EReadError);
  EXPECT_EQ(s.Position(), 1);  // ReadBytes checks before it reads
  s.SetPosition(10);
  EXPECT_THROW(s.ReadU8(), EReadError);
}

TEST(Streams, SeekAndCopy) {
  TMemoryStream a(std::string("hello"));
  EXPECT_EQ(a.Seek(-2, TSeekOrigin::soEnd), 3);
  EXPECT_EQ(a.ReadBytes(2), "lo");
  TMemoryStream b;
  b.WriteBytes(">");
  b.CopyFrom(a, 0);  // 0: all of the source from its start
  EXPECT_EQ(b.Bytes(), ">hello");
  a.SetPosition(1);
  b.CopyFrom(a, 2);
  EXPECT_EQ(b.Bytes(), ">helloel");
}

TEST(Streams, FileStreamAndAtomicSave) {
  char tmpl[] = "/tmp/vessa-streams-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  AnsiString dir = IncludeTrailingPathDelimiter(tmpl);
  AnsiString name = dir + "Data.BIN";
  WriteFileBytes(name, "abc");
  EXPECT_EQ(ReadFileBytes(dir + "data.bin"), "abc");  // looked up without regard to case
  EXPECT_THROW(TFileStream(dir + "missing", fmOpenRead), EFOpenError);

  // A failed save leaves the target as it was and no temporary file behind.
  EXPECT_THROW(SaveFileAtomically(name,
                                  [](TStream& s) {
                                    s.WriteBytes("partial");
                                    throw EWriteError("disk full");
                                  }),
               EWriteError);
  EXPECT_EQ(ReadFileBytes(name), "abc");
  EXPECT_EQ(ListFolder(dir).size(), 1u);
  SaveFileAtomically(name, [](TStream& s) { s.WriteBytes("new"); });
  EXPECT_EQ(ReadFileBytes(name), "new");
  DeleteFile(name);
  rmdir(tmpl);
}

TEST(Files, PathParts) {
  EXPECT_EQ(ExtractFilePath("C:\\reports\\a.lrf"), "C:\\reports\\");
  EXPECT_EQ(ExtractFileName("reports/datastructure/x.lxd"), "x.lxd");
  EXPECT_EQ(ExtractFileExt("a.b/c"), "");
  EXPECT_EQ(ExtractFileExt("dir/name.tar.gz"), ".gz");
  EXPECT_EQ(ChangeFileExt("a/b.lrf", ".lhp"), "a/b.lhp");
  EXPECT_EQ(NormalizeSlashes("a\\b\\c"), "a/b/c");
  // A '\' that is the trail byte of a double-byte character is not a separator.
  EXPECT_EQ(NormalizeSlashes("\x81\x5C" "\\x"), "\x81\x5C" "/x");
  EXPECT_EQ(ExtractFileName("dir\\\x81\x5C"), "\x81\x5C");
  EXPECT_EQ(IncludeTrailingPathDelimiter("a"), "a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("a//"), "a");
}

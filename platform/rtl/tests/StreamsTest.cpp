// Streams: typed little-endian values, strict reads, files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ProcessOwner.h"
#include "platform/rtl/tests/BoundedRead.h"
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

// Numbers are read from a memory stream's buffer in place and from any
// other stream through its Read: the same values, and the same error past
// the end, either way.
TEST(Streams, NumbersReadTheSameFromMemoryAndFromAFile) {
  const std::string bytes("\x7F\x34\x12\xFE\xFF\xFF\xFF\x01\x02", 9);
  char tmpl[] = "/tmp/vessa-numbers-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const AnsiString name = IncludeTrailingPathDelimiter(tmpl) + "numbers.bin";
  WriteFileBytes(name, bytes);
  TMemoryStream memory(bytes);
  TFileStream file(name, fmOpenRead);
  for (TStream* s : {static_cast<TStream*>(&memory), static_cast<TStream*>(&file)}) {
    SCOPED_TRACE(s == &memory ? "memory" : "file");
    EXPECT_EQ(s->ReadU8(), 0x7F);
    EXPECT_EQ(s->ReadU16(), 0x1234);
    EXPECT_EQ(s->ReadI32(), -2);
    EXPECT_EQ(s->ReadU16(), 0x0201);
    EXPECT_THROW(s->ReadU8(), EReadError);
    s->SetPosition(7);
    EXPECT_THROW(s->ReadU32(), EReadError);
    s->SetPosition(8);
    EXPECT_THROW(s->ReadU16(), EReadError);
  }
  DeleteFile(name);
  rmdir(tmpl);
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

// Files committed leaving their folder to a later sync are in place at
// once, replace what was there and leave no temporary behind; a replacement
// never committed leaves the file as it was.
TEST(Files, FilesCommittedLeavingTheFolderAreInPlaceAtOnce) {
  char tmpl[] = "/tmp/vessa-leaving-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const AnsiString dir = IncludeTrailingPathDelimiter(tmpl);
  std::vector<AnsiString> names;
  for (int i = 1; i <= 3; ++i) {
    names.push_back(dir + "page_" + IntToStr(i) + ".jpg");
    TFileReplacement file(names.back());
    file.Stream().WriteBytes("page " + IntToStr(i));
    file.CommitLeavingFolder();
  }
  {
    TFileReplacement file(names[0]);
    file.Stream().WriteBytes("replaced");
    file.CommitLeavingFolder();
  }
  {
    TFileReplacement unfinished(names[1]);
    unfinished.Stream().WriteBytes("never committed");
  }
  SyncFoldersToDisk(names);
  EXPECT_EQ(ReadFileBytes(names[0]), "replaced");
  EXPECT_EQ(ReadFileBytes(names[1]), "page 2");
  EXPECT_EQ(ReadFileBytes(names[2]), "page 3");
  EXPECT_EQ(ListFolder(dir).size(), 3u);
  for (const AnsiString& n : names) DeleteFile(n);
  rmdir(tmpl);
}

// Every name a save may use is either made exclusively or replaced as a
// name: a link planted at any of them never sends the data elsewhere.
TEST(Files, SafeSaveNeverFollowsAPlantedLink) {
  char tmpl[] = "/tmp/vessa-save-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string dir = tmpl;
  const std::string victim = dir + "/victim", target = dir + "/report.txt";
  WriteFileBytes(victim, "not yours");
  // At the target's own name: the link itself is replaced.
  ASSERT_EQ(symlink(victim.c_str(), target.c_str()), 0);
  // At the name the temporary file once had (predictable from the pid).
  ASSERT_EQ(symlink(victim.c_str(), (target + ".tmp-" + std::to_string(getpid())).c_str()), 0);
  std::vector<AnsiString> during;
  SaveFileAtomically(target, [&](TStream& s) {
    s.WriteBytes("report");
    during = ListFolder(dir);
  });
  EXPECT_EQ(ReadFileBytes(victim), "not yours");
  struct stat st;
  ASSERT_EQ(lstat(target.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ReadFileBytes(target), "report");
  // While writing, the one new entry was a regular file of an unpredictable name.
  ASSERT_EQ(during.size(), 4u);
  int temporaries = 0;
  for (const AnsiString& n : during)
    if (n.rfind(".report.txt.", 0) == 0) {
      ++temporaries;
      EXPECT_NE(n, ".report.txt.XXXXXX");
    }
  EXPECT_EQ(temporaries, 1);
  EXPECT_EQ(ListFolder(dir).size(), 3u);  // victim, target, the old planted link

  // A target that is a folder: a clear error and nothing left behind.
  const std::string folder = dir + "/sub";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  try {
    SaveFileAtomically(folder, [](TStream& s) { s.WriteBytes("x"); });
    ADD_FAILURE() << "a folder was replaced";
  } catch (const EStreamError& e) {
    EXPECT_NE(std::string(e.what()).find(folder), std::string::npos) << e.what();
  }
  EXPECT_EQ(ListFolder(dir).size(), 4u);

  // The old file's permission bits stay.
  ASSERT_EQ(chmod(victim.c_str(), 0640), 0);
  WriteFileBytes(victim, "mine");
  ASSERT_EQ(stat(victim.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // A target whose name is as long as a folder allows still saves.
  const std::string longName = dir + "/" + std::string(250, 'n');
  WriteFileBytes(longName, "long");
  EXPECT_EQ(ReadFileBytes(longName), "long");
  std::system(("rm -rf '" + dir + "'").c_str());
}

// A full device's refusal names the file and the reason, whether the stream
// opened it by name or was handed its descriptor (as a saved file's
// replacement is, which sets out for the disk each megabyte it writes); a
// device that cannot be synced in ranges takes the pieces as any other write.
TEST(Files, AFullDiskNamesTheFileAndTheReason) {
  const struct {
    const char* Device;
    size_t Size;
    bool Full;
  } cases[] = {{"/dev/full", 1 << 16, true}, {"/dev/full", 2 << 20, true}, {"/dev/null", 2 << 20, false}};
  for (const bool overDescriptor : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Device) + ", " + std::to_string(c.Size) + " bytes" +
                   (overDescriptor ? ", over its descriptor" : ""));
      std::unique_ptr<TFileStream> f;
      if (overDescriptor) {
        const int fd = ::open(c.Device, O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        f = std::make_unique<TFileStream>(c.Device, fd);
      } else {
        f = std::make_unique<TFileStream>(c.Device, fmOpenWrite);
      }
      std::string big(c.Size, 'x');
      try {
        // In pieces smaller than a megabyte, as an export writes.
        for (size_t at = 0; at < big.size(); at += 1 << 16) f->WriteBuffer(big.data() + at, 1 << 16);
        f->Flush();
        EXPECT_FALSE(c.Full) << "the write to a full device succeeded";
      } catch (const EWriteError& e) {
        EXPECT_TRUE(c.Full) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.Device), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(strerror(ENOSPC)), std::string::npos) << e.what();
      }
    }
}

TEST(Files, PathsThatDoNotConvertExactlyAreRefused) {
  // Neither side is changed into another name: bytes that are no UTF-8 on
  // disk, and bytes that are no valid text inside.
  EXPECT_THROW(FromDiskPath("/tmp/rep\xFF.lrf"), EInOutError);
  EXPECT_THROW(FileExists("/tmp/rep\xFF.lrf"), EInOutError);
  EXPECT_EQ(FromDiskPath("/tmp/\xE6\x8A\xA5\xE8\xA1\xA8.lrf"), "/tmp/\xB1\xA8\xB1\xED.lrf");  // 报表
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

// The trailing-delimiter helpers, with the paths their callers hand them:
// folders from the command line and from settings (which may be empty), the
// program's own folder, folders written on Windows (drive roots, '\') and
// folder names whose last byte is the trail byte '\' of a double-byte
// character.
TEST(Files, TrailingDelimiters) {
  struct Case {
    const char* path;
    const char* included;
    const char* excluded;
  } cases[] = {
      // An empty folder means the current one: it stays empty, so that a
      // name appended to it stays relative instead of landing in "/".
      {"", "", ""},
      {"out", "out/", "out"},
      {"out/", "out/", "out"},
      {"out\\", "out\\", "out"},
      // Every trailing delimiter goes, so the result names the folder itself
      // (a "link//" queried as "link/" would follow the link).
      {"out//", "out//", "out"},
      {"out\\/", "out\\/", "out"},
      {"/", "/", "/"},
      {"//", "//", "/"},
      {"/usr/bin/", "/usr/bin/", "/usr/bin"},
      // A drive root keeps its delimiter.
      {"C:\\", "C:\\", "C:\\"},
      {"C:/", "C:/", "C:/"},
      {"C:\\\\", "C:\\\\", "C:\\"},
      {"C:\\dir\\", "C:\\dir\\", "C:\\dir"},
      // A trail byte is part of its character, not a delimiter.
      {"\x81\x5C", "\x81\x5C/", "\x81\x5C"},
      {"d\\\x81\x5C\\", "d\\\x81\x5C\\", "d\\\x81\x5C"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IncludeTrailingPathDelimiter(c.path), c.included) << '"' << c.path << '"';
    EXPECT_EQ(ExcludeTrailingPathDelimiter(c.path), c.excluded) << '"' << c.path << '"';
  }
}

TEST(Files, ForceDirectoriesMakesEveryLevelAndRefusesAFileInTheWay) {
  char tmpl[] = "/tmp/vessa-force-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string root = tmpl;
  EXPECT_TRUE(ForceDirectories(root + "/a/b/c"));
  EXPECT_TRUE(DirectoryExists(root + "/a/b/c"));
  EXPECT_TRUE(ForceDirectories(root + "/a/b/c/"));  // already there
  // A file standing where a folder should be, at the last level or above it.
  WriteFileBytes(root + "/file", "x");
  EXPECT_FALSE(ForceDirectories(root + "/file"));
  EXPECT_FALSE(ForceDirectories(root + "/file/below"));
  EXPECT_FALSE(DirectoryExists(root + "/file"));
  std::system(("rm -rf '" + root + "'").c_str());
}

using vr::testing::FinishesWithin;

// A name that stands for no plain file is refused by every reader of files
// at once, naming the file and the reason: a FIFO (which would hold the
// reader until some writer came), a device that never ends, a folder.
TEST(Files, WhatIsNoPlainFileIsRefusedAtOnceWithTheReason) {
  char tmpl[] = "/tmp/vessa-kinds-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string dir = tmpl, fifo = dir + "/project.ldr", folder = dir + "/folder.ldr";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const struct {
    std::string Name, Reason;
  } cases[] = {
      {fifo, "Is a FIFO (named pipe), not a file"},
      {"/dev/zero", "Is a character device, not a file"},
      {folder, strerror(EISDIR)},
      {dir + "/missing.ldr", strerror(ENOENT)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string message;
    EXPECT_TRUE(FinishesWithin(
        [&] {
          try {
            ReadFileBytes(c.Name);
          } catch (const EFOpenError& e) {
            message = e.what();
          }
        },
        c.Name == fifo ? fifo : "", 20))
        << "the read waited more than 20 s";
    EXPECT_NE(message.find(c.Name), std::string::npos) << message;
    EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
    std::string bytes, why;
    EXPECT_FALSE(ReadDiskFile(c.Name, bytes, why));
    EXPECT_EQ(why, c.Reason);
  }
  std::string bytes, why;
  WriteFileBytes(dir + "/plain", "abc");
  EXPECT_TRUE(ReadDiskFile(dir + "/plain", bytes, why));
  EXPECT_EQ(bytes, "abc");
  EXPECT_FALSE(ReadDiskFile(dir + "/plain", bytes, why, 0, 2));
  std::system(("rm -rf '" + dir + "'").c_str());
}

// A save killed half way leaves its temporary file, which names its owner;
// the next save of that file removes it once the owner is gone, and leaves
// one whose owner still runs or that belongs to another machine.
TEST(Files, TheNextSaveRemovesWhatAKilledSaveLeft) {
  char tmpl[] = "/tmp/vessa-left-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string dir = tmpl, target = dir + "/Sales.ldr";
  WriteFileBytes(target, "old");
  // A process that has ended, as the killed save's owner.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);
  const std::string own = OwnerToken();
  const std::string rest = own.substr(own.find('-'));  // "-start-boot-host" of this process
  const std::string host = own.substr(own.rfind('-'));
  auto temp = [&](const std::string& target, const std::string& token) {
    return dir + "/." + target + "." + kReplacementTag + token + ".Ab12Cd";
  };
  const std::string gone = temp("Sales.ldr", std::to_string(child) + rest);
  const std::string running = temp("Sales.ldr", own);
  const std::string elsewhere = temp("Sales.ldr", std::to_string(child) + "-1-00000000-ffffffff");
  const std::string earlierBoot =
      temp("Sales.ldr", std::to_string(getpid()) + "-1-0badb007" + host);  // this pid, but before a restart
  const std::string otherFile = temp("Sales.localdb", std::to_string(child) + rest);
  for (const std::string& f : {gone, running, elsewhere, earlierBoot, otherFile}) WriteFileBytes(f, "partial");
  ASSERT_EQ(TokenOwnerState(own), TOwnerState::Runs);

  WriteFileBytes(target, "new");
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_FALSE(FileExists(gone));
  EXPECT_FALSE(FileExists(earlierBoot));
  EXPECT_TRUE(FileExists(running));
  EXPECT_TRUE(FileExists(elsewhere));
  EXPECT_TRUE(FileExists(otherFile));  // another file's: its own save, or the folder's sweep
  EXPECT_EQ(RemoveLeftBehindReplacements(dir), 1);
  EXPECT_FALSE(FileExists(otherFile));
  EXPECT_TRUE(FileExists(running));
  std::system(("rm -rf '" + dir + "'").c_str());
}

// Folder deletion, the temporary and package folders, the prefix test and the
// segment records.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "engine/Ostra_ConstUnit.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/tests/ScopedEnvironment.h"

using namespace vr;

namespace {

// A folder of the test's own, with the entries a test puts in it.
struct TempDir : vr::testing::TTempFolder {
  TempDir() : TTempFolder("/tmp/vessa-const-XXXXXX") {}
  // The file loading test expects this one byte back; the stream closes with the statement, so the
  // file is complete on return.
  void Touch(const std::string& rel) { std::ofstream(Path() + "/" + rel) << "x"; }
  void Mkdir(const std::string& rel) { ::mkdir((Path() + "/" + rel).c_str(), 0755); }
  bool Exists(const std::string& rel) const {
    struct stat st;
    // lstat looks at a link itself, so a link counts as present whatever it points at.
    return ::lstat((Path() + "/" + rel).c_str(), &st) == 0;
  }
};

// Unsets the named variables for its lifetime, then puts them back, whatever the test set
// meanwhile.
struct EnvGuard {
  std::vector<std::pair<std::string, std::string>> saved;
  explicit EnvGuard(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      const char* v = std::getenv(n);
      // "\x01" marks a variable that was not set, to tell it from one set to an empty text.
      saved.emplace_back(n, v ? v : "\x01");
      ::unsetenv(n);
    }
  }
  ~EnvGuard() {
    for (auto& [n, v] : saved) {
      if (v == "\x01") ::unsetenv(n.c_str());
      else ::setenv(n.c_str(), v.c_str(), 1);
    }
  }
};

}  // namespace

TEST(DeleteDirectoryTree, DeletesWithoutFollowingLinksOrChangingFolder) {
  TempDir outside;
  outside.Touch("keep.txt");
  TempDir t;
  t.Mkdir("a");
  t.Mkdir("a/b");
  t.Touch("a/b/f.txt");
  t.Touch("top.txt");
  // The link lies inside the tree to be deleted, so a deletion that followed it would take
  // keep.txt along.
  ASSERT_EQ(::symlink(outside.Path().c_str(), (t.Path() + "/a/link").c_str()), 0);
  AnsiString cwd = GetCurrentDir();

  EXPECT_TRUE(DeleteDirectoryTree(t.Path() + "\\", false));
  EXPECT_FALSE(t.Exists("a"));
  EXPECT_FALSE(t.Exists("top.txt"));
  EXPECT_TRUE(t.Exists(""));                 // the folder itself stays
  EXPECT_TRUE(outside.Exists("keep.txt"));   // the link was removed, not followed
  EXPECT_EQ(GetCurrentDir(), cwd);

  // An empty path counts as success with nothing to delete, while a missing folder is a failure.
  EXPECT_TRUE(DeleteDirectoryTree("", true));
  EXPECT_FALSE(DeleteFolderContents(t.Path() + "/missing"));
}

TEST(DeleteDirectoryTree, FailsWhenAnyDeletionFails) {
  if (::geteuid() == 0) {
    // root may delete in a read-only folder; use an entry that cannot go:
    // a mount point is out of reach here, so check the missing-folder case.
    EXPECT_FALSE(DeleteDirectoryTree("/tmp/vessa-no-such-folder-xyz", true));
    return;
  }
  // Removing a file needs write permission on its folder, so mode 0555 keeps locked/f in place;
  // 0755 returns at the end so that the folder can be cleared.
  TempDir t;
  t.Mkdir("locked");
  t.Touch("locked/f");
  t.Touch("z.txt");
  ::chmod((t.Path() + "/locked").c_str(), 0555);
  EXPECT_FALSE(DeleteFolderContents(t.Path()));
  EXPECT_FALSE(t.Exists("z.txt"));  // the others were still deleted
  ::chmod((t.Path() + "/locked").c_str(), 0755);
}

TEST(TempFolder, VariableOrder) {
  // All three variables start unset. A TMP naming a missing folder is passed over for TEMP, then
  // TMPDIR serves, and with none set /tmp/ is the answer.
  EnvGuard env({"TMP", "TEMP", "TMPDIR"});
  TempDir a, b;
  ::setenv("TMP", "/nonexistent-vessa", 1);
  ::setenv("TEMP", a.Path().c_str(), 1);
  EXPECT_EQ(GetTempFolder(), a.Path() + "/");
  ::unsetenv("TEMP");
  ::setenv("TMPDIR", b.Path().c_str(), 1);
  EXPECT_EQ(GetTempFolder(), b.Path() + "/");
  ::unsetenv("TMPDIR");
  EXPECT_EQ(GetTempFolder(), "/tmp/");
}

TEST(TempFolder, PackageFolderIsPrivate) {
  EnvGuard env({"TMP", "TEMP", "TMPDIR"});
  TempDir base;
  ::setenv("TMP", base.Path().c_str(), 1);
  std::string expected = base.Path() + "/VessaReportsTemp-" + std::to_string(::geteuid()) + "/";
  AnsiString f = GetPackageTempFolder();
  EXPECT_EQ(f, expected);
  struct stat st;
  ASSERT_EQ(::lstat(f.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(GetPackageTempFolder(), expected);  // reused

  // A planted link under the usual name is never used.
  DeleteDirectoryTree(f, true);
  TempDir elsewhere;
  // The closing slash is cut off, since symlink must create that last name as an entry, not look
  // inside it.
  ASSERT_EQ(::symlink(elsewhere.Path().c_str(), expected.substr(0, expected.size() - 1).c_str()), 0);
  AnsiString g = GetPackageTempFolder();
  EXPECT_NE(g, expected);
  EXPECT_EQ(g.rfind(expected.substr(0, expected.size() - 1) + "-", 0), 0u);
  ASSERT_EQ(::lstat(g.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A folder open to others is not trusted either.
  ::unlink(expected.substr(0, expected.size() - 1).c_str());
  ::mkdir(expected.c_str(), 0777);
  ::chmod(expected.c_str(), 0777);
  // The folder belongs to the same user, so its mode alone must rule it out; chmod is needed
  // because the umask trims the mode given to mkdir.
  EXPECT_NE(GetPackageTempFolder(), expected);
}

TEST(ConstUnit, PathsAndPrefixes) {
  EXPECT_EQ(StripTrailingBackslash("C:\\"), "C:\\");
  EXPECT_EQ(StripTrailingBackslash("C:\\dir\\"), "C:\\dir");
  EXPECT_EQ(StripTrailingBackslash("/"), "/");
  EXPECT_EQ(StripTrailingBackslash("\x81\x5C"), "\x81\x5C");  // a trail byte, not a separator
  // One separator goes, not every one; a lone one and short paths stay.
  const struct {
    const char* Path;
    const char* Stripped;
  } strips[] = {{"D:\\data\\", "D:\\data"}, {"D:\\data\\\\", "D:\\data\\"}, {"a//", "a/"},
                {"/srv/out/", "/srv/out"},    {"\\", "\\"},                 {"", ""},
                {"a", "a"},                   {"D:\\data", "D:\\data"},     {"\xB1\xA3\x81\x5C\\", "\xB1\xA3\x81\x5C"}};
  // In the last row 0xB1 0xA3 and 0x81 0x5C are double-byte characters, so of five bytes only the
  // fifth is a separator and goes.
  for (const auto& c : strips) EXPECT_EQ(StripTrailingBackslash(c.Path), c.Stripped) << c.Path;
  EXPECT_EQ(AddTrailingBackslash(""), "");
  EXPECT_EQ(AddTrailingBackslash("a/"), "a/");
  EXPECT_EQ(AddTrailingBackslash("a"), "a/");
  EXPECT_TRUE(StartsWithText("", ""));
  EXPECT_TRUE(StartsWithText("ab", "ABC"));
  EXPECT_FALSE(StartsWithText("abc", "ab"));
  EXPECT_FALSE(StartsWithText("a", ""));
  EXPECT_TRUE(IsExistingDirectory("/tmp/"));
  EXPECT_EQ(GetPathAttributes("/nonexistent-vessa"), kAttrMissing);
}

TEST(ConstUnit, SegmentRecords) {
  TMemoryStream s;
  WriteSegmentString(s, "abc");
  WriteInt32Value(s, -5);
  WriteByteValue(s, 7);
  // Length 3 in two bytes, low byte first, the text, a zero, -5 in four bytes and 7 in one: 2 + 3
  // + 1 + 4 + 1 = 11. The size is passed because the bytes contain zeros.
  EXPECT_EQ(s.Bytes(), std::string("\x03\x00" "abc\x00\xFB\xFF\xFF\xFF\x07", 11));
  s.SetPosition(0);
  EXPECT_EQ(ReadSegmentString(s), "abc");
  EXPECT_EQ(ReadInt32Value(s), -5);
  EXPECT_EQ(ReadByteValue(s), 7);

  // A 2 stands where the zero would follow "ab", and another counted piece comes after it. The
  // read returns "ab" but consumes everything through the zero after "xyz", so Z is next.
  TMemoryStream filler(std::string("\x02\x00" "ab\x02\x03\x00" "xyz\x00Z", 12));
  EXPECT_EQ(ReadSegmentString(filler), "ab");
  EXPECT_EQ(filler.ReadU8(), 'Z');
  // The length promises five bytes and two follow, so the read throws instead of returning a short
  // text.
  TMemoryStream cut(std::string("\x05\x00" "ab", 4));
  EXPECT_THROW(ReadSegmentString(cut), EReadError);
}

TEST(ConstUnit, UrlEncodeByteByByte) {
  struct Case {
    const char* text;
    // Chooses "+" over "%20" for a blank.
    bool plus;
    const char* want;
  } cases[] = {
      {"", false, ""},
      {"a b", false, "a%20b"},
      {"a b", true, "a+b"},
      {"x&y=z", false, "x%26y%3Dz"},
      {"-_.~", false, "%2D%5F%2E%7E"},
      {"Az09", true, "Az09"},
      {"\xD6\xD0\xCE\xC4", false, "%D6%D0%CE%C4"},  // 中文 in CP936: every byte, upper-case digits
      {"\n\x7F", false, "%0A%7F"},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlEncode(c.text, c.plus), c.want) << c.text;
}

TEST(ConstUnit, FilesLoadedAndDeletedOnlyWhenAsked) {
  TempDir t;
  t.Touch("f.txt");
  t.Mkdir("sub");
  std::string f = t.Path() + "/f.txt";
  EXPECT_TRUE(IsExistingFile(f));
  EXPECT_FALSE(IsExistingFile(t.Path() + "/sub"));

  // The old content shows that a failed load leaves the stream as it was; a successful one
  // replaces it and rewinds to 0.
  TMemoryStream s(std::string("old"));
  EXPECT_FALSE(LoadStreamFromFile(s, t.Path() + "/sub"));  // a folder is no file
  EXPECT_FALSE(LoadStreamFromFile(s, t.Path() + "/missing"));
  EXPECT_EQ(s.Bytes(), "old");
  ASSERT_TRUE(LoadStreamFromFile(s, f));
  EXPECT_EQ(s.Bytes(), "x");
  EXPECT_EQ(s.Position(), 0);

  // The answer says whether a file was deleted: false when not asked to, and false again once the
  // file is gone.
  EXPECT_FALSE(DeleteFileIf(f, false));
  EXPECT_TRUE(t.Exists("f.txt"));
  EXPECT_TRUE(DeleteFileIf(f, true));
  EXPECT_FALSE(t.Exists("f.txt"));
  EXPECT_FALSE(DeleteFileIf(f, true));
}

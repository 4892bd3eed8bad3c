// String lists, components, INI files, dates.
#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/TRegistry.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/tests/ScopedEnvironment.h"

using namespace vr;

TEST(TStringList, TextJoinsAndSplitsLines) {
  TStringList l;
  l.SetText("a\r\nb\nc\rd");
  EXPECT_EQ(l.ToVector(), (std::vector<AnsiString>{"a", "b", "c", "d"}));
  EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n");
  l.SetText("x\r\n\r\n");
  EXPECT_EQ(l.Count(), 2);  // "x" and one empty line
  l.SetText("");
  EXPECT_EQ(l.Count(), 0);
}

TEST(TStringList, SortedListsAndDuplicates) {
  TStringList l;
  l.SetSorted(true);
  l.Add("b");
  l.Add("A");
  EXPECT_EQ(l.Add("a"), 0);  // ignored duplicate: index of the existing line
  EXPECT_EQ(l.ToVector(), (std::vector<AnsiString>{"A", "b"}));
  l.SetDuplicates(TDuplicates::dupError);
  EXPECT_THROW(l.Add("B"), EListError);
  l.SetDuplicates(TDuplicates::dupAccept);
  l.Add("B");
  EXPECT_EQ(l.Count(), 3);
  EXPECT_THROW(l.Insert(0, "z"), EListError);
  EXPECT_THROW(l[3], EListError);
  EXPECT_EQ(l.IndexOf("a"), 0);
  // A named line goes to its sorted place as a line made for the call
  // does, and is left as it was.
  const AnsiString named = "a2";
  EXPECT_EQ(l.Add(named), 1);
  EXPECT_EQ(named, "a2");
  EXPECT_EQ(l.ToVector(), (std::vector<AnsiString>{"A", "a2", "B", "b"}));
}

TEST(TStringList, AppendedLinesKeepTheirOrderAndTheirSources) {
  TStringList l;
  TStringList tag;
  const AnsiString named = "named";
  EXPECT_EQ(l.Add(named), 0);
  EXPECT_EQ(l.Add(named + "!"), 1);
  EXPECT_EQ(l.AddObject("tagged", &tag), 2);
  EXPECT_EQ(l.Add(AnsiString(40, 'x')), 3);  // past the short-text room
  EXPECT_EQ(named, "named");
  EXPECT_EQ(l.ToVector(), (std::vector<AnsiString>{"named", "named!", "tagged", AnsiString(40, 'x')}));
  EXPECT_EQ(l.Objects(2), &tag);
  EXPECT_EQ(l.Objects(0), nullptr);
}

TEST(TStringList, NameValuePairsAndObjects) {
  TStringList l;
  l.Add("Mode=fast");
  l.Add("Port=80");
  EXPECT_EQ(l.Values("port"), "80");
  EXPECT_EQ(l.Names(0), "Mode");
  l.SetValue("Port", "");
  EXPECT_EQ(l.Count(), 1);
  l.SetValue("Host", "x=y");
  EXPECT_EQ(l.Values("HOST"), "x=y");

  struct Counted : TObject {
    int* n;
    explicit Counted(int* p) : n(p) {}
    ~Counted() override { ++*n; }
  };
  int freed = 0;
  {
    TStringList owned;
    owned.SetOwnsObjects(true);
    owned.AddObject("a", new Counted(&freed));
    owned.AddObject("b", new Counted(&freed));
    owned.Delete(0);
    EXPECT_EQ(freed, 1);
  }
  EXPECT_EQ(freed, 2);
}

TEST(TComponent, OwnerFreesChildrenAndNamesAreUnique) {
  int freed = 0;
  struct Probe : TComponent {
    int* n;
    Probe(TComponent* o, int* p) : TComponent(o), n(p) {}
    ~Probe() override { ++*n; }
  };
  auto* root = new TComponent();
  auto* a = new Probe(root, &freed);
  a->SetName("CustomerData");
  auto* b = new Probe(root, &freed);
  EXPECT_THROW(b->SetName("CUSTOMERDATA"), EComponentError);
  b->SetName("Other");
  EXPECT_EQ(root->FindComponent("customerdata"), a);
  EXPECT_EQ(root->FindComponent(""), nullptr);
  delete b;  // leaves its owner's list
  EXPECT_EQ(root->ComponentCount(), 1);
  delete root;
  EXPECT_EQ(freed, 2);
}

TEST(TComponent, GlobalLookupOfDataModules) {
  auto* dm = new TDataModule();
  dm->SetName("DM1");
  EXPECT_EQ(FindGlobalComponent("dm1"), dm);
  delete dm;
  EXPECT_EQ(FindGlobalComponent("dm1"), nullptr);
}

TEST(DateTime, DaysSince1899) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  int y, m, d;
  for (double v : {0.0, 36526.0, 59.0, 60.0, 61.0, -693593.0, 2958465.0, 45000.0}) {
    DecodeDate(v, y, m, d);
    EXPECT_EQ(EncodeDate(y, m, d), v) << v;
  }
  DecodeDate(36526.75, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20000101);
  // Far out of range (a damaged value reaching a filter): no overflow, no year.
  for (double v : {1e300, -1e300, 2958466.0, -693594.0, std::nan(""), HUGE_VAL}) {
    DecodeDate(v, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 0) << v;
    int h2, n2, s2, ms2;
    DecodeTime(v, h2, n2, s2, ms2);
    EXPECT_EQ(h2 + n2 + s2 + ms2, 0) << v;
    (void)DayOfWeek(v);
  }
  int h, n, s, ms;
  DecodeTime(36526.75, h, n, s, ms);
  EXPECT_EQ(h, 18);
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 15)), 3);  // a Tuesday
  EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 12, 15) + EncodeTime(8, 5, 3, 0)), "2026-12-15 08:05:03");
  EXPECT_EQ(StrToDateTime("2026-12-15 08:05:03"), EncodeDate(2026, 12, 15) + EncodeTime(8, 5, 3, 0));
  EXPECT_EQ(StrToDate("2026/1/2"), EncodeDate(2026, 1, 2));
  EXPECT_THROW(StrToDate("2026-13-01"), EConvertError);
  EXPECT_THROW(StrToDate("2026-01-01x"), EConvertError);
}

TEST(TIniFile, ReadsAndWritesSectionsWithoutCase) {
  const vr::testing::TTempFolder dir("/tmp/vessa-ini-XXXXXX");
  AnsiString name = dir.Path() + "/sub/Vessa.ini";
  {
    TIniFile ini(name);
    ini.WriteString("Recent", "File1", "a.ldr");
    ini.WriteInteger("Recent", "Count", 1);
    ini.WriteBool("Options", "Show", true);
  }
  TIniFile ini(name);
  EXPECT_EQ(ini.ReadString("RECENT", "file1", ""), "a.ldr");
  EXPECT_EQ(ini.ReadInteger("Recent", "Count", 0), 1);
  EXPECT_TRUE(ini.ReadBool("options", "show", false));
  EXPECT_EQ(ini.ReadString("Recent", "Missing", "def"), "def");
  ini.DeleteKey("Recent", "File1");
  EXPECT_FALSE(ini.ValueExists("Recent", "File1"));
  TStringList sections;
  ini.ReadSections(sections);
  EXPECT_EQ(sections.Count(), 2);
  DeleteFile(name);
}

// The registry lives in the user's XDG config folder; a key path is one
// section whatever its slashes, and a key is there only once created.
TEST(TRegistry, KeysAreSectionsOfTheUsersRegistryFile) {
  const vr::testing::TFreshRegistry fresh("/tmp/vessa-reg-XXXXXX");
  EXPECT_EQ(TRegistry::FileName(), fresh.Path() + "/VessaReports/registry.ini");
  {
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey("\\Software\\VessaReports\\MRUFont", false));
    ASSERT_TRUE(reg.OpenKey("\\Software\\VessaReports\\MRUFont", true));
    reg.WriteString("Font0", "Arial");
    reg.WriteInteger("FontType0", 4);
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software/VessaReports/MRUFont\\", false));
  EXPECT_EQ(reg.ReadString("Font0"), "Arial");
  EXPECT_EQ(reg.ReadInteger("FontType0"), 4);
  EXPECT_EQ(reg.ReadInteger("Font0", -1), -1);  // not a number
  EXPECT_FALSE(reg.ValueExists("Font1"));
  EXPECT_FALSE(reg.OpenKey("\\", true));
}

namespace {

std::string FileText(const std::string& path) {
  try {
    return ReadFileBytes(path);
  } catch (const Exception&) {
    return "<none>";
  }
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// The file is held once read; a change by another object or program (a new
// file put in its place, or the same file rewritten) is read again, while
// an update keeps its changes until it ends and then writes them once.
TEST(TIniFile, ReadOnceSeesOtherWritersAndWritesAnUpdateOnce) {
  const vr::testing::TTempFolder dir("/tmp/vessa-ini-XXXXXX");
  const std::string name = dir.Path() + "/Vessa.ini";
  WriteFileBytes(name, "[A]\r\nx=1\r\n");
  TIniFile held(name), other(name);
  EXPECT_EQ(held.ReadString("A", "x", ""), "1");
  other.WriteString("A", "x", "2");  // replaced by a new file
  EXPECT_EQ(held.ReadString("a", "X", ""), "2");
  {
    // Rewritten in place, as an editor may: same file, other size.
    FILE* f = std::fopen(name.c_str(), "w");
    std::fputs("[A]\nx=third value\n", f);
    std::fclose(f);
  }
  EXPECT_EQ(held.ReadString("A", "x", ""), "third value");
  {
    // At once again, the same size: the file's time may not have moved.
    FILE* f = std::fopen(name.c_str(), "w");
    std::fputs("[A]\nx=third VALUE\n", f);
    std::fclose(f);
  }
  EXPECT_EQ(held.ReadString("A", "x", ""), "third VALUE");
  {
    FILE* f = std::fopen(name.c_str(), "w");
    std::fputs("[A]\nx=third value\n", f);
    std::fclose(f);
  }
  EXPECT_EQ(held.ReadString("A", "x", ""), "third value");

  held.BeginUpdate();
  held.BeginUpdate();
  held.WriteString("A", "y", "4");
  held.WriteString("B", "z", "5");
  held.EndUpdate();
  EXPECT_EQ(FileText(name), "[A]\nx=third value\n") << "written before the outermost update ended";
  EXPECT_EQ(held.ReadString("B", "z", ""), "5");  // the held value, not the file's
  const ino_t before = InodeOf(name);
  held.EndUpdate();
  EXPECT_NE(InodeOf(name), before);
  EXPECT_EQ(FileText(name), "[A]\r\nx=third value\r\ny=4\r\n\r\n[B]\r\nz=5\r\n\r\n");
  EXPECT_EQ(other.ReadString("B", "z", ""), "5");
  // A value written as it already is writes nothing.
  const ino_t now = InodeOf(name);
  held.WriteString("A", "y", "4");
  EXPECT_EQ(InodeOf(name), now);
}

// A section named twice reads as one, and many sections load in one pass
// (each found by its name, not by walking the others).
TEST(TIniFile, SectionsAreFoundByNameAndRepeatedOnesJoin) {
  const vr::testing::TTempFolder dir("/tmp/vessa-ini-XXXXXX");
  const std::string name = dir.Path() + "/Big.ini";
  std::string text = "[Dup]\r\na=1\r\n";
  for (int i = 0; i < 20000; ++i) text += "[S" + std::to_string(i) + "]\r\nv=" + std::to_string(i) + "\r\n";
  text += "[dup]\r\nb=2\r\na=3\r\n";
  WriteFileBytes(name, text);
  TIniFile ini(name);
  EXPECT_EQ(ini.ReadString("S19999", "v", ""), "19999");
  EXPECT_EQ(ini.ReadString("s7", "V", ""), "7");
  TStringList values;
  ini.ReadSectionValues("DUP", values);
  EXPECT_EQ(values.ToVector(), (std::vector<AnsiString>{"a=1", "b=2", "a=3"}));
  EXPECT_EQ(ini.ReadString("Dup", "a", ""), "1");  // the first of a name counts
  ini.EraseSection("S5");
  EXPECT_FALSE(ini.SectionExists("S5"));
  EXPECT_EQ(ini.ReadString("S6", "v", ""), "6");  // the index follows the erase
  ini.WriteString("S20000", "v", "new");
  EXPECT_EQ(TIniFile(name).ReadString("S20000", "v", ""), "new");
}

// What stands under the file's name and is no plain file (a FIFO, say)
// reads as empty at once; a write raises and leaves it where it is.
TEST(TIniFile, AFifoInItsPlaceReadsEmptyAndIsNeverReplaced) {
  const vr::testing::TTempFolder dir("/tmp/vessa-ini-XXXXXX");
  const std::string name = dir.Path() + "/Vessa.ini";
  ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
  TIniFile ini(name);
  EXPECT_EQ(ini.ReadString("A", "x", "def"), "def");
  EXPECT_THROW(ini.WriteString("A", "x", "1"), EFOpenError);
  struct stat st {};
  ASSERT_EQ(lstat(name.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Values written under an open key reach the file when it closes; a batch
// holds every key's values and writes the file once at its end.
TEST(TRegistry, WritesReachTheFileWhenTheKeyClosesOrTheBatchEnds) {
  const vr::testing::TFreshRegistry fresh("/tmp/vessa-ini-XXXXXX");
  const std::string file = TRegistry::FileName();
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\VessaReports\\A", true));
    reg.WriteInteger("One", 1);
    reg.WriteInteger("Two", 2);
    EXPECT_EQ(FileText(file), "<none>");
    TRegistry reader;  // another object sees the values at once
    ASSERT_TRUE(reader.OpenKey("Software\\VessaReports\\A", false));
    EXPECT_EQ(reader.ReadInteger("Two"), 2);
  }
  EXPECT_NE(FileText(file).find("Two=2"), std::string::npos);
  ino_t inode = InodeOf(file);
  {
    const TRegistry::TBatch once;
    for (const char* key : {"B", "C", "D"}) {
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey(std::string("Software\\VessaReports\\") + key, true));
      reg.WriteString("Name", key);
    }
    EXPECT_EQ(InodeOf(file), inode) << "written before the batch ended";
  }
  EXPECT_NE(InodeOf(file), inode);
  const std::string text = FileText(file);
  for (const char* key : {"[Software\\VessaReports\\B]", "[Software\\VessaReports\\D]", "Name=C"})
    EXPECT_NE(text.find(key), std::string::npos) << key << " in\n" << text;
}

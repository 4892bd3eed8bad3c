// String lists, components, INI files, dates.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/TRegistry.h"
#include "platform/rtl/TStringList.h"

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
  char tmpl[] = "/tmp/vessa-ini-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  AnsiString name = AnsiString(tmpl) + "/sub/Vessa.ini";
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
  char tmpl[] = "/tmp/vessa-reg-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const char* old = getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", tmpl, 1);
  EXPECT_EQ(TRegistry::FileName(), AnsiString(tmpl) + "/VessaReports/registry.ini");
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
  if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

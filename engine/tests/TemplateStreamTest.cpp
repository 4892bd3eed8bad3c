// Template pages, the built-in object kinds, the report's template stream
// with its version gates and damaged-input checks, template files and the
// XML report form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/ReportNames.h"
#include "engine/TOstraLocalize.h"
#include "engine/StreamRecords.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrLineView.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrSubReportView.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "engine/XmlReportDocument.h"
#include "engine/XmlReportForm.h"
#include "engine/tests/ObjectTestSupport.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IntRange.h"
#include "platform/rtl/UiService.h"

namespace vr {
namespace {

using testing::TEngineGuard;

// An add-in kind with one field of its own. The field is written after the inherited record and
// read back in the same order, so a reader that knows only the inherited part stops four bytes
// short of the record's end. The tests also rely on the class name being 14 characters long.
class TTemplateShape : public TvrView {
 public:
  VR_CLASS_NAME(TTemplateShape)
  int32_t Extra = 0;
  void SaveToStream(TStream& s) override {
    TvrView::SaveToStream(s);
    WriteInteger(s, Extra);
  }
  void LoadFromStream(TStream& s) override {
    TvrView::LoadFromStream(s);
    Extra = ReadInteger(s);
  }
};

// Starts the engine and installs the virtual printer, a recording UI service
// and the add-in kind.
class TemplateTest : public ::testing::Test {
 protected:
  // The engine has to run before the printer, the UI service and the add-in kind are installed.
  // The raw pointer is taken before the service is moved away, because the tests read the recorded
  // questions through it. The service that was installed before is kept for TearDown.
  void SetUp() override {
    StartEngine();
    InitEnginePrinter(nullptr);
    auto ui = std::make_unique<TScriptedUiService>();
    ui_ = ui.get();
    old_ = InstallUiService(std::move(ui));
    RegisterAddInObject(ClassOf<TTemplateShape, TvrView>(), nullptr, "shape");
  }
  // Undoes SetUp. Putting the old service back ends the use of the scripted one, so ui_ must not
  // be touched after this.
  void TearDown() override {
    UnregisterAddInObject(ClassOf<TTemplateShape, TvrView>());
    InstallUiService(std::move(old_));
  }
  // The texts of the message boxes shown so far.
  std::vector<AnsiString> Messages() const {
    std::vector<AnsiString> out;
    for (const auto& q : ui_->Asked) out.push_back(q.Text);
    return out;
  }
  static AnsiString Text(int id) { return LoadLocaleStr(id); }

  TEngineGuard guard_;
  TScriptedUiService* ui_ = nullptr;
  std::unique_ptr<TUiService> old_;
};

template <class T>
T* Place(TvrPage& page, const AnsiString& name, int l, int t, int w, int h) {
  // The object gets its name and bounds while it is still held here, then the page takes
  // ownership. The returned pointer is borrowed and stays good only as long as the page keeps the
  // object.
  auto v = std::make_unique<T>();
  v->Name = name;
  v->SetBounds(l, t, w, h);
  return page.AddObject(std::move(v));
}

// Builds the same 3 by 2 picture on each call, so a test can compare a loaded picture with a fresh
// call instead of keeping the bytes.
std::string SmallBitmapBytes() {
  TBitmap b(3, 2, clRed);
  TMemoryStream m;
  b.SaveToStream(m);
  return m.Bytes();
}

// A report with two pages, text, band, picture, line, sub-report and
// add-in objects, a dictionary and report info.
void FillSample(TvrReport& r) {
  // Both references are used after the second Add, so adding a page must leave the earlier page
  // object where it is.
  TvrPage& p1 = r.Pages.Add();
  TvrPage& p2 = r.Pages.Add();
  p2.PageType = ptDialogPage;
  p2.Caption = "Ask";
  p1.Script.Add("x := 1;");
  auto* band = Place<TvrBandView>(p1, "MasterData1", 0, 40, 700, 30);
  band->SetBandType(btMasterData);
  band->FormatText = "DS";
  band->Master = "M";
  band->Script.Add("begin");
  band->Script.Add("end");
  auto* memo = Place<TvrMemoView>(p1, "Memo1", 10, 42, 100, 20);
  memo->Memo.Add("[DS.\"Name\"] & <b>");
  auto* pic = Place<TvrPictureView>(p1, "Picture1", 120, 42, 50, 20);
  pic->Picture.LoadFromBytes(SmallBitmapBytes());
  Place<TvrLineView>(p1, "Line1", 10, 80, 200, 0);
  // SubPage counts pages from 0, so 1 means the second page, the one whose PageNumber is 2 and
  // which the XML form names Page2.
  Place<TvrSubReportView>(p1, "SubReport1", 300, 100, 80, 40)->SubPage = 1;
  Place<TTemplateShape>(p2, "Shape1", 5, 5, 20, 20)->Extra = 77;
  r.Dictionary.Variables.SetVariable(" Cat", "");
  r.Dictionary.Variables.SetVariable("Total", "[DS.\"Sum\"]");
  r.ReportName = "Sales";
  // Report text is held in code page 936, so the author is converted from UTF-8 first. It also
  // puts bytes above 127 through the round trip.
  r.ReportAuthor = Utf8ToCp936("作者");
  r.ReportVersionMajor = "2";
  // Each call draws a new salt, so two reports filled by this function do not save to equal bytes.
  // A byte comparison has to save a loaded copy instead.
  r.SetPassword("secret");
  r.ReportCreated = 45000.5;
}

std::string Save(TvrReport& r) {
  TMemoryStream m;
  r.SaveToStream(m);
  return m.Bytes();
}

bool Load(TvrReport& r, const std::string& bytes) {
  TMemoryStream m(bytes);
  return r.LoadFromStream(m);
}

// ---- round trip ----------------------------------------------------------------

TEST_F(TemplateTest, SampleTemplateRoundTripsToTheSameBytes) {
  TvrReport a;
  FillSample(a);
  const std::string first = Save(a);
  ASSERT_GT(first.size(), 16u);
  EXPECT_EQ(static_cast<uint8_t>(first[0]), 41);
  EXPECT_NE(first.find(std::string(5, '\xFF')), std::string::npos);  // page record byte and marker
  // Saved on the virtual printer: the printer is the one character of code 1.
  TMemoryStream printer;
  WriteString(printer, "\x01");
  // The printer text starts at offset 6: one version byte, one reserved byte and two option words
  // of two bytes each come before it.
  EXPECT_EQ(first.substr(6, printer.Bytes().size()), printer.Bytes());
  TvrReport b;
  ASSERT_TRUE(Load(b, first));
  EXPECT_TRUE(Messages().empty());
  const std::string second = Save(b);
  // Only the time of the save differs.
  ASSERT_EQ(first.size(), second.size());
  // The save time is the last eight bytes, so they are cut from both sides. All the rest must
  // match, the password's salt and digest included, which shows that loading keeps the stored
  // digest and does not make a new one.
  EXPECT_EQ(first.substr(0, first.size() - 8), second.substr(0, second.size() - 8));

  ASSERT_EQ(b.Pages.Count(), 2);
  EXPECT_EQ(b.Pages[1].PageNumber, 2);
  EXPECT_EQ(b.Pages[1].PageType, ptDialogPage);
  // The name is given in lower case on purpose: the lookup ignores case.
  auto* band = dynamic_cast<TvrBandView*>(b.FindObject("masterdata1"));
  ASSERT_TRUE(band);
  EXPECT_EQ(band->GetBandType(), btMasterData);
  EXPECT_EQ(band->Master, "M");
  auto* pic = dynamic_cast<TvrPictureView*>(b.FindObject("Picture1"));
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->Picture.Bytes(), SmallBitmapBytes());
  EXPECT_EQ(dynamic_cast<TvrSubReportView*>(b.FindObject("SubReport1"))->SubPage, 1);
  EXPECT_EQ(dynamic_cast<TTemplateShape*>(b.FindObject("Shape1"))->Extra, 77);
  EXPECT_EQ(b.Dictionary.Variables.Count(), 2);
  EXPECT_EQ(b.ReportAuthor, a.ReportAuthor);
  EXPECT_DOUBLE_EQ(b.ReportCreated, 45000.5);
  EXPECT_TRUE(b.CheckPassword("secret"));
  EXPECT_FALSE(b.CheckPassword("Secret"));
  // PageObject takes the page number, counted from 1, while Pages takes the index, counted from 0.
  EXPECT_EQ(b.PageObject(2), b.Pages.Pages(1));
}

TEST_F(TemplateTest, PasswordIsStoredOnlyAsSaltedDigest) {
  TvrReport a, b;
  a.SetPassword("secret");
  b.SetPassword("secret");
  EXPECT_EQ(a.ReportPassword.find("secret"), AnsiString::npos);
  EXPECT_NE(a.ReportPassword, b.ReportPassword);  // salted
  EXPECT_EQ(a.ReportProtected, 1);
  EXPECT_EQ(Save(a).find("secret"), std::string::npos);
  // Other writers' stored text is kept as read and never matches.
  a.ReportPassword = "plain";
  EXPECT_FALSE(a.CheckPassword("plain"));
}

// Stored digests made by another PBKDF2-HMAC-SHA256 (Python's
// hashlib.pbkdf2_hmac, salt 00 01 .. 0F): templates saved before keep opening.
TEST_F(TemplateTest, StoredPasswordDigestsOfAnotherWriterOpen) {
  // The text carries the separators on both sides of the salt, so the digits written just before
  // it are the iteration count and the hex after it is the digest. The second case, for example,
  // asks for 3 rounds.
  const std::string salt = "$000102030405060708090A0B0C0D0E0F$";
  const struct {
    const char* Password;
    std::string Stored;
  } cases[] = {
      {"secret", "pbkdf2-sha256$100000" + salt + "9FBB33B2BE6A6AAEB44AD7F1340AC21127F304E45A66047ABDCFCA28530C12CF"},
      // A password longer than the hash's block is hashed into the key.
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
       "pbkdf2-sha256$3" + salt + "3937A0427AA459F127834ADDA3D8F3135B29095F791821EE271533E75279C910"},
      {"", "pbkdf2-sha256$1" + salt + "C6B7413BEBB763BDA962E5D94E24327E07D4DAA9E97C14EA4126BA4B7CCB0D16"},
  };
  for (const auto& c : cases) {
    TvrReport r;
    r.ReportPassword = c.Stored;
    EXPECT_TRUE(r.CheckPassword(c.Password)) << c.Stored;
    // One added letter must make the check fail. For the empty password this tries the single
    // letter, so an empty stored password does not let other input through.
    EXPECT_FALSE(r.CheckPassword(std::string(c.Password) + "y")) << c.Stored;
  }
}

// ---- hand-written streams ---------------------------------------------------------

// A page record of the given template version (marker form unless `legacy`).
void WritePage(TStream& s, int version, bool marker, uint8_t border = 3, uint8_t position = 4) {
  // The marker is -1, four 0xFF bytes, standing where the older form has the paper size. It also
  // announces the script at the end of the record, which is written only when the version is 24 or
  // later as well.
  if (marker) WriteInteger(s, -1);
  WriteInteger(s, kPaperA4);
  WriteInteger(s, 2100);
  WriteInteger(s, 2970);
  for (int i = 0; i < 4; ++i) WriteInteger(s, 0);
  WriteByte(s, 0);
  // Two gates lie next to each other here: six extra bytes exist only before version 23, and the
  // bin number only from 24. Version 23 has neither, so its record is the shortest at this point.
  if (version < 23) s.WriteBytes(std::string(6, '\0'));
  if (version >= 24) WriteInteger(s, 7);
  WriteWord(s, 0);
  WriteWord(s, 0xFFFF);
  WriteInteger(s, 2);
  WriteInteger(s, 5);
  if (version >= 24) {
    WriteByte(s, 0);
    WriteByte(s, border);
    WriteString(s, "Cap");
    WriteInteger(s, 0);
    for (int i = 0; i < 4; ++i) WriteInteger(s, 10 * (i + 1));
    WriteByte(s, position);
    if (marker) {
      TStringList script;
      script.Add("a := 1;");
      WriteMemo(s, script);
    }
  }
}

// The head of a template: version, reserved byte, options and printer.
void WriteHead(TStream& s, int version) {
  // A version 20 stream has no version byte at all and starts with the option word. The reserved
  // byte comes in at version 30 and is given a value other than zero, while another test writes 0
  // there, so its value must not matter to the reader.
  if (version >= 21) WriteByte(s, static_cast<uint8_t>(version));
  if (version >= 30) WriteByte(s, 0x5A);
  // Print to default (the printer is not selected); templates without a
  // version byte begin with this word, so they have it clear.
  WriteWord(s, version >= 21 ? 0xFFFF : 0);
  WriteWord(s, 0);
  // Both forms hold the same one-character printer name. The older one ends in a zero byte, so its
  // length is passed explicitly; without that the string would stop before the zero.
  if (version >= 23) WriteString(s, "\x01");
  else s.WriteBytes(std::string("\x01\x00", 2));  // legacy text: bytes and a 0
}

TEST_F(TemplateTest, VersionGatesOfHandWrittenStreams) {
  struct Case {
    int Version;
    bool Marker;
    int ExpectBin;
    bool ExpectScript;
  };
  // The versions stand on both sides of each gate: 20 and 22 for the version byte, 22 and 23 for
  // the printer text and the six bytes, 23 and 24 for the bin and caption, 29 and 30 for the
  // reserved byte. The version 24 case has no marker and therefore no script.
  for (const Case c : {Case{20, false, -1, false}, Case{22, true, -1, false}, Case{23, true, -1, false},
                       Case{24, false, 7, false}, Case{29, true, 7, true}, Case{30, true, 7, true}}) {
    SCOPED_TRACE(c.Version);
    TMemoryStream s;
    WriteHead(s, c.Version);
    WriteByte(s, kRecordPage);
    WritePage(s, c.Version, c.Marker);
    s.SetPosition(0);
    TvrReport r;
    ASSERT_TRUE(r.LoadFromStream(s)) << (Messages().empty() ? "" : Messages().back());
    ASSERT_EQ(r.Pages.Count(), 1);
    TvrPage& p = r.Pages[0];
    EXPECT_EQ(p.pgWidth, 2100);
    EXPECT_EQ(p.ColCount, 2);
    EXPECT_EQ(p.ColGap, 5);
    // A stored bin of 7 is not expected back as 7: the page takes the bin of the engine's printer.
    // Records without the field leave -1.
    EXPECT_EQ(p.pgBin, c.ExpectBin == 7 ? EnginePrinter().Bin : -1);
    EXPECT_EQ(p.Script.Count() > 0, c.ExpectScript);
    EXPECT_EQ(r.ReportName, "");  // no info record: reset
  }
}

TEST_F(TemplateTest, NewerVersionIsRefusedBeforeTheReportIsTouched) {
  TvrReport r;
  // The report gets one variable and one page first, so that a reset before the version check
  // would show in the counts at the end.
  r.Dictionary.Variables.SetVariable("Keep", "1");
  r.Pages.Add();
  TMemoryStream s;
  WriteHead(s, 42);
  s.SetPosition(0);
  EXPECT_FALSE(r.LoadFromStream(s));
  EXPECT_EQ(Messages(), std::vector<AnsiString>{Text(kTextBadTemplate) + "\nformat version 42 is newer than 41"});
  EXPECT_EQ(r.Dictionary.Variables.Count(), 1);
  EXPECT_EQ(r.Pages.Count(), 1);
}

TEST_F(TemplateTest, PageRecordFieldsAndProperties) {
  TMemoryStream s;
  WriteHead(s, 41);
  WriteByte(s, kRecordPage);
  WritePage(s, 41, true, 1, 7);
  s.SetPosition(0);
  TvrReport r;
  ASSERT_TRUE(r.LoadFromStream(s)) << (Messages().empty() ? "" : Messages().back());
  TvrPage& p = r.Pages[0];
  EXPECT_EQ(p.BorderStyle, kBorderSizeable);
  EXPECT_EQ(p.Position, kPositionScreenCenter);
  // The property uses another unit than the field: 2100 times 0.36 is 756. Setting 756 must lead
  // back to exactly 2100, so that reading and writing the property does not shift the page size.
  // Property names ignore case.
  EXPECT_EQ(p.GetPropertyValue("width").AsInteger(), 756);
  p.SetPropertyValue("WIDTH", 756);
  EXPECT_EQ(p.pgWidth, 2100);
  EXPECT_EQ(p.GetPropertyValue("PageName").AsString(), "Page1");
  EXPECT_TRUE(p.GetPropertyValue("Nonsense").IsEmpty());
  // Limits: with use-margins and a zero margin the printable offset, without
  // use-margins 0 whatever the margin.
  p.pgMargins.Top = 0;
  EXPECT_EQ(p.TopLimit(), p.PrnInfo.OffsetY);
  EXPECT_GT(p.TopLimit(), 0);
  // Setting this property turns the use of margins off. The margin of 30 set next is then ignored,
  // and the right limit becomes the full page width of the printer.
  p.SetPropertyValue("StretchToPrintable", true);
  p.pgMargins.Top = 30;
  EXPECT_EQ(p.TopLimit(), 0);
  EXPECT_EQ(p.RightLimit(), p.PrnInfo.PageWidth);

  // A new page starts from its own defaults and takes nothing from the loaded one: its column
  // count is 0, not the 2 of the first page.
  TvrPage& added = r.Pages.Add();
  EXPECT_EQ(added.pgOr, 0);
  EXPECT_EQ(added.ObjectList.Count(), 0);
  EXPECT_EQ(added.ColCount, 0);
  EXPECT_TRUE(added.Visible);
  Place<TvrMemoView>(added, "Memo1", 0, 0, 10, 10);
  EXPECT_TRUE(added.FindObject("MEMO1"));
  // Moving the new page to the front must renumber the pages, since PageNumber follows the
  // position in the list. The object goes along with its page.
  r.Pages.Move(1, 0);
  EXPECT_EQ(r.Pages[0].PageNumber, 1);
  EXPECT_TRUE(r.Pages[0].FindObject("Memo1"));
}

// ---- damaged input ------------------------------------------------------------

TEST_F(TemplateTest, DamagedTemplatesFailWithTheMessageAndNeverHang) {
  TvrReport src;
  TvrPage& p = src.Pages.Add();
  Place<TvrMemoView>(p, "Memo1", 1, 2, 3, 4);
  Place<TTemplateShape>(p, "Shape1", 1, 2, 3, 4);
  const std::string good = Save(src);
  // Locate the memo's record: the byte 0 that follows the page record.
  TMemoryStream head;
  {
    // A report with one empty page writes the same bytes as the real one up to the point where the
    // first object would stand. The length of that part is therefore the offset of the memo's
    // record.
    TvrReport one;
    one.Pages.Add();
    TvrPages& pages = one.Pages;
    head.WriteU8(41);
    head.WriteU8(0);
    TMemoryStream body;
    pages.SaveToStream(body);
    // The 15 bytes cut off are what follows the page records in a report without objects. If that
    // tail changes its size, memoAt goes wrong, and the two assertions below are there to notice
    // it.
    head.WriteBytes(body.Bytes().substr(0, body.Bytes().size() - 1 - 14));  // up to the dictionary
  }
  const size_t memoAt = head.Bytes().size();
  ASSERT_EQ(good[memoAt], 0);
  ASSERT_EQ(good[memoAt + 1], 0);  // page byte
  // An object record opens with its kind byte and its page byte. The four-byte end position
  // follows, two bytes into the record.
  const size_t endAt = memoAt + 2;

  // Overwrites bytes in place and never changes the length, so the end positions stored elsewhere
  // in the template still hold and each case has just the one damage.
  auto patched = [&good](size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  struct Case {
    const char* What;
    std::string Bytes;
  };
  // Numbers are stored low byte first, so this is position 1, far before the record, and the next
  // one is 2147483647. The explicit length keeps the zero bytes in the string.
  const std::string backward("\x01\x00\x00\x00", 4);
  const std::string huge("\xFF\xFF\xFF\x7F", 4);
  std::string hugeCount = good;
  {
    // A dictionary claiming two billion variables.
    const size_t dict = good.rfind('\xFE', good.size() - 1 - 7 * 2 - 2 - 2 - 16);
    // The search runs backward from 35 bytes before the end (1 + 14 + 2 + 2 + 16), so that a 0xFE
    // byte in the closing part is not taken for the dictionary's record byte. The count begins
    // three bytes after that byte.
    ASSERT_NE(dict, std::string::npos);
    hugeCount.replace(dict + 3, 4, huge);
  }
  // Each entry breaks another check of the reader. The cut at endAt + 10 leaves the end position
  // whole and six bytes of the object behind it, so the end position itself points past the data.
  const Case cases[] = {
      {"backward end position", patched(endAt, backward)},
      {"end position beyond the stream", patched(endAt, huge)},
      {"bad page byte", patched(memoAt + 1, "\x05")},
      {"record byte 0x20", patched(memoAt, "\x20")},
      {"truncated in a record", good.substr(0, endAt + 10)},
      {"truncated in the page", good.substr(0, 30)},
      {"huge dictionary count", hugeCount},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // The message list grows for the whole test, so it is emptied for each case; otherwise the
    // count of exactly one message would fail from the second case on.
    ui_->Asked.clear();
    TvrReport r;
    EXPECT_FALSE(Load(r, c.Bytes));
    // The message, then on its own line what the reader met.
    ASSERT_EQ(Messages().size(), 1u);
    const AnsiString head = Text(kTextBadTemplate) + "\n";
    EXPECT_EQ(Messages()[0].rfind(head, 0), 0u) << Messages()[0];
    EXPECT_GT(Messages()[0].size(), head.size()) << "no reason is given";
    // A failed load leaves one empty page. Objects read before the damage must not remain.
    ASSERT_EQ(r.Pages.Count(), 1);
    EXPECT_EQ(r.Pages[0].ObjectList.Count(), 0);
  }
}

TEST_F(TemplateTest, UnknownAddInClassAmongKnownObjects) {
  TvrReport src;
  FillSample(src);
  src.ReportName = "Stored";
  std::string bytes = Save(src);
  const size_t at = bytes.find("TTemplateShape");
  ASSERT_NE(at, std::string::npos);
  // Both names have 14 characters, so the length of the stored name and the record's end position
  // stay right, and only the class is unknown.
  bytes.replace(at, 14, "TMissingShape1");
  TvrReport r;
  r.ReportName = "Before";
  // Unlike a damaged template, this one is read on past the unknown object: the other objects and
  // the dictionary arrive, yet the result is still false. Callers cannot take false to mean that
  // nothing was loaded.
  EXPECT_FALSE(Load(r, bytes));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "plugin error:\rTMissingShape1\r.");
  EXPECT_TRUE(r.FindObject("Memo1"));
  EXPECT_TRUE(r.FindObject("Line1"));
  EXPECT_FALSE(r.FindObject("Shape1"));
  EXPECT_EQ(r.Dictionary.Variables.Count(), 2);
  EXPECT_EQ(r.ReportName, "Before");  // the report info is skipped
}

TEST_F(TemplateTest, ObjectReaderContinuesAtTheStoredEnd) {
  TvrReport src;
  TvrPage& p = src.Pages.Add();
  Place<TTemplateShape>(p, "Shape1", 1, 2, 3, 4)->Extra = 5;
  Place<TvrMemoView>(p, "Memo1", 1, 2, 3, 4);
  std::string bytes = Save(src);
  // Unregister the shape's extra field reader: a plain view reads less than
  // the record holds, and the reader goes on at the end position.
  UnregisterAddInObject(ClassOf<TTemplateShape, TvrView>());
  struct TShorter : TvrView {
    // It answers to the same class name, so the stored record is read by this type, which leaves
    // the four bytes of Extra unread. The memo behind it is found only if the reader then moves to
    // the stored end.
    VR_CLASS_NAME(TTemplateShape)
  };
  RegisterAddInObject(ClassOf<TShorter, TvrView>(), nullptr, "short");
  TvrReport r;
  EXPECT_TRUE(Load(r, bytes));
  EXPECT_TRUE(r.FindObject("Shape1"));
  EXPECT_TRUE(r.FindObject("Memo1"));
  UnregisterAddInObject(ClassOf<TShorter, TvrView>());
  // The first kind is registered again because TearDown unregisters it.
  RegisterAddInObject(ClassOf<TTemplateShape, TvrView>(), nullptr, "shape");
}

// A damaged template may hold any place and size: they are read held to
// what a page can hold, so that drawing never leaves the int range; the
// values of a real page read as they were stored.
TEST_F(TemplateTest, PlacesAndSizesOfADamagedTemplateAreHeldToWhatAPageHolds) {
  TvrReport src;
  TvrPage& p = src.Pages.Add();
  // Tries both ends of the range: the values near the int limits must come back as plus or minus
  // kMaxStoredExtent, according to their sign.
  Place<TvrMemoView>(p, "Far", std::numeric_limits<int>::max(), std::numeric_limits<int>::min(),
                     std::numeric_limits<int>::max(), 1835365449);
  // A negative place is ordinary, so the limit must not turn -30 into 0.
  Place<TvrMemoView>(p, "Near", -30, 40, 700, 20);
  auto* band = Place<TvrBandView>(p, "Columns", 0, 0, 700, 30);
  band->SetBandType(btMasterData);
  band->Columns = 2;
  band->ColumnWidth = 2147483647;
  band->ColumnGap = -2147483647;
  TvrReport r;
  ASSERT_TRUE(Load(r, Save(src)));
  auto* far = dynamic_cast<TvrView*>(r.FindObject("Far"));
  ASSERT_TRUE(far);
  EXPECT_EQ(far->GetLeft(), kMaxStoredExtent);
  EXPECT_EQ(far->GetTop(), -kMaxStoredExtent);
  EXPECT_EQ(far->GetWidth(), kMaxStoredExtent);
  EXPECT_EQ(far->GetHeight(), kMaxStoredExtent);
  auto* near = dynamic_cast<TvrView*>(r.FindObject("Near"));
  ASSERT_TRUE(near);
  EXPECT_EQ((std::vector<int>{near->GetLeft(), near->GetTop(), near->GetWidth(), near->GetHeight()}),
            (std::vector<int>{-30, 40, 700, 20}));
  auto* columns = dynamic_cast<TvrBandView*>(r.FindObject("Columns"));
  ASSERT_TRUE(columns);
  EXPECT_EQ(columns->ColumnWidth, kMaxStoredExtent);
  EXPECT_EQ(columns->ColumnGap, -kMaxStoredExtent);
}

TEST_F(TemplateTest, ObjectsMarkedAsOwnedAreNotKeptFromATemplate) {
  // Another object owns such objects and writes them itself; one stored in
  // a template has no owner and is left out (nothing would free it).
  TvrReport src;
  TvrPage& p = src.Pages.Add();
  Place<TvrMemoView>(p, "Memo1", 1, 2, 3, 4);
  Place<TvrMemoView>(p, "Memo2", 1, 2, 3, 4);
  std::string bytes = Save(src);
  src.Pages[0].ObjectList[0]->OwnedByObject = true;
  TMemoryStream one;
  // The version is set by hand because the object is saved directly here and not through a report.
  Engine().StreamVersion = 41;
  src.Pages[0].ObjectList[0]->SaveToStream(one);
  const std::string ownedRecord = one.Bytes();
  src.Pages[0].ObjectList[0]->OwnedByObject = false;
  TMemoryStream plain;
  src.Pages[0].ObjectList[0]->SaveToStream(plain);
  // The unmarked record serves to find the memo in the saved template, and the marked one is then
  // laid over it. This needs both to have the same length, which holds because only the flag
  // differs.
  const size_t at = bytes.find(plain.Bytes());
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, ownedRecord.size(), ownedRecord);
  TvrReport r;
  EXPECT_TRUE(Load(r, bytes));
  EXPECT_FALSE(r.FindObject("Memo1"));
  EXPECT_TRUE(r.FindObject("Memo2"));
}

TEST_F(TemplateTest, APageFreesItsOwnObjectsOnly) {
  // A cell object that another object owns stands on the page's list while
  // it is shown; the page frees what it was given and leaves the cell alone.
  struct TCounted : TvrMemoView {
    int* freed;
    explicit TCounted(int* f) : freed(f) {}
    ~TCounted() override { ++*freed; }
  };
  int ownFreed = 0, cellFreed = 0;
  // The cell is declared outside the block so that it outlives the report. Only then can the count
  // after the block show whether the page's destructor freed it.
  auto cell = std::make_unique<TCounted>(&cellFreed);
  cell->OwnedByObject = true;
  {
    TvrReport r;
    TvrPage& p = r.Pages.Add();
    for (int i = 0; i < 3; ++i) p.AddObject(std::make_unique<TCounted>(&ownFreed))->Name = "Own" + IntToStr(i);
    p.ObjectList.Add(cell.get());
    p.DeleteObject(0);
    EXPECT_EQ(ownFreed, 1);
    std::unique_ptr<TvrView> taken = p.RemoveObject("Own1");
    ASSERT_TRUE(taken);
    // Own0 is deleted and Own1 handed over, so Own2 and the cell remain. ClearObjects later frees
    // Own2 alone, which brings the count to 3.
    EXPECT_EQ(p.Count(), 2);
    EXPECT_EQ(ownFreed, 1);  // handed over, not freed
    taken.reset();
    EXPECT_EQ(ownFreed, 2);
    p.DeleteObject(p.ObjectList.IndexOf(cell.get()));  // a borrowed entry only leaves the list
    EXPECT_EQ(cellFreed, 0);
    p.ObjectList.Add(cell.get());
    p.ClearObjects();
    EXPECT_EQ(ownFreed, 3);
    EXPECT_EQ(cellFreed, 0);
    // The cell is put back on the list once more so that it stands there when the report is
    // destroyed; that path has to spare it too.
    p.ObjectList.Add(cell.get());
  }
  EXPECT_EQ(cellFreed, 0);
  cell.reset();
  EXPECT_EQ(cellFreed, 1);
}

// ---- files -------------------------------------------------------------------

class TemplateFileTest : public TemplateTest {
 protected:
  void SetUp() override {
    TemplateTest::SetUp();
    // The process number keeps test programs that run at the same time out of each other's files.
    // The folder is removed after each test, and the test that counts files depends on starting
    // with an empty one.
    dir_ = std::filesystem::temp_directory_path() / ("vr_templates_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    TemplateTest::TearDown();
  }
  AnsiString Path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(TemplateFileTest, LoadFromFileTellsFailureAndMissingFiles) {
  TvrReport src;
  FillSample(src);
  src.SaveToFile(Path("a.lrf"));
  TvrReport r;
  EXPECT_TRUE(r.LoadFromFile(Path("a.lrf")));
  EXPECT_EQ(r.FileName, Path("a.lrf"));
  EXPECT_FALSE(r.LoadFromFile(Path("missing.lrf")));
  // The file holds version 41 and two zero bytes, so it passes the version check and then ends
  // inside the head. The temporary stream is closed at the end of the statement, before the file
  // is loaded.
  std::ofstream(Path("bad.lrf"), std::ios::binary) << std::string("\x29\x00\x00", 3);
  EXPECT_FALSE(r.LoadFromFile(Path("bad.lrf")));
  // The file is named, and what its reading met.
  EXPECT_EQ(Messages().back(), Text(kTextBadTemplate) + "\n" + Path("bad.lrf") + ": Stream read error");
  // The engine keeps the same reason in a one-line form: a colon joins the parts where the message
  // box has a line break.
  EXPECT_EQ(Engine().LoadErrorText, Text(kTextBadTemplate) + ": " + Path("bad.lrf") + ": Stream read error");
  EXPECT_EQ(r.Pages.Count(), 1);
}

TEST_F(TemplateFileTest, FailedSaveKeepsTheOldFile) {
  TvrReport src;
  FillSample(src);
  src.SaveToFile(Path("a.lrf"));
  const std::string before = ReadFileBytes(Path("a.lrf"));
  // An object whose writer fails halfway.
  struct TFailing : TvrView {
    VR_CLASS_NAME(TFailing)
    void SaveToStream(TStream& s) override {
      TvrView::SaveToStream(s);
      throw EWriteError("disk full");
    }
  };
  src.Pages[0].AddObject(std::make_unique<TFailing>());
  EXPECT_THROW(src.SaveToFile(Path("a.lrf")), EWriteError);
  EXPECT_EQ(ReadFileBytes(Path("a.lrf")), before);
  // Exactly one entry may be left in the folder, the old file. A partly written file left beside
  // it would make the count 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

TEST_F(TemplateFileTest, TemplateFilesWithDescriptionAndPicture) {
  TvrReport src;
  FillSample(src);
  TStringList desc;
  desc.Add("Monthly sales");
  TBitmap pic(4, 4, clBlue);
  src.SaveTemplate(Path("t.lrt"), desc, pic);
  src.SaveTemplate(Path("nopic.lrt"), desc, TBitmap());

  TvrReport r;
  TStringList gotDesc;
  // The picture starts with a size of its own, so a width of 0 after loading shows that a template
  // without a picture clears it.
  TBitmap gotPic(2, 2);
  r.LoadTemplate(Path("nopic.lrt"), gotDesc, gotPic, false);
  EXPECT_EQ(gotDesc.Text(), desc.Text());
  EXPECT_EQ(gotPic.Width(), 0);
  r.LoadTemplate(Path("t.lrt"), gotDesc, gotPic, false);
  EXPECT_EQ(gotPic.Width(), 4);
  EXPECT_EQ(r.Pages.Count(), 0);  // the body is not read

  TStringList untouched;
  TBitmap untouchedPic;
  r.ReportName = "Mine";
  // The last argument chooses what is read: false gives the description and picture and leaves the
  // report alone, true gives the body and leaves both outputs alone. The report's own name
  // survives, although the template holds another.
  r.LoadTemplate(Path("t.lrt"), untouched, untouchedPic, true);
  EXPECT_EQ(untouched.Count(), 0);
  EXPECT_EQ(r.Pages.Count(), 2);
  EXPECT_TRUE(r.FindObject("Picture1"));
  EXPECT_EQ(r.ReportName, "Mine");
}

TEST_F(TemplateTest, ReportFormProperty) {
  TvrReport r;
  FillSample(r);
  TMemoryStream off;
  r.WriteReportForm(off);
  // With StoreInDFM off, only four bytes are written, the number 41 with its low byte first, and
  // no template follows.
  EXPECT_EQ(off.Bytes(), std::string("\x29\x00\x00\x00", 4));
  r.StoreInDFM = true;
  TMemoryStream on;
  r.WriteReportForm(on);
  on.SetPosition(0);
  TvrReport back;
  back.StoreInDFM = true;
  back.ReadReportForm(on);
  // Loaded must run after the form has been read. The pages are checked only then, and DfmStream
  // has to be null by that time.
  back.Loaded();
  EXPECT_FALSE(back.DfmStream);
  EXPECT_EQ(back.Pages.Count(), 2);
}

// ---- object kinds -----------------------------------------------------------------

TEST_F(TemplateTest, BandRecordsOfOlderVersionsKeepDefaults) {
  TEngineGuard g;
  // A version-23 band record: the common record of that version only.
  TMemoryStream s;
  WriteString(s, "Band1");
  testing::WriteOldObjectPlace(s, 0, 10, 700, 30, 48, btMasterData);
  WriteString(s, "DS");
  TStringList empty;
  WriteMemo(s, empty);
  WriteMemo(s, empty);
  WriteWord(s, 0xFFFF);
  s.SetPosition(0);
  // The band is loaded without a report, so nothing else would tell it the version of the record.
  Engine().StreamVersion = 23;
  TvrBandView b;
  b.LoadFromStream(s);
  // Nothing may be left over: the record must be read to its last byte without asking for the
  // column fields it lacks. Those then keep 1, 200 and 20.
  EXPECT_EQ(s.Remaining(), 0);
  EXPECT_EQ(b.Columns, 1);
  EXPECT_EQ(b.ColumnWidth, 200);
  EXPECT_EQ(b.ColumnGap, 20);
  EXPECT_EQ(b.FormatText, "DS");

  // Object version 20 has no master name; every band written has one.
  Engine().StreamVersion = 41;
  TvrBandView w;
  w.Master = "M";
  TMemoryStream out;
  w.SaveToStream(out);
  // Saving sets this value itself. It goes with a record that holds the master name, which the
  // load below reads back.
  EXPECT_EQ(w.RecordSubFormat, 1);
  TvrBandView r1;
  TMemoryStream in(out.Bytes());
  r1.LoadFromStream(in);
  EXPECT_EQ(r1.Master, "M");
  EXPECT_EQ(in.Remaining(), 0);
}

TEST_F(TemplateTest, BandPropertiesAndXmlElement) {
  TvrBandView b;
  // The bit of value 128 is not part of the band type and must be gone when the type is read.
  b.SetBandType(btMasterData | 128);
  EXPECT_EQ(b.GetBandType(), btMasterData);
  b.SetPropertyValue("COLUMNS", 3);
  EXPECT_EQ(b.GetPropertyValue("Columns").AsInteger(), 3);
  b.SetPropertyValue("RepeatHeader", true);
  EXPECT_EQ(b.Flags & bfRepeatHeader, bfRepeatHeader);
  b.Name = "Data<1>";
  // Clears the repeat flag set just above as well, so the element has to show the first and last
  // page properties as False and must not mention ReprintOnNewPage.
  b.Flags = 0;
  b.Visible = 0;
  b.FormatText = "DS";
  TMemoryStream x;
  b.SaveToLr3(x);
  const std::string e = x.Bytes();
  EXPECT_EQ(e.rfind("<TvrMasterData Name=\"Data&#60;1&#62;\"", 0), 0u) << e;
  for (const char* a : {" Visible=\"False\"", " PrintOnFirstPage=\"False\"", " PrintOnLastPage=\"False\"",
                        " DataSet=\"DS\""})
    EXPECT_NE(e.find(a), std::string::npos) << a;
  EXPECT_EQ(e.find("ReprintOnNewPage"), std::string::npos);

  TvrBandView overlay;
  overlay.SetBandType(btOverlay);
  TMemoryStream none;
  // An overlay band has no element in the XML form, so saving one writes nothing at all.
  overlay.SaveToLr3(none);
  EXPECT_EQ(none.Size(), 0);
}

TEST_F(TemplateTest, BandTitleTabAndRegion) {
  TEngineGuard g;
  TvrBandView b;
  b.SetBandType(btMasterData);
  b.SetBounds(0, 100, 700, 30);
  Engine().ShowBandTitles = true;
  const TRegion r = b.GetClipRegion(false);
  // The band itself covers 0 to 700 across and 100 to 130 down. The title tab reaches left to -18
  // and down to 200, so this point belongs to the region only while titles are shown.
  EXPECT_TRUE(r.Contains({-10, 150}));  // on the tab, below the band
  EXPECT_EQ(r.BoundsRect().Left, -18);
  EXPECT_EQ(r.BoundsRect().Bottom, 200);
  Engine().ShowBandTitles = false;
  EXPECT_FALSE(b.GetClipRegion(false).Contains({-10, 150}));
}

TEST_F(TemplateTest, PictureRecordAndPlacement) {
  TEngineGuard g;
  Engine().StreamVersion = 41;
  TvrPictureView empty;
  TMemoryStream s;
  empty.SaveToStream(s);
  // Bytes behind the record show that loading an empty picture stops exactly at its end.
  s.WriteBytes("tail");
  s.SetPosition(0);
  TvrPictureView back;
  back.LoadFromStream(s);
  EXPECT_EQ(s.ReadBytes(4), "tail");
  EXPECT_TRUE(back.Picture.Empty());

  // An end offset before its own field is a damaged record.
  std::string bad = s.Bytes();
  // The copy still has the four bytes of the tail, so the end offset is the four bytes before
  // them, 8 from the end. Zero points before the field itself.
  bad.replace(bad.size() - 8, 4, std::string("\0\0\0\0", 4));
  TMemoryStream b(bad);
  TvrPictureView damaged;
  EXPECT_THROW(damaged.LoadFromStream(b), EReadError);

  // Stretched, keeping the aspect, centred: 100 x 50 in 200 x 200.
  TvrPictureView p;
  TBitmap bmp(100, 50);
  TMemoryStream bm;
  bmp.SaveToStream(bm);
  p.Picture.LoadFromBytes(bm.Bytes());
  p.Flags = pfStretched | pfKeepAspect | pfCenter;
  p.SetBounds(0, 0, 200, 200);
  p.DrawRect = {0, 0, 200, 200};
  // The smaller of 200 / 100 and 200 / 50 is 2, which gives 200 x 100. Centring leaves (200 - 100)
  // / 2 = 50 above the picture.
  const TRect r = p.PictureRect();
  EXPECT_EQ(r.Right - r.Left, 200);
  EXPECT_EQ(r.Bottom - r.Top, 100);
  EXPECT_EQ(r.Top, 50);

  // A file that cannot be read must empty the picture loaded above, not keep it, and must not
  // throw.
  p.CallMethod("LOADFROMFILE", "'/nonexistent/picture.bmp'", Variant(), Variant());  // an expression
  EXPECT_TRUE(p.Picture.Empty());
  // Creating a picture object makes the blob-type names known to scripts.
  EXPECT_EQ(NameState().ConstantsList.GetVariable("btWMF").AsInteger(), 3);
}

TEST_F(TemplateTest, LineDirectionAndRegion) {
  TvrLineView l;
  l.SetBounds(10, 10, 5, 5);
  testing::TRecordingCanvas c;
  l.Draw(c);
  // Drawing decides the direction, so the fields are checked only after it. A size of 5 by 5
  // counts as upright and loses its width; 50 by 3 is wider than high and becomes a horizontal
  // line.
  EXPECT_EQ(l.FrameTyp, frLeft);
  EXPECT_EQ(l.Width, 0);
  TvrLineView h;
  h.SetBounds(10, 10, 50, 3);
  h.FrameWidth = 3;
  h.Draw(c);
  EXPECT_EQ(h.FrameTyp, frTop);
  const TRect r = h.GetClipRegion(false).BoundsRect();
  EXPECT_EQ(r.Top, 10 - 2);    // Round(1.5) to even
  EXPECT_EQ(r.Bottom, 11 + 1);
}

// ---- XML report form -------------------------------------------------------------

TEST_F(TemplateTest, XmlFormOfTheEmptyReport) {
  TvrReport r;
  // Both times are set to zero so that the document does not depend on when the test runs.
  r.ReportCreated = r.ReportModified = 0;
  TMemoryStream s;
  WriteLr3Document(r, s);
  const std::string doc = s.Bytes();
  // Only the beginning is compared, since rfind from position 0 matches there or nowhere. The end
  // is checked separately over its last 18 characters.
  EXPECT_EQ(doc.rfind("<?xml version=\"1.0\"?>\r\n<TvrReport ScriptLanguage=\"Pascal\" ScriptText.text=\""
                      "begin&#13;&#10;&#13;&#10;end.&#13;&#10;\" Propdata=\""
                      "0844617461736574730E00095661726961626C65730E00\"",
                      0),
            0u)
      << doc;
  EXPECT_EQ(doc.substr(doc.size() - 18), "\">\r\n</TvrReport>\r\n");
  // Line breaks become character references because an XML parser turns a raw line break inside an
  // attribute into a space, which would join the lines of a memo or script.
  EXPECT_EQ(EscapeXmlText("a<b\r\nc&\""), "a&#60;b&#13;&#10;c&#38;&#34;");
}

TEST_F(TemplateFileTest, XmlFormOfTheSampleIsWellFormed) {
  TvrReport r;
  FillSample(r);
  // The band was placed first, so index 1 is the memo. Its new name holds each of the characters
  // that markup would trip over.
  r.Pages[0].ObjectList[1]->Name = "Memo<&>";
  // The name is given with the extension .lrf, but the document is written beside it as .lr3.
  // Lr3Mode must be off again afterwards.
  r.SaveToLr3File(Path("sample.lrf"));
  EXPECT_FALSE(r.Lr3Mode);
  const std::string doc = ReadFileBytes(Path("sample.lr3"));
  EXPECT_NE(doc.find("<TvrReportPage Name=\"Page1\""), std::string::npos);
  EXPECT_NE(doc.find("<TvrPictureView Name=\"Picture1\""), std::string::npos);
  EXPECT_NE(doc.find(" Page=\"Page2\""), std::string::npos);
  EXPECT_NE(doc.find("<TvrMemoView Name=\"Memo&#60;&#38;&#62;\""), std::string::npos);
  EXPECT_NE(doc.find(" Memo.text=\"[DS.&#34;Name&#34;] &#38; &#60;b&#62;&#13;&#10;\""), std::string::npos);
  EXPECT_NE(doc.find(" HAlign=\"0\" VAlign=\"0\"/>\r\n"), std::string::npos);
  // The script lines of the band come out as a procedure named after the object and the event.
  EXPECT_NE(doc.find("procedure MasterData1OnBeforePrint(Sender: TvrComponent);"), std::string::npos);
  // The parser check runs only where xmllint is installed. The document is in code page 936 and
  // names no encoding, so it is converted to UTF-8 first. The status of a pipe is that of its last
  // command, here xmllint.
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    const std::string cmd = "iconv -f CP936 -t UTF-8 '" + Path("sample.lr3") + "' | xmllint --noout - 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << doc;
  }
}

}  // namespace
}  // namespace vr

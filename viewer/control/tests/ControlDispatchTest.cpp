// The viewer control called by name and dispatch id, and through JSON
// command lines, under the offscreen platform: the member table, a
// property's round trip with the scripting Boolean, a method by dispatch id,
// the refusals of a wrong count, kind or range, the page objects by name, the
// control's events as lines, and the error answers of lines that cannot be
// read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <set>

#include "platform/rtl/Cp936.h"
#include "viewer/TViewerPage.h"
#include "viewer/control/TJsonCommandChannel.h"
#include "viewer/control/TVessaReportDispatch.h"
#include "viewer/control/TVessaReportMain.h"
#include "viewer/control/VessaReportViewerTypeLib.h"
#include "platform/ui/tests/TestApplication.h"

namespace vr {
namespace {

// Goes before the first TVessaReportMain in a test, because the control is a widget and Qt needs
// an application object first. Checks that read nothing but the static member and property tables
// can run without it.
void Start() {
  vr::testing::EnsureTestApplication("vessa_viewer_control_tests");
}

// A page that keeps what the control told it.
struct TRecordingPage : TViewerPageWindow, TViewerPageDocument {
  // Kept as lists in order of arrival, so a test can check how often the control spoke to the page
  // as well as what it said.
  std::vector<AnsiString> Status, Titles;
  int Closed = 0;
  void SetStatusText(const AnsiString& text) override { Status.push_back(text); }
  void Open(const AnsiString&, const AnsiString&, const AnsiString&, bool) override {}
  void Close() override { ++Closed; }
  void SetTitle(const AnsiString& title) override { Titles.push_back(title); }
};

// Both lookups hold the page by reference, so the page has to outlive whatever keeps the resolver.
// They answer the same object through its two base classes, and a name in the wrong slot gives
// null: "document" asked of the window lookup finds nothing.
TPageResolver ResolverOf(TRecordingPage& page) {
  return {[&page](const AnsiString& n) -> TViewerPageWindow* { return n == "window" ? &page : nullptr; },
          [&page](const AnsiString& n) -> TViewerPageDocument* { return n == "document" ? &page : nullptr; }};
}

// Parses one answer or event line. The checks are EXPECT and not ASSERT because a fatal gtest
// assertion needs a function returning void. A line that fails to parse comes back as an empty
// object, so the caller's own checks then fail on missing values instead of crashing.
QJsonObject Json(const std::string& line) {
  QJsonParseError e{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &e);
  EXPECT_EQ(e.error, QJsonParseError::NoError) << line;
  // A reader takes answers line by line, so a raw line break inside one would split it in two.
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  return doc.object();
}

TEST(ControlDispatch, EveryMemberHasOneIdAndIsFoundByAnyCaseOfItsName) {
  const auto& members = TVessaReportDispatch::Members();
  // The count is pinned first, since the loop below would pass on an empty table.
  EXPECT_EQ(members.size(), 40u);  // the interface's 20 properties and 20 methods
  std::set<int32_t> ids;
  for (const auto& m : members) {
    // insert().second is false when the id is already in the set, so two members sharing an id
    // fail here with the second one's name.
    EXPECT_TRUE(ids.insert(m.DispId).second) << m.Name;
    int32_t id = 0;
    EXPECT_EQ(TVessaReportDispatch::GetIDsOfNames(UpperCase(m.Name), id), kHrOk) << m.Name;
    EXPECT_EQ(id, m.DispId);
    EXPECT_EQ(TVessaReportDispatch::GetIDsOfNames(LowerCase(m.Name), id), kHrOk) << m.Name;
  }
  int32_t id = 0;
  EXPECT_EQ(TVessaReportDispatch::GetIDsOfNames("CloseApplication", id), kHrUnknownName);  // the name keeps its typo
  EXPECT_EQ(TVessaReportDispatch::FindByName("closeapplicaion")->DispId, 223);
  // Negative ids are as valid as positive ones, so a negative id must not be taken for a failed
  // lookup; the status tells that.
  EXPECT_EQ(TVessaReportDispatch::FindByName("Caption")->DispId, -518);
  // Wrapping the literal in std::string compares the characters; two plain C strings would be
  // compared by address.
  EXPECT_EQ(TVessaReportDispatch::FindById(formx::kDispGetVessaVersion)->Name, std::string("GetVessaVersion"));
  for (const char* readOnly : {"Active", "AlignDisabled", "VisibleDockClientCount"})
    EXPECT_TRUE(TVessaReportDispatch::FindByName(readOnly)->ReadOnly) << readOnly;
}

// Puts a value, then gets it back through the same dispatch. The puts are asserted, so a refused
// put ends the test instead of letting the following get judge an old value.
TEST(ControlDispatch, PropertiesRoundTripAndBooleansAreTheScriptingBoolean) {
  Start();
  TVessaReportMain control;
  TVessaReportDispatch d(control);
  TDispValue r;
  AnsiString error;
  // The literal is UTF-8, while texts inside the program are in code page 936, so it is converted
  // before it goes in, and the comparison below is made in that page too.
  const AnsiString caption = Utf8ToCp936("销售报表");
  ASSERT_EQ(d.Invoke(formx::kDispCaption, kDispatchPropertyPut, {TDispValue::OfText(caption)}, r, error), kHrOk)
      << error;
  ASSERT_EQ(d.Invoke(formx::kDispCaption, kDispatchPropertyGet, {}, r, error), kHrOk);
  EXPECT_EQ(r.Kind, TDispValue::vkText);
  EXPECT_EQ(r.Text, caption);

  // Any non-zero number reads as True; True comes back as -1.
  struct {
    // The number or Boolean put. The last row builds a Boolean holding 1 by hand, past OfBool, so
    // the answer must be brought to the scripting True and not simply handed back as 1.
    TDispValue In;
    int32_t Out;
  } booleans[] = {{TDispValue::OfInt(5), kScriptTrue}, {TDispValue::OfInt(0), 0},
                  {TDispValue::OfBool(true), kScriptTrue}, {TDispValue{TDispValue::vkBool, 1, {}}, kScriptTrue}};
  // The zero row stands between non-zero ones, so a property stuck at either value fails: the
  // expected numbers run -1, 0, -1, -1.
  for (const auto& c : booleans) {
    ASSERT_EQ(d.Invoke(formx::kDispAutoScroll, kDispatchPropertyPut, {c.In}, r, error), kHrOk) << error;
    ASSERT_EQ(d.Invoke(formx::kDispAutoScroll, kDispatchPropertyGet, {}, r, error), kHrOk);
    EXPECT_EQ(r.Kind, TDispValue::vkBool);
    EXPECT_EQ(r.Int, c.Out);
  }
  ASSERT_EQ(d.Invoke(formx::kDispColor, kDispatchPropertyPut, {TDispValue::OfInt(0x0000FF)}, r, error), kHrOk);
  ASSERT_EQ(d.Invoke(formx::kDispColor, kDispatchPropertyGet, {}, r, error), kHrOk);
  EXPECT_EQ(r.Int, 0x0000FF);
  // A scripting host sends both flags for a get; the value is the same.
  ASSERT_EQ(d.Invoke(formx::kDispAxBorderStyle, kDispatchPropertyPut, {TDispValue::OfInt(afbRaised)}, r, error),
            kHrOk);
  ASSERT_EQ(d.Invoke(formx::kDispAxBorderStyle, kDispatchMethod | kDispatchPropertyGet, {}, r, error), kHrOk);
  EXPECT_EQ(r.Int, afbRaised);
  // The font is also put by reference.
  ASSERT_EQ(d.Invoke(formx::kDispFont, kDispatchPropertyGet, {}, r, error), kHrOk);
  // Copied out because r is also the result argument of the next Invoke. Putting back the
  // control's own answer keeps the test independent of which font is the default.
  const AnsiString font = r.Text;
  EXPECT_FALSE(font.empty());
  ASSERT_EQ(d.Invoke(formx::kDispFont, kDispatchPropertyPutRef, {TDispValue::OfText(font)}, r, error), kHrOk) << error;
}

TEST(ControlDispatch, MethodsByIdAndWhatTheControlRefuses) {
  Start();
  TVessaReportMain control;
  TVessaReportDispatch d(control);
  TDispValue r;
  AnsiString error;
  // The id is a bare number, as a host that stored it would send it, so renumbering the member
  // breaks this line. The channel test gets the same 2191 by the name getvessaversion.
  ASSERT_EQ(d.Invoke(236, kDispatchMethod, {}, r, error), kHrOk);
  EXPECT_EQ(r.Kind, TDispValue::vkInt);
  EXPECT_EQ(r.Int, 2191);
  ASSERT_EQ(d.Invoke(formx::kDispGetPageCount, kDispatchMethod, {TDispValue::OfText("")}, r, error), kHrOk);
  EXPECT_EQ(r.Int, 0);  // no engine

  // Without an engine a package cannot load: the control's own failure.
  EXPECT_LT(d.Invoke(formx::kDispReportInit, kDispatchMethod, {TDispValue::OfText("<x/>")}, r, error), 0);
  // The message names the member that failed, so a host can tell which call it belongs to.
  EXPECT_NE(error.find("ReportInit"), AnsiString::npos) << error;
  // r still held the integer 0 from the page count, so an empty kind shows that a failing call
  // clears the result.
  EXPECT_EQ(r.Kind, TDispValue::vkEmpty);

  // One refused call per row with the status it must give. A wrong kind is a type mismatch, and
  // the text "True" is not read as a Boolean although numbers are. Missing or extra arguments are
  // a bad count. A put to a read-only property or a method, or a put by reference to Caption,
  // finds no member. A right kind out of range, such as border style 4 or print scale -1, is an
  // invalid argument, as is a call with no flags.
  struct {
    int32_t DispId;
    int32_t Flags;
    std::vector<TDispValue> Args;
    HRESULT Status;
  } refused[] = {
      {formx::kDispGetPageCount, kDispatchMethod, {TDispValue::OfInt(1)}, kHrTypeMismatch},
      {formx::kDispRePreviewReport, kDispatchMethod, {TDispValue::OfText("1")}, kHrTypeMismatch},
      {formx::kDispVisible, kDispatchPropertyPut, {TDispValue::OfText("True")}, kHrTypeMismatch},
      {formx::kDispReportInit, kDispatchMethod, {}, kHrBadParamCount},
      {formx::kDispSetParamValue, kDispatchMethod, {TDispValue::OfText("a")}, kHrBadParamCount},
      {formx::kDispCaption, kDispatchPropertyGet, {TDispValue::OfText("x")}, kHrBadParamCount},
      {formx::kDispActive, kDispatchPropertyPut, {TDispValue::OfBool(true)}, kHrMemberNotFound},
      {formx::kDispGetVessaVersion, kDispatchPropertyPut, {TDispValue::OfInt(1)}, kHrMemberNotFound},
      {formx::kDispCaption, kDispatchPropertyPutRef, {TDispValue::OfText("x")}, kHrMemberNotFound},
      {formx::kDispAxBorderStyle, kDispatchPropertyPut, {TDispValue::OfInt(4)}, kHrInvalidArg},
      {formx::kDispPrintScale, kDispatchPropertyPut, {TDispValue::OfInt(-1)}, kHrInvalidArg},
      {formx::kDispCaption, 0, {}, kHrInvalidArg},
      {237, kDispatchMethod, {}, kHrUnknownName},
      {formx::kDispInitApplication, kDispatchMethod, {TDispValue::OfInt(1), TDispValue{}}, kHrTypeMismatch},
  };
  for (const auto& c : refused) {
    // Cleared for each row, so a message found afterwards must come from this call and not from
    // the row before.
    error.clear();
    EXPECT_EQ(d.Invoke(c.DispId, c.Flags, c.Args, r, error), c.Status) << c.DispId;
    EXPECT_FALSE(error.empty()) << c.DispId;
  }
  // The refusals left the control as it was.
  ASSERT_EQ(d.Invoke(formx::kDispAxBorderStyle, kDispatchPropertyGet, {}, r, error), kHrOk);
  // The put of border style 4 was refused, so the style must still be the one the control started
  // with.
  EXPECT_EQ(r.Int, afbSingle);
}

TEST(ControlDispatch, InitApplicationTakesThePageObjectsByName) {
  Start();
  // Declared outside the block that holds the control, so it is destroyed after it. The control
  // and the resolver both keep pointers to the page and would be left dangling in the other order.
  TRecordingPage page;
  {
    TVessaReportMain control;
    TVessaReportDispatch d(control, ResolverOf(page));
    TDispValue r;
    AnsiString error;
    // An object without the interface: the document where the window goes.
    EXPECT_EQ(d.Invoke(formx::kDispInitApplication, kDispatchMethod,
                       {TDispValue::OfText("document"), TDispValue::OfText("document")}, r, error),
              kHrNoInterface);
    // The failed call must not have reached the page. Together with the count of one below, this
    // ties the status text to the successful call.
    EXPECT_TRUE(page.Status.empty());
    ASSERT_EQ(d.Invoke(formx::kDispInitApplication, kDispatchMethod,
                       {TDispValue::OfText("window"), TDispValue::OfText("document")}, r, error),
              kHrOk)
        << error;
    ASSERT_EQ(page.Status.size(), 1u);
    EXPECT_EQ(page.Status[0], Utf8ToCp936("报表预览器！"));
    // The window and document pointers refer to different base parts of the same page. Comparing
    // with &page converts it to the matching base first, so both checks hold even though the raw
    // addresses may differ.
    EXPECT_EQ(control.Window, &page);
    EXPECT_EQ(control.Document, &page);
    // With the engine open a package may load; an empty text loads nothing.
    EXPECT_EQ(d.Invoke(formx::kDispCloseApplicaion, kDispatchMethod, {}, r, error), kHrOk) << error;
  }
}

// The property table is the interface's list: its names in order, with
// their dispatch ids, kinds and read-only marks.
TEST(ControlDispatch, ThePropertyTableIsTheInterfacesList) {
  using T = TDispType;
  struct TRow {
    const char* Name;
    int32_t DispId;
    TDispType Type;
    bool ReadOnly;
  } rows[] = {
      {"Visible", 201, T::Bool, false},         {"AutoScroll", 202, T::Bool, false},
      {"AutoSize", 203, T::Bool, false},        {"AxBorderStyle", 204, T::BorderStyle, false},
      {"Caption", -518, T::Text, false},        {"Color", -501, T::Color, false},
      {"Font", -512, T::Text, false},           {"KeyPreview", 205, T::Bool, false},
      {"PixelsPerInch", 206, T::Int, false},    {"PrintScale", 207, T::PrintScale, false},
      {"Scaled", 208, T::Bool, false},          {"Active", 209, T::Bool, true},
      {"DropTarget", 210, T::Bool, false},      {"HelpFile", 211, T::Text, false},
      {"ScreenSnap", 212, T::Bool, false},      {"SnapBuffer", 213, T::Int, false},
      {"DoubleBuffered", 214, T::Bool, false},  {"AlignDisabled", 215, T::Bool, true},
      {"VisibleDockClientCount", 216, T::Int, true}, {"Enabled", -514, T::Bool, false},
  };
  const auto& table = FormXProperties();
  // Asserted before the loop, which takes its bound from the table and would read past the rows if
  // the table were longer.
  ASSERT_EQ(table.size(), std::size(rows));
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(rows[i].Name);
    // Compared position by position, so moving a property in the table fails as surely as renaming
    // it.
    EXPECT_STREQ(table[i].Name, rows[i].Name);
    EXPECT_EQ(table[i].DispId, rows[i].DispId);
    EXPECT_EQ(table[i].Type, rows[i].Type);
    EXPECT_EQ(table[i].ReadOnly(), rows[i].ReadOnly);
    // Font alone may be put by reference, which agrees with the refusal of such a put to Caption
    // in the test of refusals.
    EXPECT_EQ(table[i].PutByReference, std::string(rows[i].Name) == "Font");
    // The dispatch lists the same member.
    const TDispMember* m = TVessaReportDispatch::FindById(rows[i].DispId);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->Name, rows[i].Name);
    EXPECT_TRUE(m->IsProperty);
    EXPECT_EQ(m->ReadOnly, rows[i].ReadOnly);
  }
  // The control answers an id that names no property with the dispatch's
  // own status, and refuses a put of a read-only one.
  Start();
  TVessaReportMain control;
  TDispValue v;
  // The id belongs to a method. The dispatch knows it, but the control's property lookup knows
  // properties alone, hence an unknown name.
  EXPECT_EQ(control.GetProperty(formx::kDispGetVessaVersion, v), kHrUnknownName);
  EXPECT_EQ(control.PutProperty(formx::kDispActive, TDispValue::OfBool(true)), kHrMemberNotFound);
}

// Every property of the control's table: put by name through a command
// line and read back by dispatch id, then put by dispatch id and read back
// by name; a read-only property refuses both puts and keeps its value.
TEST(ControlDispatch, EveryPropertyRoundTripsByNameAndByDispatchId) {
  Start();
  TVessaReportMain control;
  TJsonCommandChannel channel(control);
  // Both texts are JSON fragments pasted unchanged into the command and the expected answer, so
  // strings carry their own quotes.
  struct TStep {
    const char* Put;   // the value put, as JSON
    const char* Read;  // what a get answers afterwards, as JSON
  };
  struct TCase {
    const char* Name;
    TStep First, Second;
  };
  // For writable properties the two steps read back different values, so the second read cannot
  // pass on what the first put left. Some puts also convert: 0 reads as false, 7 as true, and null
  // for HelpFile as an empty text. For read-only properties the read value is the untouched one,
  // whatever was put.
  const TCase cases[] = {
      {"Visible", {"false", "false"}, {"true", "true"}},
      {"AutoScroll", {"true", "true"}, {"false", "false"}},
      {"AutoSize", {"true", "true"}, {"0", "false"}},
      {"AxBorderStyle", {"2", "2"}, {"0", "0"}},
      {"Caption", {"\"销售 报表\"", "\"销售 报表\""}, {"\"\"", "\"\""}},
      {"Color", {"255", "255"}, {"16711680", "16711680"}},
      {"Font", {"\"Liberation Serif,-16,3\"", "\"Liberation Serif,-16,3\""},
       {"\"Liberation Sans,-12,0\"", "\"Liberation Sans,-12,0\""}},
      {"KeyPreview", {"false", "false"}, {"7", "true"}},
      {"PixelsPerInch", {"120", "120"}, {"96", "96"}},
      {"PrintScale", {"2", "2"}, {"0", "0"}},
      {"Scaled", {"false", "false"}, {"true", "true"}},
      {"Active", {"true", "false"}, {"true", "false"}},
      {"DropTarget", {"true", "true"}, {"false", "false"}},
      {"HelpFile", {"\"帮助.chm\"", "\"帮助.chm\""}, {"null", "\"\""}},
      {"ScreenSnap", {"true", "true"}, {"false", "false"}},
      {"SnapBuffer", {"5", "5"}, {"-3", "-3"}},
      {"DoubleBuffered", {"true", "true"}, {"false", "false"}},
      {"AlignDisabled", {"true", "false"}, {"false", "false"}},
      {"VisibleDockClientCount", {"3", "0"}, {"1", "0"}},
      {"Enabled", {"false", "false"}, {"true", "true"}},
  };
  std::set<std::string> covered;
  for (const TCase& c : cases) covered.insert(c.Name);
  for (const TFormXProperty& p : FormXProperties()) EXPECT_TRUE(covered.count(p.Name)) << "no case for " << p.Name;
  // With the loop above, equal sizes mean the cases and the table name exactly the same
  // properties, so a property added to the table needs a case here.
  EXPECT_EQ(covered.size(), FormXProperties().size());

  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDispMember* m = TVessaReportDispatch::FindByName(c.Name);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->IsProperty);
    // Left unquoted on purpose: the channel takes a JSON number as a dispatch id and a JSON string
    // as a name.
    const std::string id = std::to_string(m->DispId);
    const std::string name = std::string("\"") + c.Name + "\"";
    const std::string refused = std::to_string(kHrMemberNotFound);
    // By name, then by id.
    std::string answer = channel.Run(R"({"id":1,"put":)" + name + R"(,"value":)" + c.First.Put + "}");
    if (m->ReadOnly) EXPECT_NE(answer.find("\"hr\":" + refused), std::string::npos) << answer;
    else EXPECT_EQ(answer, R"({"id":1,"hr":0,"result":null})");
    // Whole lines are compared, which also fixes the order of the keys and the absence of spaces.
    EXPECT_EQ(channel.Run(R"({"id":2,"get":)" + id + "}"), std::string(R"({"id":2,"hr":0,"result":)") + c.First.Read + "}");
    // By id, then by name in another letter case.
    answer = channel.Run(R"({"id":3,"put":)" + id + R"(,"value":)" + c.Second.Put + "}");
    if (m->ReadOnly) EXPECT_NE(answer.find("\"hr\":" + refused), std::string::npos) << answer;
    else EXPECT_EQ(answer, R"({"id":3,"hr":0,"result":null})");
    const std::string lower = "\"" + std::string(LowerCase(c.Name)) + "\"";
    // KeyPreview, for example: the line {"id":3,"put":205,"value":7} stores true, and asking for
    // "keypreview" under id 4 then answers {"id":4,"hr":0,"result":true}.
    EXPECT_EQ(channel.Run(R"({"id":4,"get":)" + lower + "}"), std::string(R"({"id":4,"hr":0,"result":)") + c.Second.Read + "}");
  }
}

TEST(JsonCommandChannel, AnswersCommandsByNameIdGetAndPut) {
  Start();
  TVessaReportMain control;
  TJsonCommandChannel channel(control);
  // The arguments may be left out for a member that takes none; the next line sends an empty list
  // and a trailing line end, and gets the same result.
  EXPECT_EQ(channel.Run(R"({"id":1,"method":"getvessaversion"})"), R"({"id":1,"hr":0,"result":2191})");
  EXPECT_EQ(channel.Run(R"({"id":"two","dispid":236,"args":[]})" "\r\n"), R"({"id":"two","hr":0,"result":2191})");
  EXPECT_EQ(channel.Run(R"({"id":3,"put":"Caption","value":"报表 \"一\""})"), R"({"id":3,"hr":0,"result":null})");
  EXPECT_EQ(channel.Run(R"({"id":4,"get":-518})"), R"({"id":4,"hr":0,"result":"报表 \"一\""})");
  EXPECT_EQ(channel.Run(R"({"id":5,"put":"Enabled","value":0})"), R"({"id":5,"hr":0,"result":null})");
  EXPECT_EQ(channel.Run(R"({"id":6,"get":"enabled"})"), R"({"id":6,"hr":0,"result":false})");
  EXPECT_EQ(channel.Run(R"({"id":7,"put":"Enabled","value":true})"), R"({"id":7,"hr":0,"result":null})");
  // The id is handed back as it came, whatever JSON it is: a number, a text, or an object as here.
  EXPECT_EQ(channel.Run(R"({"id":{"n":[8]},"get":"Enabled"})"), R"({"id":{"n":[8]},"hr":0,"result":true})");
  // Colours may be written unsigned.
  EXPECT_EQ(channel.Run(R"({"put":"Color","value":4278190080})"), R"({"id":null,"hr":0,"result":null})");
  // 4278190080 is 0xFF000000, too large for a signed 32-bit number. It is kept by its bits, so it
  // reads back as 4278190080 - 4294967296 = -16777216. A command without an id is answered with a
  // null one.
  EXPECT_EQ(channel.Run(R"({"get":"Color"})"), R"({"id":null,"hr":0,"result":-16777216})");
  // Parsed instead of compared as a whole, because the wording of the error is not fixed here.
  const QJsonObject failed = Json(channel.Run(R"({"id":9,"method":"ReportInit","args":["<x/>"]})"));
  EXPECT_EQ(failed.value("id").toInt(), 9);
  EXPECT_LT(failed.value("hr").toInteger(), 0);
  EXPECT_TRUE(failed.value("error").isString());
}

TEST(JsonCommandChannel, LinesThatCannotBeReadGetAnErrorAnswer) {
  Start();
  TVessaReportMain control;
  TJsonCommandChannel channel(control);
  // The filler alone reaches the limit and the JSON around it goes past it. The line is valid JSON
  // with id 1, yet the expected id is null, so the length is refused before the id is read.
  const std::string tooLong = "{\"id\":1,\"method\":\"ReportInit\",\"args\":[\"" +
                              std::string(TJsonCommandChannel::kMaxLineBytes, 'x') + "\"]}";
  struct {
    std::string Line;
    HRESULT Status;
    // It is null when the line cannot be read as an object, even if an id can be seen in it, as in
    // the row lacking its closing brace. Once the object is read, the id comes back with the
    // error.
    const char* Id;  // the id the answer gives back
  } cases[] = {
      {"", kHrInvalidArg, "null"},
      {"not json", kHrInvalidArg, "null"},
      {R"({"id":1,"method":"GetVessaVersion")", kHrInvalidArg, "null"},
      {"[1,2]", kHrInvalidArg, "null"},
      {"\xff\xfe{}", kHrInvalidArg, "null"},
      {tooLong, kHrInvalidArg, "null"},
      {R"({"id":2})", kHrInvalidArg, "2"},
      {R"({"id":3,"get":"Caption","put":"Caption","value":""})", kHrInvalidArg, "3"},
      {R"({"id":4,"method":"NoSuchMethod"})", kHrUnknownName, "4"},
      {R"({"id":5,"dispid":"236"})", kHrInvalidArg, "5"},
      {R"({"id":6,"method":236})", kHrInvalidArg, "6"},
      {R"({"id":7,"method":"ReportInit","args":"x"})", kHrInvalidArg, "7"},
      {R"({"id":8,"put":"Caption"})", kHrBadParamCount, "8"},
      {R"({"id":9,"method":"RePreviewReport","args":[1.5]})", kHrTypeMismatch, "9"},
      {R"({"id":10,"method":"RePreviewReport","args":[[1]]})", kHrTypeMismatch, "10"},
      {R"({"id":11,"method":"SetParamValue","args":["\ud800","x"]})", kHrInvalidArg, "11"},
      {R"({"id":12,"method":"GetPageCount","args":[1]})", kHrTypeMismatch, "12"},
      {R"({"id":13,"put":"Active","value":true})", kHrMemberNotFound, "13"},
      {R"({"id":14,"get":"Caption","value":"x"})", kHrInvalidArg, "14"},
      {R"({"id":15,"method":"GetVessaVersion","args":[1]})", kHrBadParamCount, "15"},
      {R"({"id":16,"dispid":1e12})", kHrInvalidArg, "16"},
  };
  for (const auto& c : cases) {
    const std::string answer = channel.Run(c.Line);
    const QJsonObject o = Json(answer);
    // The line and the answer are cut in the failure message, or the overlong case would flood the
    // log.
    EXPECT_EQ(o.value("hr").toInteger(), c.Status) << c.Line.substr(0, 80) << " -> " << answer.substr(0, 200);
    EXPECT_TRUE(o.value("error").isString()) << answer;
    EXPECT_FALSE(o.contains("result")) << answer;
    // rfind from position 0 tests for a prefix. The comma after the id keeps an expected 1 from
    // matching 12.
    EXPECT_EQ(answer.rfind(std::string("{\"id\":") + c.Id + ",", 0), 0u) << answer;
  }
  // The channel still works afterwards.
  EXPECT_EQ(channel.Run(R"({"id":1,"dispid":236})"), R"({"id":1,"hr":0,"result":2191})");
}

TEST(JsonCommandChannel, TheControlsEventsGoOutAsLines) {
  Start();
  // Declared before the control and the channel so that it is destroyed after them; the writer
  // appends to it by reference.
  std::vector<std::string> lines;
  TVessaReportMain control;
  TJsonCommandChannel channel(control);
  // The writer goes in before the sink is connected, because connecting raises OnCreate at once
  // and that line would otherwise have nowhere to go.
  channel.SetEventWriter([&](const std::string& line) { lines.push_back(line); });
  control.SetEventSink(&channel.Events());
  // The first line: the form was created before the channel connected.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], R"({"event":"OnCreate"})");
  control.resize(200, 100);
  control.show();

  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  // sendEvent delivers before it returns, so the lines are there without running the event loop.
  // The click needs the pair: a press and a release of the left button at the same point inside
  // the control.
  QApplication::sendEvent(&control, &press);
  QApplication::sendEvent(&control, &release);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(&control, &key);
  // The channel was declared after the control and is destroyed first. Disconnecting here keeps
  // the control from raising an event into a sink that is already gone.
  control.SetEventSink(nullptr);

  // Searches anywhere in the list, since showing the form may put other events, such as painting,
  // between the expected ones. The key 97 is the character code of the "a" sent above.
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has(R"({"event":"OnClick"})"));
  EXPECT_TRUE(has(R"({"event":"OnKeyPress","key":97})"));
  for (const auto& l : lines) Json(l);
}

}  // namespace
}  // namespace vr

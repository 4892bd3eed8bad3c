// The project file's elements and records: defaults, legacy forms, base64
// values, element layout, round trips through the document text, and lists
// longer than the old 101-entry records held.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"

using namespace vr;

namespace {

// The first element of a document text.
struct Doc {
  explicit Doc(const std::string& xml) { parser.SetXMLText(xml); }
  // The parser is itself the root node, so the elements a test looks at are Root()->Children. They
  // belong to the parser and are valid only as long as the Doc lives.
  TOstraXMLNode2* Root() { return &parser; }
  TOstraXMLParser2 parser;
};

// The text of a document holding node, after its declaration line.
std::string TextOf(std::unique_ptr<TOstraXMLNode2> node) {
  TOstraXMLParser2 doc;
  doc.SetName("R");
  doc.AddNode(std::move(node));
  std::string text = doc.GetXMLText();
  // Cuts after the first CR LF, which ends the XML declaration, so the expected texts need not
  // repeat it.
  return text.substr(text.find("\r\n") + 2);
}

// A record written into an element, the document written as text, the text
// parsed again and the element read back.
template <class Rec, class New, class Read>
Rec RoundTrip(const Rec& rec, New make, Read read) {
  TOstraXMLParser2 doc;
  doc.SetName("R");
  doc.AddNode(make(rec));
  TOstraXMLParser2 again;
  // Going through text, and not handing the node over directly, brings the escaping, CDATA and
  // base64 steps into the test.
  again.SetXMLText(doc.GetXMLText());
  Rec back;
  read(again.Children[0], back);
  return back;
}

}  // namespace

TEST(ProjectRecords, InitialValuesMarkRecordsNotRead) {
  TXmlReportInfo r;
  r.Name = "x";
  r.UseSources = {"a"};
  InitReportInfo(r);
  EXPECT_EQ(r.Name, "");
  EXPECT_EQ(r.UseSourceCount(), 0);
  // Neither a designed report, written as 0, nor an automatic one, 1, so an untouched record can
  // be told from one that was read.
  EXPECT_EQ(r.Type, 2);
  EXPECT_EQ(r.TimeType, 0);
  EXPECT_EQ(r.weekNum + r.dayNum + r.hourNum + r.minuteNum, 4);

  TXmlDataSourceRecord d;
  d.VisibleSQL = true;
  InitDataSourceRecord(d);
  EXPECT_EQ(d.Type, 4);
  EXPECT_FALSE(d.VisibleSQL);
  EXPECT_FALSE(d.Active);

  TXmlParamInfo p;
  // InitParamInfo leaves the value alone, so whoever reuses a record has to set it.
  p.Value = Variant("kept");
  InitParamInfo(p);
  EXPECT_EQ(p.Type, 5);
  EXPECT_EQ(p.Value.AsString(), "kept");

  TXmlFunctionsInfo f;
  InitFunctionsInfo(f);
  EXPECT_EQ(f.ResultType, 4);

  // No element leaves the initial record.
  ReadReportNode(nullptr, r);
  EXPECT_EQ(r.Type, 2);
}

TEST(ProjectRecords, DataSourceDefaultsAndBooleans) {
  Doc doc("<R><DataSource SourceName=\"s\"/></R>");
  TOstraXMLNode2* node = doc.Root()->Children[0];
  TXmlDataSourceRecord rec;
  // Reading a data source can change its element: the default connection name is stored in the
  // node, so a later save writes it out.
  ReadDataSourceNode(node, rec);
  EXPECT_EQ(rec.UseDataBase, "default");
  EXPECT_EQ(node->GetAttribute("UseDataBase"), "default");  // written back into the element
  EXPECT_EQ(rec.Type, 0);
  EXPECT_TRUE(rec.VisibleSQL);
  EXPECT_FALSE(rec.Active);
  EXPECT_EQ(rec.DataParamCount(), 0);
  EXPECT_EQ(rec.SourceDesc, "");
  EXPECT_EQ(rec.MastSource.MastSourceName, "");

  // Of these texts only 0 and false, in any case, turn the flag off; yes, 7 and even an empty text
  // leave it on. The record is reused, so a reader that skipped the field would show the previous
  // case's value.
  struct Case {
    const char* text;
    bool visible;
  } cases[] = {{"0", false}, {"yes", true}, {"FALSE", false}, {"true", true}, {"7", true}, {"", true}};
  for (const auto& c : cases) {
    Doc d(std::string("<R><DataSource UseDataBase=\"db\" VisibleSQL=\"") + c.text + "\" Active=\"1\"/></R>");
    ReadDataSourceNode(d.Root()->Children[0], rec);
    EXPECT_EQ(rec.VisibleSQL, c.visible) << c.text;
    EXPECT_TRUE(rec.Active);
    EXPECT_EQ(rec.UseDataBase, "db");
  }
}

TEST(ProjectRecords, ParamValueAndType) {
  TXmlParamInfo p;
  // The legacy attribute wins over the text; without it the text is base64.
  Doc legacy("<R><Param Name=\"p\" Type=\"2\" Value=\"abc\">" + EncodeBase64("other") + "</Param></R>");
  ReadParamNode(legacy.Root()->Children[0], p);
  EXPECT_EQ(p.Value.AsString(), "abc");
  EXPECT_EQ(p.Type, 2);
  // An empty legacy attribute does not count as a value, so the text is decoded.
  Doc plain("<R><Param Name=\"p\" Type=\"3\" Value=\"\">" + EncodeBase64("abc") + "</Param></R>");
  ReadParamNode(plain.Root()->Children[0], p);
  EXPECT_EQ(p.Value.AsString(), "abc");
  EXPECT_EQ(p.Type, 4);  // every type but 2 reads as "any type"

  for (const char* bad : {"Type=\"\"", "Type=\"x\"", ""}) {
    Doc d(std::string("<R><Param Name=\"p\" ") + bad + "/></R>");
    EXPECT_THROW(ReadParamNode(d.Root()->Children[0], p), EConvertError) << bad;
  }
  // A number too large for a byte is no error for a parameter; it reads as any type, like other
  // numbers that are not 2. A report's type of 256 is refused instead.
  Doc big("<R><Param Type=\"300\"/></R>");
  ReadParamNode(big.Root()->Children[0], p);
  EXPECT_EQ(p.Type, 4);

  // Updating drops the legacy attribute and writes the value as base64.
  TOstraXMLNode2* node = legacy.Root()->Children[0];
  // The old attribute has to go, because a reader prefers it to the text: left in place, abc would
  // come back where new was saved.
  p.Value = Variant("new");
  UpdateParamNode(p, *node);
  EXPECT_EQ(node->IndexOfAttribute("Value"), -1);
  EXPECT_EQ(DecodeBase64(node->Text), "new");
}

TEST(ProjectRecords, ReportTypeAndRunTimeOperation) {
  TXmlReportInfo r;
  // No RunTimeOperation element leaves the initial TimeType of 0, while the empty one in the next
  // case reads as 1. The record is reused, so each read also has to set the fields that its own
  // element does not mention.
  Doc none("<R><Report Type=\"1\"/></R>");
  ReadReportNode(none.Root()->Children[0], r);
  EXPECT_EQ(r.Type, 1);
  EXPECT_EQ(r.TimeType, 0);
  EXPECT_EQ(r.minuteNum, 1);
  EXPECT_EQ(r.AutoRun, 0);
  EXPECT_FALSE(r.AlreadyRun);

  Doc empty("<R><Report Type=\"0\" AlreadyRun=\"True\" AutoRunType=\"2\"><RunTimeOperation/></Report></R>");
  ReadReportNode(empty.Root()->Children[0], r);
  EXPECT_EQ(r.TimeType, 1);
  EXPECT_EQ(r.weekNum + r.dayNum + r.hourNum + r.minuteNum, 4);
  EXPECT_TRUE(r.AlreadyRun);
  EXPECT_EQ(r.AutoRunType, 2);

  // A negative number is taken as it stands; text that is no number falls back to 1.
  Doc set("<R><Report Type=\"0\"><RunTimeOperation TimeType=\"3\" weekNum=\"-2\" minuteNum=\"x\"/></Report></R>");
  ReadReportNode(set.Root()->Children[0], r);
  EXPECT_EQ(r.TimeType, 3);
  EXPECT_EQ(r.weekNum, -2);
  EXPECT_EQ(r.minuteNum, 1);

  // A report's type has to be a whole number from 0 to 255. Missing, empty and fractional texts,
  // and the values just outside the range at either end, all throw.
  for (const char* bad : {"", "Type=\"\"", "Type=\"1.5\"", "Type=\"256\"", "Type=\"-1\""}) {
    Doc d(std::string("<R><Report ") + bad + "/></R>");
    EXPECT_THROW(ReadReportNode(d.Root()->Children[0], r), EConvertError) << bad;
  }
}

TEST(ProjectRecords, Base64LineLengths) {
  TXmlParamInfo p;
  InitParamInfo(p);
  p.Type = kParamTypeString;
  p.Value = Variant(AnsiString(60, 'v'));
  auto param = NewParamNode(p);
  // 60 bytes: one full line of 76 characters (57 bytes), CR LF, then 4 more.
  ASSERT_EQ(param->Text.size(), 76u + 2 + 4);
  EXPECT_EQ(param->Text.substr(76, 2), "\r\n");

  TXmlFunctionsInfo f;
  f.FunDescInfo = AnsiString(60, 'f');
  auto fn = NewFunctionNode(f);
  AnsiString body = fn->GetNodeText("FunDescInfo");
  // The same 60 bytes give 60 / 3 * 4 = 80 characters, here on a single line: a function's body is
  // encoded without line breaks, unlike a parameter's value.
  EXPECT_EQ(body.size(), 80u);
  EXPECT_EQ(body.find('\n'), AnsiString::npos);
}

TEST(ProjectRecords, ElementLayout) {
  // The layout is compared byte for byte: attribute order, two spaces for each level, CR LF
  // between lines and none at the end. Empty lists are still written, as closed elements.
  TXmlReportInfo r;
  r.Name = "Sales";
  r.Type = kDesignedReport;
  r.UseSources = {"Orders"};
  EXPECT_EQ(TextOf(NewReportNode(r)),
            "<R>\r\n"
            "  <Report Name=\"Sales\" Path=\"\" DisplayName=\"\" Type=\"0\" AutoRun=\"0\" AlreadyRun=\"False\" "
            "AutoRunType=\"0\">\r\n"
            "    <UseSources>\r\n      <UseSource Name=\"Orders\"/>\r\n    </UseSources>\r\n"
            "    <ReportParams/>\r\n    <ReportFunctions/>\r\n"
            "    <RunTimeOperation TimeType=\"0\" weekNum=\"1\" dayNum=\"1\" hourNum=\"1\" minuteNum=\"1\"/>\r\n"
            "  </Report>\r\n"
            "</R>");

  TXmlDataSourceRecord d;
  d.SourceName = "s";
  d.UseDataBase = "default";
  d.Type = dstSql;
  // The less-than sign makes the writer choose CDATA; the empty design text beside it becomes a
  // closed element.
  d.SourceDesc = "a<b";
  EXPECT_EQ(TextOf(NewDataSourceNode(d)),
            "<R>\r\n"
            "  <DataSource SourceName=\"s\" SourceInstanceName=\"\" DisplayName=\"\" Type=\"0\" "
            "ParentSourceName=\"\" UseDataBase=\"default\" Path=\"\" ExpandClass=\"\" VisibleSQL=\"False\" "
            "Active=\"False\">\r\n"
            "    <SourceDesc><![CDATA[a<b]]></SourceDesc>\r\n"
            "    <DesignSourceDesc/>\r\n"
            "    <DataParams/>\r\n"
            "    <MastSource MastSourceName=\"\" MastIndexName=\"\" DetailIndexName=\"\"/>\r\n"
            "  </DataSource>\r\n"
            "</R>");
}

TEST(ProjectRecords, RoundTripEachElement) {
  TXmlReportInfo r;
  r.Name = "\xB1\xA8\xB1\xED";  // 报表
  r.Path = "A.B";
  r.DisplayName = "d";
  r.Type = kAutomaticReport;
  r.UseSources = {"s1", "s2"};
  r.ReportParams = {{"p1"}};
  r.ReportFunctions = {{"f1"}, {"f2"}};
  r.AutoRun = 3;
  r.AlreadyRun = true;
  r.TimeType = 2;
  r.weekNum = 5;
  r.dayNum = 6;
  r.hourNum = 7;
  r.minuteNum = 8;
  r.AutoRunType = 2;
  TXmlReportInfo rb = RoundTrip(r, NewReportNode, ReadReportNode);
  EXPECT_EQ(rb.Name, r.Name);
  EXPECT_EQ(rb.Path, r.Path);
  EXPECT_EQ(rb.Type, 1);
  EXPECT_EQ(rb.UseSources, r.UseSources);
  ASSERT_EQ(rb.ReportFunctionCount(), 2);
  EXPECT_EQ(rb.ReportFunctions[1].Name, "f2");
  EXPECT_EQ(rb.ReportParams[0].Name, "p1");
  EXPECT_EQ(rb.AutoRun, 3);
  EXPECT_TRUE(rb.AlreadyRun);
  EXPECT_EQ(rb.TimeType, 2);
  EXPECT_EQ(rb.minuteNum, 8);
  EXPECT_EQ(rb.AutoRunType, 2);

  TXmlDataSourceRecord d;
  d.SourceName = "Orders";
  d.SourceInstanceName = "i";
  d.DisplayName = "\xB6\xA9\xB5\xA5";
  d.ParentSourceName = "a,b";
  d.UseDataBase = "";  // written empty, read back as the default connection
  d.Type = dstOverSources;
  d.SourceDesc = EncodeBase64("select * from t where a > 1");
  d.DesignSourceDesc = "x>y";
  d.MastSource = {"m", "mi", "di"};
  d.Path = "P";
  d.ExpandClass = "E";
  d.VisibleSQL = false;
  d.Active = true;
  d.DataParams = {{"n1", "v1", "t1"}, {"n2", "", ""}};
  TXmlDataSourceRecord db = RoundTrip(d, NewDataSourceNode, [](TOstraXMLNode2* n, TXmlDataSourceRecord& rec) {
    ReadDataSourceNode(n, rec);
  });
  EXPECT_EQ(db.SourceName, "Orders");
  EXPECT_EQ(db.DisplayName, d.DisplayName);
  EXPECT_EQ(db.ParentSourceName, "a,b");
  EXPECT_EQ(db.UseDataBase, "default");
  EXPECT_EQ(db.Type, 3);
  EXPECT_EQ(db.SourceDesc, d.SourceDesc);
  EXPECT_EQ(db.DesignSourceDesc, "x>y");
  EXPECT_EQ(db.MastSource.DetailIndexName, "di");
  EXPECT_FALSE(db.VisibleSQL);
  EXPECT_TRUE(db.Active);
  ASSERT_EQ(db.DataParamCount(), 2);
  EXPECT_EQ(db.DataParams[0].Type, "t1");
  EXPECT_EQ(db.ExpandClass, "E");

  TXmlParamInfo p;
  p.Name = "p";
  p.DisplayName = "\xB2\xCE";
  p.Type = kParamTypeString;
  // A line end, angle brackets and double-byte text in one value; they survive because the element
  // holds the value as base64.
  p.Value = Variant("line1\r\n<tag> \xD6\xD0");
  TXmlParamInfo pb = RoundTrip(p, NewParamNode, ReadParamNode);
  EXPECT_EQ(pb.Value.AsString(), p.Value.AsString());
  EXPECT_EQ(pb.Type, 2);
  EXPECT_EQ(pb.DisplayName, p.DisplayName);

  TXmlFunctionsInfo f;
  f.Name = "F";
  f.DisplayName = "D";
  f.FunMessage = "returns a<b";
  f.FunDescInfo = "begin\r\n  Result := 1 < 2;\r\nend";
  f.ResultType = 7;
  TXmlFunctionsInfo fb = RoundTrip(f, NewFunctionNode, ReadFunctionNode);
  EXPECT_EQ(fb.FunMessage, f.FunMessage);
  EXPECT_EQ(fb.FunDescInfo, f.FunDescInfo);
  EXPECT_EQ(fb.ResultType, 7);

  Doc noType("<R><Function Name=\"F\"/></R>");
  // The record still holds 7 from the round trip, so the 2 has to come from the read.
  ReadFunctionNode(noType.Root()->Children[0], fb);
  EXPECT_EQ(fb.ResultType, 2);
}

TEST(ProjectRecords, UpdatesKeepOrderAndAppendMissingChildren) {
  // The report starts with its children out of order, one element that the record does not know,
  // and no parameter or function list; the data source lacks two of its children.
  Doc doc(
      "<R><Report Type=\"0\"><RunTimeOperation/><Extra/><UseSources><UseSource Name=\"old\"/></UseSources></Report>"
      "<DataSource><SourceDesc>old</SourceDesc><MastSource MastSourceName=\"x\" Keep=\"k\"/></DataSource>"
      "<Function Name=\"f\"/></R>");
  TOstraXMLNode2* report = doc.Root()->Children[0];
  TXmlReportInfo r;
  ReadReportNode(report, r);
  r.UseSources = {"new"};
  UpdateReportNode(r, *report);
  std::vector<AnsiString> names;
  for (const auto& c : report->Children) names.push_back(c->Name);
  // Extra has no place in the report record and still survives the update. The known children
  // follow in the order a new report has, which moves RunTimeOperation from the front to the end.
  EXPECT_EQ(names, (std::vector<AnsiString>{"Extra", "UseSources", "ReportParams", "ReportFunctions",
                                            "RunTimeOperation"}));
  ReadReportNode(report, r);
  EXPECT_EQ(r.UseSources, std::vector<AnsiString>{"new"});

  TOstraXMLNode2* source = doc.Root()->Children[1];
  TXmlDataSourceRecord d;
  ReadDataSourceNode(source, d);
  d.SourceDesc = "s";
  d.DesignSourceDesc = "design";
  d.MastSource.MastSourceName = "m";
  UpdateDataSourceNode(d, *source);
  EXPECT_EQ(source->GetNodeText("SourceDesc"), "s");
  EXPECT_EQ(source->GetNodeText("DesignSourceDesc"), "design");
  TOstraXMLNode2* mast = source->FindNode("MastSource", false);
  EXPECT_EQ(mast->GetAttribute("MastSourceName"), "m");
  EXPECT_EQ(mast->GetAttribute("Keep"), "k");  // updated in place
  // SourceDesc and MastSource were there before; DesignSourceDesc and DataParams were added by the
  // update.
  EXPECT_EQ(source->Children.Count(), 4);

  TOstraXMLNode2* fn = doc.Root()->Children[2];
  TXmlFunctionsInfo f;
  ReadFunctionNode(fn, f);
  f.FunDescInfo = "body";
  UpdateFunctionNode(f, *fn);
  EXPECT_EQ(DecodeBase64(fn->GetNodeText("FunDescInfo")), "body");
  EXPECT_NE(fn->FindNode("FunMessage", false), nullptr);
}

// Every list keeps all its entries through a read, an update and a save of
// the encoded project file: nothing is cut at 101.
TEST(ProjectRecords, LongListsSurviveReadAndSave) {
  // mkdtemp writes the folder's final name into this buffer, so it has to be a modifiable array.
  char tmpl[] = "/tmp/vessa-project-XXXXXX";
  std::string folder = mkdtemp(tmpl);
  std::string file = folder + "/P.ldr";
  constexpr int kEntries = 150;

  TOstraXMLParser2 doc;
  doc.SetName(kXmlProjectRoot);
  TOstraXMLNode2* reports = doc.AddNode(std::make_unique<TOstraXMLNode2>(kXmlReports));
  TOstraXMLNode2* sources = doc.AddNode(std::make_unique<TOstraXMLNode2>(kXmlDataSourceSets));
  TXmlReportInfo r;
  r.Type = kDesignedReport;
  TXmlDataSourceRecord d;
  d.UseDataBase = "default";
  for (int i = 0; i < kEntries; ++i) {
    r.UseSources.push_back("s" + IntToStr(i));
    r.ReportParams.push_back({"p" + IntToStr(i)});
    r.ReportFunctions.push_back({"f" + IntToStr(i)});
    d.DataParams.push_back({"n" + IntToStr(i), "v", "t"});
  }
  reports->AddNode(NewReportNode(r));
  sources->AddNode(NewDataSourceNode(d));
  doc.SaveToFile(file, true);

  // The first pass reads what the New functions wrote and saves it through the Update functions;
  // the second reads that result, so a list cut short by an update fails there.
  for (int pass = 0; pass < 2; ++pass) {
    TOstraXMLParser2 loaded;
    loaded.LoadFromFile(file, true);
    TOstraXMLNode2* report = loaded.FindNode(kXmlReports, false)->Children[0];
    TOstraXMLNode2* source = loaded.FindNode(kXmlDataSourceSets, false)->Children[0];
    TXmlReportInfo rr;
    TXmlDataSourceRecord dr;
    ReadReportNode(report, rr);
    ReadDataSourceNode(source, dr);
    ASSERT_EQ(rr.UseSourceCount(), kEntries);
    ASSERT_EQ(rr.ReportParamCount(), kEntries);
    ASSERT_EQ(rr.ReportFunctionCount(), kEntries);
    ASSERT_EQ(dr.DataParamCount(), kEntries);
    EXPECT_EQ(rr.UseSources[149], "s149");
    EXPECT_EQ(dr.DataParams[149].Name, "n149");
    // Save what was read, as the designer does after an edit.
    UpdateReportNode(rr, *report);
    UpdateDataSourceNode(dr, *source);
    loaded.SaveToFile(file, true);
  }
  system(("rm -rf '" + folder + "'").c_str());
}

TEST(ProjectRecords, FillDataParamNamesTakesTheProjectParametersNames) {
  Doc project("<Params><Param Name=\"CustNo\" Type=\"2\"/><Param Name=\"Year\" Type=\"4\"/></Params>");
  // Matches without regard to case and returns a borrowed node, or null for a name that the
  // project does not have.
  auto find = [&](const AnsiString& name) -> const TOstraXMLNode2* {
    for (const auto& p : project.Root()->Children)
      if (SameText(p->GetAttribute("Name"), name)) return p.get();
    return nullptr;
  };
  TXmlDataSourceRecord rec;
  rec.DataParams = {{"old", "v0", "t0"}, {"x", "v1", "t1"}, {"gone", "v2", "t2"}};
  // Names are matched to entries by position, and the list takes the length of the names, so the
  // third entry is dropped. The name custno becomes the project's CustNo, and other, which the
  // project lacks, leaves the second entry as x. The values stay in their places.
  FillDataParamNames(rec, {"custno", "other"}, find);
  ASSERT_EQ(rec.DataParamCount(), 2);
  EXPECT_EQ(rec.DataParams[0].Name, "CustNo");  // the project parameter's own spelling
  EXPECT_EQ(rec.DataParams[0].Value, "v0");
  EXPECT_EQ(rec.DataParams[1].Name, "x");       // no project parameter: unchanged
  // Grows the list from 2 to 150 entries; the same name may repeat, and the entries past the old
  // end are filled in as well.
  std::vector<AnsiString> many(150, "year");
  FillDataParamNames(rec, many, find);
  ASSERT_EQ(rec.DataParamCount(), 150);
  EXPECT_EQ(rec.DataParams[149].Name, "Year");
}

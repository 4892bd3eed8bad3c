// The XML documents: writer layout, parser rules and errors, the encoded
// forms against golden files, and the round-trip repairs of the writer.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Variant.h"
#include "platform/rtl/tests/ScopedEnvironment.h"

using namespace vr;

namespace {

std::string DataFile(const char* name) { return ReadFileBytes(std::string(VESSA_TEST_DATA) + "/" + name); }

// The error message of parsing text, empty when it parses.
std::string ParseMessage(const std::string& text) {
  TOstraXMLParser2 doc;
  try {
    doc.SetXMLText(text);
  } catch (const EOstraXMLError& e) {
    return e.Message();
  }
  return "";
}

TOstraXMLNode2* Add(TOstraXMLNode2& parent, const char* name, const char* text = "") {
  TOstraXMLNode2* n = parent.AddNode(std::make_unique<TOstraXMLNode2>(name));
  n->SetText(text);
  return n;
}

}  // namespace

// ---- writer ----------------------------------------------------------------

TEST(XMLWriter, LayoutOfSmallDocuments) {
  TOstraXMLParser2 doc;
  doc.SetName("R");
  EXPECT_EQ(doc.GetXMLText(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<R/>");

  doc.Declaration->SetAttribute("encoding", "GB2312");
  Add(doc, "C", "x");
  EXPECT_EQ(doc.GetXMLText(),
            "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\r\n<R>\r\n  <C>x</C>\r\n</R>");

  // Text and children together; a CDATA text; attributes in order.
  doc.SetText("t & u");
  TOstraXMLNode2* c = Add(doc, "D", "a<b");
  c->SetAttribute("k", "1");
  c->SetAttribute("Flag", XMLBoolText(false));
  Add(*c, "E");
  EXPECT_EQ(doc.GetXMLText(),
            "<?xml version=\"1.0\" encoding=\"GB2312\" ?>\r\n"
            "<R>t & u\r\n"
            "  <C>x</C>\r\n"
            "  <D k=\"1\" Flag=\"False\"><![CDATA[a<b]]>\r\n"
            "    <E/>\r\n"
            "  </D>\r\n"
            "</R>");
}

// ---- parser ----------------------------------------------------------------

TEST(XMLParser, TextsCDataAndEntitiesAsWritten) {
  TOstraXMLParser2 doc;
  doc.SetXMLText("<r><a><![CDATA[ x < y ]]></a><b>Tom &amp; Jerry</b><c>p > q</c></r>");
  ASSERT_EQ(doc.Children.Count(), 3);
  EXPECT_EQ(doc.Children[0]->Text, "x < y");
  EXPECT_TRUE(doc.Children[0]->IsCData);
  EXPECT_EQ(doc.Children[1]->Text, "Tom &amp; Jerry");  // no entity decoding
  EXPECT_FALSE(doc.Children[1]->IsCData);
  EXPECT_TRUE(doc.Children[2]->IsCData);  // set by the content, not the input form
  EXPECT_EQ(doc.ParseError, "");
}

TEST(XMLParser, OnlyTheTextAfterTheStartTagIsKept) {
  TOstraXMLParser2 doc;
  doc.SetXMLText("<r>  \r\n first\t <e/> second </R>");
  EXPECT_EQ(doc.Text, "first");
  EXPECT_EQ(doc.Children.Count(), 1);
  EXPECT_EQ(doc.GetXMLText().find("second"), std::string::npos);

  // End tag names are not compared; comments are skipped; the rest after the
  // root is ignored.
  doc.SetXMLText("<!-- <x> --><r><a>1</b><!-- <c/> --><d/></R>trailing <junk");
  ASSERT_EQ(doc.Children.Count(), 2);
  EXPECT_EQ(doc.Children[0]->Name, "a");
  EXPECT_EQ(doc.Children[1]->Name, "d");
}

TEST(XMLParser, Attributes) {
  TOstraXMLParser2 doc;
  doc.SetXMLText("<r  Name='one' NAME=\"two\"  Other =\"x y\"  Empty=\"\"/>");
  ASSERT_EQ(doc.Attributes.Count(), 3);
  EXPECT_EQ(doc.Attributes[0]->Name, "Name");
  EXPECT_EQ(doc.GetAttribute("NAME"), "two");
  EXPECT_EQ(doc.GetAttribute("other"), "x y");
  EXPECT_EQ(doc.GetAttribute(1), "x y");
  EXPECT_EQ(doc.GetAttribute(3), "");
  EXPECT_EQ(doc.GetAttribute(-1), "");
  EXPECT_EQ(doc.GetAttribute(Variant(2)), "");
  EXPECT_EQ(doc.GetAttribute(Variant("name")), "two");
  EXPECT_EQ(doc.GetAttribute(Variant(1.0)), "");
  EXPECT_EQ(doc.GetAttribute("missing"), "");
  EXPECT_EQ(doc.IndexOfAttribute("EMPTY"), 2);

  doc.SetAttribute(0, "first");
  doc.SetAttribute(7, "ignored");
  doc.SetAttribute(Variant(true), "ignored");
  doc.SetAttribute("New", "n");
  EXPECT_EQ(doc.GetAttribute("name"), "first");
  EXPECT_EQ(doc.Attributes.Count(), 4);
  EXPECT_TRUE(doc.DeleteAttribute("other"));
  EXPECT_FALSE(doc.DeleteAttribute("other"));
  EXPECT_EQ(doc.IndexOfAttribute("new"), 2);
}

TEST(XMLParser, DeclarationValuesAndTheirPersistence) {
  TOstraXMLParser2 doc;
  doc.SetXMLText("<?xml version=\"1.1\" encoding='GB2312' standalone=\"yes\"?>\r\n<r/>");
  EXPECT_EQ(doc.Declaration->GetAttribute("Version"), "1.1");
  EXPECT_EQ(doc.Declaration->GetAttribute("standalone"), "yes");
  EXPECT_EQ(doc.GetXMLText(), "<?xml version=\"1.1\" encoding=\"GB2312\" ?>\r\n<r/>");
  doc.SetXMLText("<s/>");  // no declaration: the previous values stay
  EXPECT_EQ(doc.Declaration->GetAttribute("encoding"), "GB2312");
  EXPECT_EQ(doc.Name, "s");
}

TEST(XMLParser, ErrorTable) {
  const std::pair<const char*, std::string> cases[] = {
      {"no markup at all", kXMLMissingLt},
      {"<r><c/>", kXMLMissingLt},
      {"<r><c>", kXMLExpectedLtInText},
      {"<r>text", kXMLExpectedLtInText},
      {"<r", kXMLMissingGt},
      {"<r><c></c>", kXMLMissingLt},
      {"<r><![CDATA[x</r>", kXMLExpectedCDataEnd},
      {"<r><![CDATA[x]]><![CDATA[y</r>", kXMLExpectedCDataEnd},
      {"<r a/>", kXMLMissingEquals},
      {"<r a=\"1\" b/>", kXMLMissingEquals},
      {"<r a= \"1\"/>", kXMLMissingDelimiter},
      {"<r a=1/>", kXMLMissingDelimiter},
      {"<r a=\"1/>", "Expected closing \" when parsing attributes"},
      {"<r a='1>", "Expected closing ' when parsing attributes"},
      {"<?xml version=1.0 ?><r/>", kXMLMissingDelimiter},
      // Left open by the format; must end with an error, never loop.
      {"<r><!-- never closed <c/>", kXMLMissingCommentEnd},
      {"</r><r/>", kXMLEndTagBeforeRoot},
      // Mended: used to load silently as an empty document.
      {"<?xml version=\"1.0\"<r a=\"1\"/>", kXMLMissingDeclEnd},
      // Mended: a tag without a name took its first attribute as the name,
      // and the document saved into one that no longer opened.
      {"< a=\"1\" b=\"2\"/>", kXMLBadName},
      {"<r>< a=\"1\"/></r>", kXMLBadName},
      {"<>", kXMLBadName},
      {"<r><1a/></r>", kXMLBadName},
      {"<r><n'q/></r>", kXMLBadName},
      {"<r><a\"=\"1\"/></r>", kXMLBadName},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(ParseMessage(text), message) << text;
}

TEST(XMLParser, FailedParseKeepsWhatWasReadAndTheOldParseError) {
  TOstraXMLParser2 doc;
  doc.SetXMLText("<old><x/></old>");
  EXPECT_THROW(doc.SetXMLText("<?xml version=\"1.0\" <r/>"), EOstraXMLError);
  // The missing "?>" is raised, and its message is kept in ParseError too;
  // the old tree is gone, so a caller must not save over the file.
  EXPECT_EQ(doc.ParseError, kXMLMissingDeclEnd);
  EXPECT_EQ(doc.Name, "");
  EXPECT_EQ(doc.Children.Count(), 0);

  EXPECT_THROW(doc.SetXMLText("<r><a/><b k=\"v\">"), EOstraXMLError);
  EXPECT_EQ(doc.ParseError, kXMLMissingDeclEnd);  // other errors leave it alone
  ASSERT_EQ(doc.Children.Count(), 2);
  EXPECT_EQ(doc.Children[1]->GetAttribute("k"), "v");

  doc.SetXMLText("<r/>");
  EXPECT_EQ(doc.ParseError, "");
}

TEST(XMLNode, FindDeleteAndParents) {
  TOstraXMLParser2 doc;
  doc.SetXMLText("<r><a><x id=\"deep\"/></a><X id=\"second\"/><b>bee</b></r>");
  EXPECT_EQ(doc.FindNode("x", false)->GetAttribute("id"), "second");
  EXPECT_EQ(doc.FindNode("x", true)->GetAttribute("id"), "deep");
  EXPECT_EQ(doc.FindNode("none", true), nullptr);
  EXPECT_EQ(doc.GetNodeText("B"), "bee");
  EXPECT_EQ(doc.GetNodeText("a"), "");
  TOstraXMLNode2* deep = doc.FindNode("x", true);
  EXPECT_EQ(deep->Parent, doc.Children[0]);
  EXPECT_EQ(doc.Children[0]->Parent, &doc);

  doc.DeleteNode(deep);  // not a direct child: ignored
  doc.DeleteNode(nullptr);
  EXPECT_EQ(doc.Children.Count(), 3);
  doc.DeleteNode(doc.Children[0]);
  EXPECT_EQ(doc.Children.Count(), 2);
  EXPECT_EQ(doc.FindNode("x", true)->GetAttribute("id"), "second");
}

// ---- mended round trips ----------------------------------------------------

TEST(XMLRoundTrip, QuotesAndGreaterThanInAttributeValues) {
  const char* values[] = {"say \"hi\"", "it's", "a > b", "<tag attr=\"v\">", "x='1' > y",
                          "=\"", "/", "\xD6\xD0\xCE\xC4>\""};
  TOstraXMLParser2 doc;
  doc.SetName("r");
  for (size_t i = 0; i < std::size(values); ++i) {
    TOstraXMLNode2* c = Add(doc, "c");
    c->SetAttribute("v", values[i]);
    c->SetAttribute("after", "ok");
  }
  const std::string text = doc.GetXMLText();
  EXPECT_NE(text.find("v='say \"hi\"'"), std::string::npos);
  EXPECT_NE(text.find("v=\"it's\""), std::string::npos);
  TOstraXMLParser2 back;
  back.SetXMLText(text);
  ASSERT_EQ(back.Children.Count(), static_cast<int>(std::size(values)));
  for (size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(back.Children[i]->GetAttribute("v"), values[i]);
    EXPECT_EQ(back.Children[i]->GetAttribute("after"), "ok");
  }
  EXPECT_EQ(back.GetXMLText(), text);
}

TEST(XMLRoundTrip, ValueWithBothQuotesIsRefusedAndTheFileKept) {
  vr::testing::TTempFolder tmp("/tmp/vessa-xml-XXXXXX");
  const std::string file = tmp.Path() + "/p.ldr";
  TOstraXMLParser2 doc;
  doc.SetName("r");
  doc.SaveToFile(file, true);
  const std::string before = ReadFileBytes(file);
  Add(doc, "c")->SetAttribute("v", "\"it's\"");
  EXPECT_THROW(doc.GetXMLText(), EOstraXMLError);
  EXPECT_THROW(doc.SaveToFile(file, true), EOstraXMLError);
  EXPECT_EQ(ReadFileBytes(file), before);
  EXPECT_EQ(ListFolder(tmp.Path()).size(), 1u);  // no temporary left behind
}

TEST(XMLRoundTrip, CDataTerminatorInsideTexts) {
  const char* texts[] = {"a]]>b", "]]>", "x]]>]]>y", "]]]>>", "x<]]", "<![CDATA[x]]>", "]]><![CDATA["};
  TOstraXMLParser2 doc;
  doc.SetName("r");
  for (const char* t : texts) Add(doc, "c", t);
  Add(doc, "d")->SetText("with child ]]> here");
  Add(*doc.Children[doc.Children.Count() - 1], "e");
  TOstraXMLParser2 back;
  back.SetXMLText(doc.GetXMLText());
  ASSERT_EQ(back.Children.Count(), static_cast<int>(std::size(texts)) + 1);
  for (size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(back.Children[i]->Text, texts[i]);
    EXPECT_TRUE(back.Children[i]->IsCData);
  }
  EXPECT_EQ(back.Children[std::size(texts)]->Text, "with child ]]> here");
  EXPECT_EQ(back.Children[std::size(texts)]->Children.Count(), 1);
  EXPECT_EQ(back.GetXMLText(), doc.GetXMLText());
}

TEST(XMLRoundTrip, TagsTheOldReadingRulesAcceptReadTheSame) {
  TOstraXMLParser2 doc;
  // A '>' after a closed value ends the tag; quotes in a text are plain
  // characters, and a text runs to the next '<' whatever it holds.
  doc.SetXMLText("<r a=\"x\">y\"><n.q k='v'>t'</n.q><m z=\"\"/><p x=\"1\">a='>'</p></r>");
  EXPECT_EQ(doc.GetAttribute("a"), "x");
  EXPECT_EQ(doc.Text, "y\">");
  ASSERT_EQ(doc.Children.Count(), 3);
  EXPECT_EQ(doc.Children[0]->Name, "n.q");
  EXPECT_EQ(doc.Children[0]->Text, "t'");
  EXPECT_EQ(doc.Children[1]->Name, "m");
  EXPECT_EQ(doc.Children[2]->Text, "a='>'");
}

TEST(XMLRoundTrip, AnyBlankAfterTheNameStartsTheAttributes) {
  // A tab, line break or control byte after the name starts the attributes
  // as a blank does: a '>' inside a value after it does not end the tag.
  const char* read[] = {"<r\tk=\"a>b\"/>", "<r\r\nk=\"a>b\"/>", "<r\x05k=\"a>b\"/>"};
  for (const char* text : read) {
    TOstraXMLParser2 doc;
    doc.SetXMLText(text);
    EXPECT_EQ(doc.Name, "r") << text;
    EXPECT_EQ(doc.GetAttribute("k"), "a>b") << text;
    TOstraXMLParser2 back;
    back.SetXMLText(doc.GetXMLText());
    EXPECT_EQ(back.GetAttribute("k"), "a>b") << text;
  }
  // The tag's end and the attribute reader used to take these quotes in
  // different pairs: the reader accepted an attribute named "z>t\"' b", and
  // the document it wrote no longer read back. Such a tag is refused when
  // read, never accepted into a document that cannot be saved and reopened.
  EXPECT_EQ(ParseMessage("<r\x05k=\"v a='w \" z>t\"' b=\"\"/>"), kXMLMissingEquals);
}

// ---- encoded forms ---------------------------------------------------------

TEST(XMLEncoded, GoldenDocumentsRoundTripByteForByte) {
  const std::string plain = DataFile("golden-plain.xml");
  const std::string base64 = DataFile("golden-base64.txt");
  const std::string scrambled = DataFile("golden-scrambled.txt");
  const std::string data = VESSA_TEST_DATA;

  TOstraXMLParser2 doc;
  doc.LoadFromPlainFile(data + "/golden-plain.xml");
  EXPECT_EQ(doc.GetXMLText(), plain);
  EXPECT_EQ(doc.Children[0]->Children[0]->GetAttribute("name"), "\xCF\xFA\xCA\xDB\xB1\xA8\xB1\xED");
  EXPECT_EQ(doc.Children[1]->Children[0]->GetAttribute("Caption"), "say \"hi\"");
  EXPECT_EQ(doc.Children[1]->Children[1]->Text, "unit text");

  const std::pair<std::string, bool> forms[] = {{base64, false}, {scrambled, true}};
  for (const auto& [encoded, isScrambled] : forms) {
    TOstraXMLParser2 d;
    TMemoryStream in(encoded);
    d.LoadFromStream(in, isScrambled);
    EXPECT_EQ(d.XMLText, plain);
    TMemoryStream out;
    d.SaveToStream(out, isScrambled);
    EXPECT_EQ(out.Bytes(), encoded) << isScrambled;
  }
  TOstraXMLParser2 f;
  f.LoadFromFile(data + "/golden-scrambled.txt", true);
  EXPECT_EQ(f.GetXMLText(), plain);
  // The wrong form does not parse.
  EXPECT_THROW(f.LoadFromFile(data + "/golden-scrambled.txt", false), EOstraXMLError);
  EXPECT_THROW(f.LoadFromFile(data + "/golden-base64.txt", true), EOstraXMLError);
}

TEST(XMLEncoded, StreamsAndFiles) {
  TOstraXMLParser2 doc;
  doc.SetXMLText("<r a=\"1\"><c>text</c></r>");
  // Saved at the stream's position; loaded from the stream's beginning.
  TMemoryStream s(std::string("QUJD"));
  s.Seek(0, TSeekOrigin::soEnd);
  doc.SaveToStream(s, false);
  EXPECT_EQ(s.Bytes().substr(0, 4), "QUJD");
  EXPECT_EQ(s.Bytes().substr(4), EncodeBase64(doc.GetXMLText()));
  TOstraXMLParser2 back;
  back.LoadFromStream(s, false);  // "ABC" before the "<" is no markup
  EXPECT_EQ(back.GetXMLText(), doc.GetXMLText());

  // Rewrapped and blank-laden base64 reads the same document.
  std::string flat;
  for (char c : EncodeBase64(doc.GetXMLText(), 0)) flat += std::string(1, c) + (flat.size() % 7 ? "" : " \n\t");
  TMemoryStream messy(flat);
  back.LoadFromStream(messy, false);
  EXPECT_EQ(back.GetXMLText(), doc.GetXMLText());

  vr::testing::TTempFolder tmp("/tmp/vessa-xml-XXXXXX");
  const std::string nested = tmp.Path() + "/a/b/doc.xml";
  EXPECT_THROW(doc.SaveToFile(nested, false), EStreamError);  // plain save makes no folders
  EXPECT_FALSE(DirectoryExists(tmp.Path() + "/a"));
  doc.SaveToFile(nested, true);
  back.LoadFromFile(nested, true);
  EXPECT_EQ(back.GetNodeText("c"), "text");
  doc.SaveToFile(nested, false);  // replaces the file
  back.LoadFromFile(nested, false);
  EXPECT_EQ(back.GetAttribute("a"), "1");
  EXPECT_THROW(back.LoadFromFile(tmp.Path() + "/missing.xml", false), EStreamError);
}

// ---- size and depth --------------------------------------------------------

TEST(XMLRoundTrip, TenThousandSiblingsAndDeepNesting) {
  TOstraXMLParser2 doc;
  doc.SetName("DataSourceSets");
  for (int i = 0; i < 10000; ++i)
    Add(doc, "DataSource", i % 2 ? "a < b" : "plain")->SetAttribute("Name", "ds" + IntToStr(i));
  const std::string text = doc.GetXMLText();
  TOstraXMLParser2 back;
  back.SetXMLText(text);
  ASSERT_EQ(back.Children.Count(), 10000);
  EXPECT_EQ(back.Children[9999]->GetAttribute("name"), "ds9999");
  EXPECT_EQ(back.GetXMLText(), text);
  TMemoryStream s;
  back.SaveToStream(s, true);
  doc.LoadFromStream(s, true);
  EXPECT_EQ(doc.GetXMLText(), text);

  // 200,000 levels parse, search and destroy without recursion; writing
  // (whose indentation grows with the depth) is checked at 2,000 levels.
  auto nested = [](int depth) {
    std::string t;
    for (int i = 0; i < depth; ++i) t += "<n>";
    t += "<leaf/>";
    for (int i = 0; i < depth; ++i) t += "</n>";
    return t;
  };
  TOstraXMLParser2 d;
  d.SetXMLText(nested(200000));
  ASSERT_NE(d.FindNode("leaf", true), nullptr);
  d.SetXMLText(nested(2000));
  const std::string written = d.GetXMLText();
  back.SetXMLText(written);
  EXPECT_EQ(back.GetXMLText(), written);
  EXPECT_NE(written.find(std::string(2 * 2000, ' ') + "<leaf/>"), std::string::npos);
}

// A document from a writer that escapes (the server's package header) reads
// back its values only with DecodeEntities; by default every "&" stays, so
// the suite's own unescaped files read back as written.
TEST(XMLDocument, EntitiesDecodedOnlyWhenAsked) {
  const std::string xml =
      "<r a=\"x&amp;y&quot;&lt;&gt;&apos;&#13;&#10;&#x41;\" b=\"&bogus; &#999; &#;&\">"
      "<t>1 &lt; 2 &amp;&amp; 3</t><c><![CDATA[&amp;]]></c></r>";
  TOstraXMLParser2 plain;
  plain.SetXMLText(xml);
  EXPECT_EQ(plain.GetAttribute("a"), "x&amp;y&quot;&lt;&gt;&apos;&#13;&#10;&#x41;");

  TOstraXMLParser2 doc;
  doc.DecodeEntities = true;
  doc.SetXMLText(xml);
  EXPECT_EQ(doc.GetAttribute("a"), "x&y\"<>'\r\nA");
  EXPECT_EQ(doc.GetAttribute("b"), "&bogus; &#999; &#;&");
  EXPECT_EQ(doc.Children[0]->Text, "1 < 2 && 3");
  EXPECT_EQ(doc.Children[1]->Text, "&amp;");  // CDATA is taken as it stands
}

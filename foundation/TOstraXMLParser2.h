// TOstraXMLParser2: one XML document of the suite's own making (project file,
// connection list, plug-in list, command documents, package header, custom
// data-structure files), with its text form and its encoded form.
//
// The document object is itself the root element. The parser reads the
// subset of XML that the writer produces: elements, attributes, one text per
// element, CDATA sections, comments and one leading declaration; no entities,
// no check of nesting. The writer indents by two blanks per level, ends lines
// with CR LF, puts no line break after the root, and escapes nothing.
//
// Encoded form: the text's bytes, optionally passed through the byte
// scrambler, as base64 in lines of 76 characters (platform/rtl/Base64.h).
//
// Round-trip safety of the writer: an attribute value holding a double quote
// is delimited with apostrophes (one holding both quote characters is refused
// at save), the parser finds a tag's end outside quoted values, and a text
// holding "]]>" is split over adjacent CDATA sections that the parser joins.
#pragma once

#include <memory>

#include "foundation/TOstraXMLNode2.h"

namespace vr {

class TStream;

// Error texts of the parser and the writer.
inline constexpr const char* kXMLMissingDeclEnd = "Missing ?> in xml declaration.";
inline constexpr const char* kXMLMissingLt = "Missing <";
inline constexpr const char* kXMLMissingGt = "Missing >";
inline constexpr const char* kXMLExpectedLtInText = "Expected < when parsing text";
inline constexpr const char* kXMLExpectedCDataEnd = "Expected ]]> when parsing CDATA section";
inline constexpr const char* kXMLMissingEquals = "missing = when parsing attributes";
inline constexpr const char* kXMLMissingDelimiter = "missing value delimiter when parsing attributes";
inline constexpr const char* kXMLExpectedClosing = "Expected closing %c when parsing attributes";
inline constexpr const char* kXMLMissingCommentEnd = "Missing --> when parsing comment";
inline constexpr const char* kXMLBadName = "Element name expected";
inline constexpr const char* kXMLEndTagBeforeRoot = "End tag before the first element";
inline constexpr const char* kXMLBothQuotes = "Value of attribute \"%s\" holds both quote characters";

// Declaration values the writer uses when the declaration holds none.
inline constexpr const char* kXMLDefaultVersion = "1.0";
inline constexpr const char* kXMLDefaultEncoding = "ISO-8859-1";

class TOstraXMLParser2 : public TOstraXMLNode2 {
 public:
  VR_CLASS_NAME(TOstraXMLParser2)
  TOstraXMLParser2();
  ~TOstraXMLParser2() override;

  // The declaration's values (version, encoding, ...) as attributes. A parse
  // of a document without a declaration keeps the values of the one before.
  std::unique_ptr<TOstraXMLNode2> Declaration;
  // The text last given to the parser.
  AnsiString XMLText;
  // 1-based read position of the parser in XMLText.
  size_t ParsePos = 1;
  // Empty after a parse that succeeded; a failed parse raises EOstraXMLError
  // and leaves ParseError as it was, except for a declaration without "?>",
  // whose message is kept here as well as raised.
  AnsiString ParseError;
  // When set, the parser turns the five named entities and numeric character
  // references below 256 in attribute values and texts back into their
  // bytes (documents from a writer that escapes, such as the report
  // server's package header). Off by default: the suite's own writer
  // escapes nothing, so its files must read back byte for byte. Any other
  // "&" stays as it is.
  bool DecodeEntities = false;

  // The document as text. Raises EOstraXMLError for an attribute value that
  // holds both quote characters (no delimiter could protect it).
  AnsiString GetXMLText() const;

  // Appends the encoded form to stream at its current position.
  void SaveToStream(TStream& stream, bool scrambled) const;
  // Writes the encoded form to a file, creating or replacing it; the file is
  // replaced only once the whole text is written. Scrambled also creates the
  // file's folder with all missing parents.
  void SaveToFile(const AnsiString& fileName, bool scrambled) const;
  // Reads the whole stream, from its beginning, as encoded form and parses it.
  void LoadFromStream(TStream& stream, bool scrambled);
  // Reads the whole file as encoded form and parses it.
  void LoadFromFile(const AnsiString& fileName, bool scrambled);
  // Reads the whole file as plain XML text and parses it.
  void LoadFromPlainFile(const AnsiString& fileName);
  // Parses a plain XML text.
  void SetXMLText(const AnsiString& text);

  // The encoded form of a plain text, and the plain text of an encoded form.
  static std::string EncodeText(std::string_view text, bool scrambled);
  static std::string DecodeText(std::string_view encoded, bool scrambled);

 private:
  void Load(AnsiString text);
  void Parse();
};

// The text with "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#N;" and
// "&#xH;" (a value below 256) turned into their bytes; anything else as it is.
std::string DecodeXMLEntities(std::string_view text);

}  // namespace vr

// TViewerPageSource: what vessa-viewer reads from a server page that hosts
// the viewer control: the control's object tag (found by its class id), the
// <PARAM name value> children of that tag, the page's title, and the calls
// that the page's scripts make on the control, in document order.
//
// This is not an HTML engine nor a script engine. The HTML side knows tags,
// attributes, comments, character references and the raw-text elements
// (script, style, textarea, title); the script side knows only statements
// of the form  document.ID.Method(arg, ...)  with ID the object's id and
// each argument a string or number literal, `window`, `document`, `true`,
// `false`, `null`, or the value of a textarea or input of the page
// (document.all["X"].value, document.all.X.value,
// document.getElementById("X").value). A call on the object that does not
// fit is kept as not understood (with its reason), so the host reports it
// and goes on with the next one.
//
// All texts come out as UTF-8. The page's bytes are read in the character
// set that the HTTP answer or the page itself names (UTF-8 when neither
// does); bytes that are no text in that set become U+FFFD.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vr {

// The class id of the viewer control as an object tag names it
// ("clsid:" + this, compared without regard to case).
inline constexpr const char* kViewerObjectClassId = "clsid:0E0F9E58-9524-4509-B71C-A06DE56A6D0B";

// One argument of a page call.
struct TPageCallArg {
  enum Kind { String, Number, Boolean, Null, Window, Document };
  Kind ArgKind = Null;
  std::string Text;   // String: the text (UTF-8); Number: the literal as written
  double Value = 0;   // Number; Boolean: 1 or 0
};

// One call of the page's script on the control.
struct TPageCall {
  std::string Method;
  std::vector<TPageCallArg> Args;
  bool Understood = true;
  std::string Problem;  // why a call was not understood
  std::string Source;   // the call's text as the script has it (shortened)
};

class TViewerPageSource {
 public:
  // Reads a page. `contentType` is the HTTP answer's Content-Type (may be
  // empty); its charset wins over the page's own <meta>.
  static TViewerPageSource Parse(std::string_view page, std::string_view contentType = {});

  bool HasObject() const { return hasObject_; }
  const std::string& ObjectId() const { return objectId_; }
  const std::string& Width() const { return width_; }
  const std::string& Height() const { return height_; }
  // The <PARAM> children of the object tag, name and value, in order.
  const std::vector<std::pair<std::string, std::string>>& Params() const { return params_; }
  const std::vector<TPageCall>& Calls() const { return calls_; }
  const std::string& Title() const { return title_; }
  // The character set the page was read in (lower case).
  const std::string& Charset() const { return charset_; }

 private:
  bool hasObject_ = false;
  std::string objectId_, width_, height_, title_, charset_;
  std::vector<std::pair<std::string, std::string>> params_;
  std::vector<TPageCall> calls_;
};

// Character references of an attribute value or RCDATA text decoded
// (named ones of HTML's common set, decimal and hexadecimal numeric ones);
// an unknown or broken reference stays as written. UTF-8 in and out.
std::string DecodeHtmlEntities(std::string_view text);

// The charset named by a Content-Type value or a <meta> content value
// ("text/html; charset=gbk" -> "gbk"); empty when none is named.
std::string CharsetOfContentType(std::string_view contentType);

// The page's bytes in `charset` as UTF-8: "utf-8" (and the empty name),
// the GB family (gb2312, gbk, gb18030, cp936 ...), and the single-byte
// Latin sets (iso-8859-1, us-ascii, windows-1252 read as Latin-1). False
// for any other set (the caller then reads it as UTF-8).
bool PageTextToUtf8(std::string_view bytes, std::string_view charset, std::string& utf8);

}  // namespace vr

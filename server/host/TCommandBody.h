// TCommandBody: the body of a command request or reply between the viewer
// and the server's pages: the command document's text (base64 of its XML,
// not scrambled) followed by named data blocks, each written as
//
//   "@[<Data=" name ">$" base64-payload "]@"
//
// with nothing between the pieces. The reader follows the viewer's own
// splitting rule byte for byte, so both sides cut a body the same way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

inline constexpr std::string_view kDataBlockStart = "@[<Data=";

struct TCommandBody {
  struct TBlock {
    AnsiString Name;
    std::string Payload;  // the base64 text as sent, not decoded
  };

  std::string CommandText;  // everything before the first "@"
  std::vector<TBlock> Blocks;

  static TCommandBody Split(std::string_view body);
  // The body text: the command text, then each block.
  std::string Join() const;

  // The first block of that name (any case), or the first block for an
  // empty name; null when none.
  const TBlock* Find(std::string_view name) const;
  // The decoded payload of a block; empty when there is no such block.
  std::string Data(std::string_view name) const;
  // Appends a block of these bytes (encoded in lines of 76 characters).
  // Names must not hold ">" (the reader would cut them there).
  void Add(const AnsiString& name, std::string_view bytes);
};

// True when a command document's XML text holds a character that XML 1.0
// cannot carry: a control byte other than TAB, LF and CR, or a character
// reference to one (or to no character at all: "&#0;", a surrogate, past
// U+10FFFF, U+FFFE, U+FFFF); reason then says which and where.
bool XmlTextHoldsControl(std::string_view xml, std::string& reason);
// The same for the command text of a body (base64 of the document's XML).
bool CommandTextHoldsControl(std::string_view commandText, std::string& reason);

}  // namespace vr

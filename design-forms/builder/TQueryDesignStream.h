// TQueryDesignStream: the stored form of the query builder's visual design
// (the data source's DesignSourceDesc in the project file: base64 of the
// binary form below, in MIME lines of 76 characters joined by CR LF).
//
// Binary form, little-endian; a string is a uint16 length n, n bytes of
// CP936 text and one byte 0 (a reader that meets the byte 2 there reads one
// further string after it and ignores it; the writer never writes it):
//   int32 version (36 when written); byte distinct flag;
//   int32 T; T tables: string name, string alias, int32 top, int32 left,
//            int32 C, C strings (the checked rows' texts, in list order);
//   int32 L; L links: string alias 1, string column 1 (versions up to 35:
//            int32 row 1), string alias 2, string column 2 (up to 35: int32
//            row 2), int32 operator, int32 type, int32 outer side;
//   int32 count; field rows: string output name, string source;
//   int32 count; calculated rows: string column, output name, function,
//            expression;
//   int32 count; GROUP BY items: string;
//   int32 count; ORDER BY rows: string item, string descending mark;
//   int32 count; condition rows: string field, operator, value, connector.
// The empty design is 33 bytes.
//
// The legacy text form (read only) is lines: "[SQLControls]", lines of the
// distinct flag, then the sections "[Tables]", "[Links]", "[Fields]",
// "[Calc Fields]", "[Groups]", "[Sorts]", "[Wheres]", each introduced by a
// line that is exactly its header. A line's values are tokens ended by ","
// (in "[Wheres]" by "$"); with no such delimiter left a token ends at ";";
// text after the last delimiter is not read.
//
// Reading is outside input: a count beyond the bytes left, a cut string, a
// negative count or an unknown byte after a string ends the read with a
// clear error and an empty design. Nothing is allocated by a count before
// its items have been read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "design-forms/builder/TQueryDesign.h"

namespace vr {

inline constexpr int32_t kQueryDesignVersion = 36;      // what WriteQueryDesign writes
inline constexpr int32_t kColumnNamesInLinksVersion = 36;  // from this version links name their columns
inline constexpr uint8_t kStringEnd = 0;                // the byte after every string
inline constexpr uint8_t kStringEndWithExtra = 2;       // ...or: one further string follows, ignored
inline constexpr const char* kLegacyDesignHeader = "[SQLControls]";

// The binary form of a design (version 36, whatever the design's Version).
std::string WriteQueryDesign(const TQueryDesign& design);

// Reads the binary form. False, an empty design and the reason in error when
// the bytes are damaged. Empty bytes give an empty design and true.
bool ReadQueryDesign(std::string_view bytes, TQueryDesign& design, AnsiString& error);

// The legacy text form, from its lines. Reading stops at the first malformed
// top or left number (error tells which line); what was read until then
// stays in design, and the result is false. Lines without a first line
// "[SQLControls]" give an empty design and true.
bool ReadLegacyQueryDesign(const std::vector<AnsiString>& lines, TQueryDesign& design, AnsiString& error);

// The stored text of a design's bytes: MIME base64.
AnsiString EncodeDesign(std::string_view bytes);

// A stored text decoded: the bytes, and, when they read as text that begins
// with "[SQLControls]" in any case, the lines of that text (else none).
struct TDecodedDesign {
  std::string Bytes;
  std::vector<AnsiString> LegacyLines;
};
TDecodedDesign DecodeDesign(std::string_view text);

// DecodeDesign, then the legacy reader when there are legacy lines, else the
// binary reader.
bool ReadStoredDesign(std::string_view text, TQueryDesign& design, AnsiString& error);

}  // namespace vr

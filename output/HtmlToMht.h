// HtmlToMht: packs a web page and the files it references into one MHTML
// archive (RFC 2557): a multipart/related message whose first part is the
// page and whose further parts are its pictures, style sheets and frames,
// each named in Content-Location by its path below the page's folder under
// the base "thismessage:/", so that a reader resolves the page's relative
// references to them.
//
// Only files inside the page's own folder (or below it) are taken in: a
// reference leading out of it ("..", an absolute path, another scheme) is
// left as it is and carries nothing into the archive. Frame documents are
// packed with their own references. Every part is base64 text, so the
// boundary (which holds "-" and "_", outside that alphabet) never occurs in
// a part. References are read from the page's markup only (tags, not the
// text between them, comments, scripts or style sheets). A referenced file
// inside the folder that does not exist fails the conversion: an archive
// must not lack what its page shows. The same page gives the same bytes.
#pragma once

#include <string>

#include "platform/rtl/AnsiString.h"

namespace vr {

// The boundary between the archive's parts.
inline constexpr const char* kMhtBoundary = "----=_NextPart_VessaReports_MHT";

// Writes the archive of htmlFile (a full path) into mhtFile, replacing an
// existing file only once the new one is complete. False after any failure
// (an unreadable page or part, a referenced file that is missing, an
// unwritable target), with the reason in
// error; a failure leaves no partial archive.
bool HtmlToMht(const AnsiString& htmlFile, const AnsiString& mhtFile, AnsiString* error = nullptr);

// A UTF-8 path as it stands in a reference or a file address: every byte
// but the unreserved characters and "/" percent-encoded.
std::string PercentEncodePath(const std::string& utf8);

// The private work folder of one export that delivers an archive: below the
// suite's temporary folder, named prefix and a unique ending, "/" at its
// end. Two exports never share one, so removing it touches nothing else.
// Raises EInOutError when it cannot be made.
AnsiString MakeExportWorkFolder(const char* prefix);

}  // namespace vr

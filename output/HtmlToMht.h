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

#include <memory>
#include <string>
#include <string_view>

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

// An archive made while its page is written: the page's bytes, handed
// over in order, go into the archive as they come, and the files they refer
// to follow when the page ends, as HtmlToMht packs them. The page is written
// to htmlFile as well, by its writer: the parts are found beside it, and a
// failed archive leaves it as the only copy. An archive not finished, or
// failed, leaves no file.
class TMhtArchive {
 public:
  // Raises when mhtFile cannot be made.
  TMhtArchive(const AnsiString& htmlFile, const AnsiString& mhtFile);
  ~TMhtArchive();
  TMhtArchive(const TMhtArchive&) = delete;
  TMhtArchive& operator=(const TMhtArchive&) = delete;
  // More of the page. Never raises: what failed is told by Finish.
  void AddPage(std::string_view bytes);
  // As AddPage, the bytes taken over rather than copied: `bytes` comes back
  // empty, often with the room of bytes handed over before, to be filled
  // again.
  void HandOverPage(std::string& bytes);
  // The page is whole: the files it refers to are added, and the archive
  // replaces mhtFile. False after any failure, with the reason in error.
  bool Finish(AnsiString* error = nullptr);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

// A UTF-8 path as it stands in a reference or a file address: every byte
// but the unreserved characters and "/" percent-encoded.
std::string PercentEncodePath(const std::string& utf8);

// The private work folder of one export that delivers an archive: below the
// suite's temporary folder, named prefix and a unique ending, "/" at its
// end. Two exports never share one, so removing it touches nothing else.
// Raises EInOutError when it cannot be made.
AnsiString MakeExportWorkFolder(const char* prefix);

}  // namespace vr

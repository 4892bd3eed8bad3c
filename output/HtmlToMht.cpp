// HtmlToMht: our own MHTML writer.
#include "output/HtmlToMht.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/Ostra_ConstUnit.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"

namespace vr {

namespace {

struct TMhtPart {
  std::string DiskPath;  // UTF-8
  std::string Bytes;
};

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Extension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return LowerAscii(path.substr(dot));
}

bool IsHtml(const std::string& path) {
  const std::string e = Extension(path);
  return e == ".html" || e == ".htm";
}

const char* ContentType(const std::string& path) {
  const std::string e = Extension(path);
  if (e == ".html" || e == ".htm") return "text/html; charset=\"utf-8\"";
  if (e == ".jpg" || e == ".jpeg") return "image/jpeg";
  if (e == ".png") return "image/png";
  if (e == ".gif") return "image/gif";
  if (e == ".bmp") return "image/bmp";
  if (e == ".css") return "text/css";
  return "application/octet-stream";
}

// A part's address in the archive: its path below the page's folder under
// the archive's own base "thismessage:/", so the page's relative references
// resolve to the parts as they did to the files. (Browsers load no part of
// an archive from a file: address, and the work folder's name means
// nothing once the archive is written.)
std::string PartAddress(const std::string& disk, const std::string& folder) {
  return "thismessage:/" + PercentEncodePath(disk.substr(folder.size()));
}

// A reference of the page that names a file inside its folder, as a path
// relative to that folder; empty for anything else.
// Entities and percent-escapes of a reference undone, "\\" read as "/".
std::string DecodeReference(const std::string& raw) {
  static const std::pair<const char*, char> entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
  std::string text;
  for (size_t i = 0; i < raw.size(); ++i) {
    bool done = false;
    for (const auto& [name, c] : entities)
      if (raw.compare(i, std::strlen(name), name) == 0) {
        text += c;
        i += std::strlen(name) - 1;
        done = true;
        break;
      }
    if (!done) text += raw[i];
  }
  std::string s;
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      s += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      s += text[i] == '\\' ? '/' : text[i];
    }
  }
  return s;
}

std::string LocalReference(const std::string& raw) {
  const size_t cut = raw.find_first_of("?#");
  std::string ref = DecodeReference(cut == std::string::npos ? raw : raw.substr(0, cut));
  if (ref.empty() || ref[0] == '/' || ref.find('\0') != std::string::npos) return {};
  const size_t colon = ref.find(':');
  if (colon != std::string::npos && ref.find('/') > colon) return {};  // another scheme
  size_t from = 0;
  while (from <= ref.size()) {
    size_t to = ref.find('/', from);
    if (to == std::string::npos) to = ref.size();
    const std::string seg = ref.substr(from, to - from);
    if (seg == ".." || (seg.empty() && to != ref.size())) return {};
    from = to + 1;
  }
  return ref;
}

// Where the lower-case ASCII text `a` next occurs in `text` from `from`,
// ASCII letters of the text compared without regard to case.
size_t FindNoCase(const std::string& text, const std::string& a, size_t from) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const auto at = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
                              a.begin(), a.end(), [&](char t, char p) { return lower(t) == p; });
  return at == text.end() ? std::string::npos : static_cast<size_t>(at - text.begin());
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether html[from, to) is the lower-case ASCII word `a`, its letters
// compared without regard to case (a page holds a tag for each cell, each
// of several attributes: none of them is copied to be compared).
bool IsWord(const std::string& html, size_t from, size_t to, std::string_view a) {
  if (to - from != a.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    const char c = html[from + k];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != a[k]) return false;
  }
  return true;
}
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The values of the src and href attributes of the page's tags. Only markup
// is read: text between tags (a cell that reads "src=x" names no file),
// comments, and the contents of script and style elements are passed over.
// A "<" that no letter, "/" or "!" follows is text, as a browser reads it.
//
// The page is read in pieces: `html` is the text not yet read through, and
// the answer is how much of it was. A tag, comment or script element whose
// end is not in it yet is left for the next piece, unless `whole` says no
// more text follows.
size_t ScanReferences(const std::string& html, bool whole, std::vector<std::string>& refs) {
  const size_t n = html.size();
  size_t i = 0;
  while ((i = html.find('<', i)) != std::string::npos) {
    const size_t at = i;
    const size_t known = refs.size();
    const auto later = [&] {
      refs.resize(known);
      return at;
    };
    if (!whole && n - i < 4) return later();
    if (html.compare(i, 4, "<!--") == 0) {
      const size_t close = html.find("-->", i + 4);
      if (close == std::string::npos) return whole ? n : later();
      i = close + 3;
      continue;
    }
    if (i + 1 >= n || !(IsAsciiLetter(html[i + 1]) || html[i + 1] == '/' || html[i + 1] == '!')) {
      ++i;
      continue;
    }
    size_t p = i + 1;
    const bool closing = html[p] == '/';
    if (closing) ++p;
    const size_t nameAt = p;
    while (p < n && std::isalnum(static_cast<unsigned char>(html[p]))) ++p;
    const size_t nameEnd = p;
    // Attributes up to the tag's end: name, and "=" with a quoted or bare value.
    while (p < n && html[p] != '>') {
      if (IsBlank(html[p]) || html[p] == '/') {
        ++p;
        continue;
      }
      const size_t attrAt = p;
      while (p < n && !IsBlank(html[p]) && html[p] != '=' && html[p] != '>') ++p;
      const size_t attrEnd = p;
      while (p < n && IsBlank(html[p])) ++p;
      if (p >= n || html[p] != '=') continue;
      ++p;
      while (p < n && IsBlank(html[p])) ++p;
      size_t value = p, end;
      if (p < n && (html[p] == '"' || html[p] == '\'')) {
        value = p + 1;
        end = std::min(html.find(html[p], value), n);
        p = end < n ? end + 1 : n;
      } else {
        while (p < n && !IsBlank(html[p]) && html[p] != '>') ++p;
        end = p;
      }
      if (!closing && (IsWord(html, attrAt, attrEnd, "src") || IsWord(html, attrAt, attrEnd, "href")))
        refs.push_back(html.substr(value, end - value));
    }
    if (!whole && p >= n) return later();
    i = p;
    const bool script = IsWord(html, nameAt, nameEnd, "script");
    if (!closing && (script || IsWord(html, nameAt, nameEnd, "style"))) {
      const size_t close = FindNoCase(html, script ? "</script" : "</style", i);
      if (close == std::string::npos) return whole ? n : later();
      i = close;
    }
  }
  return n;
}

void Put(TStream& s, const std::string& text) { s.WriteBuffer(text.data(), text.size()); }

void PutHead(TStream& s, const TMhtPart& part, const std::string& folder) {
  std::string head = "--";
  head += kMhtBoundary;
  head += "\r\nContent-Type: ";
  head += ContentType(part.DiskPath);
  head += "\r\nContent-Transfer-Encoding: base64\r\nContent-Location: ";
  head += PartAddress(part.DiskPath, folder);
  head += "\r\n\r\n";
  Put(s, head);
}

// A part's base64 text goes out in pieces of whole lines, the same text as
// the whole encoded at once.
constexpr size_t kLineBytes = kBase64LineLength / 4 * 3;
constexpr size_t kPiece = kLineBytes * 1024;

void WritePart(TStream& s, const TMhtPart& part, const std::string& folder) {
  PutHead(s, part, folder);
  const std::string_view bytes = part.Bytes;
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    if (at) Put(s, "\r\n");
    Put(s, EncodeBase64(bytes.substr(at, kPiece)));
  }
  Put(s, "\r\n\r\n");
}

// A page's base64 text, encoded and written on a thread of its own while
// the reading thread reads the next pieces and searches them for further
// parts: the archive's bytes are the same, in the same order. At most
// kPiecesWaiting pieces wait to be encoded. What the writing raised (a full
// disk) is raised again on the reading thread at its next piece or at the
// end; a reading thread that gives up stops the writer before it goes.
class TEncodingWriter {
 public:
  explicit TEncodingWriter(TStream& s) : s_(s), thread_([this] { Run(); }) {}
  ~TEncodingWriter() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> g(lock_);
      abandoned_ = true;
    }
    forWriter_.notify_one();
    thread_.join();
  }
  TEncodingWriter(const TEncodingWriter&) = delete;
  TEncodingWriter& operator=(const TEncodingWriter&) = delete;

  // A piece of the part's bytes, not empty.
  void Put(std::string piece) {
    std::unique_lock<std::mutex> g(lock_);
    forReader_.wait(g, [&] { return waiting_.size() < kPiecesWaiting || error_; });
    if (error_) std::rethrow_exception(error_);
    waiting_.push_back(std::move(piece));
    g.unlock();
    forWriter_.notify_one();
  }
  // Waits until every piece is written.
  void Finish() {
    {
      std::lock_guard<std::mutex> g(lock_);
      ended_ = true;
    }
    forWriter_.notify_one();
    thread_.join();
    if (error_) std::rethrow_exception(error_);
  }

 private:
  static constexpr size_t kPiecesWaiting = 16;

  void Run() {
    bool first = true;
    for (;;) {
      std::string piece;
      {
        std::unique_lock<std::mutex> g(lock_);
        forWriter_.wait(g, [&] { return !waiting_.empty() || ended_ || abandoned_; });
        if (abandoned_ || waiting_.empty()) return;
        piece = std::move(waiting_.front());
        waiting_.pop_front();
      }
      forReader_.notify_one();
      try {
        if (!first) Write("\r\n");
        first = false;
        Write(EncodeBase64(piece));
      } catch (...) {
        {
          std::lock_guard<std::mutex> g(lock_);
          error_ = std::current_exception();
        }
        forReader_.notify_one();
        return;
      }
    }
  }
  void Write(const std::string& text) { s_.WriteBuffer(text.data(), text.size()); }

  TStream& s_;
  std::mutex lock_;
  std::condition_variable forWriter_, forReader_;
  std::deque<std::string> waiting_;
  bool ended_ = false, abandoned_ = false;
  std::exception_ptr error_;
  std::thread thread_;  // last: starts once the rest is made
};

// The same for a part read from its file a piece at a time: each piece is
// handed to `read` as it goes out (`last` with the file's end), so a page
// of any length is never held whole.
void WritePart(TStream& s, const TMhtPart& part, const std::string& folder,
               const std::function<void(const std::string& piece, bool last)>& read) {
  PutHead(s, part, folder);
  TFileStream file(FromDiskPath(part.DiskPath), fmOpenRead);
  {
    TEncodingWriter writer(s);
    for (;;) {
      std::string piece(kPiece, '\0');
      size_t got = 0;
      while (got < kPiece) {
        const size_t n = file.Read(piece.data() + got, kPiece - got);
        if (n == 0) break;
        got += n;
      }
      piece.resize(got);
      const bool last = got < kPiece;
      read(piece, last);
      if (got) writer.Put(std::move(piece));
      if (last) break;
    }
    writer.Finish();
  }
  Put(s, "\r\n\r\n");
}

}  // namespace

std::string PercentEncodePath(const std::string& utf8) {
  static const char* hex = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : utf8) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      s += static_cast<char>(c);
    } else {
      s += '%';
      s += hex[c >> 4];
      s += hex[c & 15];
    }
  }
  return s;
}

AnsiString MakeExportWorkFolder(const char* prefix) {
  const AnsiString base = GetPackageTempFolder();
  if (base.empty()) throw EInOutError("no temporary folder for the export's work files");
  std::string tmpl = DiskPathForCreate(base) + prefix + "-XXXXXX";
  if (!::mkdtemp(tmpl.data())) throw EInOutError("cannot create a work folder in " + Cp936ToUtf8Lossy(base));
  return FromDiskPath(tmpl) + "/";
}

bool HtmlToMht(const AnsiString& htmlFile, const AnsiString& mhtFile, AnsiString* error) {
  try {
    const std::string root = DiskPath(htmlFile);
    const size_t slash = root.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : root.substr(0, slash + 1);
    // Each part is read, searched for further parts and written before the
    // next is read, so only one part is held at a time; a failure on the
    // way leaves no archive.
    SaveFileAtomically(mhtFile, [&](TStream& s) {
      std::string head =
          "From: <Saved by VessaReports>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n"
          "\ttype=\"text/html\";\r\n\tboundary=\"";
      head += kMhtBoundary;
      head += "\"\r\n\r\nThis is a multi-part message in MIME format.\r\n\r\n";
      Put(s, head);
      std::set<std::string> seen{root};
      std::vector<std::string> queue{root};
      for (size_t i = 0; i < queue.size(); ++i) {
        TMhtPart part;
        part.DiskPath = queue[i];
        if (!IsHtml(part.DiskPath)) {
          part.Bytes = ReadFileBytes(FromDiskPath(part.DiskPath));
          WritePart(s, part, folder);
          continue;
        }
        // A page goes out as it is read, a piece at a time, its references
        // gathered on the way. They are relative to the document's own
        // folder, which for a frame document may lie below the page's.
        const size_t cut = part.DiskPath.rfind('/');
        const std::string base = part.DiskPath.substr(0, cut + 1);
        std::string unread;  // the text the references are not read through yet
        std::vector<std::string> refs;
        WritePart(s, part, folder, [&](const std::string& piece, bool last) {
          unread += piece;
          unread.erase(0, ScanReferences(unread, last, refs));
          for (const std::string& ref : refs) {
            const std::string local = LocalReference(ref);
            if (local.empty()) continue;
            const std::string target = base + local;
            if (target.compare(0, folder.size(), folder) != 0) continue;
            if (!seen.insert(target).second) continue;
            const AnsiString file = FromDiskPath(target);
            if (!FileExists(file)) {
              if (DirectoryExists(file)) continue;  // a folder is no part of the page
              // An archive without a file its page shows would be a page
              // with holes that says it is whole.
              throw EInOutError("the page " + FromDiskPath(part.DiskPath) + " refers to \"" + Utf8ToCp936Lossy(ref) +
                                "\", and the file " + file + " is not there");
            }
            queue.push_back(target);
          }
          refs.clear();
        });
      }
      Put(s, std::string("--") + kMhtBoundary + "--\r\n");
    });
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

}  // namespace vr

// HtmlToMht: our own MHTML writer.
#include "output/HtmlToMht.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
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
size_t FindNoCase(std::string_view text, std::string_view a, size_t from) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const auto at = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
                              a.begin(), a.end(), [&](char t, char p) { return lower(t) == p; });
  return at == text.end() ? std::string::npos : static_cast<size_t>(at - text.begin());
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiLetterOrDigit(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }

// Whether html[from, to) is the lower-case ASCII word `a`, its letters
// compared without regard to case (a page holds a tag for each cell, each
// of several attributes: none of them is copied to be compared).
bool IsWord(std::string_view html, size_t from, size_t to, std::string_view a) {
  if (to - from != a.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    const char c = html[from + k];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != a[k]) return false;
  }
  return true;
}
// What ends a run of a tag's characters, a byte looked up once each: the
// bytes of a page are nearly all inside its tags.
enum : uint8_t { kBlank = 1, kEquals = 2, kTagEnd = 4, kSlash = 8 };
struct TTagBytes {
  uint8_t Of[256] = {};
  constexpr TTagBytes() {
    for (const char c : {' ', '\t', '\r', '\n', '\f'}) Of[static_cast<unsigned char>(c)] = kBlank;
    Of[static_cast<unsigned char>('=')] = kEquals;
    Of[static_cast<unsigned char>('>')] = kTagEnd;
    Of[static_cast<unsigned char>('/')] = kSlash;
  }
  uint8_t operator[](char c) const { return Of[static_cast<unsigned char>(c)]; }
};
constexpr TTagBytes kTagBytes;

// The values of the src and href attributes of the page's tags. Only markup
// is read: text between tags (a cell that reads "src=x" names no file),
// comments, and the contents of script and style elements are passed over.
// A "<" that no letter, "/" or "!" follows is text, as a browser reads it.
//
// The page is read in pieces: `html` is the text not yet read through, and
// the answer is how much of it was. A tag, comment or script element whose
// end is not in it yet is left for the next piece, unless `whole` says no
// more text follows.
size_t ScanReferences(std::string_view html, bool whole, std::vector<std::string>& refs) {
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
    if (n - i >= 4 && html[i + 1] == '!' && html[i + 2] == '-' && html[i + 3] == '-') {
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
    while (p < n && IsAsciiLetterOrDigit(html[p])) ++p;
    const size_t nameEnd = p;
    // Attributes up to the tag's end: name, and "=" with a quoted or bare value.
    while (p < n && html[p] != '>') {
      if (kTagBytes[html[p]] & (kBlank | kSlash)) {
        ++p;
        continue;
      }
      const size_t attrAt = p;
      while (p < n && !(kTagBytes[html[p]] & (kBlank | kEquals | kTagEnd))) ++p;
      const size_t attrEnd = p;
      while (p < n && kTagBytes[html[p]] == kBlank) ++p;
      if (p >= n || html[p] != '=') continue;
      ++p;
      while (p < n && kTagBytes[html[p]] == kBlank) ++p;
      size_t value = p, end;
      if (p < n && (html[p] == '"' || html[p] == '\'')) {
        value = p + 1;
        end = std::min(html.find(html[p], value), n);
        p = end < n ? end + 1 : n;
      } else {
        while (p < n && !(kTagBytes[html[p]] & (kBlank | kTagEnd))) ++p;
        end = p;
      }
      if (!closing && (IsWord(html, attrAt, attrEnd, "src") || IsWord(html, attrAt, attrEnd, "href")))
        refs.emplace_back(html.substr(value, end - value));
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

// Strings worked on in the order they are handed over, by a thread of its
// own while the handing thread goes on: a page part's bytes searched for
// further parts, and its pieces encoded and written. At most kWaiting
// strings wait; a string worked on is emptied and its room handed back with
// a later Put, so a long page costs no memory made and returned per block.
// What the work raised (a full disk) is raised again on the handing thread
// at its next string or at Finish; a stage dropped unfinished stops its
// thread before it goes.
class TStage {
 public:
  explicit TStage(std::function<void(std::string&)> work) : work_(std::move(work)), thread_([this] { Run(); }) {}
  ~TStage() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> g(lock_);
      abandoned_ = true;
    }
    forWorker_.notify_one();
    thread_.join();
  }
  TStage(const TStage&) = delete;
  TStage& operator=(const TStage&) = delete;

  // Hands `bytes` (not empty) over: it comes back empty, with the room of
  // a string worked on when there is one.
  void Put(std::string& bytes) {
    std::unique_lock<std::mutex> g(lock_);
    forHander_.wait(g, [&] { return waiting_.size() < kWaiting || error_; });
    if (error_) std::rethrow_exception(error_);
    waiting_.push_back(std::move(bytes));
    bytes.clear();
    if (!spare_.empty()) {
      bytes.swap(spare_.back());
      spare_.pop_back();
    }
    g.unlock();
    forWorker_.notify_one();
  }
  // Waits until every string is worked on.
  void Finish() {
    {
      std::lock_guard<std::mutex> g(lock_);
      ended_ = true;
    }
    forWorker_.notify_one();
    thread_.join();
    if (error_) std::rethrow_exception(error_);
  }

 private:
  static constexpr size_t kWaiting = 16;

  void Run() {
    std::string item;
    for (;;) {
      {
        std::unique_lock<std::mutex> g(lock_);
        if (item.capacity() && spare_.size() < kWaiting) spare_.push_back(std::move(item));
        item.clear();
        forWorker_.wait(g, [&] { return !waiting_.empty() || ended_ || abandoned_; });
        if (abandoned_ || waiting_.empty()) return;
        item.swap(waiting_.front());
        waiting_.pop_front();
      }
      forHander_.notify_one();
      try {
        work_(item);
      } catch (...) {
        {
          std::lock_guard<std::mutex> g(lock_);
          error_ = std::current_exception();
        }
        forHander_.notify_one();
        return;
      }
      item.clear();
    }
  }

  const std::function<void(std::string&)> work_;
  std::mutex lock_;
  std::condition_variable forWorker_, forHander_;
  std::deque<std::string> waiting_;
  std::vector<std::string> spare_;
  bool ended_ = false, abandoned_ = false;
  std::exception_ptr error_;
  std::thread thread_;  // last: starts once the rest is made
};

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

// Up to a piece of the file.
std::string ReadPiece(TStream& file) {
  std::string piece(kPiece, '\0');
  size_t got = 0;
  while (got < kPiece) {
    const size_t n = file.Read(piece.data() + got, kPiece - got);
    if (n == 0) break;
    got += n;
  }
  piece.resize(got);
  return piece;
}

// The archive of a page being written. The parts are written in the order
// they are first referred to, from the page on; each page part goes out a
// piece at a time, searched for further parts as it goes, so only a piece
// of it is held. A reference to a file of the folder is checked once its
// part has gone out (a picture of the page is written before the end of the
// page that shows it).
//
// A page part's bytes go through two threads beside the one that hands
// them over: the first searches them and cuts them into pieces, the second
// encodes and writes each piece. What the first thread works on (the
// text, the references found) is looked at here only once it has ended.
struct TMhtArchive::TImpl {
  std::string Root;    // the page's disk path
  std::string Folder;  // the page's folder, "/" at its end
  TFileReplacement File;
  std::set<std::string> Seen;
  std::vector<std::string> Queue;  // the parts, in order: the page first
  // The page part being written: its folder (references are relative to
  // it), its text from the first byte not yet both searched through and
  // handed to the writer, how far it is searched through, the references
  // of a piece, and the files of the folder found, each with its reference
  // as written.
  std::string Base, Text;
  size_t Searched = 0, Encoded = 0;
  std::vector<std::string> Refs;
  std::vector<std::pair<std::string, std::string>> Found;
  std::string Pending;  // a file that is not a page, held whole
  std::string Piece;    // the next piece for the writer (its room kept)
  std::exception_ptr Failed;
  bool FirstPiece = true;
  std::unique_ptr<TStage> Writer;    // encodes and writes into File
  std::unique_ptr<TStage> Searcher;  // last: hands pieces to Writer

  TImpl(const AnsiString& htmlFile, const AnsiString& mhtFile) : Root(DiskPath(htmlFile)), File(mhtFile) {
    const size_t slash = Root.rfind('/');
    Folder = slash == std::string::npos ? std::string() : Root.substr(0, slash + 1);
    std::string head =
        "From: <Saved by VessaReports>\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n"
        "\ttype=\"text/html\";\r\n\tboundary=\"";
    head += kMhtBoundary;
    head += "\"\r\n\r\nThis is a multi-part message in MIME format.\r\n\r\n";
    Put(File.Stream(), head);
    Seen.insert(Root);
    Queue.push_back(Root);
    if (IsHtml(Root)) BeginPagePart(Root);
  }

  void BeginPagePart(const std::string& disk) {
    TMhtPart part;
    part.DiskPath = disk;
    PutHead(File.Stream(), part, Folder);
    Base = disk.substr(0, disk.rfind('/') + 1);
    Text.clear();
    Searched = Encoded = 0;
    FirstPiece = true;
    // The pieces' base64 text, in the order given: the same text as the
    // part encoded whole, each piece being whole lines.
    Writer = std::make_unique<TStage>([this](std::string& piece) {
      if (!FirstPiece) Put(File.Stream(), "\r\n");
      FirstPiece = false;
      Put(File.Stream(), EncodeBase64(piece));
    });
    Searcher = std::make_unique<TStage>([this](std::string& bytes) { Take(bytes, false); });
  }

  // More of the page part (the last of it with `last`): searched, and its
  // whole pieces handed to the writer (with `last`, what is left too).
  void Take(std::string_view bytes, bool last) {
    Text.append(bytes.data(), bytes.size());
    Searched += ScanReferences(std::string_view(Text).substr(Searched), last, Refs);
    for (const std::string& ref : Refs) {
      const std::string local = LocalReference(ref);
      if (local.empty()) continue;
      const std::string target = Base + local;
      if (target.compare(0, Folder.size(), Folder) != 0) continue;
      if (!Seen.insert(target).second) continue;
      Found.emplace_back(target, ref);
    }
    Refs.clear();
    while (Text.size() - Encoded >= kPiece || (last && Text.size() > Encoded)) {
      Piece.assign(Text, Encoded, kPiece);
      Encoded += Piece.size();
      Writer->Put(Piece);  // Piece comes back empty
    }
    // What both are done with goes once it is most of the text, so that
    // the rest moves seldom.
    const size_t done = std::min(Searched, Encoded);
    if (done > Text.size() / 2) {
      Text.erase(0, done);
      Searched -= done;
      Encoded -= done;
    }
  }

  void EndPagePart(const std::string& disk) {
    Searcher->Finish();
    Searcher.reset();
    Take({}, true);
    Writer->Finish();
    Writer.reset();
    Put(File.Stream(), "\r\n\r\n");
    for (const auto& [target, ref] : Found) {
      const AnsiString file = FromDiskPath(target);
      if (!FileExists(file)) {
        if (DirectoryExists(file)) continue;  // a folder is no part of the page
        // An archive without a file its page shows would be a page with
        // holes that says it is whole.
        throw EInOutError("the page " + FromDiskPath(disk) + " refers to \"" + Utf8ToCp936Lossy(ref) +
                          "\", and the file " + file + " is not there");
      }
      Queue.push_back(target);
    }
    Found.clear();
  }

  // The threads stop, what they hold unwritten.
  void Drop() {
    Searcher.reset();
    Writer.reset();
  }

  void Finish() {
    if (Failed) std::rethrow_exception(Failed);
    if (Searcher) {
      EndPagePart(Root);
    } else {
      // Not a page by its name: the file as it is, searched for nothing.
      TMhtPart part;
      part.DiskPath = Root;
      part.Bytes = std::move(Pending);
      WritePart(File.Stream(), part, Folder);
    }
    for (size_t i = 1; i < Queue.size(); ++i) {
      TMhtPart part;
      part.DiskPath = Queue[i];
      if (!IsHtml(part.DiskPath)) {
        part.Bytes = ReadFileBytes(FromDiskPath(part.DiskPath));
        WritePart(File.Stream(), part, Folder);
        continue;
      }
      // A frame document, with references of its own.
      BeginPagePart(part.DiskPath);
      TFileStream file(FromDiskPath(part.DiskPath), fmOpenRead);
      for (;;) {
        std::string piece = ReadPiece(file);
        const bool last = piece.size() < kPiece;
        if (!piece.empty()) Searcher->Put(piece);
        if (last) break;
      }
      EndPagePart(part.DiskPath);
    }
    std::string end = "--";
    end += kMhtBoundary;
    end += "--\r\n";
    Put(File.Stream(), end);
    File.Commit();
  }
};

TMhtArchive::TMhtArchive(const AnsiString& htmlFile, const AnsiString& mhtFile)
    : impl_(std::make_unique<TImpl>(htmlFile, mhtFile)) {}

TMhtArchive::~TMhtArchive() = default;

void TMhtArchive::AddPage(std::string_view bytes) {
  std::string copy(bytes);
  HandOverPage(copy);
}

void TMhtArchive::HandOverPage(std::string& bytes) {
  TImpl& a = *impl_;
  if (a.Failed || bytes.empty()) return;
  try {
    if (a.Searcher) {
      a.Searcher->Put(bytes);
    } else {
      a.Pending += bytes;  // not a page: held whole
      bytes.clear();
    }
  } catch (...) {
    a.Failed = std::current_exception();
    a.Drop();
  }
}

bool TMhtArchive::Finish(AnsiString* error) {
  try {
    impl_->Finish();
    return true;
  } catch (const std::exception& e) {
    // Nothing of the archive stays.
    impl_->Drop();
    impl_->File.Discard();
    if (error) *error = e.what();
    return false;
  }
}

bool HtmlToMht(const AnsiString& htmlFile, const AnsiString& mhtFile, AnsiString* error) {
  try {
    TFileStream page(htmlFile, fmOpenRead);
    TMhtArchive archive(htmlFile, mhtFile);
    for (;;) {
      const std::string piece = ReadPiece(page);
      archive.AddPage(piece);
      if (piece.size() < kPiece) break;
    }
    return archive.Finish(error);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

}  // namespace vr

// TPdfContext: one PDF document being built. It owns every PDF object of the
// document, holds the fixed skeleton (catalog = object 1, information = 2,
// encryption dictionary = 3 when encrypted, page tree, trailer), adds pages,
// links and named destinations, keeps the text state of the page being
// drawn, and Finish() writes the whole file: header, the numbered objects in
// the order they are first referenced, cross-reference table and trailer.
//
// The most recently created context is the default context in which new
// objects register (PdfNew); it is cleared when that context is destroyed.
// One document is built on one thread (Finish may deflate its pages'
// contents on workers of its own).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TObject.h"

namespace vr {

class TPdfObject;
class TPdfArray;
class TPdfDictionary;
class TPdfPage;
class TLogicalFont;
class TFontManager;
class TSpillFile;
class THashInt;
class TStringList;
class TPdfPacker;
struct TPdfAhead;

// Names of named destinations compare without regard to case.
struct TPdfNameLess {
  bool operator()(const AnsiString& a, const AnsiString& b) const { return CompareText(a, b) < 0; }
};

class TPdfContext : public TObject {
 public:
  VR_CLASS_NAME(TPdfContext)
  // keyBits 0 = no encryption; otherwise 40..128 (clamped), revision 2 below
  // 48 bits, else revision 3. Passwords are CP936 text; a character that
  // PDFDocEncoding cannot hold raises vr::Exception before anything is made.
  TPdfContext(TStream& output, int pageWidth, int pageHeight, int keyBits = 0, int32_t permissions = 0,
              const AnsiString& ownerPassword = "", const AnsiString& userPassword = "");
  ~TPdfContext() override;
  TPdfContext(const TPdfContext&) = delete;
  TPdfContext& operator=(const TPdfContext&) = delete;

  static TPdfContext* Default();
  // How many threads Finish deflates page contents on, for every document
  // of the process: 0 (the default) one per core the process may use, 1
  // none beside the writing one. The file is the same bytes either way.
  static void SetPackThreads(int threads);

  void Emit(std::string_view text);
  void EmitLine(std::string_view text);
  // Hands everything emitted so far to Output.
  void FlushOutput();
  // Object number, numbering the object (next free number) on first use.
  int NumberOf(TPdfObject* object);
  // Takes ownership of a new object of this document (see PdfNew).
  void Adopt(std::unique_ptr<TPdfObject> object);

  void SetPageSize(int width, int height) {
    PageWidth = width;
    PageHeight = height;
  }
  TPdfPage* NewPage();
  // CP936 texts; non-ASCII ones are stored as UTF-16 so readers show them.
  void SetInfo(const AnsiString& producer, const AnsiString& creator, const AnsiString& title,
               const AnsiString& author, const AnsiString& subject, const AnsiString& keywords);
  // Rect in page units, y downward. "http:" and "https:" targets (any case)
  // become URI actions, anything else a named destination.
  void AddLink(const AnsiString& target, int left, int top, int right, int bottom);
  TPdfArray* Destination(const AnsiString& name);
  // The first place set for a name wins.
  void SetDestination(const AnsiString& name, int x, int y);
  // Selects the font for the text added next; size in whole page units.
  void SelectFont(const AnsiString& name, int size, bool bold, bool italic);
  // Distance from the top of the text to its baseline, whole page units.
  int TextAscent() const;
  // The font manager of the context the document was begun in (its fonts
  // and the current one): looked up once, not for every word.
  TFontManager& Fonts() const { return *fonts_; }
  // From now on each page, once the next one is begun, has its text written
  // and its content deflated while the document goes on (on more than one
  // core, the deflate on the packer's threads), for a Finish with the same
  // `embed`. Finish keeps that content where the fonts the page used have
  // not changed since, and writes the page again where they have: the file
  // is the one a document written only at the end gives.
  void WriteAhead(bool embed);
  // Writes the text of the earliest page done that waits for it, when the
  // packer has room for one more (`wait`: it waits for room); answers
  // whether it did. Pages that wait too long go aside as they are and are
  // written at the end.
  bool WriteNextAhead(bool wait = false);
  // Pages whose content, written ahead, the last Finish kept.
  int PagesKeptAhead = 0;
  void Finish(bool embed = true);
  // The two steps of Finish that turn the collected text into font
  // resources (on the page tree) and page content, in this order.
  void WriteFontResources(bool embed);
  void WritePageText(TPdfPage* page, bool embed);

  // The 38-character registry form of a new GUID: {XXXXXXXX-XXXX-...}.
  static AnsiString NewGuidText();
  // "D:yyyymmddhhnnss" + standard-time offset (+08'00'), for dates.
  static AnsiString PdfDateText();

  TStream& Output;                                   // not owned
  std::vector<std::unique_ptr<TPdfObject>> Objects;  // every object of the document
  std::vector<TPdfObject*> Numbered;                 // position + 1 = object number
  TPdfDictionary* Catalog = nullptr;
  TPdfDictionary* Info = nullptr;
  TPdfDictionary* Pages = nullptr;
  TPdfArray* Kids = nullptr;
  TPdfArray* Images = nullptr;  // image XObjects; image number = position + 1
  TPdfDictionary* Trailer = nullptr;
  TPdfDictionary* EncryptDict = nullptr;
  TPdfDictionary* CurrentPageDict = nullptr;
  TPdfPage* CurrentPage = nullptr;
  int PageWidth = 0;
  int PageHeight = 0;
  int FontSize = 0;
  int32_t TextColor = 0;
  std::map<AnsiString, TPdfArray*, TPdfNameLess> Destinations;
  // Characters written that no installed face has, each drawn as its font's
  // missing glyph (.notdef) and read back through the font's ToUnicode map:
  // how many were written, and the distinct codes, ascending.
  int MissingGlyphs = 0;
  std::vector<int> MissingCodes;
  std::string Key;     // document key; empty when not encrypted
  AnsiString FileId;   // the first string of the file identifier

 private:
  TFontManager* fonts_;  // not owned: the context's own, made at the start
  // A raster face's piece becomes a Type 3 font of traced glyphs.
  void MakeType3(TPdfDictionary* dict, const TLogicalFont& font, const THashInt& codeWidths,
                 const TStringList& glyphNames);

  // A complete page's content and words go to the spill file until Finish
  // writes the page, so a long document's pages do not all stay in memory.
  // Without a spill file (none could be made, or it failed) they stay.
  // `emptied` gets the buffer the words were in, for the next page.
  void SpillPage(TPdfPage& page, std::string& emptied);
  void RestorePage(TPdfPage& page);
  // The packed content of a page written ahead, back from the spill file.
  std::string RestoreAhead(TPdfPage& page);

  // What the text of one page found that no installed face has: how many
  // characters, and the distinct codes, ascending.
  struct TMissing {
    int Count = 0;
    std::vector<int> Codes;
  };
  // Writes the page's text into its content. Pages are written side by side
  // with `fallback` given: it is held around each lookup of the font of a
  // face a character falls back to (the fonts' ASCII tables are filled
  // before, so nothing else of the fonts changes meanwhile).
  // `ahead`: the text is written ahead; it notes the fonts the text used,
  // and the page keeps its words and colour state for writing again.
  void WriteText(TPdfPage* page, bool embed, TFontManager& fonts, std::mutex* fallback, TMissing& missing,
                 TPdfAhead* ahead = nullptr);
  // A page just completed waits to be written ahead (on one core it goes
  // aside at once).
  void DeferPage(TPdfPage& page);
  // The text of a page done, written ahead and handed to the packer.
  void WritePageAhead(TPdfPage& page);
  // The pages the packer has packed go aside, in the order handed over;
  // it is waited for while those handed over hold more than `mostBytes`.
  void CollectAhead(size_t mostBytes);
  // Whether the page's content written ahead is its final content, once
  // the fonts are prepared; `merged`: the fonts others merged into.
  bool AheadHolds(const TPdfPage& page, bool embed, const std::vector<TLogicalFont*>& merged) const;
  void NoteMissing(int count, const std::vector<int>& codes);
  std::unique_ptr<TSpillFile> spill_;
  bool spillFailed_ = false;

  bool ahead_ = false;       // WriteAhead was called
  bool aheadEmbed_ = true;   // for a Finish that embeds or not
  // Pages written ahead and handed to the packer, in page order, until
  // they are packed and put aside, and the bytes of their contents (held
  // both ways while the packer works). The packer goes before the objects.
  std::deque<TPdfPage*> packing_;
  size_t packingBytes_ = 0;
  // Pages done, in memory, waiting to be written ahead, and their bytes
  // (content and words).
  std::deque<TPdfPage*> deferred_;
  size_t deferredBytes_ = 0;
  // The memory of the pages on their way, whatever the number of cores:
  // past kMostDeferredBytes the earliest page waiting goes aside as it is
  // (to be written at the end), and the packer is given pages while those
  // it holds take less than kMostPackingBytes (Finish too), one at least.
  static constexpr size_t kMostDeferredBytes = size_t{1} << 20;
  static constexpr size_t kMostPackingBytes = size_t{512} << 10;
  static constexpr size_t kPagesPerWake = 4;
  // A page's bytes as the two bounds above count them.
  static size_t PageBytes(const TPdfPage& page);
  std::unique_ptr<TPdfPacker> packer_;
  // The name every page dictionary's type is (shared as its box is), and
  // the media box of the last page made and its size.
  TPdfObject* pageType_ = nullptr;
  TPdfArray* mediaBox_ = nullptr;
  int mediaBoxWidth_ = 0, mediaBoxHeight_ = 0;

  std::string pending_;      // emitted bytes not yet written to Output
  int64_t written_ = 0;      // bytes already written to Output
  int64_t Offset() const { return written_ + int64_t(pending_.size()); }
};

}  // namespace vr

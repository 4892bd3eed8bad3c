// TPdfContext: skeleton, pages, links, destinations and the file layout.
#include "output/pdf/TPdfContext.h"


#include <sched.h>

#include <array>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <random>
#include <thread>

#include "engine/EngineContext.h"
#include "engine/TSpillFile.h"
#include "output/QPDFSecurity.h"
#include "output/pdf/TPdfArray.h"
#include "output/pdf/TPdfDictionary.h"
#include "output/pdf/TPdfObject.h"
#include "output/TFontManager.h"
#include "output/TLogicalFont.h"
#include "output/pdf/TPdfGlyphTracer.h"
#include "output/TPhysicalFont.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/TBidi.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IntRange.h"
#include "platform/rtl/TEventCount.h"
#include "platform/rtl/ThreadPriority.h"
#include "output/pdf/TPdfPage.h"
#include "output/pdf/TPdfStream.h"
#include "output/pdf/TPdfWord.h"

namespace vr {

namespace {

// Per engine context: the document that the context's PDF export is
// writing (two exports on two threads write two documents).
struct TDefaultPdfContext {
  TPdfContext* Context = nullptr;
};
TPdfContext*& DefaultContext() { return CurrentContextPart<TDefaultPdfContext>().Context; }

// Output is handed to the stream in pieces of about this size.
constexpr size_t kOutputChunk = 64 * 1024;
// The file header: version line, then a comment of four bytes above 127 that
// marks the file as binary.
constexpr char kPdfHeader[] = "%PDF-1.0\n%\x80\x81\x82\x83\n";
// The head of the free list in the cross-reference table.
constexpr char kXrefFreeHead[] = "0000000000 65535 f \n";

// A document text string: ASCII stays as it is; other CP936 text becomes
// UTF-16BE after the byte-order mark, which every reader shows as written.
AnsiString PdfTextString(const AnsiString& cp936) {
  if (std::all_of(cp936.begin(), cp936.end(), [](char c) { return uint8_t(c) < 128; })) return "(" + cp936;
  std::u16string text;
  try {
    text = Cp936ToUtf16(cp936);
  } catch (const EEncodingError&) {
    return "(" + cp936;  // not CP936 after all: the bytes as they are
  }
  AnsiString out = "(\xFE\xFF";
  for (char16_t c : text) {
    out += char(uint8_t(c >> 8));
    out += char(uint8_t(c & 0xFF));
  }
  return out;
}

bool IsUriTarget(const AnsiString& target) {
  return SameText(target.substr(0, 5), "http:") || SameText(target.substr(0, 6), "https:");
}

// Adds a code to an ascending list of distinct codes.
void InsertCode(std::vector<int>& codes, int c) {
  auto where = std::lower_bound(codes.begin(), codes.end(), c);
  if (where == codes.end() || *where != c) codes.insert(where, c);
}

// The threads that deflate page contents (TPdfContext::SetPackThreads).
std::atomic<int> gPackThreads{0};

}  // namespace

// Writes the text of pages into their contents and deflates them ahead of
// the writing, on worker threads (one per core the process may use, none on
// a single core): Finish hands each page over and waits for it before
// writing it, in page order (so does a document writing its pages ahead).
// Each page's content is made from that page alone, and deflate gives the
// same bytes on any thread, so the file is the one a single thread writes.
class TPdfPacker {
 public:
  TPdfPacker() {
    int n = gPackThreads.load();
    if (n == 0) {
      cpu_set_t cores;
      CPU_ZERO(&cores);
      n = ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
    }
    if (n < 2) return;
    for (int i = 0; i < std::min(n, kMostWorkers); ++i) workers_.emplace_back([this] { Work(); });
  }
  ~TPdfPacker() {
    {
      std::lock_guard<std::mutex> lock(lock_);
      ending_ = true;
    }
    wake_.NotifyAll();
    for (std::thread& t : workers_) t.join();
  }
  TPdfPacker(const TPdfPacker&) = delete;
  TPdfPacker& operator=(const TPdfPacker&) = delete;

  bool On() const { return !workers_.empty(); }
  // `wake` false: the workers are woken for it with the next work handed
  // over that wakes them, or when it is waited for (a wake for each small
  // piece of work costs more than the work).
  void Hand(TPdfStream& stream, std::function<void()> work, bool wake = true) {
    auto job = std::make_shared<std::packaged_task<void()>>(std::move(work));
    waiting_.push_back({&stream, job->get_future()});
    {
      std::lock_guard<std::mutex> lock(lock_);
      jobs_.push_back([job] { (*job)(); });
    }
    if (!wake) {
      unwoken_ = true;
      return;
    }
    // One worker is woken; one that finds more work waiting wakes another.
    wake_.NotifyOne();
    unwoken_ = false;
  }
  // Whether the work handed over first is done.
  bool FirstDone() const {
    return !waiting_.empty() && waiting_.front().second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }
  // Waits for the stream's work (streams are waited for in the order they
  // were handed over); raises its error.
  void Wait(TPdfStream& stream) {
    if (waiting_.empty() || waiting_.front().first != &stream) PdfInternalError("a page waited for out of turn");
    if (unwoken_) {
      wake_.NotifyOne();
      unwoken_ = false;
    }
    std::future<void> done = std::move(waiting_.front().second);
    waiting_.pop_front();
    done.get();
  }

 private:
  static constexpr int kMostWorkers = 8;
  void Work() {
    LowerThisThreadPriority(kWorkerPriorityDrop);  // beside a build, it gives way to it
    for (;;) {
      std::function<void()> job;
      bool more = false;
      {
        std::unique_lock<std::mutex> lock(lock_);
        wake_.Wait(lock, [this] { return ending_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
        more = !jobs_.empty();
      }
      if (more) wake_.NotifyOne();
      job();
    }
  }
  std::vector<std::thread> workers_;
  std::mutex lock_;
  // Not a condition variable: the export thread hands work over, and must
  // not wait there for workers woken before to be given a core.
  TEventCount wake_;
  std::deque<std::function<void()>> jobs_;  // under lock_
  bool ending_ = false;                     // under lock_
  std::deque<std::pair<TPdfStream*, std::future<void>>> waiting_;  // Finish's thread only
  bool unwoken_ = false;  // work was handed over without waking the workers (Finish's thread)
};

TPdfContext* TPdfContext::Default() { return DefaultContext(); }

void TPdfContext::SetPackThreads(int threads) { gPackThreads = threads < 0 ? 0 : threads; }

TPdfContext::TPdfContext(TStream& output, int pageWidth, int pageHeight, int keyBits, int32_t permissions,
                         const AnsiString& ownerPassword, const AnsiString& userPassword)
    : Output(output) {
  // Refuse passwords before anything of the document exists.
  std::string owner, user;
  if (keyBits != 0) {
    owner = PdfDocEncodePassword(ownerPassword);
    user = PdfDocEncodePassword(userPassword);
  }
  DefaultContext() = this;
  fonts_ = &PdfFontManager();
  fonts_->Reset();

  Kids = PdfNew<TPdfArray>();
  Images = PdfNew<TPdfArray>();
  Pages = PdfNew<TPdfDictionary>(TPdfValues{"Type", "Pages", "Kids", Kids});
  Catalog = PdfNew<TPdfDictionary>(TPdfValues{
      "Type", "Catalog", "Pages", Pages, "ViewerPreferences",
      PdfNew<TPdfDictionary>(TPdfValues{"FitWindow", "true"})});
  Info = PdfNew<TPdfDictionary>();

  FileId = NewGuidText();
  Trailer = PdfNew<TPdfDictionary>(TPdfValues{
      "Root", Catalog, "Info", Info, "ID",
      PdfNew<TPdfArray>(TPdfValues{"(" + FileId, AnsiString("(0000")})});
  NumberOf(Catalog);
  NumberOf(Info);

  if (keyBits != 0) {
    int n = std::clamp(keyBits / 8, kPdfMinKeyBytes, kPdfMaxKeyBytes);
    int revision = n < 6 ? 2 : 3;
    int version = n < 6 ? 1 : 2;
    TPdfEncryption e = ComputeEncryption(owner, user, FileId, permissions, n, revision);
    Key = e.Key;
    EncryptDict = PdfNew<TPdfDictionary>(TPdfValues{"Filter", "Standard", "V", version, "Length", n * 8, "R",
                                                    revision, "P", int(permissions), "O", "(" + e.O, "U",
                                                    "(" + e.U});
    NumberOf(EncryptDict);
    Trailer->SetEntry("Encrypt", EncryptDict);
  }
  PageWidth = pageWidth;
  PageHeight = pageHeight;
}

TPdfContext::~TPdfContext() {
  // Work still handed over ends before the pages it reads.
  packer_.reset();
  if (DefaultContext() == this) DefaultContext() = nullptr;
}

void TPdfContext::WriteAhead(bool embed) {
  ahead_ = true;
  aheadEmbed_ = embed;
}

void TPdfContext::Adopt(std::unique_ptr<TPdfObject> object) { Objects.push_back(std::move(object)); }

int TPdfContext::NumberOf(TPdfObject* object) {
  if (object->Number == 0) {
    Numbered.push_back(object);
    object->Number = int(Numbered.size());
  }
  return object->Number;
}

void TPdfContext::Emit(std::string_view text) {
  pending_ += text;
  if (pending_.size() >= kOutputChunk) FlushOutput();
}

void TPdfContext::EmitLine(std::string_view text) {
  Emit(text);
  Emit("\n");
}

void TPdfContext::FlushOutput() {
  Output.WriteBytes(pending_);
  written_ += int64_t(pending_.size());
  pending_.clear();
}

TPdfPage* TPdfContext::NewPage() {
  // The words of the page before wait for the end of the document: they keep
  // no room for growing, and the new page gets about as much as they took.
  // A page that goes aside hands its words' buffer on to the new page.
  size_t room = 0;
  std::string buffer;
  if (CurrentPage) {
    room = CurrentPage->Words.Bytes() + CurrentPage->Words.Bytes() / 8;
    if (ahead_) {
      DeferPage(*CurrentPage);
    } else {
      SpillPage(*CurrentPage, buffer);
      CurrentPage->Words.Trim();
    }
  }
  CurrentPage = PdfNew<TPdfPage>(PageWidth, PageHeight);
  buffer.clear();
  CurrentPage->Words.PutBytes(std::move(buffer));
  CurrentPage->Words.Reserve(room);
  if (!pageType_) pageType_ = PdfNew<TPdfObject>("Page");
  CurrentPageDict = PdfNew<TPdfDictionary>(TPdfValues{"Type", pageType_, "Parent", Pages, "Contents", CurrentPage});
  Kids->Add(CurrentPageDict);
  // Pages of one size share their box: an array written in place gives
  // the same bytes in each, and a long document does not keep one for
  // every page.
  if (!mediaBox_ || mediaBoxWidth_ != PageWidth || mediaBoxHeight_ != PageHeight) {
    mediaBox_ = PdfNew<TPdfArray>(TPdfValues{0, 0, PageWidth, PageHeight});
    mediaBoxWidth_ = PageWidth;
    mediaBoxHeight_ = PageHeight;
  }
  CurrentPageDict->SetEntry("MediaBox", mediaBox_);
  TextColor = 0;
  return CurrentPage;
}

void TPdfContext::SpillPage(TPdfPage& page, std::string& emptied) {
  if (spillFailed_ || page.Spilled) return;
  try {
    if (!spill_) spill_ = std::make_unique<TSpillFile>("the PDF's pages", "pdf-pages");
    std::string words = page.Words.TakeBytes();
    try {
      // The page's data, then its words right after it.
      page.SpillAt = spill_->Append({page.Data, words, page.Ahead ? std::string_view(page.Ahead->Packed) : ""});
    } catch (...) {
      page.Words.PutBytes(std::move(words));
      throw;
    }
    page.SpilledData = page.Data.size();
    page.SpilledWords = words.size();
    // Swapped out, not assigned: an empty string assigned keeps the room.
    std::string().swap(page.Data);
    page.Spilled = true;
    if (page.Ahead) {
      page.Ahead->SpilledPacked = page.Ahead->Packed.size();
      std::string().swap(page.Ahead->Packed);
    }
    emptied = std::move(words);
  } catch (const std::exception&) {
    // No room aside: this page and the rest stay in memory.
    spillFailed_ = true;
  }
}

void TPdfContext::RestorePage(TPdfPage& page) {
  if (!page.Spilled) return;
  std::string both = spill_->Read(page.SpillAt, int64_t(page.SpilledData + page.SpilledWords));
  page.Words.PutBytes(both.substr(page.SpilledData));
  both.resize(page.SpilledData);
  page.Data = std::move(both);
  page.Spilled = false;
}

std::string TPdfContext::RestoreAhead(TPdfPage& page) {
  TPdfAhead& ahead = *page.Ahead;
  if (!page.Spilled) {
    std::string().swap(page.Data);
    return std::move(ahead.Packed);
  }
  return spill_->Read(page.SpillAt + int64_t(page.SpilledData + page.SpilledWords), int64_t(ahead.SpilledPacked));
}

void TPdfContext::DeferPage(TPdfPage& page) {
  if (!packer_) packer_ = std::make_unique<TPdfPacker>();
  std::string emptied;
  if (!packer_->On()) {
    // On one core the end of the document writes it: ahead, it would only
    // be written twice wherever a font gains characters after it.
    SpillPage(page, emptied);
    page.Words.Trim();
    return;
  }
  page.Words.Trim();
  deferred_.push_back(&page);
  deferredBytes_ += PageBytes(page);
  // The pages that found no time to be written ahead go aside as they are.
  while (deferredBytes_ > kMostDeferredBytes && deferred_.size() > 1) {
    TPdfPage& earliest = *deferred_.front();
    deferred_.pop_front();
    deferredBytes_ -= PageBytes(earliest);
    SpillPage(earliest, emptied);
  }
  CollectAhead(kMostPackingBytes);
}

size_t TPdfContext::PageBytes(const TPdfPage& page) {
  return page.Spilled ? page.SpilledData + page.SpilledWords : page.Data.size() + page.Words.Bytes();
}

bool TPdfContext::WriteNextAhead(bool wait) {
  if (!packer_ || !packer_->On() || deferred_.empty()) return false;
  CollectAhead(wait ? kMostPackingBytes - 1 : kMostPackingBytes);
  if (packingBytes_ >= kMostPackingBytes) return false;
  TPdfPage& page = *deferred_.front();
  deferred_.pop_front();
  deferredBytes_ -= PageBytes(page);
  WritePageAhead(page);
  return true;
}

void TPdfContext::WritePageAhead(TPdfPage& page) {
  TFontManager& fonts = *fonts_;
  auto ahead = std::make_unique<TPdfAhead>();
  ahead->TextAt = page.Data.size();
  // The colours the text leaves in the state are those it starts from if
  // it is written again.
  const int32_t fill = page.LastFill, stroke = page.LastStroke;
  fonts.Number(aheadEmbed_);
  TMissing missing;
  WriteText(&page, aheadEmbed_, fonts, nullptr, missing, ahead.get());
  page.LastFill = fill;
  page.LastStroke = stroke;
  ahead->Missing = missing.Count;
  ahead->MissingCodes = std::move(missing.Codes);
  ahead->Plain = page.Data.size();
  TPdfAhead* a = ahead.get();
  page.Ahead = std::move(ahead);
  packing_.push_back(&page);
  packingBytes_ += page.Data.size();
  // The workers are woken for a few pages at a time.
  packer_->Hand(page, [&page, a] { a->Packed = PdfDeflate(page.Data); }, packing_.size() % kPagesPerWake == 0);
}

void TPdfContext::CollectAhead(size_t mostBytes) {
  while (!packing_.empty()) {
    if (packingBytes_ <= mostBytes && !packer_->FirstDone()) return;
    TPdfPage& page = *packing_.front();
    packing_.pop_front();
    packingBytes_ -= page.Data.size();
    packer_->Wait(page);
    // The content without its text, the words and the packed content go
    // aside together.
    page.Data.resize(page.Ahead->TextAt);
    std::string emptied;
    SpillPage(page, emptied);
    if (!page.Spilled) page.Data.shrink_to_fit();  // no room aside: it stays
  }
}

bool TPdfContext::AheadHolds(const TPdfPage& page, bool embed, const std::vector<TLogicalFont*>& merged) const {
  const TPdfAhead& ahead = *page.Ahead;
  if (embed != aheadEmbed_) return false;
  const size_t packed = page.Spilled ? ahead.SpilledPacked : ahead.Packed.size();
  if (packed + kPdfCompressionSaving > ahead.Plain) return false;  // written plain: the text is needed
  for (const TPdfAhead::TFontUse& use : ahead.Fonts) {
    if (use.Font->Widths.Count() != use.Codes || use.Font->Number != use.Number) return false;
    if (std::binary_search(merged.begin(), merged.end(), use.Font)) return false;
  }
  return true;
}

AnsiString TPdfContext::NewGuidText() {
  std::random_device device;
  uint8_t b[16];
  for (int i = 0; i < 16; i += 4) {
    uint32_t r = device();
    for (int k = 0; k < 4; ++k) b[i + k] = uint8_t(r >> (8 * k));
  }
  b[6] = uint8_t((b[6] & 0x0F) | 0x40);  // version 4, random
  b[8] = uint8_t((b[8] & 0x3F) | 0x80);
  return Format("{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1], b[2], b[3],
                b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

AnsiString TPdfContext::PdfDateText() {
  tzset();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Minutes to add to local time to get UTC: the offset in force now, so
  // that under daylight-saving time the text still names the moment it
  // was written (the standard offset alone would be an hour off).
  long bias = -local.tm_gmtoff / 60;
  long a = std::labs(bias);
  return Format("D:%04d%02d%02d%02d%02d%02d%c%02ld'%02ld'", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec, bias < 0 ? '+' : '-', a / 60, a % 60);
}

void TPdfContext::SetInfo(const AnsiString& producer, const AnsiString& creator, const AnsiString& title,
                          const AnsiString& author, const AnsiString& subject, const AnsiString& keywords) {
  const AnsiString date = "(" + PdfDateText();
  Info->SetEntries(TPdfValues{"Producer", PdfTextString(producer), "Creator", PdfTextString(creator), "Title",
                              PdfTextString(title), "Author", PdfTextString(author), "Subject", PdfTextString(subject),
                              "Keywords", PdfTextString(keywords), "CreationDate", date, "ModDate", date});
}

void TPdfContext::AddLink(const AnsiString& target, int left, int top, int right, int bottom) {
  if (!CurrentPage) PdfInternalError("Link outside a page");
  const int h = CurrentPage->Height;
  TPdfDictionary* annot = PdfNew<TPdfDictionary>(TPdfValues{
      "Type", "Annot", "Subtype", "Link", "Rect", PdfNew<TPdfArray>(TPdfValues{left, h - top, right, h - bottom}),
      "Border", PdfNew<TPdfArray>(TPdfValues{0, 0, 0})});
  if (IsUriTarget(target))
    annot->SetEntry("A", PdfNew<TPdfDictionary>(TPdfValues{"Type", "Action", "S", "URI", "URI", "(" + target}));
  else
    annot->SetEntry("Dest", Destination(target));
  auto* annots = static_cast<TPdfArray*>(CurrentPageDict->GetEntry("Annots"));
  if (!annots) {
    annots = PdfNew<TPdfArray>();
    CurrentPageDict->SetEntry("Annots", annots);
  }
  annots->Add(annot);
}

TPdfArray* TPdfContext::Destination(const AnsiString& name) {
  auto it = Destinations.find(name);
  if (it != Destinations.end()) return it->second;
  TPdfArray* a = PdfNew<TPdfArray>();
  Destinations.emplace(name, a);
  return a;
}

void TPdfContext::SetDestination(const AnsiString& name, int x, int y) {
  TPdfArray* a = Destination(name);
  if (a->Count() != 0) return;
  if (!CurrentPage) PdfInternalError("Destination outside a page");
  const int h = CurrentPage->Height;
  a->Add(CurrentPageDict);
  a->Add(PdfNew<TPdfObject>("XYZ"));
  a->Add(PdfNew<TPdfObject>(x));
  a->Add(PdfNew<TPdfObject>(h - y));
  a->Add(PdfNew<TPdfObject>(0));
}

void TPdfContext::Finish(bool embed) {
  if (!packing_.empty()) CollectAhead(0);
  deferred_.clear();  // still in memory: written below
  deferredBytes_ = 0;
  packer_.reset();
  Output.SetPosition(0);
  Output.SetSize(0);
  pending_.clear();
  written_ = 0;

  Pages->SetEntry("Count", PdfNew<TPdfObject>(Kids->Count()));
  WriteFontResources(embed);
  if (Images->Count() > 0) {
    auto* xobjects = PdfNew<TPdfDictionary>();
    for (int i = 0; i < Images->Count(); ++i) xobjects->SetEntry("X" + IntToStr(i + 1), Images->Items[size_t(i)]);
    static_cast<TPdfDictionary*>(Pages->GetEntry("Resources"))->SetEntry("XObject", xobjects);
  }
  TextColor = 0;

  Emit(std::string_view(kPdfHeader, sizeof kPdfHeader - 1));
  std::string xref = kXrefFreeHead;
  // A page's text is written into its content just before the page goes
  // out (on more than one core a few pages ahead, on the packer's threads,
  // which deflate the content after), so only a few pages' contents are
  // held at a time. What each page found missing is noted in page order.
  TFontManager& fonts = *fonts_;
  // The pages written ahead whose fonts have not changed since keep that
  // content; the others are written again here.
  PagesKeptAhead = 0;
  if (ahead_) {
    std::vector<TLogicalFont*> merged;  // fonts that others merged into, in pointer order
    for (const auto& font : fonts.LogicalFonts()) {
      const TLogicalFont& f = *font.second;
      if (!f.Widths.Empty() && !f.IsOwnBase() && (embed || f.Physical->IsRaster())) merged.push_back(f.Base);
    }
    std::sort(merged.begin(), merged.end());
    for (const auto& object : Objects)
      if (auto* page = dynamic_cast<TPdfPage*>(object.get()); page && page->Ahead && !AheadHolds(*page, embed, merged))
        page->Ahead.reset();
  }
  std::mutex fallback;
  std::deque<TMissing> missing;  // of the pages handed over and not yet written
  TPdfPacker packer;             // ends (its work done) before the two above
  if (packer.On())
    for (const auto& font : fonts.LogicalFonts()) font.second->FillAsciiTables();
  size_t ahead = 0;  // the objects before it have been looked at for handing over
  // The bytes of the pages handed over and not yet written, each and in all.
  std::deque<size_t> handed;
  size_t handedBytes = 0;
  for (size_t i = 0; i < Numbered.size(); ++i) {
    for (; packer.On() && ahead < Numbered.size() && (ahead <= i || handedBytes < kMostPackingBytes); ++ahead)
      if (auto* page = dynamic_cast<TPdfPage*>(Numbered[ahead]); page && !page->Ahead) {
        const bool pack = !page->GetEntry("Filter");
        handed.push_back(PageBytes(*page));
        handedBytes += handed.back();
        TMissing& found = missing.emplace_back();
        packer.Hand(*page, [this, page, embed, pack, &found, &fonts, &fallback] {
          WriteText(page, embed, fonts, &fallback, found);
          if (pack) page->Packed = PdfDeflate(page->Data);
        });
      }
    TPdfObject* object = Numbered[i];
    if (auto* page = dynamic_cast<TPdfPage*>(object)) {
      if (page->Ahead) {
        page->Packed = RestoreAhead(*page);
        page->PackedFrom = page->Ahead->Plain;
        NoteMissing(page->Ahead->Missing, page->Ahead->MissingCodes);
        page->Ahead.reset();
        ++PagesKeptAhead;
      } else if (packer.On()) {
        packer.Wait(*page);
        NoteMissing(missing.front().Count, missing.front().Codes);
        missing.pop_front();
        handedBytes -= handed.front();
        handed.pop_front();
      } else {
        WritePageText(page, embed);
      }
    }
    AnsiString offset = Format("%010lld", static_cast<long long>(Offset()));
    xref += offset.substr(offset.size() - 10) + " 00000 n \n";
    Emit(IntToStr(object->Number) + " 0 obj ");
    object->WriteBody();
    EmitLine(" endobj");
    // A page written is read no more: its content goes before the next.
    if (auto* page = dynamic_cast<TPdfPage*>(object)) std::string().swap(page->Data);
  }
  const int64_t xrefOffset = Offset();
  EmitLine("xref");
  EmitLine("0 " + IntToStr(int(Numbered.size()) + 1));
  Emit(xref);
  EmitLine("trailer");
  Trailer->SetEntry("Size", PdfNew<TPdfObject>(int(Numbered.size()) + 1));
  Trailer->WriteBody();
  EmitLine("");
  EmitLine("startxref");
  EmitLine(std::to_string(xrefOffset));
  EmitLine("%%EOF");
  FlushOutput();
}

void TPdfContext::SelectFont(const AnsiString& name, int size, bool bold, bool italic) {
  fonts_->SelectLogicalFont(name, bold, italic);
  FontSize = size;
}

int TPdfContext::TextAscent() const {
  // In 64 bits: a size read from a stored metafile may be extreme.
  return ClampToInt(int64_t{FontSize} - int64_t{FontSize} * fonts_->Current()->Physical->Descent / kFontUnitsPerEm);
}

namespace {

// The ToUnicode map of one piece: byte j (1..Count) to its character.
std::string ToUnicodeText(const AnsiString& resource, const TLogicalFont& font) {
  std::string text = Format(
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo <<\n"
      "/Registry (%s+0) /Ordering (T42UV) /Supplement 0 >> def\n"
      "/CMapName /%s+0 def\n"
      "1 begincodespacerange <00> <FF> endcodespacerange\n"
      "%d beginbfrange\n",
      resource.c_str(), resource.c_str(), font.Count);
  for (int j = 1; j <= font.Count; ++j) {
    // A character past U+FFFF is written as its UTF-16 pair.
    // A joined Arabic form is named by its letter.
    const unsigned code = unsigned(LetterOfDrawnForm(char32_t(font.Widths.Keys(font.FirstIndex + j - 1))));
    if (code > 0xFFFF)
      text += Format("<%02X> <%02X> <%04X%04X>\n", j, j, 0xD800 + ((code - 0x10000) >> 10),
                     0xDC00 + ((code - 0x10000) & 0x3FF));
    else
      text += Format("<%02X> <%02X> <%04X>\n", j, j, code);
  }
  text += "endbfrange\nendcmap CMapName currentdict /CMap defineresource pop end end\n";
  return text;
}

}  // namespace

void TPdfContext::WriteFontResources(bool embed) {
  TFontManager& fonts = *fonts_;
  const int pieces = embed ? fonts.PrepareEmbedded() : fonts.PrepareNotEmbedded();
  auto* resources = PdfNew<TPdfDictionary>();
  for (int i = 0; i < pieces; ++i) {
    TLogicalFont* font = fonts.FontResource(i);
    if (!font) break;
    AnsiString baseFont;
    THashInt codeWidths;
    TStringList glyphNames;
    std::string program;
    fonts.BuildFontResource(font, baseFont, codeWidths, glyphNames, program);
    const AnsiString r = font->ResourceName;

    auto* widths = PdfNew<TPdfArray>();
    for (int j = 1; j <= font->Count; ++j) widths->Add(PdfNew<TPdfObject>(int(codeWidths.GetValue(j))));
    auto* differences = PdfNew<TPdfArray>(TPdfValues{1});
    for (int j = 0; j < glyphNames.Count(); ++j) differences->Add(PdfNew<TPdfObject>(glyphNames[j]));
    auto* toUnicode = PdfNew<TPdfStream>();
    toUnicode->AppendText(ToUnicodeText(r, *font));
    auto* descriptor = PdfNew<TPdfDictionary>(TPdfValues{"Flags", 32, "FontBBox", PdfNew<TPdfArray>(TPdfValues{0, 0, 0, 0})});
    if (!program.empty()) {
      auto* file = PdfNew<TPdfStream>();
      file->Data = std::move(program);
      descriptor->SetEntry("FontFile2", file);
    }
    auto* dict = PdfNew<TPdfDictionary>(TPdfValues{
        "Type", "Font", "Subtype", "TrueType", "Name", r, "BaseFont", baseFont, "Encoding",
        PdfNew<TPdfDictionary>(TPdfValues{"Type", "Encoding", "Differences", differences}), "FontDescriptor",
        descriptor, "FirstChar", 1, "LastChar", font->Count, "ToUnicode", toUnicode, "Widths", widths});
    resources->SetEntry(r, dict);
    if (font->Physical->IsRaster()) MakeType3(dict, *font, codeWidths, glyphNames);
  }
  Pages->SetEntry("Resources", PdfNew<TPdfDictionary>(TPdfValues{"Font", resources}));
}

void TPdfContext::MakeType3(TPdfDictionary* dict, const TLogicalFont& font, const THashInt& codeWidths,
                            const TStringList& glyphNames) {
  dict->SetEntry("Subtype", PdfNew<TPdfObject>("Type3"));
  auto* charProcs = PdfNew<TPdfDictionary>();
  dict->SetEntry("CharProcs", charProcs);
  dict->SetEntry("FontMatrix", PdfNew<TPdfArray>(TPdfValues{0.001, 0, 0, 0.001, 0, 0}));
  TPdfGlyphTracer tracer(font.Physical->Path, font.Physical->FaceIndex);
  // The font's box: the em square, widened to every glyph's ink.
  std::array<int, 4> fontBox{0, 0, 1000, 1000};
  for (int j = 0; j < font.Count && j < glyphNames.Count(); ++j) {
    auto* glyph = PdfNew<TPdfStream>();
    const int w = int(codeWidths.GetValue(j + 1));
    const char32_t code = char32_t(font.Widths.Keys(font.FirstIndex + j));
    const TGlyphInk ink = tracer.Draw(code);
    // The glyph box holds all of the ink (a reader may clip to it).
    const std::array<int, 4> box = TPdfGlyphTracer::GlyphBox(ink, tracer.PixelHeight(), w);
    glyph->AppendFormat("%d 0 %d %d %d %d d1", w, box[0], box[1], box[2], box[3]);
    glyph->AppendText(TPdfGlyphTracer::Rectangles(ink, tracer.PixelHeight()));
    glyph->AppendText(" f");
    charProcs->SetEntry(glyphNames[j], glyph);
    for (int k = 0; k < 2; ++k) fontBox[k] = std::min(fontBox[k], box[k]);
    for (int k = 2; k < 4; ++k) fontBox[k] = std::max(fontBox[k], box[k]);
  }
  dict->SetEntry("FontBBox", PdfNew<TPdfArray>(TPdfValues{fontBox[0], fontBox[1], fontBox[2], fontBox[3]}));
}

void TPdfContext::WritePageText(TPdfPage* page, bool embed) {
  TMissing missing;
  WriteText(page, embed, *fonts_, nullptr, missing);
  NoteMissing(missing.Count, missing.Codes);
}

void TPdfContext::NoteMissing(int count, const std::vector<int>& codes) {
  MissingGlyphs += count;
  for (int c : codes) InsertCode(MissingCodes, c);
}

void TPdfContext::WriteText(TPdfPage* page, bool embed, TFontManager& fonts, std::mutex* fallback,
                            TMissing& missing, TPdfAhead* ahead) {
  constexpr int kSpace = 32;
  RestorePage(*page);
  {
    if (page->Words.empty()) return;
    // Written ahead: each font the text takes its codes and number from.
    TLogicalFont* lastUsed = nullptr;
    auto noteUse = [&](TLogicalFont* f) {
      lastUsed = f;
      for (const TPdfAhead::TFontUse& use : ahead->Fonts)
        if (use.Font == f) return;
      ahead->Fonts.push_back({f, f->Widths.Count(), f->Number});
    };
    double lastX = 0, lastY = 0;
    int currentFont = 0, currentPiece = 0, currentSize = 0;
    auto resetState = [&] {
      lastX = lastY = 0;
      currentFont = currentPiece = currentSize = 0;
    };
    page->AppendText(" BT 1 0 0 -1 0 0 Tm");
    // A replayed state ends the text object; a restore in it takes the
    // font and the colours back to the matching save's, so both are
    // written again for the next word.
    auto writeState = [&](std::string_view state) {
      page->AppendText(" ET");
      page->AppendStateText(state);
      page->AppendText(" BT 1 0 0 -1 0 0 Tm");
      resetState();
    };
    auto fontFor = [&](TLogicalFont* font, int c) {
      if (c < 128) return font;
      if (!fallback) return fonts.FontFor(font, c);
      std::lock_guard<std::mutex> hold(*fallback);
      return fonts.FontFor(font, c);
    };
    std::string run;  // the codes of the run being collected, its room kept from word to word
    std::string oneRunCodes;  // the codes of a word that is one run: room that only grows
    TPdfTextMoves moves;      // the texts of the last moves written
    auto writeWord = [&](const TPdfWord& item) {
      const TPdfWord* word = &item;
      // Whether the style of the run being collected is simulated; a run
      // is drawn in one face (a character the word's face lacks is drawn
      // in the font of the face that has it, in a run of its own).
      bool italic = false, bold = false;
      int offset = 0, accumulated = 0;
      // Whether the text point was last checked against the run's start
      // with nothing moved since (it changes only where a run ends).
      bool placed = false;
      const double baseY = -(double(word->Y) + double(word->Ascent) * 100);
      auto moveTo = [&](int at) {
        page->AppendTextMove(word->X + at - lastX, baseY - lastY);
        lastX = word->X + at;
        lastY = baseY;
      };
      // Shows a run of codes (`shown`) in the word's colour and simulated style.
      auto flushCodes = [&](std::string_view shown) {
        if (italic) page->AppendFormat(" 1 0 0.2 -1 %.2f %.2f Tm", (word->X + offset) / 100.0, -baseY / 100);
        page->SetFillColor(word->Color);
        page->AppendShow(shown);
        if (bold) {
          // The same show operator three times more, each a little offset.
          const std::string hex = page->Data.substr(page->Data.size() - (2 * shown.size() + 4));
          const double d = currentSize / 100.0;
          page->AppendFormat(" %.3f 0 Td", d);
          page->AppendText(hex);
          page->AppendFormat(" 0 %.3f Td", d);
          page->AppendText(hex);
          page->AppendFormat(" %.3f 0 Td", -d);
          page->AppendText(hex);
        }
        if (italic || bold) {
          // The plain matrix at the run's start: the line origin is there now.
          page->AppendFormat(" 1 0 0 -1 %.2f %.2f Tm", (word->X + offset) / 100.0, -baseY / 100);
          lastX = word->X + offset;
          lastY = baseY;
        }
      };
      auto flush = [&] { flushCodes(run); };
      // A word of ASCII characters whose codes all lie in one piece of its
      // font, as most of a report's do, is one run in the word's own font:
      // what the loop below writes for it, without asking for each
      // character what cannot change from one to the next.
      // (An ASCII code is among the lowest codes of its font, which are
      // ordered by code: in its first piece, unless it is not there at all.)
      TLogicalFont* const own = word->Font;
      TLogicalFont* const drawn = embed || own->Physical->IsRaster() ? own->Base : own;
      const std::u16string_view text = word->Text;
      bool oneRun = !text.empty();
      const int* indexes = drawn->AsciiIndexes();
      if (oneRunCodes.size() < text.size()) oneRunCodes.resize(text.size());
      for (size_t i = 0; oneRun && i < text.size(); ++i) {
        const char16_t c = text[i];
        const int index = c < 128 ? indexes[c] : -1;
        oneRun = index >= 0 && index < TLogicalFont::kCodesPerResource;
        oneRunCodes[i] = char(index + 1);
      }
      const std::string_view codes(oneRunCodes.data(), text.size());
      if (oneRun) {
        const bool move = word->X != lastX || baseY != lastY;
        if (ahead && drawn != lastUsed) noteUse(drawn);
        const bool select = drawn->Number != currentFont || currentPiece != 0 || word->Size != currentSize;
        const bool simulating = embed || own->Physical->IsRaster();
        italic = simulating && (own->Style & 2) && !(own->Physical->Style & 2);
        bold = simulating && (own->Style & 1) && !(own->Physical->Style & 1);
        if (move && !select && !italic && !bold && ColorToRGB(word->Color) == page->LastFill) {
          // The move and the show, with nothing between them.
          page->AppendMoveAndShow(word->X - lastX, baseY - lastY, codes, moves);
          lastX = word->X;
          lastY = baseY;
          return;
        }
        if (move) moveTo(0);
        if (select) {
          currentFont = drawn->Number;
          currentPiece = 0;
          currentSize = word->Size;
          page->AppendFontSelection(currentFont, 1, word->Size);
        }
        flushCodes(codes);
        return;
      }
      run.clear();
      for (size_t at = 0; at < word->Text.size();) {
        // A surrogate pair is one character; any other unit is its own.
        const char16_t unit = word->Text[at];
        int c = unit;
        if (unit >= 0xD800 && unit < 0xDC00)
          c = int(NextCodePoint(word->Text, at));
        else
          ++at;
        if (!placed) {
          if (word->X + offset != lastX || baseY != lastY) moveTo(offset);
          placed = true;
        }
        TLogicalFont* lf = fontFor(word->Font, c);
        if (!lf) {
          // No installed face has it: its font's missing glyph, told once.
          lf = word->Font;
          ++missing.Count;
          InsertCode(missing.Codes, c);
        }
        TLogicalFont* f = embed || lf->Physical->IsRaster() ? lf->Base : lf;
        if (ahead && f != lastUsed) noteUse(f);
        int index = c >= 0 && c < 128 ? f->AsciiIndexOf(c) : f->Widths.IndexOf(c);
        if (index < 0) {
          // Every character of a word was registered when the word was
          // added (AddWord), in the font FontFor names; this only guards a
          // word that reached the page another way.
          c = kSpace;
          index = std::max(0, f->Widths.IndexOf(kSpace));
        }
        const int width = f->Widths.ValueAt(index);
        const int piece = index / TLogicalFont::kCodesPerResource;
        if (f->Number != currentFont || piece != currentPiece || word->Size != currentSize) {
          placed = false;
          currentFont = f->Number;
          currentPiece = piece;
          currentSize = word->Size;
          if (!run.empty()) {
            flush();
            run.clear();
            offset = word->Size * accumulated / 10;
            // After a simulated run the text point is back at that run's
            // start: this run must be moved to its own start.
            if ((italic || bold) && word->X + offset != lastX) moveTo(offset);
          }
          page->AppendFontSelection(currentFont, piece + 1, word->Size);
        }
        if (run.empty()) {
          // Style simulation follows the face the run is drawn with.
          const bool simulating = embed || lf->Physical->IsRaster();
          italic = simulating && (lf->Style & 2) && !(lf->Physical->Style & 2);
          bold = simulating && (lf->Style & 1) && !(lf->Physical->Style & 1);
        }
        run += char(index - piece * TLogicalFont::kCodesPerResource + 1);
        accumulated += width;
      }
      if (!run.empty()) flush();
    };
    page->Words.ForEach(writeWord, writeState);
    page->AppendText(" ET");
    // The page's words are its text now: let them go before the next page
    // (text written ahead may have to be written again).
    if (!ahead) page->Words.Clear();
  }
}

}  // namespace vr

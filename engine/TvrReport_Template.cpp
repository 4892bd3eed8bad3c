// The report component's template: its pages, the template stream, template
// files, the component-stream property, the report info and the password
// digest.
#include <sodium.h>

#include <cstring>

#include "engine/EngineState.h"
#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDataset.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrPreview.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "engine/XmlReportDocument.h"
#include "engine/XmlReportForm.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/TextHelpers.h"
#include "platform/rtl/UiService.h"

namespace vr {

namespace {

// Stands in for the virtual printer's name, which is localized text, so the stored template does
// not depend on the language it was saved under.
constexpr uint8_t kVirtualPrinterMark = 1;
constexpr int kPasswordIterations = 100000;
constexpr size_t kPasswordSaltBytes = 16, kPasswordDigestBytes = 32;
const char kPasswordScheme[] = "pbkdf2-sha256";

AnsiString VirtualPrinterName() { return LoadLocaleStr(kVirtualPrinterNameText); }

// The template file being read by LoadFromFile on this thread (the stream
// reader below it knows no name); null while a stream is read.
thread_local const AnsiString* tLoadingFile = nullptr;

// Shows why a template did not load, naming the file and the reason (what
// the reader met, and where), and keeps that as the engine's error text (a
// headless program's message box shows nothing).
void ShowLoadError(const AnsiString& text, const AnsiString& reason = {}) {
  // A file "a.x" with reason "bad" gives "a.x: bad"; with neither, the text is shown alone.
  AnsiString detail = reason;
  if (tLoadingFile) detail = *tLoadingFile + (reason.empty() ? AnsiString() : ": " + reason);
  Engine().LoadErrorText = detail.empty() ? text : text + ": " + detail;
  UiService().MessageBox(detail.empty() ? text : text + "\n" + detail, LoadLocaleStr(kTextError),
                         MB_OK | MB_ICONERROR);
}

AnsiString ReadInfoText(TStream& s) {
  const uint16_t n = s.ReadU16();
  return n ? s.ReadBytes(n) : AnsiString();
}

// The length is 16 bits, so a longer text is cut: 70000 bytes are stored as 65535, and the length
// still matches the bytes that follow.
void WriteInfoText(TStream& s, const AnsiString& text) {
  const size_t n = std::min<size_t>(text.size(), 0xFFFF);
  s.WriteU16(static_cast<uint16_t>(n));
  s.WriteBuffer(text.data(), n);
}

// PBKDF2 over HMAC-SHA256: block i of the digest is U1 ^ U2 ^ ... ^ Uc, with
// U1 = HMAC(password, salt || INT32BE(i)) and Uj = HMAC(password, Uj-1). The
// keyed state is made once and copied for every HMAC.
bool Pbkdf2(const AnsiString& password, const std::string& salt, int iterations, std::string& out) {
  // sodium_init answers 1 when the library is already set up, so only a negative result is a
  // failure.
  if (iterations < 1 || sodium_init() < 0) return false;
  out.assign(kPasswordDigestBytes, '\0');
  crypto_auth_hmacsha256_state keyed;
  if (crypto_auth_hmacsha256_init(&keyed, reinterpret_cast<const unsigned char*>(password.data()), password.size()) != 0)
    return false;
  unsigned char u[crypto_auth_hmacsha256_BYTES], t[crypto_auth_hmacsha256_BYTES];
  // The HMAC gives 32 bytes and the digest is 32 long, so a single block is made, with block = 1.
  for (uint32_t block = 1, done = 0; done < out.size(); ++block) {
    const unsigned char index[4] = {static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
                                    static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block)};
    // Finishing an HMAC uses up its state, hence a fresh copy of the keyed one each time.
    crypto_auth_hmacsha256_state s = keyed;
    crypto_auth_hmacsha256_update(&s, reinterpret_cast<const unsigned char*>(salt.data()), salt.size());
    crypto_auth_hmacsha256_update(&s, index, sizeof index);
    crypto_auth_hmacsha256_final(&s, u);
    // t starts as U1, which is why the loop below counts from 1; with one iteration the digest is
    // U1 itself.
    std::memcpy(t, u, sizeof t);
    for (int j = 1; j < iterations; ++j) {
      s = keyed;
      crypto_auth_hmacsha256_update(&s, u, sizeof u);
      crypto_auth_hmacsha256_final(&s, u);
      for (size_t k = 0; k < sizeof t; ++k) t[k] ^= u[k];
    }
    const size_t n = std::min(sizeof t, out.size() - done);
    std::memcpy(out.data() + done, t, n);
    done += static_cast<uint32_t>(n);
    // The state and buffers derive from the password; sodium_memzero is not optimized away as a
    // plain memset could be.
    sodium_memzero(&s, sizeof s);
  }
  sodium_memzero(&keyed, sizeof keyed);
  sodium_memzero(u, sizeof u);
  sodium_memzero(t, sizeof t);
  return true;
}

// Selects the template's printer unless the template prints to the
// default one, and remembers its name.
void SetPrinterTo(TvrReport& r, const AnsiString& name) { r.SetPrinterTo(name); }

// Restores the current page and page link after a load.
class TEngineScope {
 public:
  // Reading objects points both at the page being filled; the destructors put them back on early
  // returns and exceptions too.
  TEngineScope() : page_(Engine().CurPage), link_(Engine().PageLink) {}

 private:
  TRestore<TvrPage*> page_;
  TRestore<TvrPageLink*> link_;
};

}  // namespace

// Used when a template ends without an info record, so that texts, password and protection of the
// report loaded before do not linger.
void TvrReport::ResetReportInfo() {
  ReportComment.clear();
  ReportName.clear();
  ReportAuthor.clear();
  ReportVersionMajor.clear();
  ReportVersionMinor.clear();
  ReportVersionRelease.clear();
  ReportVersionBuild.clear();
  ReportPassword.clear();
  ReportCreated = ReportModified = Now();
  ReportProtected = 0;
  ReportMarker = 'X';
}

// Stores a salted digest, never the password itself; an empty password removes the protection.
void TvrReport::SetPassword(const AnsiString& password) {
  if (password.empty()) {
    ReportPassword.clear();
    ReportProtected = 0;
    return;
  }
  std::string salt(kPasswordSaltBytes, '\0');
  std::string digest;
  // The library must be ready before randombytes_buf; Pbkdf2 repeats the call, which does no harm.
  if (sodium_init() < 0) throw Exception("password digest failed");
  randombytes_buf(salt.data(), salt.size());
  if (!Pbkdf2(password, salt, kPasswordIterations, digest)) throw Exception("password digest failed");
  // Gives "pbkdf2-sha256$100000$", 32 hex digits of salt, "$" and 64 of digest, 118 characters in
  // all. The count is stored too, so CheckPassword can repeat the work even if the constant
  // changes.
  ReportPassword = AnsiString(kPasswordScheme) + "$" + IntToStr(kPasswordIterations) + "$" + StrToHex(salt) +
                   "$" + StrToHex(digest);
  ReportProtected = 1;
}

// Computes the digest again with the stored salt and count. A stored text without the scheme's
// prefix, an empty one included, matches no password.
bool TvrReport::CheckPassword(const AnsiString& password) const {
  const AnsiString prefix = AnsiString(kPasswordScheme) + "$";
  if (ReportPassword.compare(0, prefix.size(), prefix) != 0) return false;
  const AnsiString rest = ReportPassword.substr(prefix.size());
  // For "100000$ab$cd", a is 6 and b is 9: the count is the first 6 characters, the salt the 2
  // from position 7, the digest the rest from 10.
  const size_t a = rest.find('$'), b = rest.find('$', a == AnsiString::npos ? 0 : a + 1);
  if (a == AnsiString::npos || b == AnsiString::npos) return false;
  int iterations = 0;
  try {
    iterations = StrToInt(rest.substr(0, a));
  } catch (const Exception&) {
    return false;
  }
  // The count comes from the template and each iteration costs an HMAC, so this also limits how
  // long a check can take.
  if (iterations <= 0 || iterations > 10000000) return false;
  const std::string salt = HexToStr(rest.substr(a + 1, b - a - 1));
  const std::string stored = HexToStr(rest.substr(b + 1));
  std::string digest;
  // The length is tested first because the comparison below reads 32 bytes from both buffers.
  if (stored.size() != kPasswordDigestBytes || !Pbkdf2(password, salt, iterations, digest)) return false;
  // Compares in constant time, so the duration does not tell how many bytes agree.
  return sodium_memcmp(digest.data(), stored.data(), digest.size()) == 0;
}

// ---- pages ---------------------------------------------------------------------

TvrPage& TvrPages::Add() {
  pages_.push_back(std::make_unique<TvrPage>(StartupPaperSize(), 0, 0, 0, kDefaultBin));
  Renumber();
  return *pages_.back();
}

void TvrPages::Clear() {
  // The list is already empty while its pages are being destroyed.
  std::vector<std::unique_ptr<TvrPage>> gone;
  gone.swap(pages_);
  for (std::unique_ptr<TvrPage>& page : gone) page.reset();  // in page order, as before
}

void TvrPages::Delete(int index) {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  // Keeps the page alive until the list has closed the gap; it is destroyed on return.
  std::unique_ptr<TvrPage> gone = std::move(pages_[static_cast<size_t>(index)]);
  pages_.erase(pages_.begin() + index);
}

void TvrPages::Move(int from, int to) {
  if (from < 0 || from >= Count() || to < 0 || to >= Count())
    throw EListError("List index out of bounds (" + IntToStr(from) + ")");
  // "to" counts in the list after the removal: with pages A B C D, Move(0, 2) gives B C A D.
  auto p = std::move(pages_[static_cast<size_t>(from)]);
  pages_.erase(pages_.begin() + from);
  pages_.insert(pages_.begin() + to, std::move(p));
  Renumber();
}

void TvrPages::Renumber() {
  for (int i = 0; i < Count(); ++i) pages_[static_cast<size_t>(i)]->PageNumber = i + 1;
}

// Writes all pages before any object, because an object record names its page by index and the
// reader rejects an index it has no page for yet.
void TvrPages::SaveToStream(TStream& s) {
  TvrReport& r = report_;
  if (r.Lr3Mode) {
    WriteLr3Document(r, s);
    return;
  }
  WriteWord(s, r.PrintToDefault ? 0xFFFF : 0);
  WriteWord(s, r.DoublePassReport ? 0xFFFF : 0);
  TvrPrinter& prn = EnginePrinter();
  // Stays empty when no valid printer is selected.
  AnsiString printer = prn.PrinterIndex >= 0 && prn.PrinterIndex < prn.Printers.Count()
                           ? prn.Printers[prn.PrinterIndex]
                           : AnsiString();
  if (printer == VirtualPrinterName()) printer = AnsiString(1, static_cast<char>(kVirtualPrinterMark));
  WriteString(s, printer);
  for (auto& page : pages_) {
    WriteByte(s, kRecordPage);
    page->SaveToStream(s);
  }
  for (int p = 0; p < Count(); ++p) {
    TvrPage& page = *pages_[static_cast<size_t>(p)];
    // Must come before the loop, which writes whatever is left in the list.
    page.DropOwnedObjects();
    for (int i = 0; i < page.ObjectList.Count(); ++i) {
      TvrView* v = page.ObjectList[i];
      WriteByte(s, v->ObjectType);
      // Add-ins share one type byte, so the class name is needed to create the right one on load.
      if (v->ObjectType == gtAddIn) WriteString(s, v->ClassName());
      WriteByte(s, static_cast<uint8_t>(p));
      // The end position is unknown until the object is written: a zero holds its place, then is
      // overwritten with the absolute position, and writing resumes at the end. A reader can thus
      // skip an object it cannot load.
      const int64_t at = s.Position();
      WriteInteger(s, 0);
      v->SaveToStream(s);
      const int64_t end = s.Position();
      s.SetPosition(at);
      WriteInteger(s, static_cast<int32_t>(end));
      s.SetPosition(end);
    }
  }
  WriteByte(s, kRecordDictionary);
  r.Dictionary.SaveToStream(s);
}

// Reads one object whose type byte the caller has already taken. An object that fails to load is
// skipped by means of its end position and the load goes on; a damaged record (ECorruptTemplate)
// ends the load, since its positions cannot be relied on.
void TvrPages::ReadObjectRecord(TStream& s, uint8_t typ) {
  auto& e = Engine();
  const int64_t recordStart = s.Position() - 1;
  const bool hasEnd = e.StreamVersion >= kVersionEndPositions;
  int32_t end = 0;
  bool endRead = false;
  bool framed = false;
  TvrPage* into = nullptr;
  TvrView* added = nullptr;
  // Objects owned by another object are never written; one read from a
  // template has no owner that would free it, so it is not kept.
  auto dropOwned = [&] {
    if (added && added->OwnedByObject) {
      into->DeleteObject(into->ObjectList.IndexOf(added));
      added = nullptr;
    }
  };
  // Reads and checks the end position: after the record's start and inside
  // the stream, or the template is damaged.
  auto readEnd = [&] {
    end = ReadInteger(s);
    endRead = true;
    if (end <= recordStart || end > s.Size())
      throw ECorruptTemplate(Utf8ToCp936("Object record end position out of range"));
  };
  try {
    AnsiString cls;
    if (typ == gtAddIn) {
      cls = ReadTemplateString(s);
      const AnsiString up = UpperCase(cls);
      // Both of these lookup class names load as TvrDBLookupControl.
      if (up == "TVRBDELOOKUPCONTROL" || up == "TVRIBXLOOKUPCONTROL") cls = "TvrDBLookupControl";
      // Loaded as a plain memo; the 8 bytes that follow its data are read past further down.
      if (up == "TVRFRAMEDMEMOVIEW") {
        typ = gtMemo;
        cls.clear();
        framed = true;
      }
    }
    const uint8_t pageNo = ReadByte(s);
    if (pageNo >= Count()) throw ECorruptTemplate(Utf8ToCp936("Object record names a missing page"));
    TvrPage& page = *pages_[pageNo];
    // Set before the object is created, so that code run by its creation and loading finds the
    // page it belongs to.
    e.CurPage = &page;
    Engine().PageLink = &page;
    std::unique_ptr<TvrView> made;
    try {
      made = CreateViewByType(typ, cls);
    } catch (const EClassNotFound&) {
      // The end position is the next field in the stream; reading it now lets the handler below
      // skip the object.
      if (hasEnd) readEnd();
      throw;
    }
    if (!made) throw EReadError(Utf8ToCp936("Unknown object type"));
    TvrView* v = page.AddObject(std::move(made));
    into = &page;
    added = v;
    if (hasEnd) readEnd();
    try {
      v->LoadFromStream(s);
    } catch (...) {
      // The view stays on its page even after a failed read, so its name goes through the property
      // setter here as well.
      v->SetPropertyValue("Name", v->Name);
      throw;
    }
    v->SetPropertyValue("Name", v->Name);
    // May delete the object, so v must not be used after this.
    dropOwned();
    if (framed) s.ReadBytes(8);
    // Whatever the object consumed, the next record starts here. Zero means a stream without end
    // positions, as readEnd rejects a zero.
    if (end != 0) s.SetPosition(end);
  } catch (const ECorruptTemplate&) {
    dropOwned();
    throw;
  } catch (const Exception&) {
    dropOwned();
    if (hasEnd) {
      // The failure came before the end position was read, so it is fetched now for the skip.
      if (!endRead) readEnd();
      s.SetPosition(end);
    }
  }
}

// Replaces the report's pages and dictionary with the stream's. Reads records until the stream
// ends or an info or data manager record begins; that record's type byte is consumed and its
// content left to the caller. Errors are thrown, not shown.
void TvrPages::LoadFromStream(TStream& s) {
  TvrReport& r = report_;
  auto& e = Engine();
  r.Clear();
  r.PrintToDefault = ReadWord(s) != 0 ? 0xFFFF : 0;
  r.DoublePassReport = ReadWord(s) != 0 ? 0xFFFF : 0;
  AnsiString printer = ReadTemplateString(s);
  if (printer == AnsiString(1, static_cast<char>(kVirtualPrinterMark))) printer = VirtualPrinterName();
  SetPrinterTo(r, printer);
  while (s.Position() < s.Size()) {
    const uint8_t b = ReadByte(s);
    if (b == kRecordPage) {
      Add().LoadFromStream(s);
    } else if (b == kRecordDictionary) {
      r.Dictionary.LoadFromStream(s);
    } else if (b == kRecordReportInfo || b == kRecordDataManager) {
      break;
    } else if (b <= gtAddIn) {
      // The other record types are tested first; what remains up to gtAddIn is an object type.
      ReadObjectRecord(s, b);
    } else {
      throw EReadError("Unknown record type " + IntToStr(b) + " at byte " + IntToStr(s.Position() - 1));
    }
  }
  // Raised only after the records were read; callers clear the flag and text before they start.
  if (e.LoadError) throw EClassNotFound(e.LoadErrorText);
  // Runs once all pages are filled, so an object may look up others on any page.
  for (auto& page : pages_)
    for (int i = 0; i < page->ObjectList.Count(); ++i) page->ObjectList[i]->AfterLoad();
}

// ---- the template stream -----------------------------------------------------------

void TvrReport::SaveToStream(TStream& s) {
  // Order matters to LoadFromStream: version, reserved byte, pages with objects and dictionary,
  // then the info record. In Lr3Mode the document is written alone, without these.
  auto& e = Engine();
  e.CurReport = this;
  if (Lr3Mode) {
    Pages.SaveToStream(s);
    return;
  }
  e.StreamVersion = kCurrentStreamVersion;
  WriteByte(s, kCurrentStreamVersion);
  WriteByte(s, kTemplateReservedByte);
  Pages.SaveToStream(s);
  WriteByte(s, kRecordReportInfo);
  for (const AnsiString* t : {&ReportComment, &ReportName, &ReportAuthor, &ReportVersionMajor,
                              &ReportVersionMinor, &ReportVersionRelease, &ReportVersionBuild})
    WriteInfoText(s, *t);
  WriteInfoText(s, StrToHex(ReportPassword));
  WriteByte(s, 'X');
  WriteByte(s, ReportProtected);
  // Updated before it is written, so the report in memory and the stream hold the same time.
  ReportModified = Now();
  s.WriteF64(ReportCreated);
  s.WriteF64(ReportModified);
}

// Failures are shown to the user and answered with false instead of being thrown. An empty stream
// counts as success and clears only the dictionary.
bool TvrReport::LoadFromStream(TStream& s) {
  auto& e = Engine();
  EnginePrinter();
  e.CurReport = this;
  TEngineScope scope;
  const int64_t size = s.Size();
  if (size == 0) {
    Dictionary.Clear();
    return true;
  }
  // The version is tested before anything of the report is touched.
  const int64_t start = s.Position();
  uint8_t version = 0;
  try {
    version = ReadByte(s);
  } catch (const Exception& x) {
    ShowLoadError(LoadLocaleStr(kTextBadTemplate), x.Message());
    return false;
  }
  if (version > kCurrentStreamVersion) {
    ShowLoadError(LoadLocaleStr(kTextBadTemplate), "format version " + IntToStr(version) + " is newer than " +
                                                       IntToStr(kCurrentStreamVersion));
    return false;
  }
  Dictionary.Clear();
  e.StreamVersion = version;
  // A first byte this low is no version but the start of the body, so the stream goes back to read
  // it again as such.
  if (version < kFirstVersionedStream) {
    e.StreamVersion = kFirstVersionedStream;
    s.SetPosition(start);
  }
  e.LoadError = false;
  e.LoadErrorText.clear();
  try {
    if (e.StreamVersion >= kVersionReservedByte) ReadByte(s);
    Pages.LoadFromStream(s);
    // The pages took the whole stream, so there is no info record.
    if (s.Position() >= s.Size()) {
      ResetReportInfo();
    } else {
      AnsiString texts[7];
      // Everything is read into locals first: if the record is cut short, the exception leaves the
      // report's info fields as they were.
      for (AnsiString& t : texts) t = ReadInfoText(s);
      const AnsiString password = HexToStr(ReadInfoText(s));
      const uint8_t marker = ReadByte(s);
      const uint8_t prot = ReadByte(s);
      const double created = s.ReadF64();
      const double modified = s.ReadF64();
      ReportComment = texts[0];
      ReportName = texts[1];
      ReportAuthor = texts[2];
      ReportVersionMajor = texts[3];
      ReportVersionMinor = texts[4];
      ReportVersionRelease = texts[5];
      ReportVersionBuild = texts[6];
      ReportPassword = password;
      ReportMarker = marker;
      ReportProtected = prot;
      ReportCreated = created;
      ReportModified = modified;
    }
    return true;
  } catch (const EClassNotFound& x) {
    // The pages read so far are kept here, whereas the handlers below replace them with one blank
    // page.
    ShowLoadError("plugin error:\r" + AnsiString(x.Message()) + ".");
    return false;
  } catch (const std::exception& x) {
    ShowLoadError(LoadLocaleStr(kTextBadTemplate), *x.what() ? AnsiString(x.what()) : AnsiString(kSReadError));
    Pages.Clear();
    Pages.Add();
    return false;
  } catch (...) {
    ShowLoadError(LoadLocaleStr(kTextBadTemplate));
    Pages.Clear();
    Pages.Add();
    return false;
  }
}

bool TvrReport::LoadFromFile(const AnsiString& fileName) {
  // A missing file only sets the error text; no message box appears.
  if (!FileExists(fileName)) {
    Engine().LoadErrorText = "File not found: " + fileName;
    return false;
  }
  bool ok;
  {
    TMemoryStream m(ReadFileBytes(fileName));
    // Lets ShowLoadError name the file, and is undone when the block ends, so a later load from a
    // plain stream does not name it.
    TRestore<const AnsiString*> named(tLoadingFile, &fileName);
    ok = LoadFromStream(m);
  }
  FileName = fileName;
  return ok;
}

void TvrReport::SaveToFile(const AnsiString& fileName) {
  SaveFileAtomically(fileName, [this](TStream& s) { SaveToStream(s); });
}

void TvrReport::SaveToLr3File(const AnsiString& fileName) {
  AnsiString name = fileName;
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of('/');
  // A dot counts as an extension only after the last slash: "/a/r.x" becomes "/a/r.lr3", while
  // "/a.b/r" becomes "/a.b/r.lr3".
  if (dot != AnsiString::npos && (slash == AnsiString::npos || dot > slash)) name.erase(dot);
  name += ".lr3";
  // Clears the mode even if saving throws; otherwise later saves would write the lr3 form too.
  struct TFlag {
    bool& f;
    ~TFlag() { f = false; }
  };
  SaveFileAtomically(name, [this](TStream& s) {
    Lr3Mode = true;
    TFlag reset{Lr3Mode};
    SaveToStream(s);
  });
}

// ---- template files ------------------------------------------------------------------

void TvrReport::LoadTemplate(const AnsiString& fileName, TStringList& description, TBitmap& picture, bool load) {
  TMemoryStream s(ReadFileBytes(fileName));
  auto& e = Engine();
  e.StreamVersion = kCurrentStreamVersion;
  e.CurReport = this;
  TEngineScope scope;
  if (load) {
    TStringList desc;
    ReadTemplateMemo(s, desc);
    const int32_t body = ReadInteger(s);
    if (ReadByte(s) == 1) {
      TBitmap scratch;
      scratch.LoadFromStream(s);
    }
    if (body < 0 || body > s.Size()) throw EReadError(Utf8ToCp936("Template body offset out of range"));
    // The stored offset decides where the body starts, not where the picture's reader stopped.
    s.SetPosition(body);
    e.LoadError = false;
    e.LoadErrorText.clear();
    Pages.LoadFromStream(s);
  } else {
    ReadTemplateMemo(s, description);
    ReadInteger(s);
    picture = TBitmap();
    if (ReadByte(s) == 1) picture.LoadFromStream(s);
  }
}

// Writes the description, the body's offset, a flag byte with the picture if there is one, then
// the pages. There is no version byte or info record, so LoadTemplate assumes the current version.
void TvrReport::SaveTemplate(const AnsiString& fileName, const TStringList& description, const TBitmap& picture) {
  SaveFileAtomically(fileName, [&](TStream& s) {
    Engine().StreamVersion = kCurrentStreamVersion;
    Engine().CurReport = this;
    WriteMemo(s, description);
    // Holds the place of the body's offset, filled in once the picture's size is known.
    const int64_t at = s.Position();
    WriteInteger(s, 0);
    const bool empty = picture.Width() == 0 || picture.Height() == 0;
    WriteByte(s, empty ? 0 : 1);
    if (!empty) picture.SaveToStream(s);
    const int64_t body = s.Position();
    s.SetPosition(at);
    WriteInteger(s, static_cast<int32_t>(body));
    s.SetPosition(body);
    Pages.SaveToStream(s);
  });
}

// ---- the component stream ------------------------------------------------------------

void TvrReport::WriteReportForm(TStream& s) {
  s.WriteI32(kCurrentStreamVersion);
  if (!StoreInDFM) return;
  // Written to memory first, because the size has to precede the data.
  TMemoryStream m;
  SaveToStream(m);
  s.WriteI32(static_cast<int32_t>(m.Size()));
  m.SetPosition(0);
  s.CopyFrom(m, m.Size());
}

// Only keeps the bytes; Loaded turns them into pages later. StoreInDFM must be as it was at
// writing, since it decides whether a size and data follow the version.
void TvrReport::ReadReportForm(TStream& s) {
  s.ReadI32();
  if (!StoreInDFM) return;
  const int32_t n = s.ReadI32();
  if (n < 0 || n > s.Remaining()) throw EReadError(Utf8ToCp936("ReportForm size out of range"));
  DfmStream = std::make_unique<TMemoryStream>(s.ReadBytes(static_cast<size_t>(n)));
  DfmStream->SetPosition(0);
}

void TvrReport::Loaded() {
  if (StoreInDFM && DfmStream) {
    LoadFromStream(*DfmStream);
    // Frees the bytes, and a second call then does nothing.
    DfmStream.reset();
  }
}

}  // namespace vr

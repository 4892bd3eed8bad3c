// Zip archives in memory. The writer lays the archive out itself over
// zlib: each entry's local header and data (deflated, or stored when that
// is no smaller), then the central directory and its end record. It
// deflates with one stream per engine context (per thread outside one),
// made once and reset for each entry, into a buffer that stays with the
// stream: a server that writes a package for every page then neither makes
// nor zeroes nor hands back the deflater's memory for each one. The reader
// opens a read-only libzip archive on a buffer source over the caller's
// bytes.
#include "platform/zip/TZipArchive.h"

#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>

#include "platform/rtl/LibraryOnDemand.h"
#include "platform/rtl/TContextParts.h"

namespace vr {

namespace {

// The libzip functions the reader calls, taken from the library when the
// first archive is read (LibraryOnDemand.h): a program that reads none, as
// the main job writing a report, does not load libzip.
#define VR_LIBZIP_FUNCTIONS(X) \
  X(zip_discard) \
  X(zip_error_code_zip) \
  X(zip_error_fini) \
  X(zip_error_init) \
  X(zip_error_strerror) \
  X(zip_fclose) \
  X(zip_file_get_error) \
  X(zip_fopen_index) \
  X(zip_fread) \
  X(zip_get_error) \
  X(zip_get_name) \
  X(zip_get_num_entries) \
  X(zip_open_from_source) \
  X(zip_source_buffer_create) \
  X(zip_source_free) \
  X(zip_source_keep) \
  X(zip_stat_index) \
  X(zip_stat_init)

VR_LIBRARY_TABLE(TLibzip, VR_LIBZIP_FUNCTIONS);

constexpr const char* kLibzipName = "libzip.so.4";  // its soname

const TLibzip& Libzip() {
  static const TLibzip library =
      LoadLibraryTable<TLibzip, EZipError>(kLibzipName, "reading zip archives", "Zip archive: ");
  return library;
}

[[noreturn]] void Fail(const char* step, zip_error_t* error) {
  AnsiString message = AnsiString("Zip archive: ") + step;
  if (error && Libzip().zip_error_code_zip(error) != ZIP_ER_OK) message += AnsiString(": ") + Libzip().zip_error_strerror(error);
  throw EZipError(message);
}

[[noreturn]] void Fail(const char* step, zip_t* archive) { Fail(step, Libzip().zip_get_error(archive)); }

struct ErrorHolder {
  zip_error_t error;
  ErrorHolder() { Libzip().zip_error_init(&error); }
  ~ErrorHolder() { Libzip().zip_error_fini(&error); }
};

struct ArchiveCloser {
  void operator()(zip_t* a) const { Libzip().zip_discard(a); }
};
struct SourceFreer {
  void operator()(zip_source_t* s) const { Libzip().zip_source_free(s); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { Libzip().zip_fclose(f); }
};

}  // namespace

namespace {

// The deflater of a context: a raw deflate stream (no zlib wrapper, as zip
// entries hold it) and the buffer it writes into.
class TZipDeflater {
 public:
  // Buffers larger than this go after the entry that needed them.
  static constexpr size_t kKeptBuffer = size_t(16) << 20;

  ~TZipDeflater() {
    if (ready_) deflateEnd(&stream_);
  }
  // The deflated bytes of data (valid until the next call).
  std::string_view Deflate(std::string_view data) {
    if (!ready_) {
      if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EZipError("Zip archive: cannot start the deflater");
      ready_ = true;
    } else if (deflateReset(&stream_) != Z_OK) {
      throw EZipError("Zip archive: cannot reset the deflater");
    }
    const size_t bound = deflateBound(&stream_, static_cast<uLong>(data.size()));
    if (out_.size() < bound) out_.resize(bound);
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream_.avail_in = static_cast<uInt>(data.size());
    stream_.next_out = reinterpret_cast<Bytef*>(out_.data());
    stream_.avail_out = static_cast<uInt>(out_.size());
    if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) throw EZipError("Zip archive: cannot deflate an entry");
    const size_t size = out_.size() - stream_.avail_out;
    if (out_.size() > kKeptBuffer) {
      scratch_.assign(out_.data(), size);
      std::string().swap(out_);
      return scratch_;
    }
    return std::string_view(out_.data(), size);
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
  std::string out_, scratch_;
};

// Records of the archive.
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr uint16_t kVersionNeeded = 20;  // 2.0: deflate
// Made by: version 2.0 on Unix, whose attributes are a file's mode: readers
// take the names as bytes, as they are, and unpack a readable file.
constexpr uint16_t kVersionMadeBy = 3 << 8 | kVersionNeeded;
constexpr uint32_t kExternalAttributes = 0100666u << 16;
constexpr uint16_t kMethodStored = 0, kMethodDeflated = 8;
constexpr size_t kLocalHeaderSize = 30, kCentralHeaderSize = 46, kEndRecordSize = 22;
// Beyond these the archive needs the 64-bit records, which packages never do.
constexpr uint64_t kMaxArchiveBytes = 0xFFFFFFFFu;
constexpr size_t kMaxArchiveEntries = 0xFFFF;

void Put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

// kZipEntryTime as the archive's date and time fields (UTC).
std::pair<uint16_t, uint16_t> EntryDosTime() {
  using namespace std::chrono;
  const sys_seconds t{seconds(kZipEntryTime)};
  const auto day = floor<days>(t);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{t - day};
  const uint16_t dosDate = static_cast<uint16_t>((static_cast<int>(date.year()) - 1980) << 9 |
                                                 static_cast<unsigned>(date.month()) << 5 |
                                                 static_cast<unsigned>(date.day()));
  const uint16_t dosTime = static_cast<uint16_t>(time.hours().count() << 11 | time.minutes().count() << 5 |
                                                 time.seconds().count() / 2);
  return {dosTime, dosDate};
}

// An archive whose directory names one entry twice (which of the two is
// meant cannot be told): the error names the entry, found by listing the
// directory without the consistency check that refused it.
[[noreturn]] void FailOnDuplicate(std::string_view bytes) {
  ErrorHolder err;
  zip_source_t* raw = Libzip().zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err.error);
  std::unique_ptr<zip_source_t, SourceFreer> source(raw);
  std::unique_ptr<zip_t, ArchiveCloser> archive(raw ? Libzip().zip_open_from_source(raw, ZIP_RDONLY, &err.error) : nullptr);
  if (archive) {
    Libzip().zip_source_keep(raw);
    std::set<std::string> seen;
    const zip_int64_t count = Libzip().zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count && static_cast<uint64_t>(i) < kZipMaxEntries; ++i) {
      const char* name = Libzip().zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
      if (name && !seen.insert(name).second)
        throw EZipError("Zip archive: the entry \"" + AnsiString(name) + "\" is there twice");
    }
  }
  throw EZipError("Zip archive: an entry is there twice");
}

}  // namespace

TZipWriter::TZipWriter() = default;
TZipWriter::~TZipWriter() = default;

void TZipWriter::Add(const AnsiString& name, std::string data) {
  if (name.empty()) throw EZipError("Zip archive: an entry needs a name");
  if (name.size() > 0xFFFF) throw EZipError("Zip archive: an entry's name is too long");
  if (Has(name)) throw EZipError("Zip archive: the entry \"" + name + "\" is there already");
  entries_.push_back({name, std::move(data)});
}

bool TZipWriter::Has(const AnsiString& name) const {
  for (const auto& e : entries_)
    if (e.Name == name) return true;
  return false;
}

std::string TZipWriter::Bytes() const {
  if (entries_.size() > kMaxArchiveEntries) throw EZipError("Zip archive: too many entries");
  TZipDeflater& deflater = CurrentContextParts().Get<TZipDeflater>();
  static const auto [dosTime, dosDate] = EntryDosTime();
  struct TWritten {
    uint32_t Crc, Packed, Offset;
    uint16_t Method;
  };
  std::vector<TWritten> written;
  written.reserve(entries_.size());
  size_t estimate = kEndRecordSize;
  for (const auto& e : entries_) estimate += kLocalHeaderSize + kCentralHeaderSize + 2 * e.Name.size() + e.Data.size() / 3;
  std::string out;
  out.reserve(estimate);
  for (const auto& e : entries_) {
    if (e.Data.size() > kMaxArchiveBytes) throw EZipError("Zip archive: an entry is too large");
    const uint32_t crc = static_cast<uint32_t>(
        crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(e.Data.data()), e.Data.size()));
    std::string_view packed = deflater.Deflate(e.Data);
    uint16_t method = kMethodDeflated;
    if (packed.size() >= e.Data.size()) {
      packed = e.Data;
      method = kMethodStored;
    }
    if (out.size() + kLocalHeaderSize + e.Name.size() + packed.size() > kMaxArchiveBytes)
      throw EZipError("Zip archive: the archive is too large");
    written.push_back({crc, static_cast<uint32_t>(packed.size()), static_cast<uint32_t>(out.size()), method});
    Put32(out, kLocalHeaderSignature);
    Put16(out, kVersionNeeded);
    Put16(out, 0);  // flags: the name is the system's text, not UTF-8
    Put16(out, method);
    Put16(out, dosTime);
    Put16(out, dosDate);
    Put32(out, crc);
    Put32(out, static_cast<uint32_t>(packed.size()));
    Put32(out, static_cast<uint32_t>(e.Data.size()));
    Put16(out, static_cast<uint16_t>(e.Name.size()));
    Put16(out, 0);  // no extra field
    out += e.Name;
    out.append(packed.data(), packed.size());
  }
  const size_t directory = out.size();
  for (size_t i = 0; i < entries_.size(); ++i) {
    const TZipEntry& e = entries_[i];
    const TWritten& w = written[i];
    Put32(out, kCentralHeaderSignature);
    Put16(out, kVersionMadeBy);
    Put16(out, kVersionNeeded);
    Put16(out, 0);
    Put16(out, w.Method);
    Put16(out, dosTime);
    Put16(out, dosDate);
    Put32(out, w.Crc);
    Put32(out, w.Packed);
    Put32(out, static_cast<uint32_t>(e.Data.size()));
    Put16(out, static_cast<uint16_t>(e.Name.size()));
    Put16(out, 0);  // extra field
    Put16(out, 0);  // comment
    Put16(out, 0);  // disk
    Put16(out, 0);  // internal attributes
    Put32(out, kExternalAttributes);
    Put32(out, w.Offset);
    out += e.Name;
  }
  if (out.size() + kEndRecordSize > kMaxArchiveBytes) throw EZipError("Zip archive: the archive is too large");
  Put32(out, kEndRecordSignature);
  Put16(out, 0);  // this disk
  Put16(out, 0);  // the directory's disk
  Put16(out, static_cast<uint16_t>(entries_.size()));
  Put16(out, static_cast<uint16_t>(entries_.size()));
  Put32(out, static_cast<uint32_t>(out.size() - directory - 12));
  Put32(out, static_cast<uint32_t>(directory));
  Put16(out, 0);  // comment
  return out;
}

std::vector<TZipEntry> ReadZipArchive(std::string_view bytes, const TZipEntryCheck& check) {
  // libzip opens zero bytes as an empty archive; an archive has at least its
  // 22-byte end record.
  if (bytes.size() < 22) throw EZipError("Zip archive: not a zip archive");
  ErrorHolder err;
  zip_source_t* raw = Libzip().zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err.error);
  if (!raw) Fail("cannot read the archive", &err.error);
  std::unique_ptr<zip_source_t, SourceFreer> source(raw);
  std::unique_ptr<zip_t, ArchiveCloser> archive(Libzip().zip_open_from_source(raw, ZIP_RDONLY | ZIP_CHECKCONS, &err.error));
  if (!archive && Libzip().zip_error_code_zip(&err.error) == ZIP_ER_EXISTS) FailOnDuplicate(bytes);
  if (!archive) Fail("not a zip archive", &err.error);
  Libzip().zip_source_keep(raw);  // the archive holds its own reference now
  const zip_int64_t count = Libzip().zip_get_num_entries(archive.get(), 0);
  if (count < 0 || static_cast<uint64_t>(count) > kZipMaxEntries) Fail("too many entries", archive.get());
  std::vector<TZipEntry> out;
  out.reserve(static_cast<size_t>(count));
  uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    Libzip().zip_stat_init(&st);
    if (Libzip().zip_stat_index(archive.get(), index, ZIP_FL_ENC_RAW, &st) < 0) Fail("unreadable entry", archive.get());
    if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_NAME)) Fail("unreadable entry", archive.get());
    if (check && !check(AnsiString(st.name), st.size)) {
      TZipEntry skipped;
      skipped.Name = st.name;
      skipped.Size = st.size;
      skipped.Skipped = true;
      out.push_back(std::move(skipped));
      continue;
    }
    total += st.size;
    if (st.size > kZipMaxUnpackedBytes || total > kZipMaxUnpackedBytes) Fail("entries too large", archive.get());
    std::unique_ptr<zip_file_t, FileCloser> file(Libzip().zip_fopen_index(archive.get(), index, 0));
    if (!file) Fail("cannot open an entry", archive.get());
    TZipEntry entry;
    entry.Name = st.name;
    entry.Size = st.size;
    entry.Data.resize(static_cast<size_t>(st.size));
    size_t done = 0;
    while (done < entry.Data.size()) {
      const zip_int64_t n = Libzip().zip_fread(file.get(), entry.Data.data() + done, entry.Data.size() - done);
      if (n < 0) Fail("damaged entry", Libzip().zip_file_get_error(file.get()));
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    if (done != entry.Data.size()) Fail("entry shorter than stated", static_cast<zip_error_t*>(nullptr));
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace vr

// Zip archives in memory over libzip: the writer opens an archive on an
// empty buffer source, adds one buffer source per entry and keeps the source
// alive past zip_close to read the finished bytes back; the reader opens a
// read-only archive on a buffer source over the caller's bytes.
#include "platform/zip/TZipArchive.h"

#include <zip.h>

#include <cstdio>
#include <memory>
#include <set>

namespace vr {

namespace {

[[noreturn]] void Fail(const char* step, zip_error_t* error) {
  AnsiString message = AnsiString("Zip archive: ") + step;
  if (error && zip_error_code_zip(error) != ZIP_ER_OK) message += AnsiString(": ") + zip_error_strerror(error);
  throw EZipError(message);
}

[[noreturn]] void Fail(const char* step, zip_t* archive) { Fail(step, zip_get_error(archive)); }

struct ErrorHolder {
  zip_error_t error;
  ErrorHolder() { zip_error_init(&error); }
  ~ErrorHolder() { zip_error_fini(&error); }
};

struct ArchiveCloser {
  void operator()(zip_t* a) const { zip_discard(a); }
};
struct SourceFreer {
  void operator()(zip_source_t* s) const { zip_source_free(s); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The whole content of a buffer source.
std::string ReadSource(zip_source_t* source) {
  ErrorHolder err;
  if (zip_source_open(source) < 0) Fail("cannot read the archive", zip_source_error(source));
  std::string out;
  if (zip_source_seek(source, 0, SEEK_END) < 0) {
    zip_source_close(source);
    Fail("cannot read the archive", zip_source_error(source));
  }
  const zip_int64_t size = zip_source_tell(source);
  zip_source_seek(source, 0, SEEK_SET);
  out.resize(size > 0 ? static_cast<size_t>(size) : 0);
  size_t done = 0;
  while (done < out.size()) {
    const zip_int64_t n = zip_source_read(source, out.data() + done, out.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  zip_source_close(source);
  if (done != out.size()) Fail("the archive was cut short", static_cast<zip_error_t*>(nullptr));
  return out;
}

// An archive whose directory names one entry twice (which of the two is
// meant cannot be told): the error names the entry, found by listing the
// directory without the consistency check that refused it.
[[noreturn]] void FailOnDuplicate(std::string_view bytes) {
  ErrorHolder err;
  zip_source_t* raw = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err.error);
  std::unique_ptr<zip_source_t, SourceFreer> source(raw);
  std::unique_ptr<zip_t, ArchiveCloser> archive(raw ? zip_open_from_source(raw, ZIP_RDONLY, &err.error) : nullptr);
  if (archive) {
    zip_source_keep(raw);
    std::set<std::string> seen;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count && static_cast<uint64_t>(i) < kZipMaxEntries; ++i) {
      const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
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
  if (Has(name)) throw EZipError("Zip archive: the entry \"" + name + "\" is there already");
  entries_.push_back({name, std::move(data)});
}

bool TZipWriter::Has(const AnsiString& name) const {
  for (const auto& e : entries_)
    if (e.Name == name) return true;
  return false;
}

std::string TZipWriter::Bytes() const {
  ErrorHolder err;
  std::unique_ptr<zip_source_t, SourceFreer> target(zip_source_buffer_create(nullptr, 0, 0, &err.error));
  if (!target) Fail("cannot create the archive", &err.error);
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(target.get(), ZIP_TRUNCATE, &err.error));
  if (!archive) Fail("cannot create the archive", &err.error);
  zip_source_keep(target.get());  // the archive frees its reference at close; we read the bytes after
  for (const auto& e : entries_) {
    zip_source_t* s = zip_source_buffer(archive.get(), e.Data.data(), e.Data.size(), 0);
    if (!s) Fail("cannot add an entry", archive.get());
    const zip_int64_t index = zip_file_add(archive.get(), e.Name.c_str(), s, ZIP_FL_ENC_CP437);
    if (index < 0) {
      zip_source_free(s);
      Fail("cannot add an entry", archive.get());
    }
    if (zip_file_set_mtime(archive.get(), static_cast<zip_uint64_t>(index), static_cast<time_t>(kZipEntryTime), 0) <
        0)
      Fail("cannot date an entry", archive.get());
  }
  if (entries_.empty()) {
    // libzip writes nothing at all for an archive without entries; an empty
    // archive is its end record alone.
    archive.reset();
    static const char kEmptyArchive[22] = {'P', 'K', 5, 6};
    return std::string(kEmptyArchive, sizeof kEmptyArchive);
  }
  if (zip_close(archive.get()) < 0) Fail("cannot finish the archive", archive.get());
  archive.release();  // zip_close freed it
  return ReadSource(target.get());
}

std::vector<TZipEntry> ReadZipArchive(std::string_view bytes, const TZipEntryCheck& check) {
  // libzip opens zero bytes as an empty archive; an archive has at least its
  // 22-byte end record.
  if (bytes.size() < 22) throw EZipError("Zip archive: not a zip archive");
  ErrorHolder err;
  zip_source_t* raw = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err.error);
  if (!raw) Fail("cannot read the archive", &err.error);
  std::unique_ptr<zip_source_t, SourceFreer> source(raw);
  std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(raw, ZIP_RDONLY | ZIP_CHECKCONS, &err.error));
  if (!archive && zip_error_code_zip(&err.error) == ZIP_ER_EXISTS) FailOnDuplicate(bytes);
  if (!archive) Fail("not a zip archive", &err.error);
  zip_source_keep(raw);  // the archive holds its own reference now
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0 || static_cast<uint64_t>(count) > kZipMaxEntries) Fail("too many entries", archive.get());
  std::vector<TZipEntry> out;
  out.reserve(static_cast<size_t>(count));
  uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), index, ZIP_FL_ENC_RAW, &st) < 0) Fail("unreadable entry", archive.get());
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
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), index, 0));
    if (!file) Fail("cannot open an entry", archive.get());
    TZipEntry entry;
    entry.Name = st.name;
    entry.Size = st.size;
    entry.Data.resize(static_cast<size_t>(st.size));
    size_t done = 0;
    while (done < entry.Data.size()) {
      const zip_int64_t n = zip_fread(file.get(), entry.Data.data() + done, entry.Data.size() - done);
      if (n < 0) Fail("damaged entry", zip_file_get_error(file.get()));
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    if (done != entry.Data.size()) Fail("entry shorter than stated", static_cast<zip_error_t*>(nullptr));
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace vr

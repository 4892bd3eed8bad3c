// TIniFile: see TIniFile.h for when the file is read and written.
#include "platform/rtl/TIniFile.h"

#include <sys/stat.h>
#include <time.h>

#include <functional>
#include <string_view>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TStringList.h"

namespace vr {

TIniFile::TIniFile(const AnsiString& fileName) : fileName_(fileName) {}

TIniFile::~TIniFile() {
  if (!dirty_) return;
  try {
    Save();
  } catch (...) {
  }
}

TIniFile::TStamp TIniFile::StampOf(const std::string& diskPath) {
  TStamp s;
  struct stat st {};
  if (::stat(diskPath.c_str(), &st) != 0) return s;
  s.exists = true;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = st.st_size;
  s.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return s;
}

namespace {

// The clock file times are taken from.
long long FileClockNs() {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// A change of the same size made within one tick of the file clock after the
// file was read keeps its modification time: a stamp taken this close to
// its file's time proves nothing and the file is read again.
constexpr long long kStampTrustedAfterNs = 20 * 1000000LL;

}  // namespace

bool TIniFile::StampHolds(const TStamp& now) const {
  return now == stamp_ && now.modifiedNs + kStampTrustedAfterNs < stampTakenNs_;
}

void TIniFile::Refresh(bool forWrite) {
  if (dirty_) return;  // held changes win over what the disk says now
  // Within an update the file is looked at once: a settings pass reads
  // the state of one moment, and costs one look, not one per value.
  if (updates_ > 0 && checkedInUpdate_ && read_) return;
  if (updates_ > 0) checkedInUpdate_ = true;
  // The disk name found for the file is used again while a file stands
  // under it (finding it looks at each folder of the path).
  TStamp now = diskPath_.empty() ? TStamp{} : StampOf(diskPath_);
  if (!now.exists) {
    try {
      diskPath_ = DiskPath(fileName_);
    } catch (const Exception&) {
      // A name the file layer cannot convert names no file that could be read.
      diskPath_.clear();
      sections_.clear();
      ForgetIndex();
      read_ = true;
      stamp_ = TStamp{};
      return;
    }
    now = StampOf(diskPath_);
  }
  if (read_ && StampHolds(now)) return;
  const bool sameStamp = read_ && now == stamp_;
  std::string bytes;
  std::string why;
  if (now.exists && !ReadDiskFile(diskPath_, bytes, why)) {
    // What cannot be read (gone in between, no right to it, no plain
    // file) reads as empty, as a missing file does, and is looked at again
    // next time; a write must not put its one value in place of it.
    sections_.clear();
    ForgetIndex();
    stamp_ = TStamp{};
    read_ = false;
    if (forWrite) throw EFOpenError("Cannot open file \"" + fileName_ + "\". " + why);
    return;
  }
  stamp_ = now;
  // The same stamp taken too soon after the file's time: the bytes tell
  // whether it changed (reading them costs far less than parsing them).
  const size_t hash = std::hash<std::string_view>{}(bytes);
  if (sameStamp && hash == contentHash_) {
    stampTakenNs_ = FileClockNs();
    return;
  }
  sections_.clear();
  ForgetIndex();
  read_ = true;
  contentHash_ = hash;
  Parse(bytes);
  stampTakenNs_ = FileClockNs();
}

namespace {

// The text without the spaces and control characters at its ends.
std::string_view Trimmed(std::string_view t) {
  while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
  return t;
}

}  // namespace

void TIniFile::Parse(const std::string& bytes) {
  Section* cur = nullptr;
  const std::string_view all(bytes);
  size_t start = 0;
  while (start < all.size()) {
    // Lines end at CR LF, LF or CR, as a string list splits them.
    size_t end = all.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view l = Trimmed(all.substr(start, end - start));
    start = end + (end + 1 < all.size() && all[end] == '\r' && all[end + 1] == '\n' ? 2 : 1);
    if (l.empty() || l[0] == ';') continue;
    if (l[0] == '[' && l.back() == ']') {
      const std::string_view name = l.substr(1, l.size() - 2);
      if (const auto it = index_.find(name); it != index_.end()) {
        cur = &sections_[it->second];
      } else {
        index_.emplace(AnsiString(name), sections_.size());
        sections_.push_back(Section{AnsiString(name), {}});
        cur = &sections_.back();
      }
      continue;
    }
    if (!cur) continue;
    const size_t p = l.find('=');
    if (p == std::string_view::npos) continue;
    cur->values.emplace_back(AnsiString(Trimmed(l.substr(0, p))), AnsiString(Trimmed(l.substr(p + 1))));
  }
}

void TIniFile::Save() {
  AnsiString text;
  for (const auto& s : sections_) {
    text += "[" + s.name + "]\r\n";
    for (const auto& [k, v] : s.values) text += k + "=" + v + "\r\n";
    text += "\r\n";
  }
  // The folder is made when it is not there (looking costs a look at each
  // folder of the path, so only before the first save and after a failed one).
  const AnsiString dir = ExtractFileDir(fileName_);
  const auto write = [&] { SaveFileAtomically(fileName_, [&](TStream& st) { st.WriteBytes(text); }); };
  if (diskPath_.empty() || dir.empty()) {
    if (!dir.empty()) ForceDirectories(dir);
    write();
  } else {
    try {
      write();
    } catch (const Exception&) {
      if (DirectoryExists(dir) || !ForceDirectories(dir)) throw;
      write();
    }
  }
  contentHash_ = std::hash<std::string_view>{}(text);
  dirty_ = false;
  // What is on disk now is what is held.
  stamp_ = diskPath_.empty() ? TStamp{} : StampOf(diskPath_);
  if (!stamp_.exists) {
    diskPath_ = DiskPath(fileName_);
    stamp_ = StampOf(diskPath_);
  }
  stampTakenNs_ = FileClockNs();
  read_ = true;
}

void TIniFile::Changed() {
  dirty_ = true;
  if (updates_ == 0) Save();
}

void TIniFile::BeginUpdate() {
  if (updates_++ == 0) checkedInUpdate_ = false;
}

void TIniFile::EndUpdate() {
  if (updates_ > 0 && --updates_ == 0) {
    checkedInUpdate_ = false;
    UpdateFile();
  }
}

void TIniFile::UpdateFile() {
  if (dirty_) Save();
}

void TIniFile::ForgetIndex() {
  index_.clear();
  lastAt_ = kNoSection;
}

TIniFile::Section* TIniFile::FindSection(const AnsiString& name) {
  // The values of one key are read one after another: its name, as given,
  // is found again without hashing it.
  if (lastAt_ != kNoSection && name == lastName_) return &sections_[lastAt_];
  const auto it = index_.find(name);
  if (it == index_.end()) return nullptr;
  lastName_ = name;
  lastAt_ = it->second;
  return &sections_[it->second];
}

TIniFile::Section& TIniFile::AddSection(const AnsiString& name) {
  index_.emplace(name, sections_.size());
  sections_.push_back(Section{name, {}});
  return sections_.back();
}

void TIniFile::Reindex() {
  ForgetIndex();
  for (size_t i = 0; i < sections_.size(); ++i) index_.emplace(sections_[i].name, i);
}

const AnsiString* TIniFile::Find(const AnsiString& section, const AnsiString& ident) {
  Refresh(false);
  if (Section* s = FindSection(section))
    for (const auto& [k, v] : s->values)
      if (SameText(k, ident)) return &v;
  return nullptr;
}

AnsiString TIniFile::ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) {
  const AnsiString* v = Find(section, ident);
  return v ? *v : def;
}

int TIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, int def) {
  const AnsiString* v = Find(section, ident);
  return v ? StrToIntDef(*v, def) : def;
}

bool TIniFile::ReadBool(const AnsiString& section, const AnsiString& ident, bool def) {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
  Refresh(true);
  Section* s = FindSection(section);
  if (!s) s = &AddSection(section);
  for (auto& [k, v] : s->values)
    if (SameText(k, ident)) {
      if (v == value) return;  // nothing changes, nothing is written
      v = value;
      Changed();
      return;
    }
  s->values.emplace_back(ident, value);
  Changed();
}

void TIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

void TIniFile::WriteBool(const AnsiString& section, const AnsiString& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::ReadSections(TStringList& out) {
  Refresh(false);
  out.Clear();
  for (const auto& s : sections_) out.Add(s.name);
}

void TIniFile::ReadSection(const AnsiString& section, TStringList& out) {
  Refresh(false);
  out.Clear();
  if (Section* s = FindSection(section))
    for (const auto& kv : s->values) out.Add(kv.first);
}

void TIniFile::ReadSectionValues(const AnsiString& section, TStringList& out) {
  Refresh(false);
  out.Clear();
  if (Section* s = FindSection(section))
    for (const auto& [k, v] : s->values) out.Add(k + "=" + v);
}

bool TIniFile::SectionExists(const AnsiString& section) {
  Refresh(false);
  return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) {
  Refresh(false);
  if (Section* s = FindSection(section))
    for (const auto& kv : s->values)
      if (SameText(kv.first, ident)) return true;
  return false;
}

void TIniFile::EraseSection(const AnsiString& section) {
  Refresh(true);
  const auto it = index_.find(section);
  if (it == index_.end()) return;
  sections_.erase(sections_.begin() + static_cast<long>(it->second));
  Reindex();
  Changed();
}

void TIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
  Refresh(true);
  if (Section* s = FindSection(section))
    for (size_t i = 0; i < s->values.size(); ++i)
      if (SameText(s->values[i].first, ident)) {
        s->values.erase(s->values.begin() + static_cast<long>(i));
        Changed();
        return;
      }
}

}  // namespace vr

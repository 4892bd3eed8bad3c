// TIniFile.
#include "platform/rtl/TIniFile.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TStringList.h"

namespace vr {

TIniFile::TIniFile(const AnsiString& fileName) : fileName_(fileName) {}

void TIniFile::Load() {
  sections_.clear();
  if (!FileExists(fileName_)) return;
  TStringList lines;
  lines.LoadFromFile(fileName_);
  Section* cur = nullptr;
  for (int i = 0; i < lines.Count(); ++i) {
    AnsiString l = Trim(lines[i]);
    if (l.empty() || l[0] == ';') continue;
    if (l[0] == '[' && l.back() == ']') {
      AnsiString name = l.substr(1, l.size() - 2);
      cur = FindSection(name);
      if (!cur) {
        sections_.push_back(Section{name, {}});
        cur = &sections_.back();
      }
      continue;
    }
    if (!cur) continue;
    size_t p = l.find('=');
    if (p == AnsiString::npos) continue;
    cur->values.emplace_back(TrimRight(l.substr(0, p)), TrimLeft(l.substr(p + 1)));
  }
}

void TIniFile::Save() {
  AnsiString text;
  for (const auto& s : sections_) {
    text += "[" + s.name + "]\r\n";
    for (const auto& [k, v] : s.values) text += k + "=" + v + "\r\n";
    text += "\r\n";
  }
  AnsiString dir = ExtractFileDir(fileName_);
  if (!dir.empty()) ForceDirectories(dir);
  SaveFileAtomically(fileName_, [&](TStream& st) { st.WriteBytes(text); });
}

TIniFile::Section* TIniFile::FindSection(const AnsiString& name) {
  for (auto& s : sections_)
    if (SameText(s.name, name)) return &s;
  return nullptr;
}

AnsiString TIniFile::ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def) {
  Load();
  if (Section* s = FindSection(section))
    for (const auto& [k, v] : s->values)
      if (SameText(k, ident)) return v;
  return def;
}

int TIniFile::ReadInteger(const AnsiString& section, const AnsiString& ident, int def) {
  return StrToIntDef(ReadString(section, ident, ""), def);
}

bool TIniFile::ReadBool(const AnsiString& section, const AnsiString& ident, bool def) {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value) {
  Load();
  Section* s = FindSection(section);
  if (!s) {
    sections_.push_back(Section{section, {}});
    s = &sections_.back();
  }
  bool found = false;
  for (auto& [k, v] : s->values)
    if (SameText(k, ident)) {
      v = value;
      found = true;
      break;
    }
  if (!found) s->values.emplace_back(ident, value);
  Save();
}

void TIniFile::WriteInteger(const AnsiString& section, const AnsiString& ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

void TIniFile::WriteBool(const AnsiString& section, const AnsiString& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

void TIniFile::ReadSections(TStringList& out) {
  Load();
  out.Clear();
  for (const auto& s : sections_) out.Add(s.name);
}

void TIniFile::ReadSection(const AnsiString& section, TStringList& out) {
  Load();
  out.Clear();
  if (Section* s = FindSection(section))
    for (const auto& kv : s->values) out.Add(kv.first);
}

void TIniFile::ReadSectionValues(const AnsiString& section, TStringList& out) {
  Load();
  out.Clear();
  if (Section* s = FindSection(section))
    for (const auto& [k, v] : s->values) out.Add(k + "=" + v);
}

bool TIniFile::SectionExists(const AnsiString& section) {
  Load();
  return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const AnsiString& section, const AnsiString& ident) {
  Load();
  if (Section* s = FindSection(section))
    for (const auto& kv : s->values)
      if (SameText(kv.first, ident)) return true;
  return false;
}

void TIniFile::EraseSection(const AnsiString& section) {
  Load();
  for (size_t i = 0; i < sections_.size(); ++i)
    if (SameText(sections_[i].name, section)) {
      sections_.erase(sections_.begin() + static_cast<long>(i));
      Save();
      return;
    }
}

void TIniFile::DeleteKey(const AnsiString& section, const AnsiString& ident) {
  Load();
  if (Section* s = FindSection(section))
    for (size_t i = 0; i < s->values.size(); ++i)
      if (SameText(s->values[i].first, ident)) {
        s->values.erase(s->values.begin() + static_cast<long>(i));
        Save();
        return;
      }
}

}  // namespace vr

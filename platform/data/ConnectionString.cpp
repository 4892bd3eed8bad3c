// Connection-string parsing, masking, data-link files and translation to
// ODBC driver strings.
#include "platform/data/ConnectionString.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"

namespace vr {

namespace {

// Names of the FreeTDS ODBC driver as the tds package registers it.
constexpr const char* kFreeTdsDriver = "FreeTDS";

bool StartsWithText(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

}  // namespace

namespace {

// One item of a connection string and where its value lies in the text:
// [ValueBegin, ValueEnd) runs from just after the '=' to the ';' that ends
// the item (or the text's end), quotes, blanks and any text after a quote
// included, so cutting it out and putting it back gives the text again.
struct TScannedItem {
  TConnectionItem Item;
  size_t ValueBegin = 0, ValueEnd = 0;
};

// The one reading of the "key=value;" grammar (see ParseConnectionString).
std::vector<TScannedItem> ScanConnectionString(std::string_view t) {
  std::vector<TScannedItem> items;
  size_t p = 0;
  while (p < t.size()) {
    size_t eq = p;
    while (eq < t.size() && t[eq] != '=' && t[eq] != ';') ++eq;
    TScannedItem item;
    item.Item.Key = Trim(t.substr(p, eq - p));
    if (eq >= t.size() || t[eq] == ';') {
      item.Item.HasEquals = false;
      item.ValueBegin = item.ValueEnd = eq;
      if (!item.Item.Key.empty()) items.push_back(item);
      p = eq + 1;
      continue;
    }
    item.ValueBegin = eq + 1;
    p = eq + 1;
    while (p < t.size() && t[p] == ' ') ++p;
    if (p < t.size() && (t[p] == '"' || t[p] == '\'' || t[p] == '{')) {
      char open = t[p];
      char close = open == '{' ? '}' : open;
      ++p;
      for (;;) {
        if (p >= t.size()) break;  // an unterminated quote takes the rest
        if (t[p] == close) {
          if (p + 1 < t.size() && t[p + 1] == close) {
            item.Item.Value += close;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item.Item.Value += t[p++];
      }
      while (p < t.size() && t[p] != ';') ++p;  // text after the quote up to ';' is dropped
      item.ValueEnd = p;
      ++p;
    } else {
      size_t end = t.find(';', p);
      if (end == std::string_view::npos) end = t.size();
      item.Item.Value = Trim(t.substr(p, end - p));
      item.ValueEnd = end;
      p = end + 1;
    }
    if (!item.Item.Key.empty()) items.push_back(std::move(item));
  }
  return items;
}

// Whether an item holds a secret to keep out of a stored string: a secret
// key with a value, a value with an address's password ("user:pw@host"), or
// an "Extended Properties" whose own items hold one. These are the values
// MaskConnectionString hides.
bool HoldsSecret(const TConnectionItem& item, int depth = 0) {
  if (IsSecretConnectionKey(item.Key)) return !item.Value.empty();
  if (depth == 0 && SameText(item.Key, "Extended Properties")) {
    for (const TConnectionItem& inner : ParseConnectionString(item.Value))
      if (HoldsSecret(inner, depth + 1)) return true;
    return false;
  }
  return MaskCredentials(item.Value) != item.Value;
}

}  // namespace

std::vector<TConnectionItem> ParseConnectionString(std::string_view t) {
  std::vector<TConnectionItem> items;
  for (TScannedItem& s : ScanConnectionString(t)) items.push_back(std::move(s.Item));
  return items;
}

void SplitConnectionSecrets(std::string_view text, AnsiString& open, std::string& secrets) {
  open.clear();
  secrets.clear();
  const std::vector<TScannedItem> items = ScanConnectionString(text);
  size_t from = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const TScannedItem& it = items[i];
    if (!it.Item.HasEquals || !HoldsSecret(it.Item)) continue;
    const std::string_view raw = text.substr(it.ValueBegin, it.ValueEnd - it.ValueBegin);
    secrets += std::to_string(i) + ":" + std::to_string(raw.size()) + ":";
    secrets += raw;
    open += text.substr(from, it.ValueBegin - from);
    from = it.ValueEnd;
  }
  open += text.substr(from);
}

AnsiString JoinConnectionSecrets(std::string_view open, std::string_view secrets) {
  if (secrets.empty()) return AnsiString(open);
  const std::vector<TScannedItem> items = ScanConnectionString(open);
  // Each cut value, "<item>:<length>:<bytes>", in item order.
  std::vector<std::pair<size_t, std::string_view>> cuts;
  size_t p = 0;
  while (p < secrets.size()) {
    const size_t c1 = secrets.find(':', p);
    const size_t c2 = c1 == std::string_view::npos ? c1 : secrets.find(':', c1 + 1);
    if (c2 == std::string_view::npos) break;
    size_t index = 0, length = 0;
    try {
      index = std::stoul(std::string(secrets.substr(p, c1 - p)));
      length = std::stoul(std::string(secrets.substr(c1 + 1, c2 - c1 - 1)));
    } catch (const std::exception&) {
      break;
    }
    if (length > secrets.size() - c2 - 1) break;
    cuts.emplace_back(index, secrets.substr(c2 + 1, length));
    p = c2 + 1 + length;
  }
  AnsiString out;
  size_t from = 0, next = 0;
  for (const auto& [index, raw] : cuts) {
    // Only where the stored string still has that item, cut empty: a list
    // edited by hand loses a password rather than putting it elsewhere.
    if (index >= items.size() || index < next) continue;
    next = index + 1;
    const TScannedItem& it = items[index];
    if (!it.Item.HasEquals || it.ValueBegin != it.ValueEnd || it.ValueBegin < from) continue;
    out += open.substr(from, it.ValueBegin - from);
    out += raw;
    from = it.ValueBegin;
  }
  out += open.substr(from);
  return out;
}

AnsiString BuildConnectionString(const std::vector<TConnectionItem>& items) {
  AnsiString out;
  for (const auto& it : items) {
    if (!out.empty()) out += ';';
    out += it.Key;
    if (!it.HasEquals && it.Value.empty()) continue;
    out += '=';
    const AnsiString& v = it.Value;
    bool brace = v.find_first_of(";{}=") != AnsiString::npos || (!v.empty() && (v.front() == ' ' || v.back() == ' '));
    if (brace) {
      out += '{';
      out += StringReplaceAll(v, "}", "}}");
      out += '}';
    } else {
      out += v;
    }
  }
  return out;
}

AnsiString ConnectionValue(const std::vector<TConnectionItem>& items, std::string_view key) {
  for (const auto& it : items)
    if (SameText(it.Key, key)) return it.Value;
  return AnsiString();
}

AnsiString MaskConnectionString(std::string_view text) {
  std::vector<TConnectionItem> items = ParseConnectionString(text);
  for (auto& it : items) {
    if (SameText(it.Key, "Extended Properties")) {
      it.Value = MaskConnectionString(it.Value);
    } else if (IsSecretConnectionKey(it.Key)) {
      it.Value = kMaskedSecret;
    } else {
      it.Value = MaskCredentials(it.Value);  // "user:password@" in an address
    }
  }
  return BuildConnectionString(items);
}

AnsiString ReadUdlText(std::string_view bytes) {
  AnsiString text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string u;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      u.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                        (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    text = Utf16ToCp936Lossy(u);
  } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    text = Utf8ToCp936Lossy(bytes.substr(3));
  } else {
    text = AnsiString(bytes);
  }
  size_t p = 0;
  while (p < text.size()) {
    size_t end = text.find_first_of("\r\n", p);
    if (end == AnsiString::npos) end = text.size();
    AnsiString line = Trim(std::string_view(text).substr(p, end - p));
    p = end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '[') continue;
    return line;
  }
  throw EDatabaseError("The data link file holds no connection string");
}

std::string WriteUdlText(std::string_view connectionString) {
  const std::u16string text = u"[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" +
                              Cp936ToUtf16Lossy(connectionString) + u"\r\n";
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

namespace {

AnsiString Translate(std::string_view text, std::string_view baseFolder, int depth) {
  std::vector<TConnectionItem> items = ParseConnectionString(text);
  AnsiString fileName = ConnectionValue(items, "File Name");
  if (!fileName.empty()) {
    if (depth > 0) throw EDatabaseError("A data link file names another data link file: " + fileName);
    AnsiString path = NormalizeSlashes(fileName);
    if (!path.empty() && path[0] != '/' && !baseFolder.empty()) path = IncludeTrailingPathDelimiter(baseFolder) + path;
    std::string bytes;
    try {
      bytes = ReadFileBytes(path);
    } catch (const Exception& e) {
      // Missing, unreadable, or no plain file (a FIFO is refused, never
      // waited on): the reason is the file layer's.
      throw EDatabaseError("Cannot read the data link file " + fileName + ": " + e.Message());
    }
    return Translate(ReadUdlText(bytes), baseFolder, depth + 1);
  }

  AnsiString provider = ConnectionValue(items, "Provider");
  if (provider.empty()) {
    if (ConnectionValue(items, "Driver").empty() && ConnectionValue(items, "DSN").empty())
      throw EDatabaseError("The connection string names no driver, data source or provider: " +
                           MaskConnectionString(text));
    return AnsiString(text);
  }

  if (StartsWithText(provider, "MSDASQL")) {
    AnsiString extended = ConnectionValue(items, "Extended Properties");
    std::vector<TConnectionItem> out = extended.empty() ? std::vector<TConnectionItem>{} : ParseConnectionString(extended);
    for (const auto& it : items) {
      if (SameText(it.Key, "Provider") || SameText(it.Key, "Extended Properties") ||
          SameText(it.Key, "Persist Security Info"))
        continue;
      if (SameText(it.Key, "Data Source")) {
        if (ConnectionValue(out, "DSN").empty()) out.push_back({"DSN", it.Value});
        continue;
      }
      if (SameText(it.Key, "User ID")) {
        out.push_back({"UID", it.Value});
        continue;
      }
      if (SameText(it.Key, "Password")) {
        out.push_back({"PWD", it.Value});
        continue;
      }
      if (SameText(it.Key, "Initial Catalog")) {
        out.push_back({"Database", it.Value});
        continue;
      }
      out.push_back(it);
    }
    if (ConnectionValue(out, "Driver").empty() && ConnectionValue(out, "DSN").empty())
      throw EDatabaseError("The connection string names no ODBC driver or data source: " + MaskConnectionString(text));
    return BuildConnectionString(out);
  }

  if (StartsWithText(provider, "SQLOLEDB") || StartsWithText(provider, "SQLNCLI") ||
      StartsWithText(provider, "MSOLEDBSQL")) {
    std::vector<TConnectionItem> out{{"Driver", kFreeTdsDriver}};
    for (const auto& it : items) {
      if (SameText(it.Key, "Data Source") || SameText(it.Key, "Server") || SameText(it.Key, "Address")) {
        AnsiString server = it.Value;
        size_t comma = server.find(',');
        if (comma != AnsiString::npos) {
          out.push_back({"Server", Trim(server.substr(0, comma))});
          out.push_back({"Port", Trim(server.substr(comma + 1))});
        } else {
          out.push_back({"Server", server});
        }
      } else if (SameText(it.Key, "Initial Catalog") || SameText(it.Key, "Database")) {
        out.push_back({"Database", it.Value});
      } else if (SameText(it.Key, "User ID") || SameText(it.Key, "UID")) {
        out.push_back({"UID", it.Value});
      } else if (SameText(it.Key, "Password") || SameText(it.Key, "PWD")) {
        out.push_back({"PWD", it.Value});
      } else if (SameText(it.Key, "Integrated Security") || SameText(it.Key, "Trusted_Connection")) {
        out.push_back({"Trusted_Connection", "Yes"});
      }
      // Other OLE DB keys (Provider, Persist Security Info, Application Name, ...) have no ODBC meaning.
    }
    return BuildConnectionString(out);
  }

  throw EDatabaseError("The database provider " + provider + " is not supported: " + MaskConnectionString(text));
}

}  // namespace

AnsiString TranslateConnectionString(std::string_view text, std::string_view baseFolder) {
  return Translate(text, baseFolder, 0);
}

AnsiString SQLiteDatabaseProblem(std::string_view odbcString) {
  const std::vector<TConnectionItem> items = ParseConnectionString(odbcString);
  if (LowerCase(ConnectionValue(items, "Driver")).find("sqlite") == AnsiString::npos) return {};
  const AnsiString file = ConnectionValue(items, "Database");
  if (file.empty() || file == ":memory:" || StartsWithText(file, "file:")) return {};
  std::string disk;
  try {
    disk = DiskPath(file);
  } catch (const Exception&) {
    return {};  // the driver says what it makes of a name the file layer cannot convert
  }
  struct stat st {};
  if (::stat(disk.c_str(), &st) != 0) {
    if (errno == ENOENT)
      return "the SQLite database " + file + " does not exist (a database is never created by connecting to it)";
    return "the SQLite database " + file + " cannot be reached: " + std::strerror(errno);
  }
  if (S_ISDIR(st.st_mode)) return "the SQLite database " + file + " is a folder";
  if (!S_ISREG(st.st_mode)) return "the SQLite database " + file + " is no file: " + NotPlainFileReason(st.st_mode);
  return {};
}

namespace {

// The StepAPI item of a string of the SQLite 3 driver; null when it names
// none. `sqlite3` tells whether the string is that driver's.
const TConnectionItem* StepApiItem(const std::vector<TConnectionItem>& items, bool& sqlite3) {
  sqlite3 = LowerCase(ConnectionValue(items, "Driver")).find("sqlite3") != AnsiString::npos;
  if (sqlite3)
    for (const auto& it : items)
      if (SameText(it.Key, "StepAPI")) return &it;
  return nullptr;
}

}  // namespace

bool SQLiteStringSteps(std::string_view odbcString) {
  const std::vector<TConnectionItem> items = ParseConnectionString(odbcString);
  bool sqlite3 = false;
  const TConnectionItem* step = StepApiItem(items, sqlite3);
  if (!step) return false;
  // The driver takes a value that starts with a digit other than 0, a y or
  // a t as true.
  const AnsiString v = LowerCase(step->Value);
  return !v.empty() && ((v[0] >= '1' && v[0] <= '9') || v[0] == 'y' || v[0] == 't');
}

AnsiString SQLiteSteppingString(std::string_view odbcString) {
  bool sqlite3 = false;
  if (StepApiItem(ParseConnectionString(odbcString), sqlite3) || !sqlite3) return AnsiString(odbcString);
  // Appended, so the rest reaches the driver as it was written.
  AnsiString out(odbcString);
  if (!out.empty() && out.back() != ';') out += ';';
  return out + "StepAPI=1";
}

}  // namespace vr

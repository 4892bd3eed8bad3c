// The SQL parameter scanner.
#include "foundation/SqlParamNames.h"

#include "platform/rtl/TStringList.h"

namespace vr {

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// End of a quoted run opened at sql[start] by quote, a doubled quote standing
// for one inside: the index after the closing quote, sql.size() when the run
// is not closed.
size_t QuotedEnd(std::string_view sql, size_t start, char quote) {
  size_t i = start + 1;
  while (i < sql.size()) {
    if (sql[i] == quote) {
      if (i + 1 < sql.size() && sql[i + 1] == quote) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return sql.size();
}

// End of a comment starting at sql[start], or start when none starts there.
size_t CommentEnd(std::string_view sql, size_t start) {
  if (sql.compare(start, 2, "--") == 0) {
    size_t nl = sql.find('\n', start);
    return nl == std::string_view::npos ? sql.size() : nl;
  }
  if (sql.compare(start, 2, "/*") == 0) {
    size_t close = sql.find("*/", start + 2);
    return close == std::string_view::npos ? sql.size() : close + 2;
  }
  return start;
}

// Reads the name of a reference whose marker stands at sql[at]: letters,
// digits and "_", then optionally a double-quoted part that ends the name.
// Gives the index after the reference and the name, or at when no name
// follows (or its quoted part is not closed).
size_t ReadName(std::string_view sql, size_t at, AnsiString& name) {
  size_t i = at + 1;
  while (i < sql.size() && IsNameChar(sql[i])) ++i;
  name.assign(sql.substr(at + 1, i - at - 1));
  if (i < sql.size() && sql[i] == '"') {
    size_t close = sql.find('"', i + 1);
    if (close == std::string_view::npos) return at;
    name.append(sql.substr(i + 1, close - i - 1));
    i = close + 1;
  }
  return name.empty() ? at : i;
}

}  // namespace

void NextSqlParamName(AnsiString& sql, AnsiString& before, AnsiString& paramName) {
  before.clear();
  paramName.clear();
  std::string_view s(sql);
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    size_t next = i + 1;
    if (c == '\'' || c == '"') {
      next = QuotedEnd(s, i, c);
    } else if (size_t end = CommentEnd(s, i); end != i) {
      next = end;
    } else if (c == ':' || c == '@') {
      if (i + 1 < s.size() && s[i + 1] == c) {
        next = i + 2;  // a "::" cast or an "@@" name
      } else if (size_t end = ReadName(s, i, paramName); end != i) {
        sql = AnsiString(s.substr(end));
        return;
      }
      paramName.clear();
    } else if (IsLeadByte(c) && i + 1 < s.size()) {
      next = i + 2;  // a trail byte may look like "@"
    }
    before.append(s.substr(i, next - i));
    i = next;
  }
}

void GetSqlParamNames(const AnsiString& sql, TStringList* list) {
  if (!list) return;
  list->Clear();
  AnsiString rest = sql, before, name;
  for (;;) {
    NextSqlParamName(rest, before, name);
    if (name.empty()) break;
    list->Add(name);
  }
}

AnsiString BlankSqlLiterals(std::string_view sql, bool keepQuotedNames) {
  AnsiString r(sql);
  auto blank = [&](size_t from, size_t to) {
    for (size_t k = from; k < to; ++k)
      if (r[k] != '\r' && r[k] != '\n') r[k] = ' ';
  };
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    size_t next = i + CharLength(sql, i);
    if (c == '\'' || (c == '"' && !keepQuotedNames)) {
      next = QuotedEnd(sql, i, c);
      blank(i, next);
    } else if (c == '"') {
      next = QuotedEnd(sql, i, c);
    } else if (size_t end = CommentEnd(sql, i); end != i) {
      next = end;
      blank(i, next);
    }
    i = next;
  }
  return r;
}

}  // namespace vr

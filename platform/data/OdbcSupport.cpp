// ODBC environment, text conversion, diagnostics, parameter binding and
// result fetching.
#include "platform/data/OdbcSupport.h"

#include <dlfcn.h>
#include <link.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/data/OdbcTypeMap.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"

namespace vr::odbc {

namespace {

// Chunk sizes of SQLGetData for long texts and bytes.
constexpr size_t kTextChunkChars = 4096;
constexpr size_t kBytesChunk = 16384;
// Characters of an output text parameter that names no size.
constexpr int kDefaultOutputChars = 4000;
// Rows a block fetch asks for at once.
constexpr SQLULEN kRowBlock = 256;
// Characters a bound text value holds; a longer value is read whole with
// SQLGetData, so a result with texts is read in blocks only where the driver
// allows that inside a block.
constexpr SQLLEN kBoundTextChars = 255;
// Bytes a bound text value holds where the driver gives its own UTF-8 (see
// DriverGivesUtf8Text): room for kBoundTextChars characters of three bytes.
constexpr SQLLEN kBoundUtf8Bytes = kBoundTextChars * 3;
// Bytes a bound number read as its text holds: more than the longest text
// the SQLite driver writes for a 64-bit integer or a double.
constexpr SQLLEN kBoundNumberBytes = 40;


TDateTime FromTimestamp(const SQL_TIMESTAMP_STRUCT& ts) {
  TDateTime d = 0, t = 0;
  TryEncodeDate(ts.year, ts.month, ts.day, d);
  TryEncodeTime(ts.hour, ts.minute, ts.second, static_cast<int>(ts.fraction / 1000000), t);
  return d >= 0 ? d + t : d - t;
}

}  // namespace

TEnvironment::TEnvironment() {
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &Handle)))
    throw EDatabaseError("The ODBC driver manager cannot be initialised");
  SQLSetEnvAttr(Handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
}

TEnvironment::~TEnvironment() {
  if (Handle != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, Handle);
}

std::shared_ptr<TEnvironment> ThreadEnvironment() {
  thread_local std::shared_ptr<TEnvironment> env = std::make_shared<TEnvironment>();
  return env;
}

SQLHENV Environment() { return ThreadEnvironment()->Handle; }

std::u16string Wide(std::string_view cp936) {
  // Bytes that are no character (a lead byte cut off at the end, 0xFF)
  // become U+FFFD; every character around them is kept.
  return Cp936ToUtf16Lossy(cp936);
}

// Every character the database gives has a system form (a four-byte one
// where CP936 has none); only a surrogate without its partner becomes '?'.
AnsiString Narrow(const SQLWCHAR* text, size_t length) {
  return Utf16ToCp936Lossy(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

namespace {

// The path of the loaded library that a driver's own name stands for: the
// drivers report their file name with or without its "lib".
struct TLibrarySearch {
  std::string name, path;
};

int MatchLibrary(dl_phdr_info* info, size_t, void* data) {
  auto& search = *static_cast<TLibrarySearch*>(data);
  if (!info->dlpi_name || !*info->dlpi_name) return 0;
  std::string_view path(info->dlpi_name);
  const size_t slash = path.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (base == search.name || base == "lib" + search.name) {
    search.path = std::string(path);
    return 1;
  }
  return 0;
}

}  // namespace

bool DriverTakesWideText(SQLHDBC dbc) {
  SQLCHAR name[512] = {0};
  SQLSMALLINT length = 0;
  if (!Succeeded(SQLGetInfo(dbc, SQL_DRIVER_NAME, name, sizeof name, &length)) || !name[0]) return true;
  TLibrarySearch search{reinterpret_cast<const char*>(name), {}};
  if (search.name.find('/') != std::string::npos) search.path = search.name;
  else ::dl_iterate_phdr(MatchLibrary, &search);
  if (search.path.empty()) return true;
  // The driver manager has loaded the library already: look at it, load
  // nothing new.
  void* library = ::dlopen(search.path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return true;
  const bool wide = ::dlsym(library, "SQLExecDirectW") != nullptr;
  ::dlclose(library);
  return wide;
}

bool DriverGivesUtf8Text(SQLHDBC dbc) {
  SQLCHAR name[512] = {0};
  SQLSMALLINT length = 0;
  if (!Succeeded(SQLGetInfo(dbc, SQL_DRIVER_NAME, name, sizeof name, &length))) return false;
  const std::string_view driver(reinterpret_cast<const char*>(name));
  const size_t slash = driver.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? driver : driver.substr(slash + 1);
  return base.rfind("sqlite3odbc", 0) == 0 || base.rfind("libsqlite3odbc", 0) == 0;
}

namespace {

// Hands SQL text to the wide entry point as UTF-16, or to the narrow one as
// UTF-8 bytes.
SQLRETURN PassSqlText(SQLHSTMT statement, std::string_view cp936, bool wide,
                      SQLRETURN (*wideCall)(SQLHSTMT, SQLWCHAR*, SQLINTEGER),
                      SQLRETURN (*narrowCall)(SQLHSTMT, SQLCHAR*, SQLINTEGER)) {
  if (wide) {
    std::u16string w = Wide(cp936);
    return wideCall(statement, reinterpret_cast<SQLWCHAR*>(w.data()), static_cast<SQLINTEGER>(w.size()));
  }
  std::string u8 = Cp936ToUtf8Lossy(cp936);
  return narrowCall(statement, reinterpret_cast<SQLCHAR*>(u8.data()), static_cast<SQLINTEGER>(u8.size()));
}

}  // namespace

SQLRETURN ExecDirect(SQLHSTMT statement, std::string_view cp936, bool wide) {
  return PassSqlText(statement, cp936, wide, SQLExecDirectW, SQLExecDirect);
}

SQLRETURN Prepare(SQLHSTMT statement, std::string_view cp936, bool wide) {
  return PassSqlText(statement, cp936, wide, SQLPrepareW, SQLPrepare);
}

AnsiString Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
  AnsiString out;
  for (SQLSMALLINT i = 1; i <= 8; ++i) {
    SQLWCHAR state[6] = {0};
    SQLWCHAR msg[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLGetDiagRecW(handleType, handle, i, state, &native, msg, 1024, &len);
    if (!Succeeded(rc)) break;
    if (!out.empty()) out += "; ";
    size_t n = std::min<size_t>(static_cast<size_t>(len < 0 ? 0 : len), 1023);
    out += "[" + Narrow(state, 5) + "] " + Narrow(msg, n);
  }
  return out.empty() ? AnsiString("unknown ODBC error") : out;
}

// ---- statement --------------------------------------------------------------

struct Statement::ParamBuffer {
  TParameter* param = nullptr;
  SQLSMALLINT cType = SQL_C_WCHAR;
  std::u16string text;
  std::string bytes;
  long long i = 0;
  double d = 0;
  unsigned char bit = 0;
  SQL_TIMESTAMP_STRUCT ts{};
  SQL_DATE_STRUCT date{};
  SQL_TIME_STRUCT time{};
  SQLLEN ind = 0;
};

Statement::Statement(SQLHDBC dbc) : dbc_(dbc) {
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt_)))
    throw EDatabaseError("Cannot create a statement: " + Diagnostics(SQL_HANDLE_DBC, dbc));
}

Statement::~Statement() {
  if (stmt_ != SQL_NULL_HSTMT) {
    SQLFreeStmt(stmt_, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
  }
}

void Statement::Check(SQLRETURN rc, const AnsiString& what) {
  if (Succeeded(rc) || rc == SQL_NO_DATA) return;
  throw EDatabaseError(what + ": " + Diagnostics(SQL_HANDLE_STMT, stmt_));
}

void Statement::SetTimeout(int seconds) {
  if (seconds > 0)
    SQLSetStmtAttr(stmt_, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)), 0);
}

void Statement::SetMaxRows(int rows) {
  if (rows > 0) SQLSetStmtAttr(stmt_, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(rows)), 0);
}

void Statement::RunWhole() {
  SQLSetStmtAttr(stmt_, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0);
}

void Statement::BindParameters(const std::vector<TParameter*>& markers) {
  params_.clear();
  SQLUSMALLINT number = 0;
  for (TParameter* p : markers) {
    ++number;
    auto b = std::make_unique<ParamBuffer>();
    b->param = p;
    const Variant& v = p->Value;
    TFieldType type = p->DataType;
    if (type == ftUnknown) {
      switch (v.Type()) {
        case VarType::Integer: type = ftLargeint; break;
        case VarType::Float: type = ftFloat; break;
        case VarType::Boolean: type = ftBoolean; break;
        case VarType::DateTime: type = ftDateTime; break;
        default: type = ftWideString; break;
      }
    }
    SQLSMALLINT io = SQL_PARAM_INPUT;
    if (p->Direction == pdOutput || p->Direction == pdReturnValue) io = SQL_PARAM_OUTPUT;
    if (p->Direction == pdInputOutput) io = SQL_PARAM_INPUT_OUTPUT;
    bool in = io != SQL_PARAM_OUTPUT;
    bool isNull = !in || v.IsNullOrEmpty();
    b->ind = isNull && in ? SQL_NULL_DATA : 0;
    SQLSMALLINT sqlType = static_cast<SQLSMALLINT>(SqlTypeFromFieldType(type));
    SQLPOINTER ptr = nullptr;
    SQLLEN bufLen = 0;
    SQLULEN colSize = 0;
    SQLSMALLINT digits = 0;
    try {
      if (IsIntegerFieldType(type)) {
        b->cType = SQL_C_SBIGINT;
        if (!isNull) b->i = v.AsInt64();
        ptr = &b->i;
        colSize = 19;
      } else if (IsFloatFieldType(type)) {
        b->cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        if (!isNull) b->d = v.AsFloat();
        ptr = &b->d;
        colSize = 15;
      } else if (type == ftBoolean) {
        b->cType = SQL_C_BIT;
        if (!isNull) b->bit = v.AsBoolean() ? 1 : 0;
        ptr = &b->bit;
        colSize = 1;
      } else if (type == ftDate) {
        b->cType = SQL_C_TYPE_DATE;
        if (!isNull) {
          int y, m, d;
          DecodeDate(v.AsDateTime(), y, m, d);
          b->date = SQL_DATE_STRUCT{static_cast<SQLSMALLINT>(y), static_cast<SQLUSMALLINT>(m),
                                    static_cast<SQLUSMALLINT>(d)};
        }
        ptr = &b->date;
        colSize = 10;
      } else if (type == ftTime) {
        b->cType = SQL_C_TYPE_TIME;
        if (!isNull) {
          int h, mi, s, ms;
          DecodeTime(v.AsDateTime(), h, mi, s, ms);
          b->time = SQL_TIME_STRUCT{static_cast<SQLUSMALLINT>(h), static_cast<SQLUSMALLINT>(mi),
                                    static_cast<SQLUSMALLINT>(s)};
        }
        ptr = &b->time;
        colSize = 8;
      } else if (IsDateTimeFieldType(type)) {
        b->cType = SQL_C_TYPE_TIMESTAMP;
        if (!isNull) {
          int y, m, d, h, mi, s, ms;
          TDateTime dt = v.AsDateTime();
          DecodeDate(dt, y, m, d);
          DecodeTime(dt, h, mi, s, ms);
          b->ts = SQL_TIMESTAMP_STRUCT{static_cast<SQLSMALLINT>(y),  static_cast<SQLUSMALLINT>(m),
                                       static_cast<SQLUSMALLINT>(d),  static_cast<SQLUSMALLINT>(h),
                                       static_cast<SQLUSMALLINT>(mi), static_cast<SQLUSMALLINT>(s),
                                       static_cast<SQLUINTEGER>(ms) * 1000000u};
        }
        ptr = &b->ts;
        colSize = 23;
        digits = 3;
      } else if (IsBinaryFieldType(type)) {
        b->cType = SQL_C_BINARY;
        if (!isNull) b->bytes = v.AsString();
        if (!in) b->bytes.assign(static_cast<size_t>(p->Size > 0 ? p->Size : kDefaultOutputChars), '\0');
        if (b->bytes.empty()) b->bytes.push_back('\0');
        ptr = b->bytes.data();
        bufLen = static_cast<SQLLEN>(b->bytes.size());
        colSize = std::max<SQLULEN>(1, b->bytes.size());
        if (in && !isNull) b->ind = static_cast<SQLLEN>(v.AsString().size());
      } else {
        b->cType = SQL_C_WCHAR;
        if (sqlType != SQL_WLONGVARCHAR) sqlType = SQL_WVARCHAR;
        if (!isNull) b->text = Wide(v.AsString());
        size_t chars = b->text.size();
        if (io != SQL_PARAM_INPUT) b->text.resize(std::max<size_t>(chars, p->Size > 0 ? p->Size : kDefaultOutputChars));
        b->text.push_back(u'\0');
        ptr = b->text.data();
        bufLen = static_cast<SQLLEN>(b->text.size() * sizeof(char16_t));
        colSize = std::max<SQLULEN>(1, b->text.size() - 1);
        if (in && !isNull) b->ind = static_cast<SQLLEN>(chars * sizeof(char16_t));
      }
    } catch (const Exception& e) {
      throw EDatabaseError("Parameter '" + p->Name + "': " + e.Message());
    }
    if (!in) b->ind = 0;
    SQLRETURN rc = SQLBindParameter(stmt_, number, io, b->cType, sqlType, colSize, digits, ptr, bufLen, &b->ind);
    Check(rc, "Cannot bind parameter '" + p->Name + "'");
    params_.push_back(std::move(b));
  }
}

void Statement::CollectOutputs() {
  for (auto& b : params_) {
    TParameter* p = b->param;
    if (p->Direction == pdInput || p->Direction == pdUnknown) continue;
    if (b->ind == SQL_NULL_DATA) {
      p->Value = Variant::Null();
      continue;
    }
    switch (b->cType) {
      case SQL_C_SBIGINT: p->Value = Variant(b->i); break;
      case SQL_C_DOUBLE: p->Value = Variant(b->d); break;
      case SQL_C_BIT: p->Value = Variant(b->bit != 0); break;
      case SQL_C_TYPE_DATE: {
        TDateTime d = 0;
        TryEncodeDate(b->date.year, b->date.month, b->date.day, d);
        p->Value = Variant::FromDateTime(d);
        break;
      }
      case SQL_C_TYPE_TIME: {
        TDateTime t = 0;
        TryEncodeTime(b->time.hour, b->time.minute, b->time.second, 0, t);
        p->Value = Variant::FromDateTime(t);
        break;
      }
      case SQL_C_TYPE_TIMESTAMP: p->Value = Variant::FromDateTime(FromTimestamp(b->ts)); break;
      case SQL_C_BINARY: {
        size_t n = b->ind < 0 ? 0 : std::min<size_t>(static_cast<size_t>(b->ind), b->bytes.size());
        p->Value = Variant(AnsiString(b->bytes.data(), n));
        break;
      }
      default: {
        size_t max = b->text.size() - 1;
        size_t n = b->ind < 0 ? std::char_traits<char16_t>::length(b->text.c_str())
                              : std::min<size_t>(static_cast<size_t>(b->ind) / sizeof(char16_t), max);
        p->Value = Variant(Narrow(reinterpret_cast<const SQLWCHAR*>(b->text.data()), n));
        break;
      }
    }
  }
}

int Statement::ResultColumns() {
  SQLSMALLINT cols = 0;
  if (!Succeeded(SQLNumResultCols(stmt_, &cols))) return 0;
  return cols;
}

namespace {

// The name the driver gives a result column's type, as it writes it; empty
// when it gives none.
AnsiString ColumnTypeName(SQLHSTMT stmt, SQLUSMALLINT column) {
  SQLWCHAR typeName[128] = {0};
  SQLSMALLINT typeNameLen = 0;
  if (!Succeeded(SQLColAttributeW(stmt, column, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &typeNameLen, nullptr)))
    return {};
  return Narrow(typeName, std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(typeNameLen, 0)) / sizeof(SQLWCHAR), 127));
}

}  // namespace

bool Statement::HasColumnOfNoDeclaredType() {
  const int cols = ResultColumns();
  for (SQLUSMALLINT c = 1; c <= cols; ++c) {
    SQLSMALLINT type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (!Succeeded(SQLDescribeColW(stmt_, c, nullptr, 0, nullptr, &type, &size, &digits, &nullable))) continue;
    // The driver's own lower-case name: a declared type keeps the case it
    // was written in (a column declared "varchar" is taken for one of no
    // type, which costs only the stepping).
    if (type == SQL_VARCHAR && size == 255 && ColumnTypeName(stmt_, c) == "varchar") return true;
  }
  return false;
}

void Statement::SkipResults() {
  for (int guard = 0; guard < 1000; ++guard) {
    SQLRETURN rc = SQLMoreResults(stmt_);
    if (!Succeeded(rc)) break;
  }
}

void Statement::FetchAll(std::vector<TFieldDef>& defs, std::vector<std::vector<Variant>>& rows, int maxRows,
                         bool enableBCD) {
  FetchRows(defs, maxRows, enableBCD, [&rows](std::vector<Variant>& row) { rows.push_back(std::move(row)); });
}

void Statement::FetchRows(std::vector<TFieldDef>& defs, int maxRows, bool enableBCD,
                          const std::function<void(std::vector<Variant>& row)>& add) {
  int cols = ResultColumns();
  defs.clear();
  std::vector<SQLSMALLINT> sqlTypes;
  for (SQLUSMALLINT c = 1; c <= cols; ++c) {
    SQLWCHAR name[512];
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    Check(SQLDescribeColW(stmt_, c, name, 512, &nameLen, &type, &size, &digits, &nullable), "Cannot describe the result");
    TFieldDef d;
    // The name ends at its terminator too: for drivers without wide entry
    // points the driver manager reports the length in bytes of the narrow
    // name, which is more than its characters.
    size_t nameChars = std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(nameLen, 0)), 511);
    name[nameChars] = 0;
    d.Name = Narrow(name, std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(name)));
    d.DataType = FieldTypeFromSqlType(type, size > 0x7fffffffffffLL ? -1 : static_cast<long long>(size), digits, enableBCD);
    if (d.DataType == ftUnknown) d.DataType = ftWideString;
    // Drivers that size large objects small (SQLite's BLOB is 255 bytes)
    // still give the declared type's name.
    {
      const AnsiString tn = UpperCase(ColumnTypeName(stmt_, c));
      if ((d.DataType == ftBytes || d.DataType == ftVarBytes) && tn.find("BLOB") != AnsiString::npos) d.DataType = ftBlob;
      if ((d.DataType == ftString || d.DataType == ftWideString) && (tn == "TEXT" || tn.find("CLOB") != AnsiString::npos))
        d.DataType = ftMemo;
    }
    if (IsTextFieldType(d.DataType) || d.DataType == ftBytes || d.DataType == ftVarBytes)
      d.Size = size > 0x7fffffff ? 0 : static_cast<int>(size);
    if (d.DataType == ftBCD) {
      d.Size = digits;
      d.Precision = static_cast<int>(size);
    }
    d.Required = nullable == SQL_NO_NULLS;
    if (d.Name.empty()) d.Name = "COLUMN" + IntToStr(c);
    // Two result columns of one name: the later ones get a number, as field
    // names must be unique.
    AnsiString base = d.Name;
    for (int n = 1;; ++n) {
      bool clash = false;
      for (const auto& o : defs) clash = clash || SameText(o.Name, d.Name);
      if (!clash) break;
      d.Name = base + "_" + IntToStr(n);
    }
    defs.push_back(d);
    sqlTypes.push_back(type);
  }

  if (!FetchInBlocks(defs, maxRows, add)) FetchOneByOne(defs, maxRows, add);
}

namespace {

// The Variant of a fixed-size value as the driver wrote it in its C type
// (the one BoundType gives); a date that is no date reads as 0.
Variant FixedValue(TFieldType t, const void* p) {
  if (IsIntegerFieldType(t)) return Variant(*static_cast<const long long*>(p));
  if (IsFloatFieldType(t)) return Variant(*static_cast<const double*>(p));
  if (t == ftBoolean) return Variant(*static_cast<const unsigned char*>(p) != 0);
  TDateTime dt = 0;
  if (t == ftDate) {
    const auto& v = *static_cast<const SQL_DATE_STRUCT*>(p);
    TryEncodeDate(v.year, v.month, v.day, dt);
    return Variant::FromDateTime(dt);
  }
  if (t == ftTime) {
    const auto& v = *static_cast<const SQL_TIME_STRUCT*>(p);
    TryEncodeTime(v.hour, v.minute, v.second, 0, dt);
    return Variant::FromDateTime(dt);
  }
  return Variant::FromDateTime(FromTimestamp(*static_cast<const SQL_TIMESTAMP_STRUCT*>(p)));
}

// The C type and the size of a fixed-size field's value; false for texts and
// bytes.
bool BoundType(TFieldType t, SQLSMALLINT& cType, SQLLEN& width) {
  if (IsIntegerFieldType(t)) {
    cType = SQL_C_SBIGINT;
    width = sizeof(long long);
  } else if (IsFloatFieldType(t)) {
    cType = SQL_C_DOUBLE;
    width = sizeof(double);
  } else if (t == ftBoolean) {
    cType = SQL_C_BIT;
    width = 1;
  } else if (t == ftDate) {
    cType = SQL_C_TYPE_DATE;
    width = sizeof(SQL_DATE_STRUCT);
  } else if (t == ftTime) {
    cType = SQL_C_TYPE_TIME;
    width = sizeof(SQL_TIME_STRUCT);
  } else if (IsDateTimeFieldType(t)) {
    cType = SQL_C_TYPE_TIMESTAMP;
    width = sizeof(SQL_TIMESTAMP_STRUCT);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool DriverUtf8TextValue(std::string_view text, Variant& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n && p[i] < 0x80) ++i;
  if (i == n) {
    out = Variant(text);
    return true;
  }
  while (i < n) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const size_t length = p[i] == 0xF4 ? 0 : Utf8CharLength(p + i, n - i);
    if (length == 0) return false;
    i += length;
  }
  try {
    out = Variant(Utf8ToCp936(text));
  } catch (const EEncodingError&) {
    return false;
  }
  return true;
}

bool DriverNumberTextValue(std::string_view text, bool integer, Variant& out) {
  const char* s = text.data();
  const size_t n = text.size();
  auto digits = [&](size_t& i) {
    const size_t from = i;
    while (i < n && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
  };
  size_t i = n > 0 && s[0] == '-' ? 1 : 0;
  const size_t whole = digits(i);
  if (whole == 0) return false;
  if (integer) {
    long long v = 0;
    // 18 digits never overflow.
    if (i != n || whole > 18) return false;
    const auto parsed = std::from_chars(s, s + n, v);
    if (parsed.ec != std::errc() || parsed.ptr != s + n) return false;
    out = Variant(v);
    return true;
  }
  if (i < n && s[i] == '.' && (++i, digits(i) == 0)) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits(i) == 0) return false;
  }
  double v = 0;
  if (i != n) return false;
  const auto parsed = std::from_chars(s, s + n, v);
  if (parsed.ec != std::errc() || parsed.ptr != s + n) return false;  // beyond a double's range
  out = Variant(v);
  return true;
}

void Statement::ReadColumn(SQLUSMALLINT c, const TFieldDef& d, Variant& out, std::vector<char16_t>& wbuf,
                           std::string& bbuf) {
  SQLLEN ind = 0;
  const TFieldType t = d.DataType;
  // The message is made only when a read fails.
  auto check = [&](SQLRETURN rc) {
    if (!Succeeded(rc) && rc != SQL_NO_DATA) Check(rc, "Cannot read column " + d.Name);
  };
  SQLSMALLINT cType = 0;
  SQLLEN width = 0;
  if (BoundType(t, cType, width)) {
    alignas(8) unsigned char v[sizeof(SQL_TIMESTAMP_STRUCT) + 8] = {};
    check(SQLGetData(stmt_, c, cType, v, width, &ind));
    out = ind == SQL_NULL_DATA ? Variant::Null() : FixedValue(t, v);
  } else if (IsBinaryFieldType(t)) {
    std::string value;
    bool isNull = false;
    for (;;) {
      SQLRETURN rc = SQLGetData(stmt_, c, SQL_C_BINARY, bbuf.data(), static_cast<SQLLEN>(bbuf.size()), &ind);
      if (rc == SQL_NO_DATA) break;
      check(rc);
      if (ind == SQL_NULL_DATA) {
        isNull = true;
        break;
      }
      size_t got = (ind == SQL_NO_TOTAL || static_cast<size_t>(ind) > bbuf.size()) ? bbuf.size()
                                                                                   : static_cast<size_t>(ind);
      value.append(bbuf.data(), got);
      if (rc == SQL_SUCCESS) break;
    }
    out = isNull ? Variant::Null() : Variant(AnsiString(value));
  } else {
    std::u16string value;
    bool isNull = false;
    for (;;) {
      SQLRETURN rc =
          SQLGetData(stmt_, c, SQL_C_WCHAR, wbuf.data(), static_cast<SQLLEN>(wbuf.size() * sizeof(char16_t)), &ind);
      if (rc == SQL_NO_DATA) break;
      check(rc);
      if (ind == SQL_NULL_DATA) {
        isNull = true;
        break;
      }
      size_t room = wbuf.size() - 1;
      size_t got = (ind == SQL_NO_TOTAL || static_cast<size_t>(ind) / sizeof(char16_t) > room)
                       ? room
                       : static_cast<size_t>(ind) / sizeof(char16_t);
      value.append(wbuf.data(), got);
      if (rc == SQL_SUCCESS) break;
    }
    out = isNull ? Variant::Null() : Variant(Utf16ToCp936Lossy(value));
  }
}

void Statement::FetchOneByOne(const std::vector<TFieldDef>& defs, int maxRows,
                              const std::function<void(std::vector<Variant>& row)>& add) {
  std::vector<char16_t> wbuf(kTextChunkChars + 1);
  std::string bbuf(kBytesChunk, '\0');
  std::vector<Variant> row(defs.size());
  const auto cols = static_cast<SQLUSMALLINT>(defs.size());
  for (int fetched = 0;; ++fetched) {
    if (maxRows > 0 && fetched >= maxRows) break;
    SQLRETURN rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA) break;
    Check(rc, "Cannot fetch a row");
    row.resize(defs.size());
    for (SQLUSMALLINT c = 1; c <= cols; ++c) ReadColumn(c, defs[c - 1], row[c - 1], wbuf, bbuf);
    add(row);
  }
}

bool Statement::FetchInBlocks(const std::vector<TFieldDef>& defs, int maxRows,
                              const std::function<void(std::vector<Variant>& row)>& add) {
  if (defs.empty()) return false;
  // A text longer than its buffer is read whole from its row, which needs
  // SQLGetData on a bound column: inside a block of rows, or (a driver that
  // reads them only from its current row) with blocks of one row.
  SQLUINTEGER getData = 0;
  const bool gotInfo =
      dbc_ != SQL_NULL_HDBC && Succeeded(SQLGetInfo(dbc_, SQL_GETDATA_EXTENSIONS, &getData, sizeof getData, nullptr));
  const bool readLongTexts = gotInfo && (getData & SQL_GD_BOUND);
  const bool oneRowBlocks = !(getData & SQL_GD_BLOCK);
  const bool utf8Texts = dbc_ != SQL_NULL_HDBC && DriverGivesUtf8Text(dbc_);
  struct TBound {
    SQLSMALLINT CType = SQL_C_WCHAR;
    SQLSMALLINT Number = 0;  // a number bound as its text: its own C type
    SQLLEN Width = 0;  // bytes of one row's value
    std::vector<unsigned char> Data;
    std::vector<SQLLEN> Ind;
  };
  std::vector<TBound> bound(defs.size());
  bool anyText = false;
  for (size_t k = 0; k < defs.size(); ++k) {
    const TFieldDef& d = defs[k];
    TBound& b = bound[k];
    if (!BoundType(d.DataType, b.CType, b.Width)) {
      if (IsBinaryFieldType(d.DataType)) return false;
      // A declared size is no promise (SQLite keeps texts of any length in
      // any column): a text column needs the reading of long values.
      if (!readLongTexts) return false;
      if (utf8Texts) {
        b.CType = SQL_C_CHAR;
        b.Width = kBoundUtf8Bytes + 1;
      } else {
        b.CType = SQL_C_WCHAR;
        b.Width = (kBoundTextChars + 1) * static_cast<SQLLEN>(sizeof(char16_t));
      }
      anyText = true;
    }
  }
  SQLULEN block = anyText && oneRowBlocks ? 1 : kRowBlock;
  // Rows one at a time, each value there to be read again: the SQLite
  // driver's numbers are read as the text it holds them in.
  if (block == 1 && utf8Texts)
    for (TBound& b : bound)
      if (b.CType == SQL_C_SBIGINT || b.CType == SQL_C_DOUBLE) {
        b.Number = b.CType;
        b.CType = SQL_C_CHAR;
        b.Width = kBoundNumberBytes;
      }
  if (!Succeeded(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0)) ||
      !Succeeded(SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(block), 0)) ||
      !Succeeded(SQLGetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, &block, 0, nullptr)) || (block <= 1 && !oneRowBlocks)) {
    SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0);
    return false;
  }
  std::vector<SQLUSMALLINT> status(block, SQL_ROW_NOROW);
  SQLULEN got = 0;
  // The buffers are this function's: whatever way it ends, the statement
  // lets go of them and fetches single rows again.
  struct TUnbind {
    SQLHSTMT s;
    ~TUnbind() {
      SQLFreeStmt(s, SQL_UNBIND);
      SQLSetStmtAttr(s, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
      SQLSetStmtAttr(s, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
      SQLSetStmtAttr(s, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0);
    }
  } unbind{stmt_};
  SQLSetStmtAttr(stmt_, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0);
  SQLSetStmtAttr(stmt_, SQL_ATTR_ROWS_FETCHED_PTR, &got, 0);
  for (size_t k = 0; k < defs.size(); ++k) {
    TBound& b = bound[k];
    b.Data.assign(static_cast<size_t>(b.Width) * block, 0);
    b.Ind.assign(block, 0);
    if (!Succeeded(SQLBindCol(stmt_, static_cast<SQLUSMALLINT>(k + 1), b.CType, b.Data.data(), b.Width, b.Ind.data())))
      return false;  // nothing fetched yet: the caller reads row by row
  }
  std::vector<char16_t> wbuf(kTextChunkChars + 1);
  std::string bbuf(kBytesChunk, '\0');
  std::vector<Variant> row(defs.size());
  long long handed = 0;
  for (;;) {
    got = 0;
    SQLRETURN rc = SQLFetch(stmt_);
    if (rc == SQL_NO_DATA) break;
    Check(rc, "Cannot fetch a row");
    for (SQLULEN r = 0; r < got && r < block; ++r) {
      if (status[r] == SQL_ROW_NOROW) continue;
      if (status[r] == SQL_ROW_ERROR) throw EDatabaseError("Cannot fetch a row: " + Diagnostics(SQL_HANDLE_STMT, stmt_));
      if (maxRows > 0 && handed >= maxRows) return true;
      row.resize(defs.size());
      bool positioned = false;
      // A value read again from its row: a text longer than its buffer, or
      // UTF-8 or a number's text that is read again in its own C type.
      auto readWhole = [&](size_t k, Variant& out) {
        if (!positioned && block > 1) {
          Check(SQLSetPos(stmt_, static_cast<SQLSETPOSIROW>(r + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE),
                "Cannot read a long value of column " + defs[k].Name);
          positioned = true;
        }
        ReadColumn(static_cast<SQLUSMALLINT>(k + 1), defs[k], out, wbuf, bbuf);
      };
      for (size_t k = 0; k < defs.size(); ++k) {
        const TBound& b = bound[k];
        const SQLLEN ind = b.Ind[r];
        Variant& out = row[k];
        const unsigned char* p = b.Data.data() + static_cast<size_t>(b.Width) * r;
        if (ind == SQL_NULL_DATA) {
          out = Variant::Null();
        } else if (b.CType == SQL_C_CHAR) {
          const bool whole = ind != SQL_NO_TOTAL && ind < b.Width;
          const std::string_view text(reinterpret_cast<const char*>(p), whole ? static_cast<size_t>(ind) : 0);
          const bool read = whole && (b.Number ? DriverNumberTextValue(text, b.Number == SQL_C_SBIGINT, out)
                                               : DriverUtf8TextValue(text, out));
          if (!read) readWhole(k, out);
        } else if (b.CType != SQL_C_WCHAR) {
          out = FixedValue(defs[k].DataType, p);
        } else if (ind == SQL_NO_TOTAL || ind > b.Width - static_cast<SQLLEN>(sizeof(char16_t))) {
          readWhole(k, out);  // longer than its buffer
        } else {
          out = Variant(Utf16ToCp936Lossy(
              std::u16string_view(reinterpret_cast<const char16_t*>(p), static_cast<size_t>(ind) / sizeof(char16_t))));
        }
      }
      add(row);
      ++handed;
    }
  }
  return true;
}

}  // namespace vr::odbc

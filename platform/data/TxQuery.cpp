// SQL over in-memory data sets through SQLite in memory.
#include "platform/data/TxQuery.h"

#include <sqlite3.h>

#include <set>

#include "platform/rtl/DateTime.h"

namespace vr {

namespace {

// Runs SQL over in-memory data sets by copying them into a throwaway SQLite database and reading
// the answer back as records. InternalOpen makes and fills a table per added source, registers
// caller-provided functions, prepares and binds the text, then fetches and types the rows.
// Functions must be registered before the text is prepared, because SQLite resolves their names at
// that point. Handles sit in small owner structs, so an exception still releases them, in reverse
// order of declaration.
struct Db {
  sqlite3* h = nullptr;
  ~Db() { sqlite3_close(h); }
};
struct Stmt {
  sqlite3_stmt* h = nullptr;
  ~Stmt() { sqlite3_finalize(h); }
};

AnsiString Quoted(const AnsiString& name) {
  AnsiString out = "\"";
  for (char c : name) out += (c == '"') ? AnsiString("\"\"") : AnsiString(1, c);
  return out + "\"";
}

// The declared type is also the way back: InternalOpen reads it from the result column and turns
// it into a field type. Integer and Boolean fields share INTEGER, so both return as ftLargeint.
const char* ColumnType(TFieldType t) {
  if (IsIntegerFieldType(t) || t == ftBoolean) return "INTEGER";
  if (IsFloatFieldType(t)) return "REAL";
  if (t == ftDate) return "DATE";
  if (t == ftTime) return "TIME";
  if (IsDateTimeFieldType(t)) return "DATETIME";
  if (IsBinaryFieldType(t)) return "BLOB";
  return "TEXT";
}

// Serves the table inserts and the query parameters alike; slots count from 1. SQLITE_TRANSIENT
// makes SQLite copy the bytes during the call, which the local strings need because they die
// before the statement is stepped.
void Bind(sqlite3_stmt* st, int i, const Variant& v, TFieldType type) {
  if (v.IsNullOrEmpty()) {
    sqlite3_bind_null(st, i);
  } else if (IsDateTimeFieldType(type) || v.Type() == VarType::DateTime) {
    // Dates are stored as text in one format, so the SQL compares and sorts them as strings.
    AnsiString t = DateTimeToFullStr(v.AsDateTime());
    sqlite3_bind_text(st, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  } else if (v.Type() == VarType::Boolean) {
    sqlite3_bind_int(st, i, v.RawBool() ? 1 : 0);
  } else if (v.Type() == VarType::Integer) {
    sqlite3_bind_int64(st, i, v.RawInt());
  } else if (v.Type() == VarType::Float) {
    sqlite3_bind_double(st, i, v.RawFloat());
  } else {
    AnsiString t = v.AsString();
    if (IsBinaryFieldType(type)) sqlite3_bind_blob(st, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    else sqlite3_bind_text(st, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  }
}

// The identifiers of the text that stand before "(" outside quotes.
std::set<std::string> CalledNames(std::string_view sql) {
  std::set<std::string> out;
  for (size_t i = 0; i < sql.size();) {
    char c = sql[i];
    // A doubled quote needs no special case: 'it''s' is passed as two adjacent strings, 'it' and
    // 's'. An unclosed quote moves i to the end and stops the scan.
    if (c == '\'' || c == '"' || c == '[' || c == '`') {
      char end = c == '[' ? ']' : c;
      size_t j = sql.find(end, i + 1);
      i = j == std::string_view::npos ? sql.size() : j + 1;
      continue;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t j = i;
      while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
      size_t k = j;
      while (k < sql.size() && std::isspace(static_cast<unsigned char>(sql[k]))) ++k;
      // For "len (x)" the name spans i to j and k lands on the parenthesis, giving LEN. Keywords
      // are not told apart, so IN from "IN (1, 2)" is collected too.
      if (k < sql.size() && sql[k] == '(') out.insert(UpperCase(sql.substr(i, j - i)));
      i = j;
      continue;
    }
    ++i;
  }
  return out;
}

struct UdfContext {
  TxQuery* Query;
  AnsiString Name;
  std::string Error;
};

// Runs inside sqlite3_step as a C callback, so a std::exception from the handler is turned into an
// SQL error here; the step then fails and InternalOpen raises it.
void CallUdf(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* u = static_cast<UdfContext*>(sqlite3_user_data(ctx));
  std::vector<AnsiString> params;
  for (int i = 0; i < argc; ++i) {
    // Fetch the text before its byte count, as this call may convert the value. An SQL NULL
    // reaches the handler as an empty text.
    const unsigned char* t = sqlite3_value_text(argv[i]);
    params.emplace_back(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(sqlite3_value_bytes(argv[i])));
  }
  Variant value;
  try {
    u->Query->OnUDFSolve(u->Name, params, value);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
    return;
  }
  if (value.IsNullOrEmpty()) sqlite3_result_null(ctx);
  else if (value.Type() == VarType::Integer) sqlite3_result_int64(ctx, value.RawInt());
  else if (value.Type() == VarType::Float) sqlite3_result_double(ctx, value.RawFloat());
  else if (value.Type() == VarType::Boolean) sqlite3_result_int(ctx, value.RawBool() ? 1 : 0);
  else {
    AnsiString t = value.Type() == VarType::DateTime ? DateTimeToFullStr(value.AsDateTime()) : value.AsString();
    sqlite3_result_text(ctx, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  }
}

// The name must be upper case, as CalledNames delivers it. A failed lookup counts as not found.
bool IsSqliteFunction(sqlite3* db, const std::string& name) {
  Stmt st;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM pragma_function_list WHERE upper(name) = ?", -1, &st.h, nullptr) !=
      SQLITE_OK)
    return false;
  sqlite3_bind_text(st.h, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  return sqlite3_step(st.h) == SQLITE_ROW;
}

}  // namespace

TxQuery::~TxQuery() { ClearDataSets(); }

void TxQuery::AddDataSet(TDataSet* dataSet, const AnsiString& tableName) {
  if (!dataSet) return;
  sources_.push_back({dataSet, tableName});
}

void TxQuery::InternalOpen() {
  // Declared before the statements so that it is destroyed after them; sqlite3_close refuses a
  // connection that still has unfinalized statements.
  Db db;
  if (sqlite3_open_v2(":memory:", &db.h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    DatabaseError("Cannot start the in-memory SQL engine");
  auto fail = [&](const AnsiString& what) { DatabaseError(what + ": " + sqlite3_errmsg(db.h)); };
  sqlite3_exec(db.h, "BEGIN", nullptr, nullptr, nullptr);

  std::vector<std::vector<TFieldType>> sourceTypes;
  for (const Source& src : sources_) {
    TDataSet& ds = *src.DataSet;
    if (!ds.Active()) ds.Open();
    AnsiString create = "CREATE TABLE " + Quoted(src.Name) + " (";
    AnsiString insert = "INSERT INTO " + Quoted(src.Name) + " VALUES (";
    for (int i = 0; i < ds.FieldCount(); ++i) {
      if (i) {
        create += ", ";
        insert += ", ";
      }
      create += Quoted(ds.Fields(i)->FieldName()) + " " + ColumnType(ds.FieldDefs()[static_cast<size_t>(i)].DataType);
      insert += "?";
    }
    if (ds.FieldCount() == 0) DatabaseError("Data set '" + src.Name + "' has no fields");
    if (sqlite3_exec(db.h, (create + ")").c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      fail("Cannot make table " + src.Name);
    Stmt ins;
    if (sqlite3_prepare_v2(db.h, (insert + ")").c_str(), -1, &ins.h, nullptr) != SQLITE_OK)
      fail("Cannot fill table " + src.Name);
    TBookmark keep = ds.GetBookmark();
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next()) {
      // A stepped statement must be reset before it takes new values; each slot is bound again
      // below, so nothing carries over from the previous row.
      sqlite3_reset(ins.h);
      for (int i = 0; i < ds.FieldCount(); ++i)
        Bind(ins.h, i + 1, ds.FieldValue(i), ds.FieldDefs()[static_cast<size_t>(i)].DataType);
      if (sqlite3_step(ins.h) != SQLITE_DONE) {
        ds.EnableControls();
        fail("Cannot fill table " + src.Name);
      }
    }
    if (keep.Valid() && ds.BookmarkValid(keep)) ds.GotoBookmark(keep);
    ds.EnableControls();
  }
  sqlite3_exec(db.h, "COMMIT", nullptr, nullptr, nullptr);

  // Functions SQLite lacks, offered to the caller.
  std::vector<std::unique_ptr<UdfContext>> udfs;
  if (OnUDFCheck && OnUDFSolve) {
    for (const std::string& name : CalledNames(SQL)) {
      if (IsSqliteFunction(db.h, name)) continue;
      // A handler that leaves accept alone declines the name. An unknown function then shows up as
      // an error when the text is prepared.
      bool accept = false;
      OnUDFCheck(name, accept);
      if (!accept) continue;
      // Each context has its own allocation because SQLite keeps the pointer; growing the vector
      // must not move it.
      udfs.push_back(std::make_unique<UdfContext>(UdfContext{this, name, {}}));
      sqlite3_create_function(db.h, name.c_str(), -1, SQLITE_UTF8, udfs.back().get(), CallUdf, nullptr, nullptr);
    }
  }

  std::vector<AnsiString> names;
  AnsiString text = ParseSqlParameters(SQL, names);
  Stmt st;
  if (sqlite3_prepare_v2(db.h, text.c_str(), static_cast<int>(text.size()), &st.h, nullptr) != SQLITE_OK || !st.h)
    fail("SQL error in \"" + SQL + "\"");
  for (size_t i = 0; i < names.size(); ++i) {
    TParameter* p = Params.FindParam(names[i]);
    if (!p) DatabaseError("Parameter '" + names[i] + "' not found");
    Bind(st.h, static_cast<int>(i + 1), p->Value, p->DataType);
  }

  int cols = sqlite3_column_count(st.h);
  // A statement without result columns, such as UPDATE, is refused before it is stepped, so it
  // never runs.
  if (cols == 0) DatabaseError("The SQL text returns no rows: \"" + SQL + "\"");
  std::vector<TFieldDef> defs(static_cast<size_t>(cols));
  for (int c = 0; c < cols; ++c) {
    defs[static_cast<size_t>(c)].Name = sqlite3_column_name(st.h, c);
    // Null for an expression: age + 1 has no declared type and stays ftUnknown until its values
    // decide, while a bare age column brings INTEGER.
    const char* decl = sqlite3_column_decltype(st.h, c);
    TFieldType t = ftUnknown;
    if (decl) {
      std::string d = UpperCase(decl);
      t = d == "INTEGER" ? ftLargeint : d == "REAL" ? ftFloat : d == "DATE" ? ftDate : d == "TIME" ? ftTime
          : d == "DATETIME" ? ftDateTime : d == "BLOB" ? ftBlob : ftString;
    }
    defs[static_cast<size_t>(c)].DataType = t;
  }
  // Rows as SQLite gives them; a computed column takes the kind of its values.
  std::vector<std::vector<Variant>> rows;
  int rc;
  while ((rc = sqlite3_step(st.h)) == SQLITE_ROW) {
    std::vector<Variant> row(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c) {
      TFieldDef& def = defs[static_cast<size_t>(c)];
      switch (sqlite3_column_type(st.h, c)) {
        case SQLITE_NULL: row[static_cast<size_t>(c)] = Variant::Null(); break;
        case SQLITE_INTEGER:
          row[static_cast<size_t>(c)] = Variant(static_cast<long long>(sqlite3_column_int64(st.h, c)));
          if (def.DataType == ftUnknown) def.DataType = ftLargeint;
          break;
        case SQLITE_FLOAT:
          row[static_cast<size_t>(c)] = Variant(sqlite3_column_double(st.h, c));
          // Kinds widen as rows come: an undeclared column holding 1, 2.5 and 'x' goes from
          // ftLargeint to ftFloat to ftString. Earlier rows keep the kind they were read with
          // until the coercion at the end.
          if (def.DataType == ftUnknown || def.DataType == ftLargeint) def.DataType = ftFloat;
          break;
        default: {
          const char* t = reinterpret_cast<const char*>(sqlite3_column_blob(st.h, c));
          AnsiString s(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st.h, c)));
          if (IsDateTimeFieldType(def.DataType)) {
            TDateTime dt;
            row[static_cast<size_t>(c)] = TryStrToDateTime(s, dt) ? Variant::FromDateTime(dt) : Variant(s);
          } else {
            row[static_cast<size_t>(c)] = Variant(std::move(s));
            if (def.DataType != ftBlob) def.DataType = ftString;
          }
        }
      }
    }
    rows.push_back(std::move(row));
  }
  // The loop ends on errors too, for instance one from CallUdf; without this check a partial
  // result would pass as complete.
  if (rc != SQLITE_DONE) fail("SQL error in \"" + SQL + "\"");
  for (auto& def : defs) {
    if (def.DataType == ftUnknown) def.DataType = ftString;
    if (def.DataType == ftString) {
      // Width is in bytes, from the longest text read: "ab" and "abcd" give 4, and no text at all
      // gives 1.
      int width = 1;
      for (const auto& r : rows) {
        const Variant& v = r[static_cast<size_t>(&def - defs.data())];
        if (v.IsString()) width = std::max(width, static_cast<int>(v.RawString().size()));
      }
      def.Size = width;
    }
  }
  FieldDefs() = std::move(defs);
  for (auto& r : rows) {
    for (size_t c = 0; c < r.size(); ++c) r[c] = CoerceToFieldType(r[c], FieldDefs()[c].DataType);
    AddRecord(std::move(r));
  }
}

}  // namespace vr

// Connection strings: the "key=value;" text that names a database, its
// translation from the stored (ADO) form to an ODBC driver string, reading a
// data-link (.udl) file, and the masked form that messages show.
//
// A connection string is never logged or shown as it stands: anything that
// reaches a user or a log goes through MaskConnectionString (or, inside a
// longer text, MaskCredentials of platform/rtl/Credentials.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Credentials.h"

namespace vr {

struct TConnectionItem {
  AnsiString Key;
  AnsiString Value;
  // The item was written with "=" (a bare word such as a file name given
  // in place of a connection string has none, and is written back so).
  bool HasEquals = true;
};

// Splits "key=value;key2=value2". Values may be quoted with "..." or '...'
// (the quote doubled inside) or braced {...} (as ODBC writes them); keys and
// unquoted values are trimmed; an item without '=' has an empty value (and
// HasEquals false).
std::vector<TConnectionItem> ParseConnectionString(std::string_view text);
// Joins items; a value holding ";", "{", "}", "=" or edge blanks is braced,
// and an item read without "=" is written back as its bare key.
AnsiString BuildConnectionString(const std::vector<TConnectionItem>& items);
// The value of a key (without regard to case), or "".
AnsiString ConnectionValue(const std::vector<TConnectionItem>& items, std::string_view key);

// True for keys that carry a secret: the one rule, IsCredentialKey.
inline bool IsSecretConnectionKey(std::string_view key) { return IsCredentialKey(key); }
// A stored connection string keeps no secret in the clear.
// SplitConnectionSecrets cuts out of the text the value of every item that
// holds one (a secret key with a value; an "Extended Properties" whose own
// items hold one), leaving its key and '=', and gives the cut values with
// their items' positions as one text (`secrets`) for the protected store.
// JoinConnectionSecrets puts them back: Join(Split(x)) is x byte for byte.
// A text with no secret value splits into itself and an empty text.
void SplitConnectionSecrets(std::string_view text, AnsiString& open, std::string& secrets);
AnsiString JoinConnectionSecrets(std::string_view open, std::string_view secrets);

// The text with the value of every secret key replaced by kMaskedSecret,
// and the password of an address in any other value masked.
AnsiString MaskConnectionString(std::string_view text);

// The connection string held by the text of a data-link file: UTF-16 text
// (with its byte-order mark) or 8-bit text in INI form, whose first line that
// is neither blank, a [section] nor a ';' comment is the string.
// EDatabaseError when there is none.
AnsiString ReadUdlText(std::string_view bytes);

// The bytes of a data-link file holding the string: UTF-16 text with its
// byte-order mark, the [oledb] section and its comment line, then the string.
std::string WriteUdlText(std::string_view connectionString);

// The ODBC form of a stored connection string:
// - "Driver=" and "DSN=" strings pass through as they are;
// - "Provider=MSDASQL" drops the provider and passes the rest through (its
//   "Extended Properties" being the ODBC string when present);
// - the SQL Server providers (SQLOLEDB, SQLNCLI.., MSOLEDBSQL) go to the
//   FreeTDS ODBC driver, with Data Source, Initial Catalog, User ID and
//   Password mapped to its keys;
// - "FILE NAME=x.udl" reads the string from that file (relative names from
//   baseFolder) and translates it.
// EDatabaseError (naming the masked string) for any other provider, a
// string with neither driver nor provider, or an unreadable file.
AnsiString TranslateConnectionString(std::string_view text, std::string_view baseFolder = {});

// Why an ODBC string of the SQLite driver cannot be opened as it stands:
// its Database names a file that does not exist (the driver would create
// an empty one) or a folder. Empty when the string names another driver, an
// in-memory database or a file URI, or a file that is there.
AnsiString SQLiteDatabaseProblem(std::string_view odbcString);

// Whether the ODBC string leaves the SQLite 3 driver stepping through a
// result as it is fetched (StepAPI named true, as the driver reads it)
// rather than holding all of it first. Such a driver steps only outside a
// transaction of its own, and then types a column without a declared type
// (an expression's, such as CAST(... AS REAL)) as text, where holding the
// result types it from its first row; so it steps only where the string asks
// or where the caller has seen that no column of its queries is one (see
// TADOConnection::PreferStepping). False for other drivers.
bool SQLiteStringSteps(std::string_view odbcString);

// The ODBC string of the SQLite 3 driver with StepAPI=1 added when it does
// not name StepAPI; any other string as it is.
AnsiString SQLiteSteppingString(std::string_view odbcString);

}  // namespace vr

// TDataEngine: one data source of the reports a page asks for, run on the
// server and kept as the XML data packet that travels in the report package.
//
// The page engine makes one per data source of every inserted report and
// defines it with CreateNewDataEngine; a page may fetch one and define it
// anew (another SQL text, say) before the package is built. The package
// builder hands it the page's connection (its connection string set from the
// server's connection file), runs it once per definition, and writes its
// packet and its description into the package.
//
// Kinds of data source (DataSourceType):
//   0  SQL over the named connection
//   1  stored procedure (the SQL text is the procedure's name)
//   2  custom data structure (SQL, run as kind 0)
//   3  SQL over other data sources (ParentSourceName, comma-separated):
//      not run here; the viewer runs it over its parents' packets, so only
//      its description (with the page's values written into its SQL) travels
//
// Page values never become SQL text of kinds 0 to 2: each parameter
// reference of the SQL (":name", "@name", ":"quoted name"", found by the
// foundation's one scanner) is bound as a parameter of the statement. Kind 3
// travels as text to the viewer's own SQL engine, so there each value is
// written as a literal that no character of it can end.
//
// Rows are held as escaped text until the page goes. Belongs to one page and
// is used by one thread at a time; not locked.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/ProjectRecords.h"
#include "platform/rtl/AnsiString.h"

namespace vr {

class TADOConnection;
class TADOQuery;
class TADOStoredProc;
class TDataSet;
class TOstraParams;
class TStream;

// Packet type words of the fields the server writes (compared without
// regard to case).
inline constexpr const char* kFieldTypeInteger = "integer";
inline constexpr const char* kFieldTypeFloat = "float";
inline constexpr const char* kFieldTypeString = "string";
inline constexpr const char* kFieldTypeDateTime = "datetime";
inline constexpr const char* kFieldTypeDate = "date";
// Widths of text fields before their values are seen: large objects whose
// size the database does not give, and every other text kind.
inline constexpr int32_t kBlobFieldMinWidth = 10;
inline constexpr int32_t kTextFieldWidth = 40;
// Procedure parameters: inputs are texts of this size; the return value is
// variable bytes of kReturnValueSize.
inline constexpr int kProcInputSize = 255;
inline constexpr int kProcReturnValueSize = 3;
// The prefix of a procedure parameter whose value the design fixed.
inline constexpr const char* kProcFixedValuePrefix = "LUMO_ProcedureParamValue_";

// One field of a run: lower-cased name, type word, width (-1 for kinds
// without one), display name (the server writes none).
struct TDataSourceField {
  AnsiString Name;
  AnsiString Type;
  int32_t Width = -1;
  AnsiString DisplayName;
};

// One row: the values of the fields in field order, as text escaped for XML
// (empty for Null). The field list holds the names.
struct TDataSourceRecord {
  std::vector<AnsiString> Values;
};

class TDataEngine {
 public:
  TDataEngine();
  ~TDataEngine();
  TDataEngine(const TDataEngine&) = delete;
  TDataEngine& operator=(const TDataEngine&) = delete;

  // Replaces the whole definition (the arguments in this order), drops the
  // substituted SQL and the run flag, and answers 0. The next run starts from
  // empty lists.
  int32_t CreateNewDataEngine(const AnsiString& ConnectioinName, const AnsiString& SQLString,
                              const AnsiString& DataSourceName, int32_t DataSourceType,
                              const AnsiString& ParentSourceName, const AnsiString& MastSourceName,
                              const AnsiString& MastIndexName, const AnsiString& MastDetailName);

  // The page's connection, used in turn by its data engines (not owned).
  // keepOpen: a connection that its thread keeps from page to page (see
  // TKeptConnections.h); a run then leaves it open when it succeeded and
  // closes it only when it failed, so the next run connects afresh.
  void SetConnection(TADOConnection* connection, bool keepOpen = false) {
    connection_ = connection;
    keepOpen_ = keepOpen;
  }
  TADOConnection* Connection() const { return connection_; }

  // Runs the definition with the page's values (kept for the run). An empty
  // SQL text does nothing and leaves the run flag clear. Kinds 0 to 2 open
  // the connection, run, collect fields and rows, and close again in every
  // case (a kept connection only when the run failed); errors of opening and running propagate (EDatabaseError with the
  // database's message), and so does a field whose name cannot be an XML
  // attribute name; a run that fails leaves the run flag clear and the lists
  // empty. Kind 3 only writes its SQL text with the values.
  void RunDataSource(TOstraParams& Params);
  bool HasRun() const { return hasRun_; }

  // Appends the XML data packet to Target; nothing for kind 3.
  void WritePacket(TStream& Target) const;
  // The packet as text (empty for kind 3).
  AnsiString PacketText() const;
  // The package's DataSource element of this data engine, values escaped.
  AnsiString DescribeDataSource() const;

  // Takes fields and rows from an open data set, from its current record to
  // its end: the last step of a run. EDatabaseError, before anything is
  // taken, for a field name that is no XML name or two names alike after
  // lower-casing; errors while values are read end the rows early.
  void CollectFields(TDataSet& ds);

  // ---- the definition ----
  const AnsiString& ConnectionName() const { return connectionName_; }
  const AnsiString& SqlText() const { return sql_; }
  const AnsiString& DataSourceName() const { return dataSourceName_; }
  int32_t DataSourceType() const { return dataSourceType_; }
  const AnsiString& ParentSourceName() const { return parentSourceName_; }
  const AnsiString& MastSourceName() const { return mastSourceName_; }
  const AnsiString& MastIndexName() const { return mastIndexName_; }
  const AnsiString& DetailIndexName() const { return detailIndexName_; }
  // The SQL text with the page's values, as the last run wrote it: "?" for
  // each bound reference of kinds 0 and 2, literals for kind 3.
  const AnsiString& SubstitutedSql() const { return substitutedSql_; }

  // ---- what the last run collected ----
  const std::vector<TDataSourceField>& Fields() const { return fields_; }
  const std::vector<TDataSourceRecord>& Rows() const { return rows_; }

 private:
  void RunQuery(TOstraParams& params);
  void RunStoredProc(TOstraParams& params);

  AnsiString connectionName_, sql_, dataSourceName_, parentSourceName_;
  AnsiString mastSourceName_, mastIndexName_, detailIndexName_;
  int32_t dataSourceType_ = dstSql;
  AnsiString substitutedSql_;
  bool hasRun_ = false;
  std::vector<TDataSourceField> fields_;
  std::vector<TDataSourceRecord> rows_;
  std::unique_ptr<TADOQuery> query_;
  std::unique_ptr<TADOStoredProc> storedProc_;
  TADOConnection* connection_ = nullptr;
  bool keepOpen_ = false;
};

// The SQL of a kind 3 data source with each parameter reference replaced by
// the page's value as a literal: a string literal (single quotes, each one
// inside doubled) for parameters the project declares as strings, for
// values that are no decimal number and for empty ones; the number as it
// reads otherwise. Text outside references is kept byte for byte.
AnsiString SubstituteSqlParams(const AnsiString& sql, const TOstraParams& params);

}  // namespace vr

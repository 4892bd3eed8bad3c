// TOstraSQL: turns the visual design of the SQL query builder into the text
// of one SELECT statement, written exactly as the user composed it (names,
// columns, expressions and values are copied, never checked, quoted or
// escaped, but for the two rules below).
//
// Layout of the text: every clause starts a line of its own with its
// keyword; every further item of a clause is a line of its own that starts
// with five blanks (the select, FROM, GROUP BY and ORDER BY lists go on with
// ", " after them). Clause order: SELECT [DISTINCT], FROM, WHERE, GROUP BY,
// ORDER BY; the WHERE keyword, GROUP BY and ORDER BY have a blank before
// them (" WHERE ", " GROUP BY ", " ORDER BY "). As text, every line ends
// with CR LF, the last one too.
//
// Rules of their own: a FROM table name that holds a blank is put in double
// quotation marks (not inside an SQL-92 join text); the word between a
// select expression and its output name is " AS " or one blank (SQL_Use_AS).
// The case option converts the ASCII letters of the whole statement only,
// never a byte of a double-byte character.
#pragma once

#include <vector>

#include "design-forms/builder/TQueryDesign.h"

namespace vr {

// The constant tables; their indexes are what the design stores.
inline constexpr const char* kJoinOperators[] = {"=", "<", ">", "<=", ">=", "<>"};
inline constexpr int kJoinOperatorCount = 6;
// Indexed by OuterSide 1 to 3 (entry 0 unused).
inline constexpr const char* kOuterJoinTexts[] = {"", " LEFT OUTER JOIN ", " RIGHT OUTER JOIN ", " FULL OUTER JOIN "};
inline constexpr const char* kAggregateNames[] = {"SUM", "COUNT", "AVG", "MAX", "MIN", "EXPRESSION"};
inline constexpr const char* kAggregateCalls[] = {"SUM", "COUNT", "AVG", "MAX", "MIN", ""};
inline constexpr int kAggregateCount = 6;
inline constexpr int kExpressionAggregate = 5;  // "EXPRESSION": the row's expression is the item

// The two designer options the text depends on.
struct TSqlTextOptions {
  bool UseAs = true;  // SQL_Use_AS
  int CaseType = 0;   // SQL_Case_Type: 1 upper case, 2 lower case, other: unchanged
};
// The options as the designer program's globals hold them (the defaults
// while the library has none).
TSqlTextOptions DesignerSqlTextOptions();

class TOstraSQL {
 public:
  // The six lists of one build (kept for callers that look at the pieces).
  std::vector<AnsiString> Tables;        // FROM entries: a table name, or an SQL-92 join text
  std::vector<AnsiString> TableAliases;  // parallel to Tables; empty for a join text
  std::vector<AnsiString> Fields;
  std::vector<AnsiString> Groups;
  std::vector<AnsiString> Sorts;
  std::vector<AnsiString> Wheres;  // each with its leading connector
  bool Distinct = false;
  bool UseAs = true;

  // Builds the statement of design into lines (one entry per line, without
  // line ends).
  std::vector<AnsiString> Build(const TQueryDesign& design, const TSqlTextOptions& options);

 private:
  void BuildTables(const TQueryDesign& design);
  void BuildFields(const TQueryDesign& design);
  void BuildGroups(const TQueryDesign& design);
  void BuildSorts(const TQueryDesign& design);
  void BuildWheres(const TQueryDesign& design);
};

// The statement of a design as text: every line followed by CR LF.
AnsiString BuildSqlText(const TQueryDesign& design, const TSqlTextOptions& options);
// Lines joined with CR LF after each one.
AnsiString JoinSqlLines(const std::vector<AnsiString>& lines);

}  // namespace vr

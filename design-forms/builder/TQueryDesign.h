// TQueryDesign: the visual design of one SELECT statement of the SQL query
// builder, as plain records: the table windows (in the order they were
// placed), the join lines (in the order they were made) and the builder's
// row lists. It is what the design area and the row lists hand to the SQL
// text generation (TOstraSQL) and to the design stream (TQueryDesignStream),
// and what the stream reader gives back to be placed again.
//
// Texts are the system's CP936 bytes as typed or as the database reported
// them; nothing here checks or quotes them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

// One table window.
struct TQBTableRecord {
  AnsiString TableName;   // as written in FROM (the schema cache's full name when known)
  AnsiString TableAlias;  // the window's caption; unique among the windows, compared exactly
  int32_t Top = 0;        // in area coordinates, scrolling included
  int32_t Left = 0;
  // The texts of the checked column rows, in list order ("*" included).
  std::vector<AnsiString> Checked;
  // Read from the legacy text form only: one token per column row, in row
  // order ("" leaves the row, "0"/"1" set its check, any other text checks
  // the first row of that text). Used instead of Checked when Legacy is set.
  bool Legacy = false;
  std::vector<AnsiString> RowTokens;
};

// Join kinds of a line (LinkType) and outer sides (OuterSide).
enum : int32_t { kInnerJoin = 0, kSql92OuterJoin = 2, kPlusOuterJoin = 3 };
enum : int32_t { kOuterLeft = 1, kOuterRight = 2, kOuterFull = 3 };

// One join line between a column row of Alias1's window (the drag source)
// and one of Alias2's.
struct TQBLinkRecord {
  AnsiString Alias1, FieldName1;
  AnsiString Alias2, FieldName2;
  // Rows of the two columns (row 0 is "*"); -1 when the record names the
  // columns instead. Older streams and the legacy text give rows only.
  int32_t FieldIndex1 = -1, FieldIndex2 = -1;
  int32_t LinkOperator = 0;  // index into JoinOperators
  int32_t LinkType = kInnerJoin;
  int32_t OuterSide = 0;
};

struct TQBFieldRow {
  AnsiString Name;    // output name
  AnsiString Source;  // table alias + "." + column
};

struct TQBCalcRow {
  AnsiString Column, Name, Function, Expression;
};

struct TQBSortRow {
  AnsiString Item;
  AnsiString Mark;  // empty: ascending; any text: descending
};

struct TQBWhereRow {
  AnsiString Field, Operator, Value, Connector;
};

// The builder's row lists, which the area's column checks and alias changes
// edit.
struct TQueryRows {
  std::vector<TQBFieldRow> Fields;
  std::vector<TQBCalcRow> Calcs;
  std::vector<AnsiString> Groups;
  std::vector<TQBSortRow> Sorts;
  std::vector<TQBWhereRow> Wheres;
  void Clear() { *this = TQueryRows(); }
};

struct TQueryDesign {
  int32_t Version = 0;  // of the stream it was read from; 0 for a live design
  bool Distinct = false;
  std::vector<TQBTableRecord> Tables;
  std::vector<TQBLinkRecord> Links;
  TQueryRows Rows;

  // The table whose alias is exactly alias, searching from the last placed;
  // none when there is none.
  const TQBTableRecord* FindTable(const AnsiString& alias) const {
    for (auto it = Tables.rbegin(); it != Tables.rend(); ++it)
      if (it->TableAlias == alias) return &*it;
    return nullptr;
  }
};

}  // namespace vr

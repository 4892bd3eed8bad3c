// The SQL text generation of the query builder.
#include "design-forms/builder/TOstraSQL.h"

#include "design-forms/DesignFormsLibrary.h"
#include "foundation/TVessaFormBaseVarGlobals.h"

namespace vr {

namespace {

// Working line of an item that continues a clause.
constexpr const char* kContinuation = "     ";

const char* JoinOperator(int32_t index) {
  // A damaged design may hold any number: such a line compares with "=".
  return index >= 0 && index < kJoinOperatorCount ? kJoinOperators[index] : kJoinOperators[0];
}

const char* OuterJoinText(int32_t side) {
  // Out of range only from a damaged design; read as a left join.
  return side >= 1 && side <= 3 ? kOuterJoinTexts[side] : kOuterJoinTexts[kOuterLeft];
}

// The part of s after its first "." (all of s when it has none).
AnsiString AfterFirstDot(const AnsiString& s) {
  // Only the first dot counts: "T1.ID" gives "ID", and "A.B.C" gives "B.C".
  size_t p = s.find('.');
  return p == AnsiString::npos ? s : s.substr(p + 1);
}

struct TEnds {
  AnsiString Name1, Alias1, Name2, Alias2;
};

// Table names are looked up by alias. An alias that no table of the design has is still copied,
// and its name stays empty.
TEnds LinkEnds(const TQueryDesign& design, const TQBLinkRecord& link) {
  TEnds e;
  e.Alias1 = link.Alias1;
  e.Alias2 = link.Alias2;
  if (const TQBTableRecord* t = design.FindTable(link.Alias1)) e.Name1 = t->TableName;
  if (const TQBTableRecord* t = design.FindTable(link.Alias2)) e.Name2 = t->TableName;
  return e;
}

}  // namespace

TSqlTextOptions DesignerSqlTextOptions() {
  TSqlTextOptions o;
  TVessaFormBaseVarGlobals* g = DesignFormsLibrary().Globals;
  // Both pointers may be null; the defaults of TSqlTextOptions (" AS " written, case unchanged)
  // then stay in force.
  if (g && g->DesignerOptions) {
    o.UseAs = g->DesignerOptions->SQL_Use_AS;
    o.CaseType = g->DesignerOptions->SQL_Case_Type;
  }
  return o;
}

std::vector<AnsiString> TOstraSQL::Build(const TQueryDesign& design, const TSqlTextOptions& options) {
  // UseAs must be set before BuildFields, which reads it. Each helper refills its own list, so one
  // object can build several designs in turn.
  Distinct = design.Distinct;
  UseAs = options.UseAs;
  BuildTables(design);
  BuildFields(design);
  BuildGroups(design);
  BuildSorts(design);
  BuildWheres(design);

  std::vector<AnsiString> lines;
  AnsiString line;
  // The first item of a clause assigns line and so drops the five blanks left here; later items
  // append to them, giving for example "     , T1.NAME".
  auto flushLine = [&] {
    lines.push_back(line);
    line = kContinuation;
  };
  // A keyword is written only together with the first item of its list, so an empty list leaves
  // its clause out and an empty design gives no lines.
  for (size_t i = 0; i < Fields.size(); ++i) {
    if (i == 0) line = Distinct ? "SELECT DISTINCT " : "SELECT ";
    else line += ", ";
    line += Fields[i];
    flushLine();
  }
  for (size_t i = 0; i < Tables.size(); ++i) {
    if (i == 0) line = "FROM ";
    else line += ", ";
    const AnsiString& entry = Tables[i];
    // An empty alias marks a join text, which already holds its own names and aliases. Otherwise
    // ORDER LINES with alias T1 becomes "ORDER LINES" T1, quoted because of the blank.
    if (!TableAliases[i].empty()) {
      if (entry.find(' ') != AnsiString::npos) line += "\"" + entry + "\" " + TableAliases[i];
      else line += entry + " " + TableAliases[i];
    } else {
      line += entry;
    }
    flushLine();
  }
  for (size_t i = 0; i < Wheres.size(); ++i) {
    if (i == 0) line = " WHERE ";
    // No separator is added here, because BuildWheres has already put the connectors into the
    // items.
    line += Wheres[i];
    flushLine();
  }
  for (size_t i = 0; i < Groups.size(); ++i) {
    if (i == 0) line = " GROUP BY ";
    else line += ", ";
    line += Groups[i];
    flushLine();
  }
  for (size_t i = 0; i < Sorts.size(); ++i) {
    if (i == 0) line = " ORDER BY ";
    else line += ", ";
    line += Sorts[i];
    flushLine();
  }
  // The case option: the ASCII letters only, so that a double-byte
  // character (whose trail byte may fall among the letters) stays itself.
  if (options.CaseType == 1 || options.CaseType == 2)
    for (AnsiString& l : lines) l = options.CaseType == 1 ? UpperCase(l) : LowerCase(l);
  return lines;
}

// Joins go first, so that the tables they name are marked as used and not listed a second time
// after them.
void TOstraSQL::BuildTables(const TQueryDesign& design) {
  Tables.clear();
  TableAliases.clear();
  std::vector<AnsiString> used;
  auto isUsed = [&](const AnsiString& alias) {
    for (const AnsiString& u : used)
      if (SameText(u, alias)) return true;
    return false;
  };
  for (const TQBLinkRecord& link : design.Links) {
    if (link.LinkType != kSql92OuterJoin) continue;
    TEnds e = LinkEnds(design, link);
    // For example, ORDERS T1 and ITEMS T2 with side 1 and operator 0 give "ORDERS T1 LEFT OUTER
    // JOIN ITEMS T2 ON T1.ID=T2.ORDER_ID".
    Tables.push_back(e.Name1 + " " + e.Alias1 + OuterJoinText(link.OuterSide) + e.Name2 + " " + e.Alias2 + " ON " +
                     e.Alias1 + "." + link.FieldName1 + JoinOperator(link.LinkOperator) + e.Alias2 + "." +
                     link.FieldName2);
    // Keeps TableAliases in step with Tables, since Build reads both by the same index.
    TableAliases.emplace_back();
    used.push_back(e.Alias1);
    used.push_back(e.Alias2);
  }
  for (const TQBTableRecord& t : design.Tables) {
    // The comparison ignores case, so T1 and t1 count as one alias and only the first is listed.
    if (isUsed(t.TableAlias)) continue;
    used.push_back(t.TableAlias);
    Tables.push_back(t.TableName);
    TableAliases.push_back(t.TableAlias);
  }
}

void TOstraSQL::BuildFields(const TQueryDesign& design) {
  Fields.clear();
  const char* as = UseAs ? " AS " : " ";
  // The output name is left out when the column already yields it: T1.ID named ID stays "T1.ID",
  // but named CODE it becomes "T1.ID AS CODE".
  for (const TQBFieldRow& f : design.Rows.Fields)
    Fields.push_back(AfterFirstDot(f.Source) == f.Name ? f.Source : f.Source + as + f.Name);
  for (const TQBCalcRow& c : design.Rows.Calcs) {
    int k = -1;
    // The search stops before EXPRESSION, so that entry and any unknown function leave k at -1,
    // and the row's expression is used instead of a call.
    for (int i = 0; i < kExpressionAggregate && k < 0; ++i)
      if (SameText(c.Function, kAggregateNames[i])) k = i;
    if (k >= 0) Fields.push_back(AnsiString(kAggregateCalls[k]) + "(" + c.Column + ")" + as + c.Name);
    else Fields.push_back(c.Expression + as + c.Name);
  }
}

void TOstraSQL::BuildGroups(const TQueryDesign& design) { Groups = design.Rows.Groups; }

void TOstraSQL::BuildSorts(const TQueryDesign& design) {
  Sorts.clear();
  // Any text in Mark means descending; an empty one writes no direction.
  for (const TQBSortRow& s : design.Rows.Sorts) Sorts.push_back(s.Mark.empty() ? s.Item : s.Item + " DESC");
}

// Join conditions come before the user's rows. SQL-92 joins add nothing here, as their condition
// stands in the FROM text.
void TOstraSQL::BuildWheres(const TQueryDesign& design) {
  Wheres.clear();
  for (const TQBLinkRecord& link : design.Links) {
    // Tests the list, not the loop index: a skipped link adds no item, so the first condition
    // written still gets no AND.
    const char* prefix = Wheres.empty() ? " " : " AND ";
    AnsiString a = link.Alias1 + "." + link.FieldName1;
    // In the (+) form the mark goes on the side whose rows may be missing: a left join of T1.ID
    // and T2.ORDER_ID gives "T2.ORDER_ID(+)=T1.ID".
    AnsiString b = link.Alias2 + "." + link.FieldName2;
    if (link.LinkType == kInnerJoin) Wheres.push_back(prefix + a + JoinOperator(link.LinkOperator) + b);
    else if (link.LinkType == kPlusOuterJoin)
      Wheres.push_back(link.OuterSide == kOuterLeft ? prefix + b + "(+)=" + a : prefix + a + "(+)=" + b);
  }
  const auto& rows = design.Rows.Wheres;
  // The AND becomes a line of its own, and only when there are conditions on both sides of it.
  if (!Wheres.empty() && !rows.empty()) Wheres.push_back(" AND ");
  for (size_t i = 0; i < rows.size(); ++i) {
    const TQBWhereRow& w = rows[i];
    AnsiString item = w.Field + " " + w.Operator + " " + w.Value;
    // A row's connector links it to the next row, so the last row's is ignored.
    if (i + 1 < rows.size()) item += " " + w.Connector + " ";
    Wheres.push_back(item);
  }
}

AnsiString JoinSqlLines(const std::vector<AnsiString>& lines) {
  AnsiString text;
  for (const AnsiString& l : lines) text += l + "\r\n";
  return text;
}

AnsiString BuildSqlText(const TQueryDesign& design, const TSqlTextOptions& options) {
  TOstraSQL sql;
  return JoinSqlLines(sql.Build(design, options));
}

}  // namespace vr

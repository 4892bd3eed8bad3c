// TvrADOQuery.
#include "objects/TvrADOQuery.h"

#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrParser.h"
#include "engine/TvrPage.h"
#include "engine/TvrPropertyTable.h"
#include "engine/TvrReport.h"
#include "objects/DialogHostParts.h"
#include "platform/data/TDataSource.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"

namespace vr {

namespace {

// Runs an SQL statement whose parameters can take their values from report expressions. The query
// component holds the text and the parameter list, ParamExpressions holds the expressions by
// parameter name, and the nullable attribute of a parameter is the mark that joins the two.
// Opening the data set reaches FillParams through BeforeOpen, while the EXECSQL method calls it
// directly, so values are bound just before the statement runs. Loading sets the SQL before the
// parameter entries, which are matched to its parameters by index, and opens the data set last.
uint16_t ParamTypeIndex(TFieldType t) {
  for (uint16_t i = 0; i < std::size(kParamTypes); ++i)
    if (kParamTypes[i] == t) return i;
  // The value 11 is one past the last index of kParamTypes, so it cannot be mistaken for a listed
  // type; ftDate, for example, gives 3. LoadFromStream changes a parameter's type only for numbers
  // below 11.
  return kParamTypeOther;
}

// What a marked parameter holds while a report is designed: 0, or for the
// date and time types the day 01.01.00 (the first of January 2000) and the
// time 00:00, bound as values of their type so that the query can open.
Variant DesignPlaceholder(TFieldType t) {
  if (t == ftDate || t == ftDateTime) return Variant::FromDateTime(EncodeDate(2000, 1, 1));
  if (t == ftTime) return Variant::FromDateTime(EncodeTime(0, 0, 0, 0));
  return Variant(AnsiString("0"));
}

// The template page that holds an object, or nothing.
TvrPage* PageOf(TvrView* view) {
  TvrReport* r = Engine().CurReport;
  if (!r) return nullptr;
  for (int i = 0; i < r->Pages.Count(); ++i)
    if (r->Pages[i].ObjectList.IndexOf(view) >= 0) return &r->Pages[i];
  return nullptr;
}

}  // namespace

TvrADOQuery::TvrADOQuery()
    : TvrADODataset(std::make_unique<TvrShapedDataSet<TADOQuery>>(&EngineGlobals().DialogHostForm())) {
  // The cast holds because the base was constructed with exactly this type of data set.
  query_ = static_cast<TvrShapedDataSet<TADOQuery>*>(&DataSet());
  query_->Shape = &Shape;
  query_->BeforeOpen = [this](TDataSet&) { FillParams(); };
  BaseName = "Query";
}

// The mark is a bit of the parameter itself, so it goes along when EditParams copies the
// parameters and puts them back.
bool TvrADOQuery::IsParamExpression(int index) {
  return (query_->Parameters().Items(index).Attributes & paNullable) != 0;
}

void TvrADOQuery::SetParamExpression(int index, bool marked) {
  TParameter& p = query_->Parameters().Items(index);
  if (marked) {
    p.Attributes = paNullable;
    // Marking starts with an empty expression, even when the parameter was marked already. The
    // text must therefore be set after the mark, as LoadFromStream does.
    ParamExpressions.SetVariable(p.Name, Variant(AnsiString()));
  } else {
    p.Attributes = 0;
    if (int i = ParamExpressions.IndexOf(p.Name); i >= 0) ParamExpressions.Delete(i);
  }
}

AnsiString TvrADOQuery::GetParamExpression(int index) {
  if (!IsParamExpression(index)) return {};
  const Variant v = ParamExpressions.GetVariable(query_->Parameters().Items(index).Name);
  return v.IsNullOrEmpty() ? AnsiString() : v.AsString();
}

void TvrADOQuery::SetParamExpressionText(int index, const AnsiString& text) {
  // Text for an unmarked parameter is dropped, so ParamExpressions gains no entry that
  // GetParamExpression would hide.
  if (IsParamExpression(index))
    ParamExpressions.SetVariable(query_->Parameters().Items(index).Name, Variant(text));
}

void TvrADOQuery::FillParams() {
  TvrEngineState& e = Engine();
  TvrView* const savedView = e.CurView;
  TvrBand* const savedBand = e.CurBand;
  TvrPage* const savedPage = e.CurPage;
  // The query can be opened while some band or view is current. Both are cleared, and the page
  // becomes the one holding this query (null when none does), so expressions do not depend on who
  // opened it.
  e.CurView = nullptr;
  e.CurBand = nullptr;
  e.CurPage = PageOf(this);
  TParameters& params = query_->Parameters();
  for (int i = 0; i < params.Count(); ++i) {
    if (!IsParamExpression(i)) continue;
    TParameter& p = params.Items(i);
    // Expressions are calculated only in printing mode. In other modes a marked ftDate parameter
    // gets 01.01.2000 and a marked ftInteger one the text "0", whatever its expression says.
    if (e.DocMode != dmPrinting) {
      p.Value = DesignPlaceholder(p.DataType);
      continue;
    }
    const AnsiString expr = GetParamExpression(i);
    try {
      if (!e.GlobalParser) throw Exception("No expression parser");
      p.Value = e.GlobalParser->Calculate(expr);
    } catch (...) {
      // The error report names this object and the expression.
      Memo.SetText(expr);
      // This path skips the restore below: the current view has to stay on this object until the
      // error is reported.
      e.CurView = this;
      throw;
    }
  }
  e.CurView = savedView;
  e.CurBand = savedBand;
  e.CurPage = savedPage;
}

void TvrADOQuery::SetSQLText(const AnsiString& text) { query_->SetSQL(text); }

void TvrADOQuery::ApplyMaster(const AnsiString& name) { query_->SetDataSource(MasterByName(name)); }

// The SQL editor; the contents restriction keeps the text.
void TvrADOQuery::EditSql() {
  AnsiString text = query_->SQLText();
  auto& hook = Editor<TvrEditorId::Sql>();
  // The hook works on a copy of the text and runs before the restriction is tested, so a protected
  // query can still be shown in the editor while its SQL stays as it was.
  if (!hook || !hook(this, text) || (Restrictions & vrNoContentsEdit)) return;
  SetSQLText(text);
  if (auto* d = Engine().CurDesigner) d->SetModified(true);
}

const TvrPropertyDef TvrADOQuery::PropertyRows[] = {
    // The master: the host form's other data sets.
    {.Name = "DataSource", .PropType = ptEnum,
     .Get = [](TvrObject& o, int32_t) {
       return Variant(MasterName(static_cast<TvrADOQuery&>(o).query_->DataSource()));
     },
     .Set = SetMaster,
     .Flags = pdEnumByName,
     .List = ListMasters},
    {.Name = "Params", .PropType = ptEditor,
     .List = [](TvrObject& o, TvrPropListing& l) {
       auto* q = static_cast<TvrADOQuery*>(&o);
       // The editor is stored as a closure over the object and runs only when it is invoked, not
       // while the properties are being listed.
       l.Editor = [q] { q->EditParams(); };
       return true;
     }},
    {.Name = "SQL", .PropType = ptEditor,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TvrADOQuery&>(o).query_->SQLText()); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) { static_cast<TvrADOQuery&>(o).SetSQLText(v.AsString()); },
     .List = [](TvrObject& o, TvrPropListing& l) {
       auto* q = static_cast<TvrADOQuery*>(&o);
       l.Editor = [q] { q->EditSql(); };
       return true;
     }},
    {.Name = "SQL.Count", .PropType = ptNone,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TvrADOQuery&>(o).query_->SQL().Count()); },
     .Flags = pdReadOnly},
};

const TvrPropertyTable TvrADOQuery::Properties =
    MakePropertyTable("TvrADOQuery", &TvrADODataset::Properties, PropertyRows);

Variant TvrADOQuery::CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                                const Variant& p3) {
  // The base class goes first, and anything but Null from it is final. Null means either that the
  // method is unknown there or that it gave no value, so the search goes on here.
  Variant result = TvrADODataset::CallMethod(methodName, p1, p2, p3);
  if (!result.IsNull()) return result;
  const AnsiString m = UpperCase(methodName);
  if (m == "EXECSQL") {
    // BeforeOpen covers opening only; a statement that is executed without opening a data set
    // needs its parameters filled here.
    FillParams();
    query_->ExecSQL();
    return result;
  }
  // The string-list methods of the SQL, on a copy that replaces the text
  // when a method changed it.
  TStringList lines;
  lines.Assign(query_->SQL());
  result = CallStringsMethod(lines, m, "SQL", p1, p2, p3, result);
  // The comparison keeps methods that merely read the lines from assigning the SQL again.
  if (lines.Text() != query_->SQLText()) SetSQLText(lines.Text());
  return result;
}

bool TvrADOQuery::EditParams() {
  // Names the SQL gives that the query does not have yet are added; none is
  // removed.
  std::vector<AnsiString> names;
  ParseSqlParameters(query_->SQLText(), names);
  TParameters& params = query_->Parameters();
  for (const AnsiString& n : names)
    if (!params.FindParam(n)) params.AddParameter().Name = n;
  // Without parameters there is nothing to edit, and the editor is not started.
  if (params.Count() == 0) return false;
  std::vector<TParameter> saved;
  // The copy is taken after the missing names were added, so cancelling the editor keeps those new
  // parameters and undoes only what the editor did.
  for (int i = 0; i < params.Count(); ++i) saved.push_back(params.Items(i));
  const TvrVariables savedExpressions = ParamExpressions;
  if (RunEditor("Params")) {
    if (auto* d = Engine().CurDesigner) d->SetModified(true);
    return true;
  }
  // Marks and types come back with the copied parameters, but the expression texts are kept apart
  // and have to be restored as well.
  params.Clear();
  for (const TParameter& p : saved) params.AddParameter() = p;
  ParamExpressions = savedExpressions;
  return false;
}

// The order of the writes is the record format and must match the reads in LoadFromStream one for
// one.
void TvrADOQuery::SaveToStream(TStream& s) {
  RecordSubFormat = kADORecordSubFormat;
  TvrADODataset::SaveToStream(s);
  WriteString(s, DatabaseName());
  WriteString(s, query_->Filter());
  WriteString(s, MasterName(query_->DataSource()));
  WriteMemo(s, query_->SQL());
  WriteBool(s, query_->Active());
  WriteBool(s, query_->EnableBCD);
  WriteFields(s);
  TParameters& params = query_->Parameters();
  WriteWord(s, static_cast<uint16_t>(params.Count()));
  for (int i = 0; i < params.Count(); ++i) {
    WriteWord(s, ParamTypeIndex(params.Items(i).DataType));
    const bool marked = IsParamExpression(i);
    WriteWord(s, marked ? 1 : 0);
    // An unmarked parameter still writes an empty string, so each entry has the same three parts:
    // type, mark and expression.
    WriteString(s, marked ? GetParamExpression(i) : AnsiString());
  }
}

void TvrADOQuery::LoadFromStream(TStream& s) {
  // Deferred values and expressions of an earlier load must not mix with those of this record.
  Deferred.Clear();
  ParamExpressions.Clear();
  TvrADODataset::LoadFromStream(s);
  const AnsiString database = ReadString(s);
  Deferred.SetVariable("DataBase", Variant(database));
  // The name is applied at once and also kept in Deferred, because the connection may not exist
  // yet at this point of the template. The master below is treated the same way.
  SetDatabaseName(database);
  ReadFilter(s);
  const AnsiString master = ReadString(s);
  Deferred.SetVariable("DataSource", Variant(master));
  ApplyMaster(master);
  TStringList sql;
  ReadMemo(s, sql);
  SetSQLText(sql.Text());
  ReadActive(s);
  ReadEnableBCD(s);
  ReadFields(s);
  // Entries beyond the parameters the SQL gives are read and skipped; a
  // type outside the list leaves the parameter's type as it is.
  TParameters& params = query_->Parameters();
  const uint16_t n = ReadWord(s);
  for (uint16_t i = 0; i < n; ++i) {
    const uint16_t type = ReadWord(s);
    const bool marked = ReadWord(s) != 0;
    const AnsiString expression = ReadString(s);
    // The test follows the reads so that the stream stays in step. With two parameters in the SQL
    // and n = 3, the third entry is consumed and ignored.
    if (i >= params.Count()) continue;
    if (type < kParamTypeOther) params.Items(i).DataType = kParamTypes[type];
    SetParamExpression(i, marked);
    if (marked) SetParamExpressionText(i, expression);
  }
  // Opening fires BeforeOpen and so FillParams, which needs the marks and expressions read above.
  OpenDeferred();
}

}  // namespace vr

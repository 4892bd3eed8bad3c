// TOstraSimpleWhere.
#include "objects/TOstraSimpleWhere.h"

#include <cctype>

#include "engine/DesignerHooks.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrPropertyTable.h"
#include "platform/data/TADOQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/UiService.h"

namespace vr {

namespace {

// Turns prepared filter and sort clauses, picked by number, into query text whose literals travel
// as bound values. The lists, the choices and a caption sit in a companion component that the base
// class also reaches through a borrowed pointer. Editors and the stream fill that component;
// BuildQuery reads it, passes the chosen condition through BindCondition and the chosen sort
// through CheckedSort, and appends the results to the base SQL. ApplyTo puts that text into a
// query first and then fills its parameters by name. Saving and loading walk the same fields in
// the same order, so a change to one needs the same change in the other.
constexpr int kTextFixedValue = 1740;      // "当前版本不允许更改此值！"
constexpr int kTextNeedUserControl = 1741;  // "必须选择 UserControl 的值。"
constexpr int kTextNeedDataSet = 1742;      // "必须选择 UseDataSet 的值。"
constexpr const char* kMarkerPrefix = "vrcond";

// Bytes from 0x80 up count as word characters, so a digit that follows a multi-byte character is
// taken as part of a name and not as a number. The cast matters because isalnum is undefined for a
// negative char.
bool IsWordChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || u >= 0x80;
}

// Compares without regard to case. The size test comes first, so a text shorter than the prefix is
// simply no match.
bool StartsWithText(const AnsiString& s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), AnsiString(prefix));
}

// A condition clause with its literals replaced by markers.
AnsiString BindCondition(const AnsiString& clause, TvrConditionQuery& q) {
  // Leading blanks are forgiven for this test alone; the scan below runs over the untrimmed clause
  // and copies them.
  if (!StartsWithText(TrimLeft(clause), "where"))
    throw EDatabaseError("The condition does not begin with WHERE: " + clause);
  AnsiString out;
  // The number comes from the list size before the append, so markers run vrcond1, vrcond2 and so
  // on in reading order. The colon goes into the SQL text but not into the stored name, which is
  // the form ParamByName is given in ApplyTo.
  auto addParam = [&](const Variant& v) {
    const AnsiString name = kMarkerPrefix + IntToStr(static_cast<int>(q.Params.size()) + 1);
    q.Params.emplace_back(name, v);
    out += ":" + name;
  };
  size_t i = 0;
  const size_t n = clause.size();
  while (i < n) {
    const char c = clause[i];
    // Collects a quoted text up to its closing quote. A doubled quote stands for one quote inside
    // the text: 'it''s' is bound as it's, and the scan goes on behind the last quote.
    if (c == '\'') {
      AnsiString value;
      size_t j = i + 1;
      for (;; ++j) {
        if (j >= n) throw EDatabaseError("The condition has an unclosed text: " + clause);
        if (clause[j] == '\'') {
          if (j + 1 < n && clause[j + 1] == '\'') {
            value += '\'';
            ++j;
            continue;
          }
          break;
        }
        value += clause[j];
      }
      addParam(Variant(value));
      i = j + 1;
    } else if (std::isdigit(static_cast<unsigned char>(c)) && (i == 0 || !IsWordChar(clause[i - 1]))) {
      // A digit straight after a word character does not come here, so the 2 in field2 is copied
      // as part of the name. A sign is not taken in either: -5 becomes -:vrcond1 with the value 5.
      size_t j = i;
      while (j < n && (std::isdigit(static_cast<unsigned char>(clause[j])) || clause[j] == '.')) ++j;
      if (j < n && IsWordChar(clause[j])) {  // part of a name such as 2nd
        out += clause.substr(i, j - i);
        i = j;
        continue;
      }
      const AnsiString digits = clause.substr(i, j - i);
      // A point decides the type of the value: 10 is bound as an integer, 10.5 as a floating-point
      // number.
      if (digits.find('.') == AnsiString::npos) addParam(Variant(static_cast<int>(StrToInt(digits))));
      else addParam(Variant(StrToFloat(digits)));
      i = j;
    } else if (c == ';' || (c == '-' && i + 1 < n && clause[i + 1] == '-') ||
               (c == '/' && i + 1 < n && clause[i + 1] == '*') || c == ':' || c == '"' || c == '`') {
      // Inside a quoted text these characters are fine, because the branch above has already
      // consumed it. Outside, a colon would read as one more marker. A single minus or slash stays
      // allowed as an operator.
      throw EDatabaseError("The condition holds a character it may not: " + clause);
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// A sort clause: "Order By" and field names, each optionally ASC or DESC.
AnsiString CheckedSort(const AnsiString& clause) {
  // Rebuilds the clause instead of passing it on: "order by a, b desc" becomes "Order By ", the
  // checked a, a comma, the checked b and " DESC".
  const AnsiString t = Trim(clause);
  if (!StartsWithText(t, "order by"))
    throw EDatabaseError("The sort does not begin with ORDER BY: " + clause);
  AnsiString out = "Order By ";
  // 8 is the length of "order by", which the test above has found at the start.
  const AnsiString list = t.substr(8);
  size_t start = 0;
  bool first = true;
  // The comparison includes the end position, so an empty item, after a trailing comma or when no
  // field follows "order by", still goes through CheckedObjectName instead of being passed over.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == AnsiString::npos) comma = list.size();
    AnsiString item = Trim(list.substr(start, comma - start));
    AnsiString direction;
    // The item is trimmed, so its last blank can only stand before a final word, and that word has
    // to be a direction. "Name desc" splits into Name and DESC; "a b" is refused.
    const size_t blank = item.rfind(' ');
    if (blank != AnsiString::npos) {
      direction = UpperCase(Trim(item.substr(blank + 1)));
      if (direction != "ASC" && direction != "DESC")
        throw EDatabaseError("The sort holds more than field names: " + clause);
      item = Trim(item.substr(0, blank));
    }
    if (!first) out += ", ";
    // A field name cannot be bound as a parameter, so it enters the SQL as text and has to pass
    // this check first.
    out += CheckedObjectName(item);
    if (!direction.empty()) out += " " + direction;
    first = false;
    start = comma + 1;
  }
  return out;
}

}  // namespace

TOstraSimpleWhere::TOstraSimpleWhere() : data_(std::make_unique<TOstraSimpleWhereClass>(nullptr)) {
  BaseName = "SampleWhere";
  // The base class saves, loads and edits the user control's name through this pointer, while
  // data_ keeps the ownership.
  baseData_ = data_.get();
}

// The body runs before the members are destroyed, so the borrowed pointer is cleared while its
// target still exists.
TOstraSimpleWhere::~TOstraSimpleWhere() { baseData_ = nullptr; }

// The entries must not be the object's own OrderBys, which is emptied before they are read. A
// selection beyond the new list does no harm, since BuildQuery treats it as no choice.
void TOstraSimpleWhere::SetOrderBys(const std::vector<TOstraOrderBy>& entries) {
  TOstraSimpleWhereClass& d = *data_;
  d.OrderBys.clear();
  for (const TOstraOrderBy& e : entries) {
    if (static_cast<int>(d.OrderBys.size()) == kUserListRoom) break;
    d.OrderBys.push_back({e.Clause, {}, e.Caption});
  }
  d.SortCount = static_cast<int32_t>(d.OrderBys.size());
}

void TOstraSimpleWhere::SetWheres(const std::vector<TOstraWhere>& entries) {
  TOstraSimpleWhereClass& d = *data_;
  // The smaller of the two sizes keeps the end iterator inside the source when it holds fewer
  // entries than the room.
  d.Wheres.assign(entries.begin(), entries.begin() + std::min<size_t>(entries.size(), kUserListRoom));
  d.ConditionCount = static_cast<int32_t>(d.Wheres.size());
}

TvrConditionQuery TOstraSimpleWhere::BuildQuery(const AnsiString& baseSql) {
  const TOstraSimpleWhereClass& d = *data_;
  TvrConditionQuery q;
  AnsiString where, sort;
  // Choices count from 1: 2 takes Wheres[1], while 0, a negative number or one past the list means
  // no condition. The sort choice below works the same way.
  if (d.SelectedCondition >= 1 && d.SelectedCondition <= static_cast<int>(d.Wheres.size()))
    where = BindCondition(d.Wheres[static_cast<size_t>(d.SelectedCondition - 1)].Clause, q);
  if (d.SelectedSort >= 1 && d.SelectedSort <= static_cast<int>(d.OrderBys.size()))
    sort = CheckedSort(d.OrderBys[static_cast<size_t>(d.SelectedSort - 1)].Clause);
  // The base SQL is not parsed, so it has to be a text that these clauses can follow. With a sort
  // alone, three blanks stand between the base and the sort.
  q.Sql = where.empty() && sort.empty() ? baseSql : baseSql + " " + where + "  " + sort;
  return q;
}

void TOstraSimpleWhere::ApplyTo(TADOQuery& query) {
  // BuildQuery runs before the query is touched, so a refused clause leaves the query as it was.
  TvrConditionQuery q = BuildQuery(TrimRight(query.SQLText()));
  if (q.Params.empty() && q.Sql == TrimRight(query.SQLText())) return;
  // The text has to be set before the values, because the parameters are looked up by the markers
  // it contains.
  query.SetSQL(q.Sql);
  for (const auto& [name, value] : q.Params) query.Parameters().ParamByName(name).Value = value;
}

const TvrPropertyDef TOstraSimpleWhere::PropertyRows[] = {
    {.Name = "OrderBys", .PropType = ptEditor | ptOneObject,
     .List = [](TvrObject& o, TvrPropListing& l) {
       auto* w = static_cast<TOstraSimpleWhere*>(&o);
       // The closure holds a plain pointer to the object, so it must not be called after the
       // object is gone.
       l.Editor = [w] { w->EditList("OrderBys"); };
       return true;
     }},
    {.Name = "Wheres", .PropType = ptEditor | ptOneObject,
     .List = [](TvrObject& o, TvrPropListing& l) {
       auto* w = static_cast<TOstraSimpleWhere*>(&o);
       l.Editor = [w] { w->EditList("Wheres"); };
       return true;
     }},
    // Fixed: a set only says so.
    {.Name = "SimpleWhere", .PropType = ptBoolean,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TOstraSimpleWhere&>(o).data_->SimpleWhere); },
     .Set = [](TvrObject&, const Variant&, int32_t) {
       UiService().MessageBox(LoadLocaleStr(kTextFixedValue), {}, MB_OK);
     },
     .Flags = pdReadOnly},
    // An empty caption keeps the one there is.
    {.Name = "WhereCaption", .PropType = ptString,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TOstraSimpleWhere&>(o).data_->WhereCaption); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       const AnsiString caption = v.AsString();
       if (!caption.empty()) static_cast<TOstraSimpleWhere&>(o).data_->WhereCaption = caption;
     }},
};

const TvrPropertyTable TOstraSimpleWhere::Properties =
    MakePropertyTable("TOstraSimpleWhere", &TOstraUserDataControlBase::Properties, PropertyRows);

void TOstraSimpleWhere::EditList(const char* property) {
  // The cast also yields null for a null view, so a missing control and one of another class lead
  // to the same message.
  auto* user = dynamic_cast<TOstraUserControlClass*>(data_->GetUserControlView());
  if (!user) {
    UiService().MessageBox(LoadLocaleStr(kTextNeedUserControl), {}, MB_OK);
    return;
  }
  if (user->UseDataSet.empty()) {
    UiService().MessageBox(LoadLocaleStr(kTextNeedDataSet), {}, MB_OK);
    return;
  }
  auto& hook = Editor<TvrEditorId::UserControl>();
  // Without a registered editor nothing happens. The report is marked as modified only when the
  // hook returns true.
  if (hook && hook(this, property))
    if (auto* designer = Engine().CurDesigner) designer->SetModified(true);
}

void TOstraSimpleWhere::SaveToStream(TStream& s) {
  TOstraUserDataControlBase::SaveToStream(s);
  const TOstraSimpleWhereClass& d = *data_;
  WriteString(s, d.WhereCaption);
  WriteUserList(s, d.OrderBys, &TOstraOrderBy::Caption, &TOstraOrderBy::Clause, &TOstraOrderBy::Reserved);
  WriteInteger(s, d.SelectedSort);
  WriteUserList(s, d.Wheres, &TOstraWhere::Caption, &TOstraWhere::Clause);
  WriteInteger(s, d.SelectedCondition);
}

void TOstraSimpleWhere::LoadFromStream(TStream& s) {
  TOstraUserDataControlBase::LoadFromStream(s);
  TOstraSimpleWhereClass& d = *data_;
  d.WhereCaption = ReadString(s);
  d.OrderBys =
      ReadUserList(s, *this, "OrderBys", &TOstraOrderBy::Caption, &TOstraOrderBy::Clause, &TOstraOrderBy::Reserved);
  // The count is taken from the list and not from the stream, because ReadUserList drops entries
  // beyond the room.
  d.SortCount = static_cast<int32_t>(d.OrderBys.size());
  d.SelectedSort = ReadInteger(s);
  d.Wheres = ReadUserList(s, *this, "Wheres", &TOstraWhere::Caption, &TOstraWhere::Clause);
  d.ConditionCount = static_cast<int32_t>(d.Wheres.size());
  d.SelectedCondition = ReadInteger(s);
}

}  // namespace vr

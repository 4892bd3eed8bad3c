// TvrCross, TvrArray and the key order of cross-tab grids.
#include "objects/TvrCross.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/EngineState.h"
#include "engine/TvrReport.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/rtl/TextHelpers.h"
#include "platform/rtl/VariantOps.h"

namespace vr {

namespace {

// Width of a number's key part, padded on the left with blanks.
constexpr size_t kNumberPartWidth = 32;
// A key shorter than this with a first byte below it is a caption key.
constexpr unsigned char kCaptionKeyLimit = 0x21;
// How a ";" and a "+" of a value stand in a key: an escape byte and a tag,
// never one byte alone, so no value key looks like a caption key.
constexpr char kKeyEscape = '\x1b';
constexpr char kEscapedSemicolon = '1', kEscapedPlus = '2';

// Sort weight of one byte: ";" lowest, then "+", then the others folded to
// lower case (the caller keeps trail bytes of wide characters unfolded).
int Weight(unsigned char c, bool fold) {
  // These weights put a subtotal straight after its group. "A+;+" follows "A;x" because "+"
  // outweighs ";", and it precedes "AB;x" because "+" is lighter than any other byte. The shift by
  // 2 below keeps the other bytes clear of both marks.
  if (c == ';') return 0;
  if (c == '+') return 1;
  if (fold && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  return c + 2;
}

// Header lines use the one-byte keys 0, 1, 2 and so on, and CompareKeys puts them ahead of longer
// keys. A key that is a single blank passes this test too and sorts by its byte value, after those
// low numbers.
bool IsCaptionKey(const AnsiString& k) {
  return k.size() == 1 && static_cast<unsigned char>(k[0]) < kCaptionKeyLimit;
}

// <0, 0, >0.
int CompareKeys(const AnsiString& a, const AnsiString& b) {
  const bool ca = IsCaptionKey(a), cb = IsCaptionKey(b);
  if (ca || cb) {
    if (ca && cb) return static_cast<unsigned char>(a[0]) - static_cast<unsigned char>(b[0]);
    return ca ? -1 : 1;
  }
  size_t i = 0, charEnd = 0;
  const size_t n = std::min(a.size(), b.size());
  for (; i < n; ++i) {
    // Only the first byte of a character folds: trail bytes may look like
    // letters. The two texts agree up to i, so their characters line up.
    const bool fold = i >= charEnd;
    // `charEnd` marks where the current character stops. Bytes before it are trail bytes and are
    // compared unfolded.
    if (fold) charEnd = i + CharLength(a, i);
    const int d = Weight(static_cast<unsigned char>(a[i]), fold) - Weight(static_cast<unsigned char>(b[i]), fold);
    if (d != 0) return d;
  }
  // When one key is the beginning of the other, the shorter comes first. This places a grand
  // total, the last key plus "+", right behind that key.
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// A raw "+" or ";" in a value would be taken for a total mark or a part separator: "C++" would
// make its line a subtotal. Each is replaced by the escape byte and its tag, and CaptionOf turns
// them back for display.
AnsiString EscapePart(const AnsiString& text) {
  if (text.find_first_of(";+\x1b") == AnsiString::npos) return text;
  AnsiString out;
  for (char c : text) {
    if (c == ';') out += {kKeyEscape, kEscapedSemicolon};
    else if (c == '+') out += {kKeyEscape, kEscapedPlus};
    else out += c;
  }
  return out;
}

AnsiString UnescapePart(const AnsiString& part) {
  if (part.find(kKeyEscape) == AnsiString::npos) return part;
  AnsiString out;
  for (size_t i = 0; i < part.size(); ++i) {
    // An escape byte that is not followed by one of the two tags is copied as it is.
    if (part[i] == kKeyEscape && i + 1 < part.size() &&
        (part[i + 1] == kEscapedSemicolon || part[i + 1] == kEscapedPlus)) {
      out += part[i + 1] == kEscapedSemicolon ? ';' : '+';
      ++i;
    } else {
      out += part[i];
    }
  }
  return out;
}

// Fixed decimals and left padding line up the decimal points, so that for numbers from 0 up the
// byte order is the numeric order: 9 sorts before 10. Values that agree to six decimals share a
// key.
AnsiString NumberPart(double v) {
  // The largest double takes 309 digits before the point, which with sign, point and six decimals
  // stays well within 400 characters.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  AnsiString s(buf, r.ptr);
  if (s.size() < kNumberPartWidth) s.insert(0, kNumberPartWidth - s.size(), ' ');
  return s;
}

// A key with n semicolons gives n + 1 parts, blank ones included, so "A+;+" gives "A+" and "+". An
// empty key gives none.
std::vector<AnsiString> Parts(const AnsiString& key) {
  std::vector<AnsiString> parts;
  if (key.empty()) return parts;
  size_t start = 0;
  for (;;) {
    const size_t p = key.find(';', start);
    parts.push_back(key.substr(start, p == AnsiString::npos ? AnsiString::npos : p - start));
    if (p == AnsiString::npos) break;
    start = p + 1;
  }
  return parts;
}

int SemicolonCount(const AnsiString& s) { return static_cast<int>(std::count(s.begin(), s.end(), ';')); }

// True for subtotals and the grand total alike. It can search for a bare "+" because EscapePart
// has removed those that came from values.
bool IsSubtotalKey(const AnsiString& key) { return key.find('+') != AnsiString::npos; }

// Applied to the row and column field lists, so the innermost field carries no function:
// "Region+;City+" becomes "Region+;City". A subtotal at the innermost level would only repeat
// single lines.
AnsiString StripTrailingMarks(AnsiString s) {
  while (!s.empty() && (s.back() == '+' || s.back() == ';')) s.pop_back();
  return s;
}

}  // namespace

bool TvrCrossKeyLess(const AnsiString& a, const AnsiString& b) { return CompareKeys(a, b) < 0; }

// A binary search, which needs items_ to stay sorted by CompareKeys. Keys that differ only in
// ASCII letter case are equal here, so they share one line under the spelling that came first.
int TvrCrossKeys::Find(const AnsiString& key) const {
  const auto it = std::lower_bound(items_.begin(), items_.end(), key,
                                   [](const TItem& item, const AnsiString& k) { return CompareKeys(item.Key, k) < 0; });
  if (it == items_.end() || CompareKeys(it->Key, key) != 0) return -1;
  return static_cast<int>(it - items_.begin());
}

// Inserts without looking for an equal key; AddRow and AddColumn call Find first. The insertion
// shifts the positions behind it, while each item's number stays the same, so code must not hold
// on to positions across an Add.
int TvrCrossKeys::Add(const AnsiString& key, int number) {
  const auto it = std::lower_bound(items_.begin(), items_.end(), key,
                                   [](const TItem& item, const AnsiString& k) { return CompareKeys(item.Key, k) < 0; });
  const size_t pos = static_cast<size_t>(it - items_.begin());
  items_.insert(it, TItem{key, number});
  return static_cast<int>(pos);
}

// ---- TvrArray ----------------------------------------------------------------

TvrArray::TvrArray(int cellItemsCount) : CellItemsCount(std::max(cellItemsCount, 0)) {}

int TvrArray::AddRow(const AnsiString& key) {
  int pos = Rows.Find(key);
  if (pos >= 0) return pos;
  // Storage rows are appended in order of arrival and found through the key's number. A new key in
  // the middle of the sorted order therefore moves no cells.
  cells_.emplace_back();
  return Rows.Add(key, static_cast<int>(cells_.size()) - 1);
}

int TvrArray::AddColumn(const AnsiString& key) {
  const int pos = Columns.Find(key);
  // A new column gets the next number but no storage. Each row grows when MakeCell first needs
  // that column.
  return pos >= 0 ? pos : Columns.Add(key, Columns.Count());
}

// Translates sorted positions into storage numbers. Returns null for positions outside the grid
// and for cells that were not made, which includes rows still too short for the column.
const TvrArray::TCell* TvrArray::CellAt(int rowPos, int columnPos) const {
  if (rowPos < 0 || rowPos >= Rows.Count() || columnPos < 0 || columnPos >= Columns.Count()) return nullptr;
  const auto& row = cells_[static_cast<size_t>(Rows.Number(rowPos))];
  const size_t number = static_cast<size_t>(Columns.Number(columnPos));
  if (number >= row.size() || row[number].empty()) return nullptr;
  return &row[number];
}

TvrArray::TCell* TvrArray::CellAt(int rowPos, int columnPos) {
  return const_cast<TCell*>(static_cast<const TvrArray*>(this)->CellAt(rowPos, columnPos));
}

// Both positions must be valid, as nothing is checked here. A cell holds CellItemsCount + 1
// elements: the frame element at 0 and item i at i + 1. The reference may become invalid once
// another cell is made in the same row, because the row may be resized.
TvrArray::TCell& TvrArray::MakeCell(int rowPos, int columnPos) {
  auto& row = cells_[static_cast<size_t>(Rows.Number(rowPos))];
  const size_t number = static_cast<size_t>(Columns.Number(columnPos));
  if (row.size() <= number) row.resize(number + 1);
  TCell& cell = row[number];
  if (cell.empty()) cell.assign(static_cast<size_t>(CellItemsCount) + 1, Variant::Null());
  return cell;
}

Variant TvrArray::GetCellAt(int rowPos, int columnPos, int index) const {
  const TCell* cell = CellAt(rowPos, columnPos);
  if (!cell || index < kCrossFrameElement || index >= CellItemsCount) return Variant::Null();
  return (*cell)[static_cast<size_t>(index + 1)];
}

Variant TvrArray::GetCell(const AnsiString& row, const AnsiString& column, int index) const {
  return GetCellAt(Rows.Find(row), Columns.Find(column), index);
}

void TvrArray::SetCellAt(int rowPos, int columnPos, int index, const Variant& value) {
  // An index outside the cell's items is ignored, but the positions are passed on unchecked to
  // MakeCell.
  if (index < kCrossFrameElement || index >= CellItemsCount) return;
  MakeCell(rowPos, columnPos)[static_cast<size_t>(index + 1)] = value;
}

// The missing row and column are created before the value is stored. The total and header steps
// use this to add whole lines.
void TvrArray::SetCell(const AnsiString& row, const AnsiString& column, int index, const Variant& value) {
  AddRow(row);
  const int c = AddColumn(column);
  SetCellAt(Rows.Find(row), c, index, value);
}

// Fills the value items and leaves the frame element alone, so CalcTotals can store a start index
// there separately.
void TvrArray::SetCellArray(int rowPos, int columnPos, const std::vector<Variant>& values) {
  if (rowPos < 0 || rowPos >= Rows.Count() || columnPos < 0 || columnPos >= Columns.Count()) return;
  TCell& cell = MakeCell(rowPos, columnPos);
  for (int i = 0; i < CellItemsCount && i < static_cast<int>(values.size()); ++i)
    cell[static_cast<size_t>(i + 1)] = values[static_cast<size_t>(i)];
}

void TvrArray::Clear() {
  cells_.clear();
  Rows.Clear();
}

// ---- field specifications ---------------------------------------------------------

bool HasFunction(const AnsiString& spec) { return spec.find('+') != AnsiString::npos; }

// "Amount" gives an empty text, "Amount+" gives "sum" and "Amount+AVG" gives "avg".
AnsiString FunctionOf(const AnsiString& spec) {
  const size_t p = spec.find('+');
  if (p == AnsiString::npos) return {};
  const AnsiString f = LowerCase(spec.substr(p + 1, 255));
  return f.empty() ? AnsiString("sum") : f;
}

AnsiString FieldNameOf(const AnsiString& spec) { return spec.substr(0, spec.find('+')); }

// ---- TvrCross ----------------------------------------------------------------------

TvrCross::TvrCross(TDataSet* dataSet, const AnsiString& rowFields, const AnsiString& columnFields,
                   const AnsiString& cellFields)
    : TvrArray(0), DataSet(dataSet) {
  SplitSemicolonText(StripTrailingMarks(rowFields), RowFields);
  SplitSemicolonText(StripTrailingMarks(columnFields), ColumnFields);
  // Cell fields keep their trailing marks, since a bare "+" there asks for a sum.
  SplitSemicolonText(cellFields, CellFields);
  // The base was constructed with 0 items because the count is known only after the split. It must
  // be set before the first cell is made, as it fixes the cell size.
  CellItemsCount = CellFields.Count();
  RowValues.assign(static_cast<size_t>(RowFields.Count()), Variant());
  ColumnValues.assign(static_cast<size_t>(ColumnFields.Count()), Variant());
  for (int i = 0; i < CellFields.Count(); ++i) {
    const AnsiString f = FunctionOf(CellFields[i]);
    funcs_.push_back(f == "sum" ? TFunc::Sum
                     : f == "count" ? TFunc::Count
                     : f == "min"   ? TFunc::Min
                     : f == "max"   ? TFunc::Max
                     : f == "avg"   ? TFunc::Avg
                                    : TFunc::None);
  }
}

TvrCross::~TvrCross() = default;

// Adds one part per field whatever its value, so the parts of a key line up with the field list.
// `values` keeps the latest number or date of each field as a sample of its type for CaptionOf;
// text fields leave theirs untouched.
AnsiString TvrCross::KeyOf(const std::vector<TField*>& fields, std::vector<Variant>& values) const {
  AnsiString key;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) key += ';';
    const TField* f = fields[i];
    if (!f) {  // a field the data set lacks: one blank part
      key += ' ';
      continue;
    }
    const Variant v = f->Value();
    if (v.IsString()) {
      key += v.RawString().empty() ? AnsiString(" ") : EscapePart(v.RawString());
    } else if (v.IsNullOrEmpty()) {
      // An empty number joins the group of 0, while an empty text field gets a blank part.
      key += IsTextFieldType(f->DataType()) ? AnsiString(" ") : NumberPart(0);
    } else {
      values[i] = v;
      key += NumberPart(v.AsFloat());
    }
  }
  return key;
}

// Matches the subtotal keys made by AddTotalKeys. A grand total such as "B;2+" need not contain
// this mark, so callers treat the last line separately.
bool TvrCross::IsTotalRow(int pos) const {
  return pos >= 0 && pos < Rows.Count() && Rows[pos].find("+;+") != AnsiString::npos;
}

bool TvrCross::IsTotalColumn(int pos) const {
  return pos >= 0 && pos < Columns.Count() && Columns[pos].find("+;+") != AnsiString::npos;
}

// Gathers the records into cells, adds the total keys, fills the totals and finally inserts the
// header lines. The order matters: the total steps expect positions without headers, and
// MakeRowHeader needs the depth that MakeColumnHeader sets.
void TvrCross::Build() {
  if (!DataSet) return;
  auto lookup = [this](const TStringList& specs, std::vector<TField*>& out) {
    TvrReport* report = Engine().CurReport;
    out.clear();
    for (int i = 0; i < specs.Count(); ++i) {
      AnsiString name = FieldNameOf(specs[i]);
      if (report) name = report->Dictionary.RealFieldName(name);
      out.push_back(DataSet->FindField(name));
    }
  };
  DataSet->Open();
  lookup(RowFields, rowFields_);
  lookup(ColumnFields, columnFields_);
  lookup(CellFields, cellFields_);
  const int n = CellItemsCount;
  DataSet->First();
  while (!DataSet->Eof()) {
    const AnsiString rowKey = KeyOf(rowFields_, RowValues);
    const AnsiString columnKey = KeyOf(columnFields_, ColumnValues);
    const int r = AddRow(rowKey);
    const int c = AddColumn(columnKey);
    TCell& cell = MakeCell(r, c);
    for (int i = 0; i < n; ++i) {
      const TField* f = cellFields_[static_cast<size_t>(i)];
      Variant v = f ? f->Value() : Variant::Null();
      // A count becomes a sum of ones: each filled value adds 1 and an empty one adds 0.
      if (funcs_[static_cast<size_t>(i)] == TFunc::Count) v = Variant(v.IsNullOrEmpty() ? 0 : 1);
      if (v.IsNullOrEmpty()) continue;
      Variant& slot = cell[static_cast<size_t>(i + 1)];
      // Records that fall into the same cell are added up for each function, Min, Max and Avg
      // included. Those functions take effect later, over the cells, in CalcTotals.
      slot = slot.IsNull() ? v : slot + v;
    }
    DataSet->Next();
  }
  // Without records there are no keys, and the steps below read Rows[0] and Columns[0].
  if (Columns.Count() == 0) return;
  AddTotalKeys(true);
  AddTotalKeys(false);
  // The first pass fills the total columns of each row. The second runs down all columns, those
  // totals included, and so also fills the crossings of total rows and total columns.
  CalcTotals(true);
  CalcTotals(false);
  if (std::find(funcs_.begin(), funcs_.end(), TFunc::Avg) != funcs_.end()) FixAverages();
  // The start indices serve the averages only; left in place they would
  // read as frame sides.
  ClearStartIndices();
  MakeColumnHeader();
  MakeRowHeader();
}

// Walks the sorted keys and closes each group where its key part changes. With fields
// "Region+;City" the keys "A;x", "A;y", "B;z" gain "A+;+" after "A;y", then "B+;+", and last the
// grand total "B+;++".
void TvrCross::AddTotalKeys(bool columns) {
  TvrCrossKeys& keys = columns ? Columns : Rows;
  const TStringList& specs = columns ? ColumnFields : RowFields;
  auto addKey = [&](const AnsiString& key) {
    // Crossing the first line of the other direction is enough to create the new line. The 0 is a
    // filler that CalcTotals overwrites.
    if (columns) SetCell(Rows[0], key, 0, Variant(0));
    else SetCell(key, Columns[0], 0, Variant(0));
  };
  auto close = [&](const std::vector<AnsiString>& prev, int from) {
    // Closes from the innermost level out to the first one that changed, skipping fields without a
    // function.
    for (int j = static_cast<int>(prev.size()) - 1; j >= from; --j) {
      if (j >= specs.Count() || !HasFunction(specs[j])) continue;
      AnsiString key;
      for (int k = 0; k < j; ++k) key += prev[static_cast<size_t>(k)] + ";";
      addKey(key + prev[static_cast<size_t>(j)] + "+;+");
    }
  };
  AnsiString prev;
  bool havePrev = false;
  for (int n = 0; n < keys.Count(); ++n) {
    // A copy is needed, since closing a group inserts into `keys` during the walk. The new
    // subtotals land at this position and push the current key back, so the loop skips them and
    // meets the same key again; it then equals `prev` and closes nothing twice.
    const AnsiString key = keys[n];
    if (IsSubtotalKey(key)) continue;
    if (havePrev && CompareKeys(key, prev) != 0) {
      const std::vector<AnsiString> a = Parts(prev), b = Parts(key);
      int i = 0;
      while (i < static_cast<int>(a.size()) && i < static_cast<int>(b.size()) &&
             CompareKeys(a[static_cast<size_t>(i)], b[static_cast<size_t>(i)]) == 0)
        ++i;
      close(a, i);
    }
    prev = key;
    havePrev = true;
  }
  if (havePrev) close(Parts(prev), 0);
  addKey(keys[keys.Count() - 1] + "+");
}

// The running aggregate of one grouping level.
struct TvrCross::TGroupItem {
  std::vector<Variant> Value;
  // Number of cells added for each item, kept for averages alone.
  std::vector<int> Counts;
  // Key parts of the slot the group began with; a different part at Level ends the group.
  std::vector<AnsiString> GroupParts;
  int Level = 0;
  // Walked position where the group began, passed on to FixAverages through the frame element.
  int StartFrom = 0;
};

// Walks each line once and keeps a running aggregate per grouping level. When a level's key part
// changes, its result is written at that slot and the aggregate starts again. At "A+;+" the part
// "A+" differs from "A", so the total of A is stored there.
void TvrCross::CalcTotals(bool columns) {
  const TvrCrossKeys& walked = columns ? Columns : Rows;
  const TvrCrossKeys& lines = columns ? Rows : Columns;
  const TStringList& specs = columns ? ColumnFields : RowFields;
  const int f = specs.Count();
  const int n = CellItemsCount;
  std::vector<TGroupItem> items(static_cast<size_t>(f) + 1);
  // Item 0 is the grand total. Its level lies past the last field, so it is closed by the test for
  // the last slot. Items 1 to f follow the fields from the outermost in.
  items[0].Level = f;
  for (int k = 1; k <= f; ++k) items[static_cast<size_t>(k)].Level = k - 1;
  // Parts of every walked key, split once.
  std::vector<std::vector<AnsiString>> parts;
  std::vector<bool> subtotal;
  for (int s = 0; s < walked.Count(); ++s) {
    parts.push_back(Parts(walked[s]));
    subtotal.push_back(IsSubtotalKey(walked[s]));
  }
  auto reset = [&](TGroupItem& item, int slot, int startFrom) {
    item.GroupParts = parts[static_cast<size_t>(slot)];
    item.StartFrom = startFrom;
    item.Counts.assign(static_cast<size_t>(n), 0);
    item.Value.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const TFunc fn = funcs_[static_cast<size_t>(i)];
      // Min and Max start at Null so that the first value is taken as it is; a starting 0 would
      // beat every positive number in a minimum.
      item.Value[static_cast<size_t>(i)] = fn == TFunc::Min || fn == TFunc::Max ? Variant::Null() : Variant(0);
    }
  };
  auto addValue = [&](TGroupItem& item, const TCell& cell) {
    for (int i = 0; i < n; ++i) {
      const Variant& v = cell[static_cast<size_t>(i + 1)];
      const TFunc fn = funcs_[static_cast<size_t>(i)];
      if (v.IsNullOrEmpty() || fn == TFunc::None) continue;
      Variant& cur = item.Value[static_cast<size_t>(i)];
      switch (fn) {
        case TFunc::Sum:
        case TFunc::Count: cur = cur + v; break;
        case TFunc::Min:
          if (cur.IsNull() || cur > v) cur = v;
          break;
        case TFunc::Max:
          if (cur.IsNull() || cur < v) cur = v;
          break;
        case TFunc::Avg:
          cur = cur + v;
          ++item.Counts[static_cast<size_t>(i)];
          break;
        case TFunc::None: break;
      }
    }
  };
  const int lastSlot = walked.Count() - 1;
  for (int line = 0; line < lines.Count(); ++line) {
    for (TGroupItem& item : items) reset(item, 0, 0);
    for (int slot = 0; slot <= lastSlot; ++slot) {
      const std::vector<AnsiString>& sp = parts[static_cast<size_t>(slot)];
      for (size_t k = 0; k < items.size(); ++k) {
        TGroupItem& item = items[k];
        const size_t level = static_cast<size_t>(item.Level);
        const bool breaks = (level < sp.size() && level < item.GroupParts.size() &&
                             CompareKeys(sp[level], item.GroupParts[level]) != 0) ||
                            (k == 0 && slot == lastSlot);
        if (!breaks) continue;
        // The test for k == 0 must come first, because the Level of item 0 is no valid index into
        // `specs`.
        if (k == 0 || HasFunction(specs[item.Level])) {
          for (int i = 0; i < n; ++i) {
            if (funcs_[static_cast<size_t>(i)] != TFunc::Avg) continue;
            const int count = item.Counts[static_cast<size_t>(i)];
            Variant& v = item.Value[static_cast<size_t>(i)];
            v = count == 0 ? Variant::Null() : v / Variant(count);
          }
          if (columns) {
            SetCellArray(line, slot, item.Value);
            // Stored in the first line across, as the start is the same for each line. FixAverages
            // reads it from there.
            SetCellAt(0, slot, kCrossFrameElement, Variant(item.StartFrom));
          } else {
            SetCellArray(slot, line, item.Value);
            SetCellAt(slot, 0, kCrossFrameElement, Variant(item.StartFrom));
          }
        }
        // The new group takes its parts from the next ordinary key, because a subtotal's parts
        // carry a "+" and would not match the lines that follow. After the grand total there is
        // none, and nothing is reset.
        int next = slot;
        while (next <= lastSlot && subtotal[static_cast<size_t>(next)]) ++next;
        if (next <= lastSlot) reset(item, next, slot);
        // Levels are tried from the outermost in, and one slot closes at most one of them. Further
        // subtotals have slots of their own.
        break;
      }
      // Totals are not fed back into the aggregates, otherwise their cells would count twice.
      if (subtotal[static_cast<size_t>(slot)]) continue;
      const TCell* cell = columns ? CellAt(line, slot) : CellAt(slot, line);
      if (!cell) continue;
      for (TGroupItem& item : items) addValue(item, *cell);
    }
  }
}

// Recomputes averages where a total row meets a total column, as the passes before left an average
// of averages there. If one row holds 2 and 4 and another just 9, the row averages 3 and 9 would
// give 6, while the cells give 15 / 3 = 5.
void TvrCross::FixAverages() {
  const int rows = Rows.Count(), cols = Columns.Count();
  auto startOf = [](const Variant& v) { return v.IsNullOrEmpty() ? 0 : v.AsInteger(); };
  for (int r = 0; r < rows; ++r) {
    if (!IsTotalRow(r) && r != rows - 1) continue;
    // The start index is held within 0 and the total's own position, so the loops below stay
    // inside the grid; a missing index counts as 0.
    const int r0 = std::clamp(startOf(GetCellAt(r, 0, kCrossFrameElement)), 0, r);
    for (int c = 0; c < cols; ++c) {
      if (!IsTotalColumn(c) && c != cols - 1) continue;
      const int c0 = std::clamp(startOf(GetCellAt(0, c, kCrossFrameElement)), 0, c);
      for (int i = 0; i < CellItemsCount; ++i) {
        if (funcs_[static_cast<size_t>(i)] != TFunc::Avg) continue;
        Variant sum(0);
        int count = 0;
        for (int y = r0; y < r; ++y) {
          // Subtotal lines inside the range are stepped over, since they repeat the cells already
          // counted.
          if (IsSubtotalKey(Rows[y])) continue;
          for (int x = c0; x < c; ++x) {
            if (IsSubtotalKey(Columns[x])) continue;
            const Variant v = GetCellAt(y, x, i);
            if (v.IsNullOrEmpty()) continue;
            sum = sum + v;
            ++count;
          }
        }
        SetCellAt(r, c, i, count == 0 ? Variant::Null() : sum / Variant(count));
      }
    }
  }
}

// Must run before the headers are made: they insert lines in front, and row 0 and column 0 would
// no longer be those CalcTotals wrote to.
void TvrCross::ClearStartIndices() {
  for (int r = 0; r < Rows.Count(); ++r)
    if (TCell* cell = CellAt(r, 0)) (*cell)[0] = Variant::Null();
  for (int c = 0; c < Columns.Count(); ++c)
    if (TCell* cell = CellAt(0, c)) (*cell)[0] = Variant::Null();
}

// Turns a key part back into what the reader sees, using the sample value for its type. Text is
// unescaped, a date is rebuilt from its number, and a padded "1234.500000" becomes "1234.5".
Variant TvrCross::CaptionOf(const AnsiString& part, const Variant& kind) const {
  const AnsiString t = Trim(part);
  switch (kind.Type()) {
    case VarType::Empty:
    case VarType::Null:
    case VarType::String: return Variant(UnescapePart(t));
    case VarType::DateTime: {
      double d = 0;
      TryStrToFloat(t, d);
      return Variant::FromDateTime(d);
    }
    default: {
      double d = 0;
      if (!TryStrToFloat(t, d)) return Variant(UnescapePart(t));
      return Variant(FloatToStr(d));
    }
  }
}

// Adds side bits to those a cell already has, where the `sides` helpers replace them: 12 with 2
// added gives 14.
void TvrCross::OrSides(int rowPos, int columnPos, int sides) {
  const Variant old = GetCellAt(rowPos, columnPos, kCrossFrameElement);
  SetCellAt(rowPos, columnPos, kCrossFrameElement, Variant((old.IsNullOrEmpty() ? 0 : old.AsInteger()) | sides));
}

void TvrCross::MakeColumnHeader() {
  ColumnHeaderDepth = SemicolonCount(Columns[0]) + 1;
  const int depth = ColumnHeaderDepth;
  // The one-byte keys sort ahead of the value keys, so these rows come in at the top: row 0 for
  // the title and one row per column field. With two fields that makes three rows, and each
  // earlier row moves down by three.
  for (int k = 0; k <= depth; ++k) SetCell(AnsiString(1, static_cast<char>(k)), Columns[0], 0, Variant(""));
  // The caption rows are now rows 0 .. depth.
  const int cols = Columns.Count();
  auto sides = [&](int row, int col, int s) { SetCellAt(row, col, kCrossFrameElement, Variant(s)); };
  // A first setting for the whole title row; the calls below replace it for particular cells, so
  // their order matters.
  for (int c = 0; c < cols; ++c) sides(0, c, 10);
  SetCellAt(0, 0, 0, Variant(ColumnTitle));
  sides(0, 0, 14);
  sides(0, cols - 1, 9);
  for (int r = 1; r <= depth; ++r) sides(r, cols - 1, 5);
  SetCellAt(1, cols - 1, 0, Variant(ColumnGrandTotalCaption));
  sides(1, cols - 1, 13);
  std::vector<AnsiString> prev;
  for (int c = 0; c < cols - 1; ++c) {
    const AnsiString& key = Columns[c];
    const std::vector<AnsiString> parts = Parts(key);
    if (IsTotalColumn(c)) {
      // The number of semicolons tells which level the subtotal closes, counted from 1, and so its
      // header row: "A+;+" gets its caption in row 1 and "A;m+;+" in row 2.
      const int m = SemicolonCount(key);
      for (int r = 1; r < m; ++r) sides(r, c, 8);
      if (m >= 1 && m <= depth) {
        SetCellAt(m, c, 0, Variant(ColumnSubtotalCaption));
        sides(m, c, 13);
      }
      for (int r = m + 1; r <= depth; ++r) sides(r, c, 5);
    } else {
      // A caption is written only where it differs from the column before. Once one level differs,
      // the deeper ones are written again even if equal: after "A;x", the column "B;x" repeats x.
      bool same = c > 0;
      for (int k = 0; k < depth && k < static_cast<int>(parts.size()); ++k) {
        if (same && k < static_cast<int>(prev.size()) && CompareKeys(parts[static_cast<size_t>(k)], prev[static_cast<size_t>(k)]) == 0) {
          sides(k + 1, c, 8);
          continue;
        }
        same = false;
        SetCellAt(k + 1, c, 0, CaptionOf(parts[static_cast<size_t>(k)], ColumnValues[static_cast<size_t>(k)]));
        sides(k + 1, c, 13);
      }
    }
    prev = parts;
  }
}

void TvrCross::MakeRowHeader() {
  // The first row behind the caption rows, which is why MakeColumnHeader has to run earlier.
  const int firstData = ColumnHeaderDepth + 1;
  if (firstData >= Rows.Count()) return;
  const int fieldDepth = SemicolonCount(Rows[firstData]) + 1;
  RowHeaderDepth = fieldDepth + (ShowDataCaptionColumn ? 1 : 0);
  const int depth = RowHeaderDepth;
  // As with the caption rows, these keys sort to the front, and each value column moves right by
  // `depth`. Column positions found before this line no longer hold.
  for (int k = 0; k < depth; ++k) SetCell(Rows[0], AnsiString(1, static_cast<char>(k)), 0, Variant(""));
  // The caption columns are now columns 0 .. depth-1.
  const int rows = Rows.Count(), cols = Columns.Count();
  const int last = rows - 1;
  // -1 equals no column, so without a data caption the test at the end of the method lets each
  // header column through.
  const int dataCaption = ShowDataCaptionColumn ? depth - 1 : -1;
  auto sides = [&](int row, int col, int s) { SetCellAt(row, col, kCrossFrameElement, Variant(s)); };
  SetCellAt(last, 0, 0, Variant(RowGrandTotalCaption));
  sides(last, 0, 14);
  for (int k = 1; k < depth; ++k) sides(last, k, 10);
  if (dataCaption >= 0)
    for (int r = firstData; r < rows; ++r) {
      SetCellAt(r, dataCaption, 0, Variant(DataCaptionText));
      sides(r, dataCaption, 15);
    }
  std::vector<AnsiString> prev;
  for (int r = firstData; r < last; ++r) {
    const AnsiString& key = Rows[r];
    const std::vector<AnsiString> parts = Parts(key);
    if (IsTotalRow(r)) {
      const int m = SemicolonCount(key);
      for (int k = 0; k <= m - 2; ++k) sides(r, k, 4);
      if (m >= 1 && m - 1 < fieldDepth) {
        // Row levels start at column 0, with no title line before them, so the caption sits at m -
        // 1 where the column header uses m.
        SetCellAt(r, m - 1, 0, Variant(RowSubtotalCaption));
        sides(r, m - 1, 12);
      }
      for (int k = m; k < fieldDepth; ++k) sides(r, k, 10);
    } else {
      bool same = r > firstData;
      for (int k = 0; k < fieldDepth && k < static_cast<int>(parts.size()); ++k) {
        if (same && k < static_cast<int>(prev.size()) && CompareKeys(parts[static_cast<size_t>(k)], prev[static_cast<size_t>(k)]) == 0) {
          sides(r, k, 4);
          continue;
        }
        // From the first differing part on, the remaining captions of the row are written anew, as
        // in the column header.
        same = false;
        SetCellAt(r, k, 0, CaptionOf(parts[static_cast<size_t>(k)], RowValues[static_cast<size_t>(k)]));
        sides(r, k, 12);
      }
    }
    prev = parts;
  }
  for (int r = 0; r < firstData; ++r)
    for (int k = 0; k < depth; ++k) sides(r, k, 0);
  // These sides are added to what the cells carry, so the frame settings made by the column header
  // survive in the lowest caption row.
  for (int c = depth; c < cols; ++c) {
    OrSides(last, c, 15);
    OrSides(ColumnHeaderDepth, c, 2);
  }
  if (last - 1 >= firstData)
    for (int k = 0; k < depth; ++k)
      if (k != dataCaption) OrSides(last - 1, k, 2);
}

}  // namespace vr

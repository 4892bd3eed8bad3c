// The query builder's design stream: writer, binary reader, legacy text
// reader and the base64 text around them.
#include "design-forms/builder/TQueryDesignStream.h"

#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {

// Converts a TQueryDesign to and from its stored forms. WriteQueryDesign puts the fields through
// TWriter in a fixed order that ReadQueryDesign must follow step by step, because the bytes carry
// no field names. TReader checks the bytes left before each access and throws EDamaged, which
// ReadQueryDesign turns into an error text. For stored text, ReadStoredDesign decodes the base64
// first and then picks the line-based legacy reader or the binary one. The tables of member
// pointers give both readers and the writer one shared order for the texts of a list row.
class TWriter {
 public:
  void I32(int32_t v) {
    // Shifting is done on the unsigned value, so negative numbers such as a Left of -1 are well
    // defined and become four bytes FF; 36 becomes 24 00 00 00 in hexadecimal.
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
  }
  void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void Str(const AnsiString& s) {
    // A longer text cannot be stored; its first 65535 bytes are, cut at a
    // character boundary so that no character is split.
    size_t n = CharBoundaryLength(s, 0xFFFF);
    // Low byte first: a length of 300 is stored as 2C 01 in hexadecimal. The length counts neither
    // itself nor the end byte.
    out_.push_back(static_cast<char>(n & 0xFF));
    out_.push_back(static_cast<char>((n >> 8) & 0xFF));
    out_.append(s, 0, n);
    U8(kStringEnd);
  }
  void Count(size_t n) { I32(static_cast<int32_t>(n)); }
  // Moves the buffer out, so it is the last call on a writer.
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// A damaged stream; the reader's one way out.
struct EDamaged {
  AnsiString What;
};

// A cursor over bytes it does not own; they must outlive the reader. pos_ never passes the end of
// the bytes, because each read calls Need before it touches them or moves on. The what texts only
// serve to name the damaged item in the error.
class TReader {
 public:
  explicit TReader(std::string_view b) : b_(b) {}
  int32_t I32(const char* what) {
    Need(4, what);
    uint32_t u = 0;
    // The cast to uint8_t comes first because char may be signed: a byte such as FF would
    // otherwise widen to a negative value and set all the higher bits.
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(b_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return static_cast<int32_t>(u);
  }
  uint8_t U8(const char* what) {
    Need(1, what);
    return static_cast<uint8_t>(b_[pos_++]);
  }
  AnsiString Str(const char* what) {
    AnsiString s = OneString(what);
    // The byte 2 announces one more string, read and dropped (it may itself
    // announce another).
    while (true) {
      uint8_t end = U8(what);
      if (end == kStringEnd) break;
      if (end != kStringEndWithExtra) throw EDamaged{AnsiString("unknown byte after ") + what};
      OneString(what);
    }
    return s;
  }
  // A count of items that follow: never negative. It allocates nothing:
  // each item is read (and fails when the bytes run out) before it is kept.
  int32_t Count(const char* what) {
    int32_t n = I32(what);
    if (n < 0) throw EDamaged{AnsiString("negative count of ") + what};
    // Every item takes at least one byte, so a count beyond the bytes left
    // is damage, known before any item is read.
    if (static_cast<size_t>(n) > b_.size() - pos_) throw EDamaged{AnsiString("count of ") + what + " beyond the end"};
    return n;
  }

 private:
  AnsiString OneString(const char* what) {
    Need(2, what);
    size_t n = static_cast<uint8_t>(b_[pos_]) | (static_cast<size_t>(static_cast<uint8_t>(b_[pos_ + 1])) << 8);
    pos_ += 2;
    Need(n, what);
    AnsiString s(b_.substr(pos_, n));
    pos_ += n;
    return s;
  }
  void Need(size_t n, const char* what) {
    // Compares with the bytes left instead of adding n to pos_, so a large n cannot overflow the
    // sum. The subtraction cannot wrap while pos_ stays within the bytes.
    if (n > b_.size() - pos_) throw EDamaged{AnsiString(what) + " cut short at byte " + IntToStr(pos_)};
  }
  std::string_view b_;
  size_t pos_ = 0;
};

// Legacy tokens: ended by delim; with none left, by ";"; the rest unread.
class TTokens {
 public:
  TTokens(std::string_view line, char delim) : line_(line), delim_(delim) {}
  // The next token; "" when none is left.
  AnsiString Next() {
    if (done_) return {};
    size_t p = line_.find(delim_, pos_);
    // The ";" is looked for only when no delimiter is left in the rest of the line. With ",", the
    // line "a,b;c" gives "a", "b" and then "", and "c" is not returned; the line "a;b,c" gives
    // "a;b" first.
    if (p == std::string_view::npos) p = line_.find(';', pos_);
    if (p == std::string_view::npos) {
      done_ = true;
      return {};
    }
    AnsiString t(line_.substr(pos_, p - pos_));
    pos_ = p + 1;
    return t;
  }
  // Whether a further token is there (a delimiter or ";" is left).
  bool More() const {
    // Makes the same search as Next, so a loop on More also receives empty tokens between two
    // delimiters and stops before Next would report the end.
    return !done_ && (line_.find(delim_, pos_) != std::string_view::npos || line_.find(';', pos_) != std::string_view::npos);
  }

 private:
  // A view only: the line must live as long as the tokens are read.
  std::string_view line_;
  char delim_;
  size_t pos_ = 0;
  bool done_ = false;
};

// The texts of each list row, in the order every stream stores them.
constexpr AnsiString TQBFieldRow::*kFieldRowTexts[] = {&TQBFieldRow::Name, &TQBFieldRow::Source};
constexpr AnsiString TQBCalcRow::*kCalcRowTexts[] = {&TQBCalcRow::Column, &TQBCalcRow::Name,
                                                     &TQBCalcRow::Function, &TQBCalcRow::Expression};
constexpr AnsiString TQBSortRow::*kSortRowTexts[] = {&TQBSortRow::Item, &TQBSortRow::Mark};
constexpr AnsiString TQBWhereRow::*kWhereRowTexts[] = {&TQBWhereRow::Field, &TQBWhereRow::Operator,
                                                       &TQBWhereRow::Value, &TQBWhereRow::Connector};

// A row whose texts next() gives one after the other, in the stored order.
template <class Row, size_t N, class Next>
Row RowFromTexts(AnsiString Row::* const (&texts)[N], Next next) {
  Row row;
  // next is called exactly once per text and in array order. It consumes input, so reordering an
  // array changes which stored text lands in which member.
  for (AnsiString Row::*text : texts) row.*text = next();
  return row;
}

// A counted list of rows: the count, then each row's texts.
template <class Row, size_t N>
void WriteRows(TWriter& w, const std::vector<Row>& rows, AnsiString Row::* const (&texts)[N]) {
  w.Count(rows.size());
  for (const Row& row : rows)
    for (AnsiString Row::*text : texts) w.Str(row.*text);
}
template <class Row, size_t N>
void ReadRows(TReader& r, const char* list, const char* item, std::vector<Row>& rows,
              AnsiString Row::* const (&texts)[N]) {
  // The count is read once, in the loop's initialiser, and each row is complete before it is
  // added.
  for (int32_t n = r.Count(list), i = 0; i < n; ++i) rows.push_back(RowFromTexts(texts, [&] { return r.Str(item); }));
}

}  // namespace

std::string WriteQueryDesign(const TQueryDesign& d) {
  TWriter w;
  // The current version is written even for a design read from an older stream, because the links
  // below are written in the current layout.
  w.I32(kQueryDesignVersion);
  w.U8(d.Distinct ? 1 : 0);
  w.Count(d.Tables.size());
  for (const TQBTableRecord& t : d.Tables) {
    w.Str(t.TableName);
    w.Str(t.TableAlias);
    w.I32(t.Top);
    w.I32(t.Left);
    w.Count(t.Checked.size());
    // Only Checked is stored. The RowTokens of a table read from the legacy text are not written,
    // so such a table needs its Checked texts filled in before it is saved.
    for (const AnsiString& c : t.Checked) w.Str(c);
  }
  w.Count(d.Links.size());
  for (const TQBLinkRecord& l : d.Links) {
    // Links are stored by column name. FieldIndex1 and FieldIndex2 are not written, so links that
    // were read with row numbers need their names set first.
    w.Str(l.Alias1);
    w.Str(l.FieldName1);
    w.Str(l.Alias2);
    w.Str(l.FieldName2);
    w.I32(l.LinkOperator);
    w.I32(l.LinkType);
    w.I32(l.OuterSide);
  }
  const TQueryRows& r = d.Rows;
  WriteRows(w, r.Fields, kFieldRowTexts);
  WriteRows(w, r.Calcs, kCalcRowTexts);
  w.Count(r.Groups.size());
  for (const AnsiString& g : r.Groups) w.Str(g);
  WriteRows(w, r.Sorts, kSortRowTexts);
  WriteRows(w, r.Wheres, kWhereRowTexts);
  return w.Take();
}

bool ReadQueryDesign(std::string_view bytes, TQueryDesign& design, AnsiString& error) {
  design = TQueryDesign();
  error.clear();
  if (bytes.empty()) return true;
  // Everything is read into a local design and moved out at the end, so damage halfway leaves the
  // caller with the empty design set above.
  TQueryDesign d;
  try {
    TReader r(bytes);
    d.Version = r.I32("the version");
    d.Distinct = r.U8("the distinct flag") != 0;
    for (int32_t n = r.Count("tables"), i = 0; i < n; ++i) {
      TQBTableRecord t;
      t.TableName = r.Str("a table name");
      t.TableAlias = r.Str("a table alias");
      t.Top = r.I32("a table's top");
      t.Left = r.I32("a table's left");
      for (int32_t c = r.Count("checked columns"), j = 0; j < c; ++j) t.Checked.push_back(r.Str("a checked column"));
      d.Tables.push_back(std::move(t));
    }
    // Chooses the layout of every link. A version 35 stream has an int32 row where version 36 has
    // a string; the member not read keeps its default, an empty name or row -1.
    const bool names = d.Version >= kColumnNamesInLinksVersion;
    for (int32_t n = r.Count("links"), i = 0; i < n; ++i) {
      TQBLinkRecord l;
      l.Alias1 = r.Str("a link's first alias");
      if (names) l.FieldName1 = r.Str("a link's first column");
      else l.FieldIndex1 = r.I32("a link's first row");
      l.Alias2 = r.Str("a link's second alias");
      if (names) l.FieldName2 = r.Str("a link's second column");
      else l.FieldIndex2 = r.I32("a link's second row");
      l.LinkOperator = r.I32("a link's operator");
      l.LinkType = r.I32("a link's type");
      l.OuterSide = r.I32("a link's outer side");
      d.Links.push_back(std::move(l));
    }
    TQueryRows& rows = d.Rows;
    ReadRows(r, "field rows", "a field row", rows.Fields, kFieldRowTexts);
    ReadRows(r, "calculated rows", "a calculated row", rows.Calcs, kCalcRowTexts);
    for (int32_t n = r.Count("group items"), i = 0; i < n; ++i) rows.Groups.push_back(r.Str("a group item"));
    ReadRows(r, "sort rows", "a sort row", rows.Sorts, kSortRowTexts);
    ReadRows(r, "condition rows", "a condition row", rows.Wheres, kWhereRowTexts);
  } catch (const EDamaged& e) {
    // Only EDamaged is caught here; other exceptions, such as a failed allocation, pass to the
    // caller.
    error = "The query design is damaged: " + e.What;
    return false;
  }
  design = std::move(d);
  return true;
}

bool ReadLegacyQueryDesign(const std::vector<AnsiString>& lines, TQueryDesign& design, AnsiString& error) {
  design = TQueryDesign();
  error.clear();
  size_t i = 0;
  while (i < lines.size() && lines[i] != kLegacyDesignHeader) ++i;
  // No header line means there is no legacy design to read, which counts as success with the empty
  // design.
  if (i == lines.size()) return true;
  static const char* const kSections[] = {"[Tables]", "[Links]", "[Fields]", "[Calc Fields]",
                                          "[Groups]", "[Sorts]", "[Wheres]"};
  int section = -1;  // -1: the distinct lines
  for (++i; i < lines.size(); ++i) {
    const AnsiString& line = lines[i];
    bool header = false;
    // A header is recognised wherever it stands, so sections may come in any order or repeat;
    // their rows are then appended.
    for (int s = 0; s < 7; ++s)
      if (line == kSections[s]) {
        section = s;
        header = true;
      }
    if (header || line.empty()) continue;
    // Section 6 holds the conditions. Splitting them at "$" keeps a comma inside a condition's
    // text as part of its token.
    TTokens t(line, section == 6 ? '$' : ',');
    const auto next = [&t] { return t.Next(); };
    switch (section) {
      case -1:
        // Each line before the first section sets the flag anew, so the last one counts. The line
        // "1," gives true; a bare "1" has no delimiter, yields an empty token and gives false.
        design.Distinct = StrToIntDef(Trim(t.Next()), 0) != 0;
        break;
      case 0: {
        TQBTableRecord rec;
        rec.Legacy = true;
        rec.TableName = t.Next();
        rec.TableAlias = t.Next();
        // The two declarators are evaluated from left to right, so top takes the earlier token.
        AnsiString top = t.Next(), left = t.Next();
        if (!TryStrToInt(top, rec.Top) || !TryStrToInt(left, rec.Left)) {
          // The number counts from 1 over all lines passed in, including those before the header.
          error = "The query design's table line " + IntToStr(static_cast<long long>(i) + 1) +
                  " has no number for its place: " + line;
          return false;
        }
        while (t.More()) rec.RowTokens.push_back(t.Next());
        design.Tables.push_back(std::move(rec));
        break;
      }
      case 1: {
        TQBLinkRecord l;
        l.Alias1 = t.Next();
        // A missing or unreadable row becomes -1, since 0 is a real row, the "*".
        l.FieldIndex1 = StrToIntDef(Trim(t.Next()), -1);
        l.Alias2 = t.Next();
        l.FieldIndex2 = StrToIntDef(Trim(t.Next()), -1);
        l.LinkOperator = StrToIntDef(Trim(t.Next()), 0);
        l.LinkType = StrToIntDef(Trim(t.Next()), 0);
        l.OuterSide = StrToIntDef(Trim(t.Next()), 0);
        design.Links.push_back(std::move(l));
        break;
      }
      case 2:
        design.Rows.Fields.push_back(RowFromTexts(kFieldRowTexts, next));
        break;
      case 3:
        design.Rows.Calcs.push_back(RowFromTexts(kCalcRowTexts, next));
        break;
      case 4:
        design.Rows.Groups.push_back(t.Next());
        break;
      case 5:
        design.Rows.Sorts.push_back(RowFromTexts(kSortRowTexts, next));
        break;
      case 6:
        design.Rows.Wheres.push_back(RowFromTexts(kWhereRowTexts, next));
        break;
    }
  }
  return true;
}

AnsiString EncodeDesign(std::string_view bytes) { return EncodeBase64(bytes, kBase64LineLength); }

TDecodedDesign DecodeDesign(std::string_view text) {
  TDecodedDesign d;
  d.Bytes = DecodeBase64(text);
  const size_t n = std::char_traits<char>::length(kLegacyDesignHeader);
  // The size is checked first, so bytes shorter than the header are treated as binary.
  if (d.Bytes.size() >= n && SameText(std::string_view(d.Bytes).substr(0, n), kLegacyDesignHeader)) {
    std::string_view s = d.Bytes;
    size_t start = 0;
    // Splits at LF and drops a CR before it, so both line endings work. Blank lines inside the
    // text are kept, which keeps the line numbers in error messages right. Text ending in a line
    // break passes through once more with start equal to the size; the empty rest is not added, so
    // "[SQLControls]\r\n1,\r\n" gives two lines.
    while (start <= s.size()) {
      size_t end = s.find('\n', start);
      std::string_view l = s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
      if (end == std::string_view::npos) {
        if (!l.empty()) d.LegacyLines.emplace_back(l);
        break;
      }
      d.LegacyLines.emplace_back(l);
      start = end + 1;
    }
  }
  return d;
}

bool ReadStoredDesign(std::string_view text, TQueryDesign& design, AnsiString& error) {
  TDecodedDesign d = DecodeDesign(text);
  // The header itself is the first legacy line, so recognised legacy text never gives an empty
  // list, and an empty list is enough to choose the binary reader.
  if (!d.LegacyLines.empty()) return ReadLegacyQueryDesign(d.LegacyLines, design, error);
  return ReadQueryDesign(d.Bytes, design, error);
}

}  // namespace vr

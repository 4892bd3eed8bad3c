// TvrCSVExport: the CSV layout of a page's rows.
#include "output/TvrCSVExport.h"

#include <algorithm>

#include "engine/Registries.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrProgressForm.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

TvrCSVExport::TvrCSVExport(TComponent* owner) : TvrTextExport(owner, TNoRegistration{}) {
  RegisterExportFilter(this, LoadLocaleStr(kCsvExportFilterDesc) + " (*.csv)", "*.csv");
  ShowDialog = true;
  ScaleX = ScaleY = 1.0;
  KillEmptyLines = true;
  ConvertToOEM = false;
  Delimiter = ";";
}

TvrCSVExport::~TvrCSVExport() = default;  // the text filter's end unregisters this object

int TvrCSVExport::RunOptionsDialog(TvrExportOptionDialogs& dialogs) { return dialogs.ShowCSVExportDialog(*this); }

void TvrCSVExport::ApplyOptionString() {
  AnsiString d;
  ReadOptionFields(OptionString, {{.Key = "Csv_ScaleX", .Number = &ScaleX},
                                  {.Key = "Csv_ScaleY", .Number = &ScaleY},
                                  {.Key = "Csv_KillEmptyLines", .Flag = &KillEmptyLines},
                                  {.Key = "Csv_ConvertToOEM", .Flag = &ConvertToOEM},
                                  {.Key = "Csv_Delimiter", .Text = &d}});
  if (!d.empty() && FirstWholeCharacter(d) == d) {
    Delimiter = d;
  } else if (d.size() > 1 && d[0] == '#') {
    int code = 0;
    if (TryStrToInt(d.substr(1), code) && code > 0 && code < 256) Delimiter = AnsiString(1, static_cast<char>(code));
  }
}

AnsiString FirstWholeCharacter(const AnsiString& text) {
  if (text.empty()) return {};
  return text.substr(0, std::min(text.size(), std::max<size_t>(1, CharLength(text, 0))));
}

namespace {

// The length of the character at i as a reader of the file sees it. A lead
// byte before a byte that no double-byte character ends with (a byte below
// 0x40, 0x7F or 0xFF: a quote, a line end, a control byte) stands alone, so
// that the quote or line end after it is quoted like any other; a four-byte
// form holds no such byte.
size_t FieldCharLength(const AnsiString& text, size_t i) {
  const size_t len = CharLength(text, i);
  if (len != 2) return len;
  const auto trail = static_cast<unsigned char>(text[i + 1]);
  return trail >= 0x40 && trail != 0x7F && trail != 0xFF ? 2 : 1;
}

// A text a spreadsheet program reads as a formula: "=", "@", a tab or a CR
// in front; or "+" or "-" in front of anything but a plain number (its
// digits, a decimal point, grouping commas and a percent sign).
bool LooksLikeFormula(const AnsiString& text) {
  if (text.empty()) return false;
  const char first = text[0];
  if (first == '=' || first == '@' || first == '\t' || first == '\r') return true;
  if (first != '+' && first != '-') return false;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '%')) return true;
  }
  return false;
}

}  // namespace

AnsiString TvrCSVExport::FieldText(const AnsiString& raw) const {
  const AnsiString text = LooksLikeFormula(raw) ? AnsiString(1, kCsvTextMark) + raw : raw;
  // The delimiter is matched as a whole character, quotes and line ends are
  // single bytes: a trail byte or a four-byte form's digit that equals one
  // is text, and so is half of a character that shares a byte with a
  // two-byte delimiter. A
  // text that ends with a lead byte alone is quoted too: the delimiter after
  // it would read as its trail byte.
  const auto special = [](char c) { return c == kCsvQuote || c == '\r' || c == '\n'; };
  bool quote = false;
  for (size_t i = 0; i < text.size() && !quote;) {
    const size_t len = FieldCharLength(text, i);
    quote = text.compare(i, len, Delimiter) == 0 ||
            (len == 1 && (special(text[i]) || (i + 1 == text.size() && IsLeadByte(text[i]))));
    i += len;
  }
  if (!quote) return text;
  AnsiString s(1, kCsvQuote);
  for (size_t i = 0; i < text.size();) {
    const size_t len = FieldCharLength(text, i);
    s.append(text, i, len);
    if (len == 1 && text[i] == kCsvQuote) s += kCsvQuote;
    i += len;
  }
  s += kCsvQuote;
  return s;
}

void TvrCSVExport::EndPage() {
  Guarded([&] {
    const int lastRow = LastRow();
    for (int row = 0; row <= lastRow; ++row) {
      AnsiString line;
      int prev = 0;
      for (const TvrTextExportRec* r = FirstRec(row); r; r = r->NextRec()) {
        const int col = ColumnOf(r->X, kCsvColumnWidth);
        for (int k = prev; k < col; ++k) line += Delimiter;
        line += FieldText(r->Text);
        prev = col;
      }
      if (KillEmptyLines && line.empty()) continue;
      WriteLine(ConvertToOEM ? AnsiToOem(line) : line);
    }
  });
}

}  // namespace vr

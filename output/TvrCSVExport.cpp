// TvrCSVExport: the CSV layout of a page's rows.
#include "output/TvrCSVExport.h"

#include "engine/EngineUtils.h"
#include "engine/Registries.h"
#include "engine/TOstraLocalize.h"
#include "engine/TOstraStringParser.h"
#include "engine/TvrProgressForm.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/UiService.h"

namespace vr {

TvrCSVExport::TvrCSVExport(TComponent* owner) : TvrTextExport(owner, TNoRegistration{}) {
  RegisterExportFilter(this, LoadLocaleStr(kCsvExportFilterDesc) + " (*.csv)", "*.csv");
  ShowDialog = true;
  ScaleX = ScaleY = 1.0;
  KillEmptyLines = true;
  ConvertToOEM = false;
  Delimiter = ';';
}

TvrCSVExport::~TvrCSVExport() = default;  // the text filter's end unregisters this object

int TvrCSVExport::ShowOptionsDialog() {
  TvrExportOptionDialogs* dialogs = ExportOptionDialogs();
  if (!ShowDialog || !UiService().HasScreen() || !dialogs || !dialogs->CanShow()) {
    ApplyOptionString();
    return mrOk;
  }
  return dialogs->ShowCSVExportDialog(*this);
}

void TvrCSVExport::ApplyOptionString() {
  if (Trim(OptionString).empty()) return;
  TOstraStringParser p;
  p.SetText(OptionString);
  TryOptionFloat(p.GetValue(kCsvOptScaleX), ScaleX);
  TryOptionFloat(p.GetValue(kCsvOptScaleY), ScaleY);
  TryOptionBool(p.GetValue(kCsvOptKillEmptyLines), KillEmptyLines);
  TryOptionBool(p.GetValue(kCsvOptConvertToOEM), ConvertToOEM);
  AnsiString d = p.GetValue(kCsvOptDelimiter);
  if (d.size() == 1) {
    Delimiter = d[0];
  } else if (d.size() > 1 && d[0] == '#') {
    int code = 0;
    if (TryStrToInt(d.substr(1), code) && code > 0 && code < 256) Delimiter = static_cast<char>(code);
  }
}

AnsiString TvrCSVExport::FieldText(const AnsiString& text) const {
  if (text.find_first_of(AnsiString{Delimiter, kCsvQuote, '\r', '\n'}) == AnsiString::npos) return text;
  AnsiString s(1, kCsvQuote);
  for (char c : text) {
    s += c;
    if (c == kCsvQuote) s += kCsvQuote;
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
        if (col > prev) line.append(static_cast<size_t>(col - prev), Delimiter);
        line += FieldText(r->Text);
        prev = col;
      }
      if (KillEmptyLines && line.empty()) continue;
      WriteLine(ConvertToOEM ? AnsiToOem(line) : line);
    }
  });
}

}  // namespace vr

// The report properties that the command-line programs set by name.
#include "tool/run/ReportSettings.h"

#include "engine/TvrDataset.h"
#include "platform/rtl/Cp936.h"

namespace vr {

// One of the names, compared without regard to case; its index or -1.
int IndexOfName(const AnsiString& value, std::initializer_list<const char*> names) {
  int i = 0;
  for (const char* n : names) {
    if (SameText(value, n)) return i;
    ++i;
  }
  return -1;
}

bool ReadFlag(const AnsiString& v, bool& target, std::string& error) {
  // The order of the names carries the meaning: the two spellings of no come first, so an index of
  // 2 or more is yes. "False" gives 1 and clears the target, "1" gives 2 and sets it. On a bad
  // value the target keeps what it had.
  const int k = IndexOfName(v, {"0", "False", "1", "True"});
  if (k < 0) {
    error = "not a yes/no value (1, 0, True, False): " + Cp936ToUtf8Lossy(v);
    return false;
  }
  target = k >= 2;
  return true;
}

bool ApplySetting(TvrReport& r, const Setting& s, const std::vector<TvrDataset*>& sources, std::string& error) {
  const AnsiString& n = s.Name;
  const AnsiString& v = s.Value;
  auto flag = [&](bool& target) { return ReadFlag(v, target, error); };
  struct Flag {
    const char* Name;
    bool TvrReport::*Field;
  };
  // Plain yes/no properties need only a row here: the member pointer lets one loop set whichever
  // field the name selects.
  static const Flag kFlags[] = {{"PrintIfEmpty", &TvrReport::PrintIfEmpty},
                                {"ShowProgress", &TvrReport::ShowProgress},
                                {"GrayedButtons", &TvrReport::GrayedButtons},
                                {"MDIPreview", &TvrReport::MDIPreview},
                                {"ModalPreview", &TvrReport::ModalPreview},
                                {"ModifyPrepared", &TvrReport::ModifyPrepared},
                                {"ShowPrintDialog", &TvrReport::ShowPrintDialog},
                                {"StoreInDFM", &TvrReport::StoreInDFM},
                                {"RebuildPrinter", &TvrReport::RebuildPrinter},
                                {"CanWriteReport", &TvrReport::CanWriteReport}};
  for (const Flag& f : kFlags)
    if (SameText(n, f.Name)) return flag(r.*f.Field);
  // This property is a number, not a bool, so it cannot join the table; the flag is read into a
  // local first and stored as 0xFFFF or 0.
  if (SameText(n, "DoublePassReport") || SameText(n, "DoublePass")) {
    bool on = false;
    if (!flag(on)) return false;
    r.DoublePassReport = on ? 0xFFFF : 0;
    return true;
  }
  if (SameText(n, "Title")) {
    r.Title = v;
    return true;
  }
  if (SameText(n, "InitialZoom")) {
    // The index is cast straight to the enum, so these names must stay in the order of the
    // TvrPreviewZoom values.
    const int k = IndexOfName(v, {"pzDefault", "pzPageWidth", "pzOnePage", "pzTwoPages"});
    if (k < 0) error = "InitialZoom takes pzDefault, pzPageWidth, pzOnePage or pzTwoPages: " + Cp936ToUtf8Lossy(v);
    else r.InitialZoom = static_cast<TvrPreviewZoom>(k);
    return k >= 0;
  }
  if (SameText(n, "ReportType")) {
    const int k = IndexOfName(v, {"rtSimple", "rtMultiple"});
    if (k < 0) error = "ReportType takes rtSimple or rtMultiple: " + Cp936ToUtf8Lossy(v);
    else r.ReportType = static_cast<TvrReportType>(k);
    return k >= 0;
  }
  if (SameText(n, "PreviewButtons")) {
    // Collected apart from the report, so that one unknown name leaves its buttons as they were.
    TvrPreviewButtons set = 0;
    size_t from = 0;
    // The end position counts as a start too: an empty value makes one pass, finds no item and
    // sets no buttons. Stepping past the last comma position then ends the loop.
    while (from <= v.size()) {
      size_t comma = v.find(',', from);
      if (comma == AnsiString::npos) comma = v.size();
      const AnsiString item = Trim(v.substr(from, comma - from));
      if (!item.empty()) {
        // The position of a name is its bit number: "pbZoom,pbPrint" gives bits 0 and 3, a set of
        // 9.
        const int k = IndexOfName(item, {"pbZoom", "pbLoad", "pbSave", "pbPrint", "pbFind", "pbHelp", "pbExit", "pbPageSetup"});
        if (k < 0) {
          error = "not a preview button: " + Cp936ToUtf8Lossy(item);
          return false;
        }
        set = static_cast<TvrPreviewButtons>(set | (1u << k));
      }
      from = comma + 1;
    }
    r.PreviewButtons = set;
    return true;
  }
  if (SameText(n, "Dataset")) {
    // With an empty list, as the preview passes, every Dataset setting ends in the error below.
    for (TvrDataset* d : sources)
      if (SameText(d->Name(), v)) {
        r.Dataset = d;
        return true;
      }
    error = "Dataset names none of the run's data sets: " + Cp936ToUtf8Lossy(v);
    return false;
  }
  error = "not a report property that can be set: " + Cp936ToUtf8Lossy(n);
  return false;
}

bool ParseSetting(const AnsiString& arg, Setting& s) {
  const size_t eq = arg.find('=');
  // An empty value is accepted, an empty name is not: "Title=" clears the title, "=x" is refused.
  // "Title=a=b" gives the value "a=b".
  if (eq == std::string::npos || eq == 0) return false;
  s.Name = arg.substr(0, eq);
  s.Value = arg.substr(eq + 1);
  return true;
}

std::vector<std::string> SettingArguments(const std::vector<Setting>& settings) {
  std::vector<std::string> args;
  for (const Setting& s : settings) {
    if (SameText(s.Name, "Dataset")) continue;  // the run's data sets are not the preview's
    args.push_back("--set");
    // ParseSetting splits this text back into the same pair, since a name it produced holds no
    // '='.
    args.push_back(Cp936ToUtf8Lossy(s.Name + "=" + s.Value));
  }
  return args;
}

}  // namespace vr

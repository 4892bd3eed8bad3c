// The saved print settings file.
#include "hosts/TPrintSettings.h"

#include <algorithm>

#include "engine/Ostra_ConstUnit.h"
#include "engine/TOstraLocalize.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/UiService.h"

namespace vr {

namespace {
// Loading and saving both take the section name from here, so the entry saved from slot i is read
// back into slot i. Slot 0 has the prefix followed by "0".
AnsiString EntrySection(int index) { return kPrinterSectionPrefix + IntToStr(index); }
}  // namespace

void TPrintSettings::LoadPrintSettings(const AnsiString& iniFileName) {
  TIniFile ini(iniFileName);
  // The count comes from a file and bounds the loop over PrintSettings, so it is clamped first: -3
  // becomes 0, and a count above kMaxPrintSettings becomes that limit. A missing key gives 0
  // entries.
  PrinterCount = std::clamp(ini.ReadInteger(kPrintOptionSection, "PrinterCount", 0), 0, kMaxPrintSettings);
  ShowPrintDialog = ini.ReadBool(kPrintOptionSection, "ShowPrintDialog", true);
  AutoLoadDefaultPrinter = ini.ReadBool(kPrintOptionSection, "AutoLoadDefaultPrinter", false);
  for (int i = 0; i < PrinterCount; ++i) {
    AnsiString s = EntrySection(i);
    TPrinterParam& p = PrintSettings[static_cast<size_t>(i)];
    p.PrinterLogName = ini.ReadString(s, "PrinterLogName", "Default");
    p.PrinterName = ini.ReadString(s, "PrinterName", "");
    p.PagesType = ini.ReadInteger(s, "PagesType", 0);
    p.PagesNumbers = ini.ReadString(s, "PagesNumbers", "");
    p.Copys = ini.ReadInteger(s, "Copys", 0);
    p.Collate = ini.ReadBool(s, "Collate", true);
    p.PrintPage = ini.ReadInteger(s, "PrintPage", 0);
  }
}

void TPrintSettings::SavePrintSettings(const AnsiString& iniFileName) const {
  TIniFile ini(iniFileName);
  // The method is const, so the clamped count is a local and PrinterCount stays as it is. Saving 2
  // entries over a file of 5 leaves the sections of slots 2 to 4 there, but loading stops at the
  // saved count.
  int count = std::clamp(PrinterCount, 0, kMaxPrintSettings);
  ini.WriteInteger(kPrintOptionSection, "PrinterCount", count);
  ini.WriteBool(kPrintOptionSection, "ShowPrintDialog", ShowPrintDialog);
  ini.WriteBool(kPrintOptionSection, "AutoLoadDefaultPrinter", AutoLoadDefaultPrinter);
  for (int i = 0; i < count; ++i) {
    AnsiString s = EntrySection(i);
    const TPrinterParam& p = PrintSettings[static_cast<size_t>(i)];
    ini.WriteString(s, "PrinterLogName", p.PrinterLogName);
    ini.WriteString(s, "PrinterName", p.PrinterName);
    ini.WriteInteger(s, "PagesType", p.PagesType);
    ini.WriteString(s, "PagesNumbers", p.PagesNumbers);
    ini.WriteInteger(s, "Copys", p.Copys);
    ini.WriteBool(s, "Collate", p.Collate);
    ini.WriteInteger(s, "PrintPage", p.PrintPage);
  }
}

// A full list shows a message and returns false with nothing changed.
bool TPrintSettings::AddPrintSetting(const TPrinterParam& param) {
  if (PrinterCount >= kMaxPrintSettings) {
    UiService().MessageBox(LoadLocaleStr(kPrintSettingsFullTextId), "", MB_OK | MB_ICONINFORMATION);
    return false;
  }
  // A negative count is taken as 0: from -1 the entry goes to slot 0 and the count becomes 1; from
  // 2 it goes to slot 2 and the count becomes 3.
  PrintSettings[static_cast<size_t>(std::max(PrinterCount, 0))] = param;
  PrinterCount = std::max(PrinterCount, 0) + 1;
  return true;
}

// No separator is added between folder and file name, so one of the two strings has to bring it.
AnsiString DefaultPrintSettingsFile() { return GetPackageTempFolder() + kPrintSettingsFileName; }

}  // namespace vr

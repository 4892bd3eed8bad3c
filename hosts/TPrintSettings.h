// Saved print settings: the record the preview applies to a print job and
// the table of up to 101 named settings that the viewer keeps in an INI file
// ("VessaPrinter.ini" in the suite's temporary folder) across sessions.
//
// The file, section "VessaPrint Option":
//   PrinterCount (integer, 0), ShowPrintDialog (Boolean, 1),
//   AutoLoadDefaultPrinter (Boolean, 0)
// then one section "VessaPrinter_<index>" per entry 0..PrinterCount-1:
//   PrinterLogName ("Default"), PrinterName, PagesType (0), PagesNumbers,
//   Copys (0), Collate (1), PrintPage (0)
// Booleans are written 1 or 0. Sections at or above PrinterCount are neither
// read nor removed.
#pragma once

#include <array>
#include <cstdint>

#include "engine/TPrinterParam.h"
#include "platform/rtl/AnsiString.h"

namespace vr {

// The table never holds more entries than this.
inline constexpr int kMaxPrintSettings = 101;
inline constexpr const char* kPrintOptionSection = "VessaPrint Option";
inline constexpr const char* kPrinterSectionPrefix = "VessaPrinter_";
inline constexpr const char* kPrintSettingsFileName = "VessaPrinter.ini";
// Message shown when a 102nd setting would be saved.
inline constexpr int kPrintSettingsFullTextId = 2290;

// The four print-setting fields of the project document.
struct TPrintSettings {
  int32_t PrinterCount = 0;  // valid entries of PrintSettings, 0..101
  std::array<TPrinterParam, kMaxPrintSettings> PrintSettings{};
  bool ShowPrintDialog = true;
  bool AutoLoadDefaultPrinter = false;

  // Reads the file into the fields; a missing file gives the defaults. A
  // count outside 0..101 is clamped, so the table is never read past its end.
  void LoadPrintSettings(const AnsiString& iniFileName);
  void SavePrintSettings(const AnsiString& iniFileName) const;
  // Appends an entry; with the table full, shows the refusal message and
  // answers false (nothing changes).
  bool AddPrintSetting(const TPrinterParam& param);
};

// "VessaPrinter.ini" in the suite's private temporary folder.
AnsiString DefaultPrintSettingsFile();

}  // namespace vr

// TvrCSVExport: writes prepared pages as delimiter-separated text. Each row
// of a page becomes one line and each text line received in it one field,
// placed by its horizontal position (a column every 64 pixels at scale 1).
// The rows are collected by the text filter, whose layout it replaces.
//
// The delimiter is one whole character, of one, two or four bytes (a
// Chinese comma serves as well as a semicolon).
//
// A text that a spreadsheet program would run as a formula gets an
// apostrophe in front (kCsvTextMark). A field holding the delimiter, a
// double quote, CR or LF is enclosed in double quotes with its quotes
// doubled, so that every reader of the format
// gets the text back unchanged.
#pragma once

#include "output/TvrTextExport.h"

namespace vr {

inline constexpr double kCsvColumnWidth = 64.0;
inline constexpr char kCsvQuote = '"';
// Put in front of a text that a spreadsheet program would take for a
// formula (one that begins with "=", "+", "-", "@", a tab or a CR and is
// no plain number), so that it opens as the text it is.
inline constexpr char kCsvTextMark = '\'';

inline constexpr int kCsvExportFilterDesc = 55219;  // "CSV 文件"
inline constexpr int kCsvExportFormCaption = 54810;
inline constexpr int kCsvExportDelimiterLabel = 54811;

class TvrCSVExport : public TvrTextExport {
 public:
  VR_CLASS_NAME(TvrCSVExport)
  // Registers the filter under "CSV 文件 (*.csv)".
  explicit TvrCSVExport(TComponent* owner = nullptr);
  ~TvrCSVExport() override;

  // One whole character: a single byte, or the two or four bytes of a
  // Chinese character.
  AnsiString Delimiter = ";";

  void EndPage() override;
  // The keys of OptionString (read when no dialog is shown; a missing key
  // or a value that is not one keeps the property): Csv_ScaleX, Csv_ScaleY,
  // Csv_KillEmptyLines, Csv_ConvertToOEM and Csv_Delimiter, which takes one
  // character, or "#" and its decimal code ("#59" for ";", "#9" for a tab).
  void ApplyOptionString() override;

  // A field as written: marked as text when it looks like a formula, and
  // quoted when it must be.
  AnsiString FieldText(const AnsiString& text) const;

 protected:
  int RunOptionsDialog(TvrExportOptionDialogs& dialogs) override;
};

// The first whole character of a text (empty for an empty text): what the
// options dialog's delimiter edit and the option string give the filter.
AnsiString FirstWholeCharacter(const AnsiString& text);

}  // namespace vr

// TvrTextExport: the export filter that writes prepared pages as a plain
// text file. Every text line it receives goes onto a character grid (row
// from its vertical position, column from its horizontal position); the
// frames of text objects can be drawn in ASCII or box-drawing characters,
// empty rows dropped and pages separated by form feeds.
//
// The row collection (ExportTextLine into the chains of Lines) is shared
// with the CSV filter, which lays a page out differently.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/TvrExportFilter.h"
#include "platform/graphics/TFont.h"

namespace vr {

// Row and column sizes of the grid at scale 1, in page pixels.
inline constexpr double kTextRowHeight = 14.0;
inline constexpr double kTextColumnWidth = 6.5;
// Rows a page's table starts with; it grows when a page has more.
inline constexpr int kTextPageRows = 201;
// Rows and columns past these are no positions a page can have: a text
// there ends the export with an error instead of eating the memory.
inline constexpr int kMaxTextRows = 1 << 20;
inline constexpr int kMaxTextColumn = 1 << 20;
// The longest font name a record keeps.
inline constexpr size_t kTextRecFontNameLength = 32;
// The line that separates pages.
inline constexpr char kFormFeed = '\x0C';

// Texts of the text filter.
inline constexpr int kTextExportFilterDesc = 55212;  // "ASCII Text 文件"
inline constexpr int kTextExportFormCaption = 54800;
inline constexpr int kTextExportKillEmptyLines = 54801;
inline constexpr int kTextExportConvertToOEM = 54802;
inline constexpr int kTextExportFrames = 54803;
inline constexpr int kTextExportPseudographic = 54804;
inline constexpr int kTextExportPageBreaks = 54805;
inline constexpr int kTextExportScale = 54806;


// Frame codes of the grid: the arms that leave a cell.
inline constexpr uint8_t fcUp = 1, fcRight = 2, fcDown = 4, fcLeft = 8;

// One text line received, kept in its row's chain (ordered by X) until the
// next page starts. The font fields and Alignment are set for text objects
// only; FillColor for every object.
struct TvrTextExportRec : TvrTextRec {
  int X = 0;          // page pixels; the rectangle's right edge for right-aligned text
  int Reserved = 0;   // always 0
  AnsiString FontName;  // at most kTextRecFontNameLength characters
  int FontSize = 0;     // points
  int FontStyle = 0;    // 1 italic, 2 bold, 4 underline, 8 strikeout
  TColor FontColor = 0;
  int FontCharset = 0;
  TColor FillColor = 0;
  TRect DrawRect;       // the object's rectangle on the page
  int FrameTyp = 0;     // frame sides of this line: 1 right, 2 bottom, 4 left, 8 top
  int Alignment = 0;    // 1 for right-aligned text
  // Where the line itself stands (page pixels: its left end and its top),
  // the text object's horizontal alignment and its gap to the frame, for
  // layouts that place each text at its own place (the row and X above are
  // the grid's).
  int LineX = 0;
  int Y = 0;
  int TextAlign = 0;  // alLeft, alRight, alCenter or alJustify
  int GapX = 0;
  // The line is drawn as the report lays it out in page pixels (a rich
  // text's), not in the font's own measure at its size (a text object's).
  bool PixelLayout = false;
  // The object's frame lines: their width (page pixels) and colour.
  float FrameWidth = 1.0f;
  TColor FrameColor = 0;

  TvrTextExportRec* NextRec() const { return static_cast<TvrTextExportRec*>(Next.get()); }
};

// A line of the page being laid out: its characters and, beside them, the
// frame code of each cell (0 where the cell holds a character of Text).
// Keeping frames apart means no byte of a text is ever read as a frame.
struct TvrTextExportLine {
  AnsiString Text;
  std::string Frames;

  bool IsFrame(size_t i) const { return i < Frames.size() && Frames[i] != 0; }
  void PadTo(size_t n);
  // Whether a cell holds anything but a space or a frame code.
  bool HasText() const;
};

class TvrExportOptionDialogs;

class TvrTextExport : public TvrExportFilter {
 public:
  VR_CLASS_NAME(TvrTextExport)
  // Registers the filter under "ASCII Text 文件 (*.txt)".
  explicit TvrTextExport(TComponent* owner = nullptr);
  ~TvrTextExport() override;

  double ScaleX = 1.0;
  double ScaleY = 1.0;
  bool KillEmptyLines = true;
  bool ConvertToOEM = false;
  bool ExportFrames = false;
  bool UsePseudographic = false;
  bool PageBreaks = true;

  // 1 goes on. Without ShowDialog, or where there is no screen, the dialog
  // is not shown and OptionString is applied instead.
  int ShowOptionsDialog() override;
  void BeginExport() override;
  void BeginPage() override;
  void EndPage() override;
  void ExportTextLine(const TRect& drawRect, int x, int y, const AnsiString& text, int frameTyp,
                      TvrView* view) override;

  // The output lines of the page last laid out (as written, before the
  // frame codes become characters).
  const std::vector<TvrTextExportLine>& OutputLines() const { return outLines_; }

  // The row of a vertical position, the column of a horizontal one.
  int RowOf(int y) const;
  int ColumnOf(int x, double columnWidth) const;
  // The highest row holding a record, -1 for none.
  int LastRow() const;
  TvrTextExportRec* FirstRec(int row) const;

  // Reads the options of OptionString, when no options dialog is shown:
  // Txt_ScaleX, Txt_ScaleY, Txt_KillEmptyLines, Txt_ConvertToOEM,
  // Txt_ExportFrames, Txt_UsePseudographic and Txt_PageBreaks (a missing
  // key or a value that is not one keeps the property).
  virtual void ApplyOptionString();

 protected:
  // For descendants, which register under their own description.
  struct TNoRegistration {};
  TvrTextExport(TComponent* owner, TNoRegistration);
  // Shows this filter's own dialog of the installed ones (for
  // ShowOptionsDialog).
  virtual int RunOptionsDialog(TvrExportOptionDialogs& dialogs);
  // Writes one line and CR LF to Stream.
  void WriteLine(const AnsiString& line);
  // Runs a step of the export; when it fails, ExportSucess is cleared and
  // the error goes on to the caller.
  template <class F>
  void Guarded(F&& step) {
    try {
      step();
    } catch (...) {
      ExportSucess = false;
      throw;
    }
  }

 private:
  void LayOutPage();
  void PlaceFrame(size_t line, int pos, int count, uint8_t code);
  void EnsureLines(size_t count);
  void DrawFrame(const TvrTextExportRec& rec, size_t& target);

  std::vector<TvrTextExportLine> outLines_;
};

class TvrCSVExport;

// The option dialogs of the text and CSV exports. They are windows, so they
// live in output/forms, which a program with a screen installs at start; a
// program without them (the headless ones) takes a filter's options from its
// option string.
class TvrExportOptionDialogs {
 public:
  virtual ~TvrExportOptionDialogs() = default;
  // Whether this process can show a dialog now (a widget application exists).
  virtual bool CanShow() const = 0;
  // Runs a dialog over a filter. The options are taken back whatever button
  // closes it; the result is 1 on OK, 2 on Cancel.
  virtual int ShowTXTExportDialog(TvrTextExport& filter) = 0;
  virtual int ShowCSVExportDialog(TvrCSVExport& filter) = 0;
};
// The installed dialogs; nullptr until a program installs them.
TvrExportOptionDialogs* ExportOptionDialogs();
// Installs dialogs (nullptr: none) and returns the previous ones.
std::unique_ptr<TvrExportOptionDialogs> InstallExportOptionDialogs(std::unique_ptr<TvrExportOptionDialogs> dialogs);

// The system's text is CP936, which is both its ANSI and its OEM code page:
// the conversion leaves every byte as it is.
AnsiString AnsiToOem(const AnsiString& text);
// Reads an option string's Boolean ("True"/"False" in any case or a number).
bool TryOptionBool(const AnsiString& value, bool& out);
// Reads a number of an option string ("," or "." as separator) into out;
// an empty or unreadable value keeps out as it is.
void TryOptionFloat(const AnsiString& value, double& out);

// An option of a filter's OptionString: its key and the filter's Boolean,
// number or text that it sets (the text as written; empty when missing).
struct TOptionField {
  const char* Key;
  bool* Flag = nullptr;
  double* Number = nullptr;
  AnsiString* Text = nullptr;
};
// Reads each key of an option string into its field; a missing key or a
// value that does not read keeps the field. An empty string reads nothing.
void ReadOptionFields(const AnsiString& optionString, std::initializer_list<TOptionField> fields);

}  // namespace vr

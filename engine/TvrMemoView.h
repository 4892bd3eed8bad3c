// TvrMemoView: the text object. It prints text lines in which bracketed
// expressions are replaced by formatted values; it wraps its lines to its
// width (never between the two bytes of a double-byte character), aligns,
// turns and justifies them, grows with its content, splits over pages,
// suppresses or merges repeated values, highlights itself, and carries the
// report link, submit and in-preview editing records of the web viewer.
#pragma once

#include <array>
#include <typeinfo>
#include <vector>

#include "engine/TvrView.h"
#include "engine/ValueFormatting.h"
#include "platform/graphics/TFont.h"

namespace vr {

// Flags bits of the text object (bit 1 is the base's Stretched).
inline constexpr uint16_t mfWordWrap = 2;
inline constexpr uint16_t mfWordBreak = 4;
inline constexpr uint16_t mfAutoWidth = 8;
inline constexpr uint16_t mfTextOnly = 16;
inline constexpr uint16_t mfSuppress = 32;
inline constexpr uint16_t mfHideZeros = 64;
inline constexpr uint16_t mfUnderlines = 128;
inline constexpr uint16_t mfRTLReading = 256;
inline constexpr uint16_t mfHookList = 32768;  // the page preparation's hook list

// Alignment: bits 1 and 2 horizontal, bit 4 turned, bits 8 and 16 vertical.
inline constexpr int32_t alLeft = 0, alRight = 1, alCenter = 2, alJustify = 3;
inline constexpr int32_t alHorizontalMask = 3;
inline constexpr int32_t alTurned = 4;
inline constexpr int32_t alMiddle = 8, alBottom = 16;

// End of a paragraph at the end of a wrapped line.
inline constexpr char kParagraphMark = '\x01';

// Versions of the text object's record.
inline constexpr uint8_t kMemoVersionWrapDefault = 21;  // such records get WordWrap
inline constexpr uint8_t kMemoVersionLink = 28;
inline constexpr uint8_t kMemoVersionMerge = 37;
inline constexpr uint8_t kMemoVersionSubmit = 40;
inline constexpr uint8_t kMemoVersionEdit = 41;
// Pad width of the expression texts of an enabled link or submit record.
inline constexpr int kLinkTextPad = 128;
// Fixed limits of the records.
inline constexpr int kMaxLinkParams = 101;
inline constexpr int kMaxEditItems = 65535;

inline constexpr uint16_t lkWebPage = 1;
inline constexpr uint16_t lkReport = 2;

struct TOstraReportLink {
  uint8_t Enabled = 0;
  uint16_t Kind = lkWebPage;  // lkWebPage, lkReport
  AnsiString Condition, Target, Argument;
  std::vector<std::array<AnsiString, 2>> Params;  // name, value expression; at most 101
  bool operator==(const TOstraReportLink&) const = default;
  // Equal to a link made anew: every field as it has it (a check per printed
  // object, so field by field rather than against a new one).
  bool IsDefault() const {
    return Enabled == 0 && Kind == lkWebPage && Condition.empty() && Target.empty() && Argument.empty() &&
           Params.empty();
  }
};
struct TOstraSubmitInfo {
  uint8_t Enabled = 0;
  AnsiString ValueKey, ValueName, Third;  // Third is neither stored nor used
  bool operator==(const TOstraSubmitInfo&) const = default;
  // Equal to a submit record made anew: every field as it has it.
  bool IsDefault() const { return Enabled == 0 && ValueKey.empty() && ValueName.empty() && Third.empty(); }
};

struct TOnlineWriteParam {
  AnsiString Value, DisplayText;
  bool operator==(const TOnlineWriteParam&) const = default;
};

struct TOnlineWriteInfo {
  uint8_t Enabled = 0;
  uint8_t DataType = 0;  // 0 text, 1 number, 2 date, 3 choice
  uint8_t Bound = 0;     // choice: 0 items come from a data source
  AnsiString DataSource, DisplayField, ValueField;
  std::vector<TOnlineWriteParam> Items;
  bool operator==(const TOnlineWriteInfo&) const = default;
  // Equal to an editing record made anew: every field as it has it.
  bool IsDefault() const {
    return Enabled == 0 && DataType == 0 && Bound == 0 && DataSource.empty() && DisplayField.empty() &&
           ValueField.empty() && Items.empty();
  }
};
inline constexpr uint8_t owChoice = 3;

struct THighlight {
  uint16_t FontStyle = 2;  // style integer: bold
  TColor FontColor = 0;
  TColor FillColor = 16777215;
};

// The fingerprint of a text object's lines that its typed value goes with:
// the lines' bytes run together without paragraph marks and line ends, so
// that wrapping the text does not change it.
size_t MemoValueHash(const TStringList& lines);

// The engine's shared line buffer of the text layout.
TStringList& MemoWrappedLines();
// Width in pixels of a CP936 text in the font (pixel height from Size at 96
// dpi, times `fontScale` on a canvas of another resolution), with
// `charSpacing` extra pixels after each character.
int MeasureMemoText(const TFont& font, const AnsiString& text, int charSpacing, double fontScale = 1.0);
// The engine's measuring canvas, which objects measure and export on.
TCanvas* MeasureCanvas();

class TvrMemoView : public TvrStretcheable {
 public:
  VR_CLASS_NAME(TvrMemoView)
  TvrMemoView();
  // A plain text object's copy, every field as it stands: a page reader
  // keeps one of the object as it was read, for its object call, while the
  // object itself draws (drawing may move, size and rewrap it).
  std::unique_ptr<TvrMemoView> StandingCopy() const;
  // A page read back makes and frees a text object for every record it
  // holds: the blocks of a few freed ones are kept on the thread for the
  // next (a kind derived from this one takes the heap as usual).
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size) noexcept;

  TFont Font;
  AnsiString LastValue;
  int32_t MergedPos = 0, MergedSize = 0;
  int32_t LastStreamPos = 0;
  int32_t LastPageNo = 0;
  bool AlreadyWrapped = false;
  int32_t TextHeight = 0;
  bool PrintMode = false;
  int32_t LineHeight = 0;
  int32_t LineNo = 0;
  bool Exporting = false;
  int32_t Alignment = alLeft;
  THighlight Highlight;
  AnsiString HighlightStr;
  int32_t LineSpacing = 2;
  int32_t CharSpacing = 0;
  TOstraReportLink ReportLink;
  TOstraSubmitInfo SubmitInfo;
  TOnlineWriteInfo OnlineWrite;
  bool MergeRepValues = false;
  // The value behind the text when the whole text is one expression that
  // gives a number or a date (none otherwise): set by ExpandMemoLines while
  // the report is built onto a page that keeps typed values, kept beside
  // the prepared page, and given back to the rebuilt object while the page
  // is exported. TypedValueHash is the MemoValueHash of the text it was made
  // with.
  TvrTypedValue TypedValue;
  size_t TypedValueHash = 0;

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void SetPropertyValue(const AnsiString& name, const Variant& value) override;
  Variant CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                     const Variant& p3) override;
  void LoadFromBlob(const Variant& field) override;
  void SetLeft(int v) override;
  void SetWidth(int v) override;
  void Draw(TCanvas& canvas) override;
  void PrintToStream(TStream& stream) override;
  void ExportData() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void FillPopupMenu(TvrPopupMenu& menu) override;
  void ShowEditor() override;
  int CalcHeight() override;
  int CalcMinHeight() override;
  int CalcSlackHeight() override;

  void SetFont(const TFont& font) { Font = font; }
  int CalcTextWidth(const TStringList& lines);
  // The width the object's text needs once its expressions are expanded
  // (CALCWIDTH); the text being printed is left as it was.
  int PreparedTextWidth();
  // Text preparation: EvaluatedText from Memo with expressions expanded.
  void ExpandMemoLines() { ExpandMemoLines(PageKeepsTypedValues()); }
  // Wraps EvaluatedText into MemoWrappedLines(); sets TextHeight and LineHeight.
  void WrapMemoLines() { WrapMemoLines(EvaluatedText, EvaluatedText.Count(), MemoWrappedLines()); }
  // The same for the first `count` lines of `source`, into `out` (which is
  // not `source`).
  void WrapMemoLines(const TStringList& source, int count, TStringList& out);
  // The width of the line being exported as MeasureMemoText gives it for
  // Font and CharSpacing, as it was measured to place it; -1 when the line
  // was placed at another scale.
  int ExportedLineWidth() const { return exportedLineWidth_; }
  // A recording of the object's export calls, played, tells that width
  // again for the line it plays (and -1 after it).
  void SetExportedLineWidth(int width) { exportedLineWidth_ = width; }
  // Wraps one line into `out` to `width` pixels.
  void WrapLine(const AnsiString& s, int width, TStringList& out);

 private:
  // Runs the object's script. A script that asks for its own CalcHeight
  // is measured without being run again inside itself.
  void RunScript();
  bool runningScript_ = false;
  int FontLineStep() const;  // LineSpacing plus the font's pixel height
  void DrawText();
  void DrawUnderlines();
  // Draws or exports one line of the text and steps `pos` (the line's top,
  // or its left when the text is turned) on by `lineHeight`. Straight lines
  // are clipped to `clip`; in print mode one that would cross its bottom is
  // left out and false ends the text.
  // `f` is the font at the object's scale, `cs` its character spacing.
  bool OutputLine(const AnsiString& line, int& pos, int lineHeight, const TRect& clip, const TFont& f, int cs);
  int exportedLineWidth_ = -1;
  // A line that WrapLine made whole of a text that fits its width: the list
  // and place it went to and its width in Font and CharSpacing, which the
  // drawing that follows the wrapping places it by without measuring it
  // again. Valid only within Draw, which forgets it on leaving.
  struct TFittedLine {
    const TStringList* List = nullptr;
    int Index = -1;
    int Width = 0;
  } fitted_;
  void EvaluateHighlight();
  void EvaluateLink();
  void EvaluateSubmit();
  void EvaluateEditItems();
  // Writes the record for a printed copy: at the end, or over an earlier
  // copy's record (the tail after it is moved to fit).
  // `keepsTypedValues`: the page being built keeps them (PageKeepsTypedValues).
  void WriteCopy(TStream& stream, bool replaceEarlier, bool keepsTypedValues);
  void ExpandMemoLines(bool keepsTypedValues);
  static bool PageKeepsTypedValues();
  // The record's fields that SaveToStream writes, gathered into `f`.
  void SaveMemoFields(TRecordFields& f);

  int32_t lastRecordSize_ = 0;  // bytes of the record at LastStreamPos
  // The one line of a text last hashed for its typed value, and that hash
  // (MemoValueHash of the line alone).
  AnsiString typedLine_;
  size_t typedLineHash_ = 0;
  // Whether the one line of the text is one bracketed expression, for the
  // line it was found for (the text of a list's object stays the same).
  AnsiString oneExpressionLine_;
  AnsiString oneExpressionName_;  // the expression within its brackets
  bool oneExpression_ = false;
  bool OneExpression();

  TvrMemoView(const TvrMemoView&) = default;
};

// The object as a text object (of this kind or one derived from it), or
// null. The plain text object, which nearly every record of a list is, is
// told by its type alone; the others go through the full cast.
inline TvrMemoView* AsMemoView(TvrView* view) {
  if (view && typeid(*view) == typeid(TvrMemoView)) return static_cast<TvrMemoView*>(view);
  return dynamic_cast<TvrMemoView*>(view);
}

// The break positions of a word for hyphenation (1-based byte positions
// after which the word may be broken).
std::vector<int> FindWordBreaks(const AnsiString& word);

}  // namespace vr

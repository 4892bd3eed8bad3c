// TvrTextExport: collecting text lines by row, and laying a page out as
// lines of text with optional frames.
#include "output/TvrTextExport.h"

#include <algorithm>
#include <cassert>

#include "engine/Registries.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraLocalize.h"
#include "engine/TOstraStringParser.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrProgressForm.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextHelpers.h"
#include "platform/rtl/UiService.h"
#include "platform/rtl/Variant.h"

namespace vr {
namespace {

// Arms of the frame pieces the layout places.
constexpr uint8_t kFrameVertical = fcUp | fcDown;      // │
constexpr uint8_t kFrameHorizontal = fcLeft | fcRight;  // ─
constexpr uint8_t kFrameTopLeft = fcRight | fcDown;     // ┌
constexpr uint8_t kFrameTopRight = fcDown | fcLeft;     // ┐
constexpr uint8_t kFrameBottomLeft = fcUp | fcRight;    // └
constexpr uint8_t kFrameBottomRight = fcUp | fcLeft;    // ┘

// The character of a frame code: box drawing in OEM code page 437, or ASCII.
char FrameChar(uint8_t code, bool pseudographic) {
  struct TEntry {
    uint8_t Code;
    uint8_t Box;
  };
  static constexpr TEntry kTable[] = {
      {0x05, 0xB3}, {0x0A, 0xC4}, {0x06, 0xDA}, {0x0C, 0xBF}, {0x03, 0xC0}, {0x09, 0xD9},
      {0x0B, 0xC1}, {0x07, 0xC3}, {0x0E, 0xC2}, {0x0D, 0xB4}, {0x0F, 0xC5},
  };
  // Without pseudographics only the plain vertical and horizontal pieces keep a shape of their
  // own; corners and joins come out as "+".
  if (!pseudographic) return code == kFrameVertical ? '|' : code == kFrameHorizontal ? '-' : '+';
  for (const TEntry& e : kTable)
    if (e.Code == code) return static_cast<char>(e.Box);
  return static_cast<char>(0xC5);  // unions of the pieces placed are all in the table
}

// Bounds a grid position to -limit..limit. Negative positions survive, since a border may begin
// left of the page and is cut later in PlaceFrame.
int ClampGrid(int v, int limit) { return v < -limit ? -limit : v > limit ? limit : v; }

}  // namespace

AnsiString AnsiToOem(const AnsiString& text) { return text; }

// Leaves out as it was when the value is blank or does not convert: the assignment happens only
// after the conversion has returned, so the caller's default holds.
void TryOptionFloat(const AnsiString& value, double& out) {
  AnsiString s = Trim(value);
  if (s.empty()) return;
  try {
    out = StrToFloatAnySeparator(s);
  } catch (const Exception&) {
  }
}

// The result tells whether out was set; a blank or unconvertible value gives false and leaves out
// alone.
bool TryOptionBool(const AnsiString& value, bool& out) {
  if (Trim(value).empty()) return false;
  try {
    out = Variant(value).AsBoolean();
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// A blank option string changes nothing. Flags and numbers keep their present value where theirs
// is blank or unreadable, while a text field takes whatever the parser returns.
void ReadOptionFields(const AnsiString& optionString, std::initializer_list<TOptionField> fields) {
  if (Trim(optionString).empty()) return;
  TOstraStringParser p;
  p.SetText(optionString);
  for (const TOptionField& f : fields) {
    const AnsiString value = p.GetValue(f.Key);
    if (f.Flag) TryOptionBool(value, *f.Flag);
    if (f.Number) TryOptionFloat(value, *f.Number);
    if (f.Text) *f.Text = value;
  }
}

// Only lengthens. Frames runs parallel to Text, one code per character with 0 for no frame piece,
// so Text must not grow without Frames growing too.
void TvrTextExportLine::PadTo(size_t n) {
  if (Text.size() < n) Text.resize(n, ' ');
  if (Frames.size() < Text.size()) Frames.resize(Text.size(), 0);
}

// Frame pieces and blanks do not count, so a line holding nothing but a border can still take the
// border of the row below.
bool TvrTextExportLine::HasText() const {
  for (size_t i = 0; i < Text.size(); ++i)
    if (!IsFrame(i) && Text[i] != ' ') return true;
  return false;
}

// The tag keeps the *.txt entry out of the registry for filters that build on this class.
TvrTextExport::TvrTextExport(TComponent* owner, TNoRegistration) : TvrExportFilter(owner) { ShowDialog = true; }

TvrTextExport::TvrTextExport(TComponent* owner) : TvrTextExport(owner, TNoRegistration{}) {
  RegisterExportFilter(this, LoadLocaleStr(kTextExportFilterDesc) + " (*.txt)", "*.txt");
}

TvrTextExport::~TvrTextExport() { UnregisterExportFilter(this); }

namespace {
// Process-wide: the window library installs the dialogs at start-up.
std::unique_ptr<TvrExportOptionDialogs>& InstalledDialogs() {
  static std::unique_ptr<TvrExportOptionDialogs> dialogs;
  return dialogs;
}
}  // namespace

TvrExportOptionDialogs* ExportOptionDialogs() { return InstalledDialogs().get(); }

// Hands the previously installed dialogs back to the caller, who owns them from then on and can
// install them again; passing null leaves none installed.
std::unique_ptr<TvrExportOptionDialogs> InstallExportOptionDialogs(std::unique_ptr<TvrExportOptionDialogs> dialogs) {
  std::swap(InstalledDialogs(), dialogs);
  return dialogs;
}

int TvrTextExport::ShowOptionsDialog() {
  TvrExportOptionDialogs* dialogs = ExportOptionDialogs();
  // Without a screen, or without dialogs that can show, the options come from OptionString and the
  // export goes on as if the user had confirmed.
  if (!ShowDialog || !UiService().HasScreen() || !dialogs || !dialogs->CanShow()) {
    ApplyOptionString();
    return mrOk;
  }
  return RunOptionsDialog(*dialogs);
}

int TvrTextExport::RunOptionsDialog(TvrExportOptionDialogs& dialogs) { return dialogs.ShowTXTExportDialog(*this); }

void TvrTextExport::ApplyOptionString() {
  ReadOptionFields(OptionString, {{.Key = "Txt_ScaleX", .Number = &ScaleX},
                                  {.Key = "Txt_ScaleY", .Number = &ScaleY},
                                  {.Key = "Txt_KillEmptyLines", .Flag = &KillEmptyLines},
                                  {.Key = "Txt_ConvertToOEM", .Flag = &ConvertToOEM},
                                  {.Key = "Txt_ExportFrames", .Flag = &ExportFrames},
                                  {.Key = "Txt_UsePseudographic", .Flag = &UsePseudographic},
                                  {.Key = "Txt_PageBreaks", .Flag = &PageBreaks}});
}

void TvrTextExport::BeginExport() {
  ExportSucess = true;
  outLines_.clear();
}

void TvrTextExport::BeginPage() {
  ClearLines();
  // Only a starting size: ExportTextLine adds rows when a line lies lower.
  Lines.resize(kTextPageRows);
}

// A larger ScaleY makes a row cover fewer page pixels, which spreads the same lines over more
// rows. With halves rounded to even, 1.5 and 2.5 row heights both land in row 2.
int TvrTextExport::RowOf(int y) const { return RoundToEven(y / (kTextRowHeight / ScaleY)); }

int TvrTextExport::ColumnOf(int x, double columnWidth) const {
  return ClampGrid(RoundToEven(x / (columnWidth / ScaleX)), kMaxTextColumn);
}

// Gives -1 for a page without records, so LayOutPage's loop does not run at all.
int TvrTextExport::LastRow() const {
  for (int i = static_cast<int>(Lines.size()) - 1; i >= 0; --i)
    if (Lines[static_cast<size_t>(i)]) return i;
  return -1;
}

TvrTextExportRec* TvrTextExport::FirstRec(int row) const {
  if (row < 0 || row >= static_cast<int>(Lines.size())) return nullptr;
  // The cast holds because ExportTextLine stores only TvrTextExportRec records in Lines.
  return static_cast<TvrTextExportRec*>(Lines[static_cast<size_t>(row)].get());
}

void TvrTextExport::ExportTextLine(const TRect& drawRect, int x, int y, const AnsiString& text, int frameTyp,
                                   TvrView* view) {
  if (!view) return;
  // Only what lies on the page is laid out: a line that starts past its
  // right or bottom edge is dropped, and an object is cut at its edges, so
  // a damaged size cannot make the output larger than the page.
  TRect rect = drawRect;
  // Empty page bounds mean no cutting. Only the object's rectangle is cut; x and y stay as given,
  // even when they lie left of or above the page.
  if (!PageBounds.IsEmpty()) {
    if (x >= PageBounds.Right || y >= PageBounds.Bottom) return;
    rect.Left = std::max(rect.Left, PageBounds.Left);
    rect.Top = std::max(rect.Top, PageBounds.Top);
    rect.Right = std::min(rect.Right, PageBounds.Right);
    rect.Bottom = std::min(rect.Bottom, PageBounds.Bottom);
  }
  Guarded([&] {
    int row = RowOf(y);
    if (row < 0) row = 0;  // a line above the page's top edge goes to the first row
    // Checked before Lines is enlarged, so a wild position raises an error and does not allocate a
    // huge page.
    if (row >= kMaxTextRows)
      throw EListError(Format("Text export: the line \"%s\" lies at row %d, past the last row a page can have (%d)",
                              text.c_str(), row, kMaxTextRows - 1));
    if (static_cast<size_t>(row) >= Lines.size()) Lines.resize(static_cast<size_t>(row) + 1);

    auto rec = std::make_unique<TvrTextExportRec>();
    rec->X = x;
    rec->LineX = x;
    rec->Y = y;
    rec->Text = text;
    auto takeFont = [&rec](const TFont& font) {
      rec->FontName = font.Name.substr(0, kTextRecFontNameLength);
      rec->FontSize = font.Size;
      rec->FontStyle = FontStyleToInt(font.Style);
      rec->FontColor = font.Color;
      rec->FontCharset = font.Charset;
    };
    TFont lineFont;
    if (view && !dynamic_cast<TvrMemoView*>(view) && view->ExportLineFont(lineFont)) {
      takeFont(lineFont);
      rec->PixelLayout = true;
    }
    if (auto* memo = dynamic_cast<TvrMemoView*>(view)) {
      takeFont(memo->Font);
      rec->TextAlign = memo->Alignment & alHorizontalMask;
      rec->GapX = memo->GapX;
      // A right-aligned line is placed by its right edge, and the row is sorted by that X too;
      // LineX still holds the x passed in.
      if ((memo->Alignment & alHorizontalMask) == alRight) {
        rec->Alignment = alRight;
        rec->X = rect.Right;
      }
    }
    rec->DrawRect = rect;
    rec->FrameTyp = frameTyp;
    rec->FillColor = view->FillColor;
    rec->FrameWidth = view->FrameWidth;
    rec->FrameColor = view->FrameColor;

    // Before the first record whose X is not less: a later record of equal
    // X goes first.
    std::unique_ptr<TvrTextRec>* link = &Lines[static_cast<size_t>(row)];
    while (*link && static_cast<TvrTextExportRec*>(link->get())->X < rec->X) link = &(*link)->Next;
    // The rest of the row must be moved into the new record first; storing the record in the link
    // before that would destroy the records behind it.
    rec->Next = std::move(*link);
    *link = std::move(rec);
  });
}

void TvrTextExport::EnsureLines(size_t count) {
  if (outLines_.size() < count) outLines_.resize(count);
}

// Positions count from 1. With pos -1 and count 5, the two cells left of the line are dropped and
// three are drawn from position 1.
void TvrTextExport::PlaceFrame(size_t line, int pos, int count, uint8_t code) {
  // A frame side left of the first character position is not drawn; the
  // rest of a border that starts there is.
  if (count <= 0) return;
  if (pos < 1) {
    count -= 1 - pos;
    pos = 1;
  }
  if (count <= 0) return;
  EnsureLines(line + 1);
  TvrTextExportLine& l = outLines_[line];
  l.PadTo(static_cast<size_t>(pos) + static_cast<size_t>(count));
  for (size_t i = static_cast<size_t>(pos) - 1; i < static_cast<size_t>(pos - 1 + count); ++i) {
    // Codes are sets of arms, so a piece meeting another is joined to it by OR: a bottom-left
    // corner under a top-left one becomes a tee. A cell without a frame loses its character to the
    // piece.
    if (l.IsFrame(i)) {
      l.Frames[i] = static_cast<char>(static_cast<uint8_t>(l.Frames[i]) | code);
    } else {
      l.Frames[i] = static_cast<char>(code);
      l.Text[i] = ' ';
    }
  }
}

// target is the index of the row's text line. It is passed by reference because a top border may
// push that line down, and the row's later records and its text must follow.
void TvrTextExport::DrawFrame(const TvrTextExportRec& rec, size_t& target) {
  const int L = ColumnOf(rec.DrawRect.Left, kTextColumnWidth);
  // Both edge columns belong to the frame: from column 3 to 10 the width is 8. With both sides
  // drawn, the corners take 3 and 10 and the horizontal piece fills 4 to 9.
  const int W = ColumnOf(rec.DrawRect.Right, kTextColumnWidth) - L + 1;
  const bool left = rec.FrameTyp & 4, right = rec.FrameTyp & 1;
  auto border = [&](size_t line, uint8_t leftCorner, uint8_t rightCorner) {
    int x = L, n = W;
    if (left) {
      PlaceFrame(line, x, 1, leftCorner);
      ++x;
      --n;
    }
    if (right) {
      PlaceFrame(line, x + n - 1, 1, rightCorner);
      --n;
    }
    PlaceFrame(line, x, n, kFrameHorizontal);
  };
  if (rec.FrameTyp & 8) {
    if (target == 0) {
      // No line above this row's: one goes before it (an earlier record of
      // the row may already have drawn sides on the row's line).
      outLines_.insert(outLines_.begin(), TvrTextExportLine{});
      target = 1;
    } else if (outLines_[target - 1].HasText()) {
      outLines_.emplace_back();
      target = outLines_.size();
    }
    border(target - 1, kFrameTopLeft, kFrameTopRight);
  }
  // The bottom border goes directly below the text line. The next row starts after it, as its
  // target is taken from the number of lines laid out so far.
  if (rec.FrameTyp & 2) {
    EnsureLines(target + 2);
    border(target + 1, kFrameBottomLeft, kFrameBottomRight);
  }
  if (left || right) {
    EnsureLines(target + 1);
    if (left) PlaceFrame(target, L, 1, kFrameVertical);
    if (right) PlaceFrame(target, L + W - 1, 1, kFrameVertical);
  }
}

// Turns the page's rows into outLines_. A row's frames are drawn while its text is gathered in a
// separate string, and the text is merged in last, around the frame pieces.
void TvrTextExport::LayOutPage() {
  outLines_.clear();
  const int lastRow = LastRow();
  for (int row = 0; row <= lastRow; ++row) {
    AnsiString line;
    int col = 0;
    size_t target = outLines_.size();
    bool empty = true;
    for (const TvrTextExportRec* r = FirstRec(row); r; r = r->NextRec()) {
      empty = false;
      const int len = static_cast<int>(r->Text.size());
      int c = ColumnOf(r->X, kTextColumnWidth);
      if (r->Alignment == alRight) {
        // X is the right edge here, so the text's length is taken off: right column 40 and six
        // characters start at 34, or at 33 with a drawn right side.
        c -= len;
        // Inside a drawn right side, so that the border hides none of it.
        if (ExportFrames && (r->FrameTyp & 1)) --c;
      }
      // A text that would begin before the end of the one to its left is appended directly behind
      // it, so neither overwrites the other.
      if (c > col) line.append(static_cast<size_t>(c - col), ' ');
      line += r->Text;
      col = c + len;
      if (ExportFrames && r->FrameTyp != 0) DrawFrame(*r, target);
    }
    // Empty means that the row has no records; a record with blank text still keeps its line.
    if (KillEmptyLines && empty) continue;
    // Frames have already made this row's line, so the text fills only its free blank cells and a
    // frame piece wins over a character.
    if (target < outLines_.size()) {
      TvrTextExportLine& l = outLines_[target];
      l.PadTo(line.size());
      for (size_t i = 0; i < line.size(); ++i)
        if (!l.IsFrame(i) && l.Text[i] == ' ') l.Text[i] = line[i];
    } else {
      outLines_.push_back(TvrTextExportLine{line, std::string(line.size(), 0)});
    }
  }
}

// Raises an error when no stream is open, so a page cannot be lost silently.
void TvrTextExport::WriteLine(const AnsiString& line) {
  if (!Stream) throw EWriteError("Text export: no output file is open");
  AnsiString s = line + "\r\n";
  Stream->WriteBuffer(s.data(), s.size());
}

void TvrTextExport::EndPage() {
  Guarded([&] {
    LayOutPage();
    for (const TvrTextExportLine& l : outLines_) {
      AnsiString s = ConvertToOEM ? AnsiToOem(l.Text) : l.Text;
      assert(s.size() == l.Text.size());
      // Frame characters go in after the conversion, so their codes do not pass through it. The
      // conversion must keep the length, because Frames is indexed by the same positions.
      for (size_t i = 0; i < s.size(); ++i)
        if (l.IsFrame(i)) s[i] = FrameChar(static_cast<uint8_t>(l.Frames[i]), UsePseudographic);
      WriteLine(s);
    }
    // The form feed is a line of its own, never touched by the frames.
    if (PageBreaks) WriteLine(AnsiString(1, kFormFeed));
  });
}

}  // namespace vr

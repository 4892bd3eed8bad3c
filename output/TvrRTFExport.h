// TvrRTFExport: writes prepared pages as an RTF document. It receives the
// text lines by row as the text filter does and writes each row as one
// paragraph whose texts stand at tab stops at their positions, or, with
// ConvertToTable, as one table row whose cells begin at the texts. Fonts,
// sizes, styles and colours go through a font table and a colour table;
// pictures can be placed as absolutely positioned metafile pictures that
// wrap the picture's bitmap.
//
// Every text stands at its place on the paper, so that a word processor
// lays each page out as the report shows it: in running-text mode each text
// line is a frame of its own, positioned on the page (the paper's size is the
// document's, its margins 0: the report's coordinates hold its margins); in
// table mode each row of a page is a table row of exact height whose cells
// begin at the texts, behind a spacer as high as the page's first row is
// low. Each report page is one page of the document.
//
// Texts are the system's text: ASCII as it is (with "\", "{" and "}"
// escaped), every other character as a Unicode escape, so no byte of a
// two-byte character is ever read as RTF syntax and every reader gets the
// characters back. A picture not stored as a bitmap is drawn onto a 24-bit
// bitmap first.
//
// Pages apart: on several cores each page's text is made by a worker of the
// filter (MakePageWorker), with the numbers that only the pages before it
// settle (fonts, colours, shapes, the break before it) left open; the filter
// puts the pages into the document in page order, the numbers filled in, so
// the document is the one a single thread writes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "output/TvrTextExport.h"
#include "platform/graphics/TRichDocument.h"  // RtfText

namespace vr {

class TSpillFile;

inline constexpr int kRtfExportFilterDesc = 55218;  // "Rich Text 文件"
inline constexpr int kRtfExportFormCaption = 54820;

// Keys of OptionString, read when no dialog is shown; a missing key keeps the option.
inline constexpr const char* kRtfOptExportBitmaps = "Rtf_ExportBitmaps";
inline constexpr const char* kRtfOptConvertToTable = "Rtf_ConvertToTable";
inline constexpr const char* kRtfOptKillEmptyLines = "Rtf_KillEmptyLines";
inline constexpr const char* kRtfOptPageBreaks = "Rtf_PageBreaks";

class TvrRTFExport : public TvrTextExport {
 public:
  VR_CLASS_NAME(TvrRTFExport)
  // Registers the filter under "Rich Text 文件 (*.rtf)".
  explicit TvrRTFExport(TComponent* owner = nullptr);
  ~TvrRTFExport() override;

  bool ExportBitmaps = false;
  bool ConvertToTable = false;

  int ShowOptionsDialog() override;
  void BeginExport() override;
  void EndExport() override;
  void EndPage() override;
  void ExportObject(int left, int top, TvrView* view) override;
  void ApplyOptionString() override;
  std::unique_ptr<TvrExportFilter> MakePageWorker() override;
  void AdoptPageWorker(TvrExportFilter& worker) override;
  void DropPageWorkers() override;
  std::unique_ptr<TvrPagePiece> TakePagePiece() override;
  void AdoptPagePiece(int pageIndex, TvrPagePiece& piece) override;

  // Twips of a horizontal and of a vertical page position (page pixels
  // scaled by ScaleX or ScaleY; twips from the paper's edge).
  int TwipsX(double x) const;
  int TwipsY(double y) const;
  // Pictures of a drawn kind that a program without a drawing backend
  // could not turn into a bitmap, and so left out.
  int ObjectsNotDrawn() const { return notDrawn_; }

 private:
  // One picture of the page: its place and size (page pixels), the size of
  // its image, and its bitmap file.
  struct TPictureBuffer {
    int X, Y, Width, Height, ImageWidth, ImageHeight;
    std::string Bitmap;
  };
  // A page's text, its fonts, colours and shapes numbered among the page's
  // own (TvrRTFExport.cpp).
  struct TPage;
  struct TWorkerOf {};
  // A worker of the pages apart: not registered.
  explicit TvrRTFExport(TWorkerOf);
  // The page's own number of a font and of a colour, as the page names
  // them first.
  int FontNumber(const AnsiString& name, int charset);
  int ColorNumber(TColor color);
  // The document's numbers of them, as the document names them first.
  int DocumentFont(const AnsiString& name, int charset);
  int DocumentColor(TColor color);
  // The ended page's text into page_; then, in page order, into the
  // document (PutPage).
  void MakePage();
  void PutPage(const TPage& page);
  // The character formatting of a record: font, size, style and colour.
  static void AppendFontSelect(std::string& out, int font);
  void AppendFormat(std::string& out, const TvrTextExportRec& r);
  // The record's text, in runs spaced so that each is as long as the
  // report lays it out.
  void AppendText(std::string& out, const TvrTextExportRec& r);
  void WritePicture(const TPictureBuffer& p);
  // The paper of the page being ended, and its page setup when it is the
  // first page or its paper differs from the page before.
  TRect Paper() const;
  void WritePageSetup(const TRect& paper);
  // A text as a transparent text box at its place on the paper.
  void AppendTextBox(std::string& out, const TvrTextExportRec& r, const TRect& paper);
  void WriteFrames(const TRect& paper);
  // The frames of the page's text objects as line shapes.
  std::string FrameLines();
  // The page's table rows (its break before it left open).
  void WriteTableRows(const TRect& paper);
  // The font and colour tables of the fonts and colours named so far.
  std::string Tables() const;

  // The document after its font and colour tables, which are known only
  // once every page is: the pages written since the last piece went aside,
  // and the pieces before them in a spill file, so that the document's
  // size is not held in memory.
  std::string Body;
  std::unique_ptr<TSpillFile> bodyAside_;
  // Moves Body aside once it has grown to a piece.
  void PutBodyAside();
  // While the pages are made apart, a piece of the body that goes straight
  // into Stream is written on a thread of its own (TWriter), while the
  // pages after it are put into Body; Stream is not touched otherwise until
  // that write has ended (WaitForWriter). What the write raised is raised
  // again by the next piece's, or by EndExport once the pages are done.
  struct TWriter;
  bool writeBehind_ = false;
  std::unique_ptr<TWriter> writer_;
  void WaitForWriter();
  // Where the tables begin in Stream once the body goes straight into it,
  // and the tables written there; -1 while the body is held or put aside.
  // When the first piece of the body is ready and Stream reads back what was
  // written to it (a file or memory), the tables as they stand are written
  // at the head and the body after them, with no copy at the end; a table
  // that a later page makes longer is written over them at the end, the body
  // moved up by the difference (the copy a put-aside body costs always).
  int64_t tablesAt_ = -1;
  std::string tablesWritten_;
  bool StreamReadsBack();
  // Moves the bytes of Stream from `from` to its end up by `by` bytes.
  void MoveStreamUp(int64_t from, int64_t by);
  std::vector<AnsiString> FontNames;
  std::vector<int> FontCharsets;  // beside FontNames
  std::vector<AnsiString> Colors;
  std::vector<TPictureBuffer> Pictures;
  std::unique_ptr<TPage> page_;  // the page being made
  bool worker_ = false;          // a worker's pages go to its filter
  bool NotFirstPage = false;
  TRect lastPaper_;
  int shapes_ = 0;  // text boxes written
  int notDrawn_ = 0;
  // The face a reader here takes for the font named last (readerOf_).
  bool readerKnown_ = false;
  AnsiString readerOf_, reader_;
  std::string boxText_;  // a text box's paragraph, written twice in it
  struct TSpreads;
  std::unique_ptr<TSpreads> spreads_;
};

using TRtfExportDialogFunc = int (*)(TvrRTFExport& filter);
void InstallRtfExportDialog(TRtfExportDialogFunc dialog);

}  // namespace vr

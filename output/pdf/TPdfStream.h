// TPdfStream: a PDF stream, always an indirect object. Its data stay
// uncompressed while the document grows; they are deflated (when that saves
// more than 20 bytes) and, in an encrypted document, enciphered only while
// the file is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "output/pdf/TPdfDictionary.h"

namespace vr {

// The texts of the last few text moves written (" x y" of " x y Td"), kept
// by the writer of a page's text: the lines of a list make the same moves
// row after row. A move is told by the bits of its two numbers (-0 is not
// 0).
struct TPdfTextMoves {
  static constexpr int kKept = 8;
  struct TMove {
    uint64_t X = 0, Y = 0;
    uint8_t Length = 0;
    char Text[38];
  };
  TMove Moves[kKept];
  int Count = 0;  // moves kept, the first ones of Moves
  int Next = 0;   // where the next one goes
};

class TPdfStream : public TPdfDictionary {
 public:
  VR_CLASS_NAME(TPdfStream)
  TPdfStream() = default;
  explicit TPdfStream(TPdfValues pairs) : TPdfDictionary(pairs) {}

  void Write() override { WriteReference(); }
  void WriteBody() override;
  void AppendText(std::string_view text) { Data += text; }
  // printf-style, always with '.' as the decimal separator.
  void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A number as "%.*f" writes it (the same digits), without the formatter:
  // the text of every page is made of these.
  void AppendFixed(double value, int decimals);
  // hundredths / 100 with two decimals, as AppendFixed writes it.
  void AppendHundredths(double hundredths);
  // " x y Td" of a text move, both in hundredths as AppendHundredths writes
  // them: one append for the text's most frequent operator.
  void AppendTextMove(double x, double y);
  // "/F<font>[-<piece>] <size> Tf" of a font selection (piece 1, the
  // font's first, is not named).
  void AppendFontSelection(int font, int piece, int size);
  void AppendInt(int value);
  // "<hex>Tj": the bytes shown as a string of upper-case hexadecimal
  // digits, two per byte.
  void AppendShow(std::string_view bytes);
  // AppendTextMove, then AppendShow, in one append; the move's text is
  // taken from `moves` when it is one of those, else kept there.
  void AppendMoveAndShow(double x, double y, std::string_view bytes, TPdfTextMoves& moves);

  std::string Data;  // the uncompressed contents
  // Data deflated ahead of WriteBody (on a worker thread of
  // TPdfContext::Finish): WriteBody takes it in place of deflating Data.
  std::optional<std::string> Packed;
  // When Data no longer holds what Packed was deflated from: that content's
  // length (0: Packed, if any, is Data deflated). Such a stream is handed
  // over only when its packed bytes save what compression must save.
  size_t PackedFrom = 0;
};

// Bytes that a stream smaller than this after deflate must save to be
// written compressed.
inline constexpr size_t kPdfCompressionSaving = 20;
// Deflate as the stream writer does (level 9; each thread keeps its stream,
// reset for each call, and its output room); raises "Compression error" on
// a zlib failure.
std::string PdfDeflate(const std::string& data);

}  // namespace vr

// TvrRichView: formatted text (RTF) whose bracketed expressions are replaced
// by their formatted values while the report is built. It grows to the
// height its text needs, and a band can print it in parts over pages: each
// part holds the whole lines that fit, and the parts together hold every
// character once.
//
// Measuring, splitting and drawing all go through one layout of the text
// (TRichLayout, over the text metrics service), at the object's unscaled
// size, so the screen, the printer and the exports break it alike.
//
// Record, after the common object record, in every template version:
// HasText (1 byte), EndPosition (32-bit: the stream position just after the
// RTF data), the RTF data when HasText is 1. The RTF bytes a record (or a
// BLOB field) gave are written back as they came while the document they
// read into is unchanged, so what this reader does not show is kept.
#pragma once

#include <cstdint>
#include <string>

#include "engine/TvrView.h"
#include "platform/graphics/TRichDocument.h"

namespace vr {

// Flags bit: the text prints as it stands, its brackets included.
inline constexpr uint16_t rfTextOnly = 16;
// The designer hint: the id of the localised text.
inline constexpr int kTextRichHint = 55223;
inline constexpr int kTextRichTextOnly = 55433;
// The height of an empty text, before the gaps.
inline constexpr int kRichEmptyHeight = 8;

class TvrRichView : public TvrStretcheable {
 public:
  VR_CLASS_NAME(TvrRichView)
  TvrRichView();

  TRichDocument Rich;        // the object's text
  int32_t PrintedChars = 0;  // characters of the expanded text printed on earlier pages
  int32_t NextChar = 0;      // the first character that did not fit at the last fitting
  int32_t FirstChar = 0;     // the first character to fit or measure
  bool SaveMeasured = false; // the record takes the measured (expanded) text

  bool TextOnly() const { return (Flags & rfTextOnly) != 0; }
  // The text being measured and printed: a copy of Rich with its
  // expressions expanded.
  const TRichDocument& Measured() const { return measured_; }

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void LoadFromBlob(const Variant& field) override;
  void Draw(TCanvas& canvas) override;
  void PrintToStream(TStream& stream) override;
  void ExportData() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void SaveToLr3(TStream& stream) override;
  void FillPopupMenu(TvrPopupMenu& menu) override;
  void ShowEditor() override;
  AnsiString GetPlaceholderText() override { return "[Rich]"; }
  int CalcHeight() override;
  int CalcMinHeight() override { return kRichEmptyHeight; }
  int CalcSlackHeight() override;
  bool ExportLineFont(TFont& font) override;
  void ExportRules(std::vector<TExportRule>& rules) override;
  bool RichExportText(bool plainText, AnsiString& text) override;

  // Replaces every bracketed expression of the document's text by its
  // formatted value, in the format of its '['.
  static void ExpandRichExpressions(TRichDocument& doc);
  // The RTF of a document: the bytes read when it is the document they
  // gave, else the document written.
  std::string RtfOf(const TRichDocument& doc) const;
  // The bytes Rich was read from (empty: none).
  const std::string& StoredRtf() const { return storedRtf_; }

 private:
  // The width and height the text has inside the gaps, unscaled.
  int TextWidth() const;
  // measured_ := Rich, expanded unless TextOnly.
  void PrepareMeasured();
  // The smallest height (gaps included) at which measured_ from FirstChar fits.
  int MeasureRichHeight() const;
  void RunScript();

  void SetStoredRtf(std::string bytes, const TRichDocument& doc);

  TRichDocument measured_;
  TFont exportFont_;          // the font of the line being exported
  std::string storedRtf_;     // the RTF bytes read, and the document they gave
  TRichDocument storedDoc_;
};

}  // namespace vr

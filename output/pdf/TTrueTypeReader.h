// TTrueTypeReader: the table buffer of the PDF writer's font manager and the
// readers of the TrueType tables the font side needs.
//
// The font side never parses font files itself: it asks the selected face
// (a TFontFile) for one table at a time, which lands in a growable byte
// buffer with a position; all numbers are big-endian. The subset builder
// writes its output font through the same buffer. The font manager is a
// reader (it owns the selected face); tests and the fuzzer use a reader on
// its own.
//
// Every byte read here is outside input: reads past the end of the buffer
// give zeros (ReadUInt16/ReadUInt32) or fewer bytes (ReadBytes), never a read
// outside it, and nothing here raises an error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "output/THashInt.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"
#include "platform/rtl/TStringList.h"

namespace vr {

class TFontFile;

class TTrueTypeReader : public TObject {
 public:
  VR_CLASS_NAME(TTrueTypeReader)
  TTrueTypeReader() = default;
  ~TTrueTypeReader() override;

  // The face whose tables are read (not owned); none reads nothing.
  void SelectFace(const TFontFile* Face) { face_ = Face; }
  const TFontFile* SelectedFace() const { return face_; }

  // Loads one table of the selected face into the buffer (position 0). False,
  // with the buffer left as it was, when the table is missing or short.
  bool LoadTable(uint32_t Tag);
  void SetTableData(std::string Bytes);
  const std::string& TableData() const { return buffer_; }
  // Length bytes of the 'glyf' table from Offset, straight from the face;
  // empty unless all of them are there.
  std::string ReadGlyphData(uint32_t Offset, uint32_t Length) const;

  int64_t Position() const { return position_; }
  int64_t Size() const { return int64_t(buffer_.size()); }
  void Seek(int64_t Offset) { position_ = Offset; }
  void Skip(int64_t Count) { position_ += Count; }
  std::string ReadBytes(int64_t Count);
  // Big-endian; bytes beyond the end of the buffer read as 0.
  uint16_t ReadUInt16();
  uint32_t ReadUInt32();
  // Big-endian UTF-16 units while the byte count is positive (an odd count
  // reads one unit more).
  std::u16string ReadUtf16(int ByteLength);
  // A length byte and that many bytes.
  std::string ReadShortString();
  void WriteBytes(std::string_view Bytes);
  void WriteBuffer(const void* Data, size_t Count);
  void WriteUInt16(uint16_t Value);
  void WriteUInt32(uint32_t Value);
  // Every 8-bit character as a big-endian unit with high byte 0.
  void WriteUtf16(std::string_view Text);

  // The PostScript name of the selected face (CP936), or empty.
  AnsiString GetPostScriptName();
  // The family name (name id 1) of the selected face, English Windows record
  // first, as the system lists its faces (CP936), or empty.
  AnsiString GetFamilyName();
  // Unicode code -> glyph from 'cmap': the Windows full-Unicode subtable
  // (format 12, characters past U+FFFF too) where there is one that reads,
  // else the Windows format-4 subtable; none when neither does.
  std::unique_ptr<THashInt> ReadCharacterMap();
  // Whether ReadCharacterMap gives a map that holds a code, answered
  // without making the map (the catalogue asks it of every installed face).
  bool HasCharacterMap();
  // One line per code in Codes: the 'post' name of the code's glyph under
  // CharacterMap, or empty.
  void ReadPostGlyphNames(const std::vector<int>& Codes, const THashInt& CharacterMap, TStringList& Names);

 private:
  // The subtables of the 'cmap' table ReadCharacterMap reads from: the
  // Windows full-Unicode one (at Full, when HaveFull; FullFormat12 when it
  // is of format 12 and lies in the table) and the Windows 16-bit one (at
  // Bmp, when HaveBmp). False without a 'cmap' table.
  struct TSubtables {
    bool HaveFull = false, FullFormat12 = false, HaveBmp = false;
    uint32_t Full = 0, Bmp = 0;
  };
  bool ChooseSubtables(TSubtables& chosen);
  // The segment arrays of the 16-bit subtable, and where its glyph array
  // starts; false when it is not of format 4 or its arrays do not fit.
  struct TSegments {
    std::vector<uint16_t> Ends, Starts, Deltas, RangeOffsets;
    int64_t GlyphArray = 0;
  };
  bool ReadSegments(const TSubtables& chosen, TSegments& segments);
  // The groups of a format-12 subtable, read after its format field.
  std::unique_ptr<THashInt> ReadFullCharacterMap();
  // The same groups as ReadFullCharacterMap reads them: -1 where it answers
  // none, else whether its map holds a code (1) or not (0).
  int FullCharacterMapHasCodes();

  const TFontFile* face_ = nullptr;
  std::string buffer_;
  int64_t position_ = 0;
};

}  // namespace vr

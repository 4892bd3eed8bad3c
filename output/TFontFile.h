// TFontFile: the raw tables of one installed font face, the stand-in for the
// system's font object from which the PDF writer asks for table bytes.
//
// A face is a font file (or a face of a TrueType collection, chosen by its
// index) read through a read-only memory mapping, made once for each file in
// the process and kept until it ends: every face opened from one file, in
// any engine context, shares it. Tests and the fuzzer build faces from bytes in memory.
// Every offset in the file is outside input: the table directory is checked
// once when the face opens, and GetFontData never reads beyond the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/TObject.h"

namespace vr {

// A table tag as a big-endian number, first character in the highest byte
// ("cmap" -> 0x636D6170), as the table directory of a font file holds it.
constexpr uint32_t TableTag(const char (&t)[5]) {
  return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) |
         (uint32_t(uint8_t(t[2])) << 8) | uint32_t(uint8_t(t[3]));
}

class TFontFile : public TObject {
 public:
  VR_CLASS_NAME(TFontFile)
  // The answer of GetFontData when the table is missing or the offset lies
  // beyond it.
  static constexpr int64_t kGdiError = -1;

  // Opens face FaceIndex of the font file at Path (UTF-8). Returns none when
  // the file cannot be read or is not a TrueType/OpenType font or collection.
  static std::unique_ptr<TFontFile> Open(const std::string& Path, int FaceIndex);
  // A face over bytes held in memory (copied).
  static std::unique_ptr<TFontFile> FromBytes(std::string Bytes, int FaceIndex = 0);
  ~TFontFile() override;

  // As the system call: Buffer none asks for the table's length (from
  // Offset); otherwise copies at most Length bytes of the table from Offset
  // and returns how many were copied. Tag 0 stands for the whole face file.
  // kGdiError when the table is missing or Offset lies beyond its end.
  int64_t GetFontData(uint32_t Tag, uint32_t Offset, void* Buffer, uint32_t Length) const;
  // The bytes of a table where the face keeps them (Tag 0: the whole face
  // file), valid while the face lives; false when the table is missing.
  bool TableBytes(uint32_t Tag, const uint8_t*& Data, uint64_t& Length) const;
  bool HasTable(uint32_t Tag) const;
  // The whole mapped file (all faces of a collection) for FreeType.
  const uint8_t* FileData() const;
  size_t FileSize() const;
  int FaceIndex() const { return faceIndex_; }
  const std::string& Path() const { return path_; }
  // Number of faces in the file (1 for a plain font file).
  int FaceCount() const { return faceCount_; }

  // The bytes of a font file, shared by the faces opened from it.
  struct Storage;

 private:
  struct TableRecord {
    uint32_t Tag;
    uint32_t Offset;
    uint32_t Length;  // clipped to the file's end
  };
  TFontFile() = default;
  bool ParseDirectory();

  std::shared_ptr<Storage> storage_;
  std::vector<TableRecord> tables_;  // as listed by the directory
  std::string path_;
  int faceIndex_ = 0;
  int faceCount_ = 1;
};

}  // namespace vr

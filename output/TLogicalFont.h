// TLogicalFont: one family and style as the PDF writer asked for it, the face
// that draws it, and the width of every character the document shows in it.
//
// At the end of a document its characters are cut into simple PDF fonts of
// at most 255 characters (F<n>, F<n>-2, ...); FirstIndex, Count and
// ResourceName describe the part being built.
#pragma once

#include "output/THashInt.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

class TPhysicalFont;

class TLogicalFont : public TObject {
 public:
  VR_CLASS_NAME(TLogicalFont)
  // Characters of one PDF font resource at most.
  static constexpr int kCodesPerResource = 255;

  TLogicalFont(AnsiString Name, int Style, TPhysicalFont* Physical, TLogicalFont* Base)
      : Name(std::move(Name)), Style(Style), Physical(Physical), Base(Base ? Base : this) {}

  AnsiString Name;                  // the name the writer asked for
  int Style = 0;                    // requested style index 0..3
  TPhysicalFont* Physical = nullptr;  // the face that draws it (not owned)
  TLogicalFont* Base = nullptr;     // the font of the face's own style; itself when it has one
  THashInt Widths;                  // code -> width in thousandths of the em; keys = characters shown
  int FirstIndex = 0;               // position in Widths of the resource being built
  int Count = 0;                    // characters of that resource, 1..255
  int Number = 0;                   // the font's number in the document, from 1
  AnsiString ResourceName;          // "F3", "F3-2", ...
  bool Embedded = false;            // the document embeds its fonts

  bool IsOwnBase() const { return Base == this; }
  // Merged fonts show their text with their base's resources.
  bool IsMerged() const;
  bool OwnsResources() const { return !Widths.Empty() && !IsMerged(); }
  int ResourceCount() const { return (Widths.Count() + kCodesPerResource - 1) / kCodesPerResource; }

  // Every character of a text is looked up: for ASCII codes the width and
  // the position in Widths come from tables, kept as long as Widths holds
  // the same characters (it only ever gains some).
  // The width Widths holds for an ASCII code; 0 when not known here.
  int KnownAsciiWidth(int code) {
    Sync();
    return asciiWidth_[code];
  }
  // The same for every ASCII code, as a table read while Widths gains no
  // character.
  const int* KnownAsciiWidths() {
    Sync();
    return asciiWidth_;
  }
  void KeepAsciiWidth(int code, int width) {
    Sync();
    asciiWidth_[code] = width;
  }
  // Widths.IndexOf for an ASCII code.
  int AsciiIndexOf(int code) {
    Sync();
    int& at = asciiIndex_[code];
    if (at == kNotLookedUp) at = Widths.IndexOf(code);
    return at;
  }
  // Widths.IndexOf of every ASCII code, as a table read while Widths gains
  // no character (the text of a page is written from it).
  const int* AsciiIndexes() {
    Sync();
    if (!indexesFilled_) {
      for (int c = 0; c < 128; ++c) AsciiIndexOf(c);
      indexesFilled_ = true;
    }
    return asciiIndex_;
  }
  // Looks up every ASCII code now: while Widths stays as it is, the tables
  // are then only read (the text of pages written side by side).
  void FillAsciiTables() { AsciiIndexes(); }
  // Forgets the tables, for a caller that changed values of Widths in place.
  void ForgetTables() { tablesFor_ = -1; }

 private:
  static constexpr int kNotLookedUp = -2;
  void Sync() {
    if (tablesFor_ == Widths.Count()) return;
    for (int i = 0; i < 128; ++i) {
      asciiWidth_[i] = 0;
      asciiIndex_[i] = kNotLookedUp;
    }
    indexesFilled_ = false;
    tablesFor_ = Widths.Count();
  }
  int asciiWidth_[128];
  int asciiIndex_[128];
  int tablesFor_ = -1;  // Widths.Count() the tables were made for
  bool indexesFilled_ = false;  // asciiIndex_ holds every code looked up
};

}  // namespace vr

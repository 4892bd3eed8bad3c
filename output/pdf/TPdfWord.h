// TPdfWord: one piece of text collected on a page, written with the page's
// other text when the document is finished. Its characters were registered
// with the font side when it was added, so the fonts know what to hold.
//
// A page keeps its words packed in one buffer (TPdfWordList): a report of a
// million rows has millions of words waiting for the end of the document,
// so each costs a few bytes: its position as a step from the word before,
// its characters as variable-length numbers (one byte for ASCII), and the
// index of its font, size, colour and ascent, which words share and which
// are kept once.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TLogicalFont;

struct TPdfWord {
  std::u16string_view Text;      // valid during the call that hands it over
  TLogicalFont* Font = nullptr;  // the current logical font when added
  int Size = 0;                  // whole page units
  int32_t Color = 0;
  int X = 0;  // top-left corner, hundredths of a page unit, y downward
  int Y = 0;
  int Ascent = 0;  // whole page units from the top of the text to its baseline
};

// The words of a page in order, with the page-content states (graphics
// operators such as " q", a transform, " Q") replayed between them.
class TPdfWordList {
 public:
  void Add(std::u16string_view text, TLogicalFont* font, int size, int32_t color, int x, int y, int ascent);
  // The same for a text of ASCII characters only, given as its bytes (each
  // character is its own one-byte number).
  void AddAscii(std::string_view text, TLogicalFont* font, int size, int32_t color, int x, int y, int ascent);
  void AddState(const AnsiString& text);
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Gives back all the room.
  void Clear();
  // Gives back the room kept for growing; a finished page keeps only its words.
  void Trim() {
    data_.shrink_to_fit();
    styles_.shrink_to_fit();
  }
  size_t Bytes() const { return data_.size(); }
  // Hands the packed words over (to be kept aside) and takes them back;
  // the list counts them all the while.
  std::string TakeBytes() {
    std::string bytes = std::move(data_);
    data_ = std::string();
    return bytes;
  }
  void PutBytes(std::string bytes) { data_ = std::move(bytes); }
  void Reserve(size_t bytes) { data_.reserve(bytes); }
  // Calls word(const TPdfWord&) or state(std::string_view) for each entry.
  template <class W, class S>
  void ForEach(W&& word, S&& state) const;

 private:
  struct TStyle {
    TLogicalFont* Font;
    int Size;
    int32_t Color;
    int Ascent;
  };
  // A number in 7-bit groups, lowest first, the high bit set on all but the
  // last; a step as such a number, its sign in the lowest bit.
  static constexpr size_t kMaxNumberBytes = 10;
  static char* PutNumber(char* at, uint64_t v) {
    while (v >= 0x80) {
      *at++ = static_cast<char>(v | 0x80);
      v >>= 7;
    }
    *at++ = static_cast<char>(v);
    return at;
  }
  static uint64_t StepNumber(int64_t from, int64_t to) {
    const int64_t d = to - from;
    return d < 0 ? (static_cast<uint64_t>(-(d + 1)) << 1) | 1 : static_cast<uint64_t>(d) << 1;
  }
  void PutNumber(uint64_t v) {
    char bytes[kMaxNumberBytes];
    data_.append(bytes, static_cast<size_t>(PutNumber(bytes, v) - bytes));
  }
  uint64_t GetNumber(size_t& at) const {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      const auto b = static_cast<unsigned char>(data_[at++]);
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
  }
  int64_t GetStep(size_t& at) const {
    const uint64_t z = GetNumber(at);
    return z & 1 ? -static_cast<int64_t>(z >> 1) - 1 : static_cast<int64_t>(z >> 1);
  }
  // An entry's head (style, steps, length) at `at`; the end of what it put.
  char* PutHead(char* at, TLogicalFont* font, int size, int32_t color, int x, int y, int ascent, size_t length);
  std::string data_;
  std::vector<TStyle> styles_;
  size_t count_ = 0;
  int lastX_ = 0, lastY_ = 0;
};

template <class W, class S>
void TPdfWordList::ForEach(W&& word, S&& state) const {
  // The characters of a word go into room that only ever grows, and is
  // handed over as a view of its first ones.
  std::u16string text;
  int x = 0, y = 0;
  for (size_t at = 0; at < data_.size();) {
    const uint64_t head = GetNumber(at);
    if (head & 1) {
      const size_t n = static_cast<size_t>(GetNumber(at));
      state(std::string_view(data_.data() + at, n));
      at += n;
      continue;
    }
    TPdfWord w;
    const TStyle& st = styles_[static_cast<size_t>(head >> 1)];
    w.Font = st.Font;
    w.Size = st.Size;
    w.Color = st.Color;
    w.Ascent = st.Ascent;
    x = static_cast<int>(x + GetStep(at));
    y = static_cast<int>(y + GetStep(at));
    w.X = x;
    w.Y = y;
    const size_t n = static_cast<size_t>(GetNumber(at));
    if (text.size() < n) text.resize(n);
    char16_t* out = text.data();
    for (size_t i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(data_[at]);
      if (b < 0x80) {
        out[i] = b;
        ++at;
      } else {
        out[i] = static_cast<char16_t>(GetNumber(at));
      }
    }
    w.Text = std::u16string_view(text.data(), n);
    word(w);
  }
}

}  // namespace vr

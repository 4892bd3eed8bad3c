// TPdfWord: one piece of text collected on a page, written with the page's
// other text when the document is finished. Its characters were registered
// with the font side when it was added, so the fonts know what to hold.
//
// A page keeps its words packed in one buffer (TPdfWordList): a report of a
// million rows has millions of words waiting for the end of the document,
// so each costs its text and a few numbers, not an object of its own. The
// font, size, colour and ascent that words share are kept once.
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
  std::u16string_view Text;      // into the list's buffer
  TLogicalFont* Font = nullptr;  // the current logical font when added
  int Size = 0;                  // whole page units
  int Width = 0;                 // sum of the character widths, 1/1000 em
  int32_t Color = 0;
  int X = 0;  // top-left corner, hundredths of a page unit, y downward
  int Y = 0;
  int Ascent = 0;  // whole page units from the top of the text to its baseline
};

// The words of a page in order, with the page-content states (graphics
// operators such as " q", a transform, " Q") replayed between them.
class TPdfWordList {
 public:
  void Add(const std::u16string& text, TLogicalFont* font, int size, int width, int32_t color, int x, int y,
           int ascent);
  void AddState(const AnsiString& text);
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Gives back all the room.
  void Clear();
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
  template <class T>
  T Get(size_t& at) const {
    T v;
    std::memcpy(&v, data_.data() + at, sizeof v);
    at += sizeof v;
    return v;
  }
  template <class T>
  void Put(T v) {
    data_.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  std::string data_;
  std::vector<TStyle> styles_;
  size_t count_ = 0;
};

template <class W, class S>
void TPdfWordList::ForEach(W&& word, S&& state) const {
  for (size_t at = 0; at < data_.size();) {
    const uint8_t kind = Get<uint8_t>(at);
    if (kind == 1) {
      const uint32_t n = Get<uint32_t>(at);
      state(std::string_view(data_.data() + at, n));
      at += n;
      continue;
    }
    TPdfWord w;
    const TStyle& st = styles_[Get<uint32_t>(at)];
    w.Font = st.Font;
    w.Size = st.Size;
    w.Color = st.Color;
    w.Ascent = st.Ascent;
    w.Width = Get<int32_t>(at);
    w.X = Get<int32_t>(at);
    w.Y = Get<int32_t>(at);
    const uint32_t n = Get<uint32_t>(at);
    if (at % 2) ++at;  // the text starts at an even offset
    w.Text = std::u16string_view(reinterpret_cast<const char16_t*>(data_.data() + at), n);
    at += n * 2;
    word(w);
  }
}

}  // namespace vr

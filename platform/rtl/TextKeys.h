// Keys of hashed containers by names whose case does not count, as
// SameText compares them (single-byte letters folded, the bytes of longer
// CP936 characters as they are).
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/rtl/AnsiString.h"

namespace vr {

// A hash of a text with its single-byte letters folded: texts SameText
// finds equal hash alike. With SameTextEqual it keys a container looked up
// without folding a copy of the name.
size_t TextHash(std::string_view s);
struct SameTextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return TextHash(s); }
};
struct SameTextEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }
};

}  // namespace vr

// TCompoundFile: the structured storage file that embedded documents are
// kept in (a small file system of named streams in fixed-size sectors).
//
// The reader takes outside bytes: every sector chain is checked against the
// file and its own length, so a damaged file gives ECompoundFileError and
// never a read outside the bytes or an endless chain. The writer makes a
// file of a few streams in the root storage.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace vr {

VR_EXCEPTION(ECompoundFileError, EReadError)

inline constexpr char kCompoundFileSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

struct TCompoundStream {
  std::u16string Name;
  std::string Data;
};

// The streams of a compound file (every storage, flattened), in directory
// order.
std::vector<TCompoundStream> ReadCompoundFile(std::string_view bytes);
// A compound file of streams in its root storage, with the root's class id
// (16 bytes, or empty).
std::string WriteCompoundFile(const std::vector<TCompoundStream>& streams, std::string_view rootClassId = {});

}  // namespace vr

// TvrCompressor: the compression hook of the engine globals and the export
// filters.
#pragma once

namespace vr {

class TMemoryStream;

// An empty compression hook: data passes unchanged.
class TvrCompressor {
 public:
  virtual ~TvrCompressor() = default;
  virtual void Compress(TMemoryStream& stream) {}
  virtual void Decompress(TMemoryStream& stream) {}
};

}  // namespace vr

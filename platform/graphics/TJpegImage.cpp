// TJpegImage: the decoded pixels beside the stored bytes.
#include "platform/graphics/TJpegImage.h"

#include "platform/rtl/Streams.h"

namespace vr {

TJpegImage::TJpegImage(std::string bytes) : bytes_(std::move(bytes)) {
  TMemoryStream in(bytes_);
  LoadFromJpeg(in, &info_);
}

}  // namespace vr

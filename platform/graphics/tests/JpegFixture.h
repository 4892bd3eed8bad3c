// Test fixture: small JPEG files written with libjpeg in the kinds a stored
// picture may hold: colour or grey, Huffman or arithmetic coded. The left
// half of the picture is one colour, the right half another, so a reader's
// rendering shows which way round and how large it came out.
#pragma once

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace vr::fixtures {

struct TJpegKind {
  int Components = 3;  // 3 colour (red left, blue right), 1 grey (dark left, light right)
  bool Arithmetic = false;
};

inline std::string MakeJpeg(int width, int height, TJpegKind kind = {}) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = kind.Components;
  c.in_color_space = kind.Components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  c.arith_code = kind.Arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(width) * kind.Components);
  for (int x = 0; x < width; ++x) {
    const bool left = x < width / 2;
    unsigned char* p = row.data() + static_cast<size_t>(x) * kind.Components;
    if (kind.Components == 1) {
      p[0] = left ? 40 : 220;
    } else {
      p[0] = left ? 255 : 0;
      p[1] = 0;
      p[2] = left ? 0 : 255;
    }
  }
  while (c.next_scanline < c.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

}  // namespace vr::fixtures

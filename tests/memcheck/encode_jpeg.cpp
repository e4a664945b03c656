// encode_jpeg.cpp - EncodeJpeg through libjpeg's memory destination.
#include "EncodeJpeg.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

// Rgb must hold Width x Height x 3 bytes, which is not checked. The standard error manager ends
// the process on a libjpeg error.
std::vector<uint8_t> EncodeJpeg(int Width, int Height, const std::vector<uint8_t>& Rgb) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(Width);
  info.image_height = static_cast<JDIMENSION>(Height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Needs in_color_space already set, and resets the quality, so it stays between the two.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // With Width 5, row 2 starts at byte 30.
    JSAMPROW row = const_cast<JSAMPROW>(&Rgb[size_t(info.next_scanline) * size_t(Width) * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // out and size are final only after jpeg_finish_compress.
  std::vector<uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

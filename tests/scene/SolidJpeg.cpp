// SolidJpeg.cpp - kept apart from the platform headers, which disagree with jpeglib.h on boolean.
#include "SolidJpeg.h"

#include <cstddef>
#include <cstdio>
#include <vector>

#include <jpeglib.h>  // after <cstdio>: it needs FILE and size_t

bool WriteSolidJpeg(const std::string& Path, int Width, int Height, int R, int G, int B) {
  FILE* f = std::fopen(Path.c_str(), "wb");
  if (!f) return false;
  std::vector<JSAMPLE> row(static_cast<size_t>(Width) * 3);
  for (int x = 0; x < Width; ++x) {
    row[size_t(x) * 3 + 0] = static_cast<JSAMPLE>(R);
    row[size_t(x) * 3 + 1] = static_cast<JSAMPLE>(G);
    row[size_t(x) * 3 + 2] = static_cast<JSAMPLE>(B);
  }
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // Set before jpeg_create_compress, which can already report errors through it; the standard
  // handler exits the process on a fatal error.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = static_cast<JDIMENSION>(Width);
  cinfo.image_height = static_cast<JDIMENSION>(Height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so it is set first; they also set the quality, so 95
  // comes after.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // One row serves every scanline: a 128 x 64 image passes the same 384 bytes 64 times.
  JSAMPROW rows[1] = {row.data()};
  while (cinfo.next_scanline < cinfo.image_height) jpeg_write_scanlines(&cinfo, rows, 1);
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // libjpeg leaves the stream open, so it is closed here, once jpeg_finish_compress has written
  // the last data.
  return std::fclose(f) == 0;
}

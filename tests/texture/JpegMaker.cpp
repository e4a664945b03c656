// JpegMaker.cpp - libjpeg's compressor, for the test files of JpegMaker.h. Its own translation
// unit: jpeglib.h is kept away from the platform's Win32 declarations.
#include "JpegMaker.h"

#include <cstdio>
#include <vector>

#include <jpeglib.h>

// Writes generated pictures straight to JPEG files through libjpeg. Both functions keep the order
// the library needs: error handler, compressor, destination, input description, defaults,
// overrides, scanlines, finish, destroy. jpeg_write_scanlines advances next_scanline, which ends
// the loops. The result is false when the file cannot be opened or closed.
bool WriteRawJpeg(const std::string& Path, int Width, int Height, RawJpegKind Kind) {
  FILE* out = std::fopen(Path.c_str(), "wb");
  if (!out) return false;
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);  // errors exit the test process, which is what a test wants
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = static_cast<JDIMENSION>(Width);
  info.image_height = static_cast<JDIMENSION>(Height);
  info.input_components = Kind == RawJpegKind::TwoComponents ? 2 : 4;
  info.in_color_space = Kind == RawJpegKind::TwoComponents ? JCS_UNKNOWN : JCS_CMYK;
  jpeg_set_defaults(&info);
  // Must follow jpeg_set_defaults, which chooses a file colour space itself from in_color_space.
  // For Ycck the samples are still supplied as CMYK and libjpeg converts them.
  jpeg_set_colorspace(&info, Kind == RawJpegKind::Ycck   ? JCS_YCCK
                             : Kind == RawJpegKind::Cmyk ? JCS_CMYK
                                                         : JCS_UNKNOWN);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(Width) * info.input_components);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < Width; ++x)
      for (int k = 0; k < info.input_components; ++k)
        row[static_cast<size_t>(x) * info.input_components + k] =
            static_cast<JSAMPLE>((x * 16 + static_cast<int>(info.next_scanline) * 8 + k * 50) & 0xFF);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return std::fclose(out) == 0;
}

bool WriteFlatProgressiveJpeg(const std::string& Path, int Width, int Height, const unsigned char Rgb[3]) {
  FILE* out = std::fopen(Path.c_str(), "wb");
  if (!out) return false;
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = static_cast<JDIMENSION>(Width);
  info.image_height = static_cast<JDIMENSION>(Height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // The defaults halve the chroma resolution; factors of 1 keep all three components at full size.
  for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  // The scan script depends on the components, so it is built after they are set.
  jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(Width) * 3);
  // All lines are alike, so one row is filled once and passed for each scanline.
  for (size_t i = 0; i < row.size(); ++i) row[i] = Rgb[i % 3];
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Writes out the remaining data, so it must come before the compressor is destroyed and the file
  // closed.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return std::fclose(out) == 0;
}

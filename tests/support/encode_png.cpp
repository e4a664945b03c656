// encode_png.cpp - EncodePng through libpng's write callbacks. libpng's longjmp lands in
// Write, where no object with a destructor is alive.
#include "EncodePng.h"

#include <csetjmp>

#include <png.h>

namespace {

// Encodes into a vector: EncodePng lays out row pointers, Write drives libpng, and Append adds the
// bytes libpng hands over to the vector passed as its I/O pointer. A libpng error jumps back into
// Write, which returns false.
void Append(png_structp Png, png_bytep Data, size_t Count) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(Png));
  out->insert(out->end(), Data, Data + Count);
}

// Nothing to flush, as the bytes go straight into memory.
void Flush(png_structp) {}

bool Write(png_uint_32 W, png_uint_32 H, int Channels, png_bytep* Rows, std::vector<uint8_t>* Out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, Out, Append, Flush);
  png_set_IHDR(png, info, W, H, 8, Channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, Rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(int Width, int Height, int Channels,
                               const std::vector<uint8_t>& Pixels) {
  // A copy, because libpng's row pointers are not const. It must outlive Write, since the pointers
  // lead into it.
  std::vector<uint8_t> rows = Pixels;
  std::vector<png_bytep> pointers;
  for (int y = 0; y < Height; ++y)
    pointers.push_back(rows.data() + size_t(y) * size_t(Width) * size_t(Channels));
  std::vector<uint8_t> out;
  // After a failure the vector may hold part of a file, so it is emptied.
  if (!Write(png_uint_32(Width), png_uint_32(Height), Channels, pointers.data(), &out)) out.clear();
  return out;
}

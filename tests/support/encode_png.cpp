// encode_png.cpp - EncodePng through libpng's write callbacks. libpng's longjmp lands in
// Write, where no object with a destructor is alive.
#include "EncodePng.h"

#include <csetjmp>

#include <png.h>

namespace {

// Compresses packed pixel arrays into a PNG held in memory. The two public encoders build a table
// of row pointers into their own copy of the samples and hand it to Write, which drives libpng.
// Append receives the compressed bytes through the pointer registered with png_set_write_fn and
// adds them to the result vector. An error inside libpng makes Write return false, and the encoder
// then returns an empty vector instead of a partial file.
void Append(png_structp Png, png_bytep Data, size_t Count) {
  auto* Out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(Png));
  Out->insert(Out->end(), Data, Data + Count);
}

// The output is already in memory. A null callback would select libpng's default flush, which
// treats the io pointer as a FILE.
void Flush(png_structp) {}

int ColourType(int Channels) {
  switch (Channels) {
    case 1: return PNG_COLOR_TYPE_GRAY;
    case 2: return PNG_COLOR_TYPE_GRAY_ALPHA;
    case 3: return PNG_COLOR_TYPE_RGB;
    default: return PNG_COLOR_TYPE_RGB_ALPHA;
  }
}

bool Write(png_uint_32 W, png_uint_32 H, int Depth, int Channels, png_bytep* Rows,
           std::vector<uint8_t>* Out) {
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop Info = png_create_info_struct(Png);
  // setjmp gives 0 on the first pass and nonzero after an error. Png and Info are not reassigned
  // in between, so both can still be freed here.
  if (setjmp(png_jmpbuf(Png))) {
    png_destroy_write_struct(&Png, &Info);
    return false;
  }
  png_set_write_fn(Png, Out, Append, Flush);
  png_set_IHDR(Png, Info, W, H, Depth, ColourType(Channels), PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(Png, Info);
  png_write_image(Png, Rows);
  png_write_end(Png, Info);
  png_destroy_write_struct(&Png, &Info);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(int Width, int Height, int Channels,
                               const std::vector<uint8_t>& Pixels) {
  // libpng takes non-const row pointers, hence a copy of the const input.
  std::vector<uint8_t> Rows = Pixels;
  std::vector<png_bytep> Pointers;
  for (int Y = 0; Y < Height; ++Y)
    Pointers.push_back(Rows.data() + size_t(Y) * size_t(Width) * size_t(Channels));
  std::vector<uint8_t> Out;
  if (!Write(png_uint_32(Width), png_uint_32(Height), 8, Channels, Pointers.data(), &Out))
    Out.clear();
  return Out;
}

std::vector<uint8_t> EncodePng16(int Width, int Height, int Channels,
                                 const std::vector<uint16_t>& Samples) {
  // PNG's 16-bit samples are big-endian, whatever the host's order.
  std::vector<uint8_t> Rows;
  for (const uint16_t V : Samples) {
    // High byte first: 0x1234 is stored as 0x12, 0x34.
    Rows.push_back(uint8_t(V >> 8));
    Rows.push_back(uint8_t(V));
  }
  std::vector<png_bytep> Pointers;
  // Two bytes per sample: a row of 3 RGBA pixels spans 24 bytes.
  for (int Y = 0; Y < Height; ++Y)
    Pointers.push_back(Rows.data() + size_t(Y) * size_t(Width) * size_t(Channels) * 2);
  std::vector<uint8_t> Out;
  if (!Write(png_uint_32(Width), png_uint_32(Height), 16, Channels, Pointers.data(), &Out))
    Out.clear();
  return Out;
}

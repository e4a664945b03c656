// png_writer.cpp - PNG through libpng: 8-bit RGB or RGBA, compressed at zlib's default level
// with libpng's adaptive row filters, written into the sink as libpng makes it.
#include <png.h>

#include "Writers.h"

namespace {

// libpng calls these from inside png_write_*; a failure ends there with png_error, which
// returns to WritePng's setjmp. No object with a destructor lives in the frames it leaves.
extern "C" void WriteToSink(png_structp Png, png_bytep Data, png_size_t Size) {
  const ByteSink* sink = static_cast<const ByteSink*>(png_get_io_ptr(Png));
  if (!(*sink)(Data, Size)) png_error(Png, "the file could not be written");
}

extern "C" void FlushNothing(png_structp) {}

// libpng's own error and warning lines would go to stderr; texdump says what failed itself.
extern "C" void EndQuietly(png_structp Png, png_const_charp) { png_longjmp(Png, 1); }
extern "C" void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

bool WritePng(const Picture& Image, const ByteSink& Sink) {
  std::vector<png_bytep> rows(static_cast<size_t>(Image.Height));
  for (int y = 0; y < Image.Height; ++y)
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(Image.Row(y));
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, EndQuietly, IgnoreWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, const_cast<ByteSink*>(&Sink), WriteToSink, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(Image.Width),
               static_cast<png_uint_32>(Image.Height), 8,
               Image.Channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

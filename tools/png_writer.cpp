// png_writer.cpp - PNG through libpng: 8-bit RGB or RGBA, compressed at zlib's default level
// with libpng's adaptive row filters, written into the sink as libpng makes it.
#include <png.h>

#include "Writers.h"

namespace {

// libpng calls these from inside png_write_*; a failure ends there with png_error, which
// returns to WritePng's setjmp. No object with a destructor lives in the frames it leaves.
extern "C" void WriteToSink(png_structp Png, png_bytep Data, png_size_t Size) {
  const ByteSink* Sink = static_cast<const ByteSink*>(png_get_io_ptr(Png));
  if (!(*Sink)(Data, Size)) png_error(Png, "the file could not be written");
}

extern "C" void FlushNothing(png_structp) {}

// libpng's own error and warning lines would go to stderr; texdump says what failed itself.
extern "C" void EndQuietly(png_structp Png, png_const_charp) { png_longjmp(Png, 1); }
extern "C" void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

bool WritePng(const Picture& Image, const ByteSink& Sink) {
  std::vector<png_bytep> Rows(static_cast<size_t>(Image.Height));
  for (int Y = 0; Y < Image.Height; ++Y)
    Rows[static_cast<size_t>(Y)] = const_cast<png_bytep>(Image.Row(Y));
  png_structp Png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, EndQuietly, IgnoreWarning);
  if (!Png) return false;
  png_infop Info = png_create_info_struct(Png);
  if (!Info || setjmp(png_jmpbuf(Png))) {
    png_destroy_write_struct(&Png, &Info);
    return false;
  }
  png_set_write_fn(Png, const_cast<ByteSink*>(&Sink), WriteToSink, FlushNothing);
  png_set_IHDR(Png, Info, static_cast<png_uint_32>(Image.Width),
               static_cast<png_uint_32>(Image.Height), 8,
               Image.Channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(Png, Info, Rows.data());
  png_write_png(Png, Info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&Png, &Info);
  return true;
}

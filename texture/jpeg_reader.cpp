// jpeg_reader.cpp - ReadJpegTexture: the JPEG image component decodes into a 32-bit bitmap,
// whose rows are copied bottom row first into an R, G, B, 255 buffer and uploaded as GL_RGBA.
#include <memory>

#include "OpenGLutils.h"
#include "ReaderMessages.h"
#include "Vcl.h"

bool ReadJpegTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                     GLenum MinFilter, bool FromResource) {
  bool result = false;
  auto jpeg = std::make_unique<TJPEGImage>();

  // Loading: only the header is read here; any failure is reported and ends the call.
  if (FromResource) {
    try {
      TResourceStream stream(HInstance, ResourceNameOf(FileName), "JPEG");
      jpeg->LoadFromStream(stream);
    } catch (const EResNotFound&) {
      ShowBox("File not found in resource - " + FileName, "JPG Texture");
      return result;
    } catch (...) {
      ShowBox("Couldn't load JPG Resource - \"" + FileName + "\"", "BMP Unit");
      return result;
    }
  } else {
    try {
      jpeg->LoadFromFile(FileName);
    } catch (...) {
      ShowBox("Couldn't load JPG - \"" + FileName + "\"", "BMP Unit");
      return result;
    }
  }

  // From here on a failure (decoding error, a bitmap or buffer that cannot be had) is not
  // reported: it leaves as an exception once the objects below have been released.
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(pf32bit);
  bitmap->SetWidth(jpeg->Width());
  bitmap->SetHeight(jpeg->Height());
  bitmap->Canvas().Draw(0, 0, *jpeg);  // the decode

  int width = bitmap->Width();
  int height = bitmap->Height();
  uint64_t words = uint64_t(width) * uint64_t(height);
  if (words * 4 > MaxImageBufferBytes) throw EOutOfMemory("Out of memory");
  // Not cleared first: the loop below writes every word.
  std::unique_ptr<uint32_t[]> pixels(new uint32_t[static_cast<size_t>(words)]);
  for (int r = 0; r < height; ++r) {
    const unsigned char* line = static_cast<const unsigned char*>(bitmap->ScanLine(height - 1 - r));
    uint32_t* out = pixels.get() + static_cast<size_t>(r) * static_cast<size_t>(width);
    for (int c = 0; c < width; ++c) {
      const unsigned char* p = line + static_cast<size_t>(c) * 4;
      uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
      out[c] = ((v & 0xFF) << 16) | ((v >> 16) & 0xFF) | (v & 0xFF00) | 0xFF000000u;
    }
  }
  bitmap.reset();
  jpeg.reset();

  // libjpeg's largest side (65500) fits the upload's 16-bit sizes.
  const GLuint name = UploadTexture(static_cast<GLushort>(width), static_cast<GLushort>(height),
                                    GL_RGBA, pixels.get(), MagFilter, MinFilter);
  if (name == 0) return result;  // the levels could not be built: false, no message
  Texture = name;
  result = true;
  return result;
}

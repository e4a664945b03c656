// jpeg_reader.cpp - ReadJpegTexture: the JPEG image component decodes straight into an R, G, B,
// 255 buffer, bottom row first, which is uploaded as GL_RGBA.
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

  // From here on a failure (decoding error, a buffer that cannot be had) is not reported: it
  // leaves as an exception once the objects below have been released. The picture is decoded
  // straight into the upload's buffer, its bottom row first, as R, G, B, 255 words: the texels
  // the component's draw into a 32-bit bitmap gives, without the bitmap and the copy between.
  const int width = jpeg->Width();
  const int height = jpeg->Height();
  const uint64_t words = uint64_t(width) * uint64_t(height);
  if (words * 4 > jpeg->BufferBound()) throw EOutOfMemory("Out of memory");
  // Not cleared first: the decode writes every word.
  std::unique_ptr<uint32_t[]> pixels(new uint32_t[static_cast<size_t>(words)]);
  jpeg->DecodeBottomUp(pixels.get());
  jpeg.reset();

  // libjpeg's largest side (65500) fits the upload's 16-bit sizes.
  const GLuint name = UploadTexture(static_cast<GLushort>(width), static_cast<GLushort>(height),
                                    GL_RGBA, pixels.get(), MagFilter, MinFilter);
  if (name == 0) return result;  // the levels could not be built: false, no message
  Texture = name;
  result = true;
  return result;
}

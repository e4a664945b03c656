// decoded_upload.cpp - UploadDecoded (DecodedUpload.h).
#include "DecodedUpload.h"

#include "OpenGLutils.h"

namespace Core = OpenGLutils::Core;

// Turns the decoder's byte order into a GL format for UploadTexture, and holds the result in a
// local first so that a zero name never overwrites the caller's.
bool OpenGLutils::Detail::UploadDecoded(const Core::Decoded& Picture, GLuint& Texture,
                                        GLenum MagFilter, GLenum MinFilter) {
  GLenum Format = GL_RGB;
  switch (Picture.Order) {
    case Core::Layout::Bgr: Format = GL_BGR; break;
    case Core::Layout::Bgra: Format = GL_BGRA; break;
    case Core::Layout::Rgba: Format = GL_RGBA; break;
    default: break;
  }
  // The format survives the narrowing to 16 bits: GL_BGRA, the largest used here, is 0x80E1.
  const GLuint Name =
      UploadTexture(static_cast<GLushort>(Picture.Width), static_cast<GLushort>(Picture.Height),
                    static_cast<GLushort>(Format), Picture.Pixels, MagFilter, MinFilter);
  if (Name == 0) return false;  // the levels could not be built: no message
  Texture = Name;
  return true;
}

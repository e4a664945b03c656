// DecodedUpload.h - the classic readers' one way from a decoded picture to the caller's texture
// name (decoded_upload.cpp).
#pragma once

#include "OpenGLutils/GLHeaders.h"
#include "Decoded.h"

namespace OpenGLutils::Detail {

// Uploads Picture, whose rows are bottom first at the upload's stride, with the byte order its
// layout names (GL_BGR, GL_BGRA, GL_RGB or GL_RGBA), and stores the new name in Texture. False,
// with Texture untouched and no message, when the levels could not be built.
bool UploadDecoded(const OpenGLutils::Core::Decoded& Picture, GLuint& Texture, GLenum MagFilter,
                   GLenum MinFilter);

// The one place a reader's new texture name reaches the caller: false for 0 (the levels could
// not be built), else Texture = Name and true.
bool StoreTextureName(GLuint Name, GLuint& Texture);

}  // namespace OpenGLutils::Detail

// The module's own files call these by their plain names.
using namespace OpenGLutils::Detail;

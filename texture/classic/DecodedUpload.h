// DecodedUpload.h - the classic readers' one way from a decoded picture to the caller's texture
// name (decoded_upload.cpp).
#pragma once

#include "OpenGLutils/GLHeaders.h"
#include "Decoded.h"

namespace OpenGLutils::Detail {

// Uploads Picture, whose rows are bottom first at the upload's stride, with the byte order its
// layout names (GL_BGR, GL_BGRA, GL_RGBA, or GL_RGB for the rest), and stores the new name in
// Texture: the one place a reader's new texture name reaches the caller, since every reader's
// branches end here (ReaderBranches.h). False, with Texture untouched and no message, when the
// levels could not be built.
bool UploadDecoded(const OpenGLutils::Core::Decoded& Picture, GLuint& Texture, GLenum MagFilter,
                   GLenum MinFilter);

}  // namespace OpenGLutils::Detail

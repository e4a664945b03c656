// FloatUpload.h - the upload LoadTexture makes for float pictures (Radiance HDR, PFM, BC6H
// decoded), which UploadImage does not take: half or single float textures. Internal to the
// module.
#pragma once

#include "GLContext.h"
#include "OpenGLutils/Image.h"
#include "OpenGLutils/Texture.h"

namespace OpenGLutils::Gl {

// A PixelType::Float picture as GL_R16F ... GL_RGBA16F (GL_R32F ... with Float32; grey as
// luminance where the context has no red-green textures, or has them without swizzles in a
// compatibility context), its rows in the order asked, sized and mipmapped as UploadImage sizes
// and mipmaps 8-bit pictures (float-exact: the scaling and the module's own levels work on the
// floats, which GLU would clamp to [0, 1]). Unsupported where the context has no float textures
// and for sRGB.
TextureResult UploadFloatImage(const Context& Current, const Image& Picture,
                               const TextureOptions& Options);

}  // namespace OpenGLutils::Gl

// StoredUpload.h - the uploads LoadTexture makes for what UploadImage does not take: a DDS or
// KTX file's compressed blocks as they are stored (with the file's own mipmaps and cube faces)
// where the context has the compression extension, and float pictures (Radiance HDR, PFM,
// BC6H decoded) as half or single float textures. Internal to the module.
#pragma once

#include "OpenGLutils/Image.h"
#include "OpenGLutils/Texture.h"

namespace OpenGLutils::Gl {

// True when Stored can go to GL as it is with these options in the current context: a
// compressed format the context has, no option that needs the texels (Channels, premultiplied
// alpha, a smaller MaxSize, powers of two the file lacks, sRGB the file is not), the file's own
// levels when mipmaps are asked for (a cube map goes with the levels it has), and its rows in the order asked (BC1 to BC5 blocks are
// turned over where that is exact: the levels whose heights are multiples of 4, one-row levels
// going as stored, the chain ending before the first other level). False leaves the decode
// (DecodeImage, then UploadImage) to do it: BC6H and BC7 in the other row order, for one.
bool CanUploadStored(const StoredTexture& Stored, const TextureOptions& Options);
TextureResult UploadStored(const StoredTexture& Stored, const TextureOptions& Options);

// A PixelType::Float picture as GL_R16F ... GL_RGBA16F (GL_R32F ... with Float32), its rows
// as they are ordered; Unsupported where the context has no float textures.
TextureResult UploadFloatImage(const Image& Picture, const TextureOptions& Options);

}  // namespace OpenGLutils::Gl

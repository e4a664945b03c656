// StoredUpload.h - the upload LoadTexture and LoadCubeMap make of a DDS or KTX file's
// compressed blocks as they are stored (with the file's own mipmaps and cube faces) where the
// context has the compression extension, and the colour encoding a stored texture is given.
// Internal to the module.
#pragma once

#include "GLContext.h"
#include "OpenGLutils/Image.h"
#include "OpenGLutils/Texture.h"

namespace OpenGLutils::Gl {

// Current: the current context as ProbeContext describes it, probed once for a whole load.

// Options with Srgb saying what Stored's colour is to be: sRGB when Options.Srgb, else as
// Options.Stored asks (FromFile: the file's own encoding, where the current context has sRGB
// textures, linear where it has none). A float format (BC6H) has no sRGB form: Options as given.
TextureOptions ColourFor(const Context& Current, const StoredTexture& Stored,
                         const TextureOptions& Options);

// True when Stored can go to GL as it is with these options (ColourFor's) in the current
// context: a compressed format the context has, no option that needs the texels (Channels,
// premultiplied alpha, a smaller MaxSize, powers of two the file lacks; sRGB other than the
// file's where the format has no other form: S3TC and BPTC blocks go as either), the file's own
// levels when mipmaps are asked for (a cube map goes with the levels it has), and its rows in the
// order asked (BC1 to BC5 blocks are turned over where that is exact: the levels whose heights
// are multiples of 4, one-row levels going as stored, the chain ending before the first other
// level; a cube map's faces are turned for FlipVertically alone, as their first row is at t =
// 0). False leaves the decode to do it: BC6H and BC7 in the other row order, for one.
bool CanUploadStored(const Context& Current, const StoredTexture& Stored,
                     const TextureOptions& Options);
TextureResult UploadStored(const Context& Current, const StoredTexture& Stored,
                           const TextureOptions& Options);

}  // namespace OpenGLutils::Gl

// DecodeInPlace.h - DecodeImage's route without its Image: the decoder's own picture handed to
// the caller while it lives, so that LoadTexture uploads the decoder's rows with no copy between
// (image_decode.cpp).
#pragma once

#include <functional>
#include <string>

#include "OpenGLutils/Image.h"
#include "ByteSource.h"
#include "Decoded.h"

namespace OpenGLutils::Detail {

// Takes the decoded picture (its pixels valid only during the call) and gives Ok, or a Status
// that DecodeImage's words describe.
using PictureUse = std::function<Status(const Core::Decoded& Picture)>;

// Offered a stored container's levels and faces as ReadStoredTexture reads them: true when it
// took them (LoadTexture's upload of the blocks as stored), false to have the picture decoded.
using StoredUse = std::function<bool(const StoredTexture& Texture)>;

// DecodeImage's checks (Channels 0 to 4, bounds 0 or more), sniff, decoders and messages over
// a source the caller has opened (from its first byte; Where names it in messages, "image in
// memory" for bytes in memory), with Asked's Channels, MaxPixels and MaxBytes (its other fields
// are not used), rows bottom first where the decoder can place them so, the picture handed to Use. A
// stored container's levels are read once and offered to Stored first. Without a picture, or
// when Use gives a failure, that Status, with DecodeImage's Message.
Status DecodeInPlace(Core::ByteSource& Source, const std::string& Where, const DecodeOptions& Asked,
                     bool BottomRowFirst, const StoredUse& Stored, const PictureUse& Use,
                     std::string& Message);
// DecodeImage's Image of a decoded picture (the channels, row order and premultiplication of
// Options).
Status ToImage(const Core::Decoded& Picture, const DecodeOptions& Options, Image& To);

}  // namespace OpenGLutils::Detail

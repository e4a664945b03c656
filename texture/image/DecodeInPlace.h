// DecodeInPlace.h - DecodeImage's route without its Image: the decoder's own picture handed to
// the caller while it lives, so that LoadTexture uploads the decoder's rows with no copy between
// (image_decode.cpp).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "OpenGLutils/Image.h"
#include "ByteSource.h"
#include "Decoded.h"

namespace OpenGLutils::Detail {

// How messages name bytes in memory.
inline const std::string ImageInMemory = "image in memory";

// Takes the decoded picture (its pixels valid only during the call) and gives Ok, or a Status
// that DecodeImage's words describe.
using PictureUse = std::function<Status(const Core::Decoded& Picture)>;

// DecodeImage's checks, sniff, decoders and messages (Channels 0 to 4 checked as DecodeImage
// checks them), rows bottom first where the decoder can place them so, the picture handed to
// Use. Without a picture, or when Use gives a failure, that Status, with DecodeImage's Message.
Status DecodeInPlace(const std::string& Path, int Channels, bool BottomRowFirst,
                     const PictureUse& Use, std::string& Message);
// The same over a source the caller has opened (from its first byte); Where names it in
// messages ("image in memory" for bytes in memory).
Status DecodeInPlace(Core::ByteSource& Source, const std::string& Where, int Channels,
                     bool BottomRowFirst, const PictureUse& Use, std::string& Message);
// Ok for a file that opened, else NotFound or ReadFailed with DecodeImage's Message for Path.
Status OpenStatus(const Core::FileSource& File, const std::string& Path, std::string& Message);
// DecodeImage's Image of a decoded picture (the channels, row order and premultiplication of
// Options).
Status ToImage(const Core::Decoded& Picture, const DecodeOptions& Options, Image& To);
Status DecodeInPlaceFromMemory(const void* Data, size_t Size, int Channels, bool BottomRowFirst,
                               const PictureUse& Use, std::string& Message);

}  // namespace OpenGLutils::Detail

// JpegDecoder.h - the JPEG decoder's own kinds of failure (Decoded::Reason), which the JPEG
// reader's table of texts is keyed on, and the bounds that decide what a JPEG's data justifies.
#pragma once

#include <cstdint>

namespace OpenGLutils::Core {

enum class JpegReason {
  None,
  NoHeader,           // not a JPEG, or libjpeg refused its header
  ReadFailed,         // the system's read failed before the header was had
  Empty,              // zero bytes
  UnsupportedColour,  // component counts other than 1, 3 and 4, or a colour space unfit for them
  NoPictureData,      // no scan holds an entropy-coded byte
  TooManyScans,       // more than Limits::MaxJPEGScans scans
  TooMuchScanWork,    // scans that pass over the picture far more often than their data can mean
  BufferTooLarge,     // a pixel buffer beyond what the data justifies
  NoMemory,           // libjpeg's working memory bound, or a buffer that could not be had
  DecodeFailed,       // libjpeg's fatal error while decoding
};

// The work the scans of a picture may cost: every scan passes once over the blocks of its
// components, and all scans together may visit FreeBlockVisits blocks, and
// BlockVisitsPerDataByte more for every entropy-coded byte. A real progressive picture codes each
// block in its DC scan with at least one bit, so its data allows over a hundred passes; a file of
// hundreds of empty scans over a large picture allows a few.
constexpr uint64_t FreeBlockVisits = uint64_t(1) << 20;
constexpr uint64_t BlockVisitsPerDataByte = 1024;

}  // namespace OpenGLutils::Core

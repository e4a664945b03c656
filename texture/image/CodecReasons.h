// CodecReasons.h - the BMP, JPEG, PNG and TGA codecs' own kinds of failure (Decoded::Reason), one
// for each answer the classic readers word differently: what the readers' message tables are
// keyed on. The other codecs name their failures in Decoded::Detail instead.
#pragma once

namespace OpenGLutils::Formats {

enum class BmpReason {
  None,
  HeadersShort,  // the data ends inside the file or information header
  NotRead,       // a header size, bit count or compression the decoder does not take
  BadMasks,      // bit fields that are not contiguous
  PaletteShort,  // the data ends inside the colour table
  DataShort,     // the data ends inside the masks, the rows or the run-length stream
  TooLarge,      // a table, block or pixel buffer beyond the module's bound
  OutOfMemory,   // a buffer within the bound that could not be had
};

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

enum class PngReason {
  None,
  NotPng,          // no PNG signature
  Broken,          // libpng found a fault before the last row
  DataTooShort,    // the image data cannot inflate to the rows the header declares
  ReadFailed,      // the system's read failed
  BufferTooLarge,  // the pixel buffer would pass Limits::MaxImageBufferBytes
  NoMemory,        // a buffer within the bound could not be had
};

enum class TgaReason {
  None,
  HeaderShort,   // fewer than the 18 header bytes
  BadType,       // an image type (or a colour-mapped or grey kind) the decoder does not take
  ColourMapped,  // a true-colour image that carries a colour map
  BadDepth,      // a true-colour depth other than 15, 16, 24 or 32
  DataShort,     // the data ends inside the ID field, the map, the pixels or the packets
  TooLarge,      // a buffer beyond the module's bound
  OutOfMemory,
};

}  // namespace OpenGLutils::Formats

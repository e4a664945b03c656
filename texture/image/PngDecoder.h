// PngDecoder.h - the PNG decoder's own kinds of failure (Decoded::Reason), which the PNG reader's
// table of texts is keyed on.
#pragma once

namespace OpenGLutils::Core {

enum class PngReason {
  None,
  NotPng,          // no PNG signature
  Broken,          // libpng found a fault before the last row
  DataTooShort,    // the image data cannot inflate to the rows the header declares
  ReadFailed,      // the system's read failed
  BufferTooLarge,  // the pixel buffer would pass Limits::MaxImageBufferBytes
  NoMemory,        // a buffer within the bound could not be had
};

}  // namespace OpenGLutils::Core

// Codecs.h - every codec and stored container of the Image library, side by side: each one's
// decode (one ByteSource, from its position on, to a Core::Decoded) and its signature test for
// the format table (format_table.cpp), both defined in the format's own file; and the failure
// and the bounded buffer size every one of them answers with. No GL here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "ByteSource.h"
#include "Decoded.h"
#include "Limits.h"
#include "OpenGLutils/Image.h"

namespace OpenGLutils::Formats {

using Core::ByteSource;
using Core::Decoded;
using Core::DecodeRequest;

// Decode: the picture, or a failure (Fail). Is: true when Head, the first Length bytes of data
// of Size bytes in all, is the format's. The stored containers (DDS, KTX 1, KTX2) decode level 0
// of their first face (StoredTextures.h reads their levels as stored).

// BMP (bmp_decoder.cpp)
Decoded DecodeBmp(ByteSource& Source, const DecodeRequest& Request);
bool IsBmp(const unsigned char* Head, size_t Length, uint64_t Size);

// JPEG (jpeg_decoder.cpp)
Decoded DecodeJpeg(ByteSource& Source, const DecodeRequest& Request);
bool IsJpeg(const unsigned char* Head, size_t Length, uint64_t Size);

// PNG (png_decoder.cpp)
Decoded DecodePng(ByteSource& Source, const DecodeRequest& Request);
bool IsPng(const unsigned char* Head, size_t Length, uint64_t Size);

// TGA (tga_decoder.cpp)
Decoded DecodeTga(ByteSource& Source, const DecodeRequest& Request);
bool IsTga(const unsigned char* Head, size_t Length, uint64_t Size);

// Radiance HDR (hdr_decoder.cpp)
Decoded DecodeHdr(ByteSource& Source, const DecodeRequest& Request);
bool IsHdr(const unsigned char* Head, size_t Length, uint64_t Size);

// PFM (hdr_decoder.cpp)
Decoded DecodePfm(ByteSource& Source, const DecodeRequest& Request);
bool IsPfm(const unsigned char* Head, size_t Length, uint64_t Size);

// PNM (pnm_decoder.cpp)
Decoded DecodePnm(ByteSource& Source, const DecodeRequest& Request);
bool IsPnm(const unsigned char* Head, size_t Length, uint64_t Size);

// QOI (qoi_decoder.cpp)
Decoded DecodeQoi(ByteSource& Source, const DecodeRequest& Request);
bool IsQoi(const unsigned char* Head, size_t Length, uint64_t Size);

// GIF (gif_decoder.cpp)
Decoded DecodeGif(ByteSource& Source, const DecodeRequest& Request);
bool IsGif(const unsigned char* Head, size_t Length, uint64_t Size);

// WebP (webp_decoder.cpp)
Decoded DecodeWebp(ByteSource& Source, const DecodeRequest& Request);
bool IsWebp(const unsigned char* Head, size_t Length, uint64_t Size);

// DDS (dds_container.cpp)
Decoded DecodeDds(ByteSource& Source, const DecodeRequest& Request);
bool IsDds(const unsigned char* Head, size_t Length, uint64_t Size);

// KTX 1 (ktx_container.cpp)
Decoded DecodeKtx(ByteSource& Source, const DecodeRequest& Request);
bool IsKtx(const unsigned char* Head, size_t Length, uint64_t Size);

// KTX2 (ktx2_container.cpp)
Decoded DecodeKtx2(ByteSource& Source, const DecodeRequest& Request);
bool IsKtx2(const unsigned char* Head, size_t Length, uint64_t Size);

// A failed decode of kind Error, and why in the codec's own terms. The codecs the classic
// readers word (BMP, JPEG, PNG, TGA) give Why, their reason (CodecReasons.h), which the readers'
// message tables are keyed on; the others give Detail, words that name the failure more closely
// for the modern interface's Message (nullptr: none), with Reason 1 (0 is no failure).
inline Decoded Fail(Status Error, const char* Detail, int Reason = 1) {
  Decoded Result;
  Result.Error = Error;
  Result.Reason = Reason;
  Result.Detail = Detail;
  return Result;
}
template <class CodecReason, std::enable_if_t<std::is_enum_v<CodecReason>, int> = 0>
Decoded Fail(Status Error, CodecReason Why) {
  return Fail(Error, nullptr, static_cast<int>(Why));
}

// Width x Height x BytesPerPixel within Limits::MaxImageBufferBytes, in 64-bit arithmetic; 0
// when not.
inline uint64_t BufferBytes(int Width, int Height, uint64_t BytesPerPixel) {
  if (Width <= 0 || Height <= 0) return 0;
  const uint64_t Bytes = uint64_t(Width) * uint64_t(Height) * BytesPerPixel;
  return Bytes <= Limits::MaxImageBufferBytes ? Bytes : 0;
}

// Null when a picture of Width x Height pixels, Channels samples each (the decoder's own) of
// SampleBytes, is within the caller's bounds (DecodeRequest::MaxPixels, MaxBytes); else the
// words that name the bound it passes, a TooLarge's Detail.
inline const char* PastCallersBound(const DecodeRequest& Request, int Width, int Height,
                                    int Channels, uint64_t SampleBytes) {
  if (Width <= 0 || Height <= 0) return nullptr;
  // Sides are at most Limits::MaxSide when this is asked, so that nothing here overflows.
  const uint64_t Pixels = uint64_t(Width) * uint64_t(Height);
  if (Request.MaxPixels && Pixels > Request.MaxPixels) return "beyond the caller's MaxPixels";
  const uint64_t Taken = uint64_t(Request.Channels ? Request.Channels : Channels);
  if (Request.SampleBytes) SampleBytes = uint64_t(Request.SampleBytes);
  if (Request.MaxBytes && Pixels * Taken * SampleBytes > Request.MaxBytes)
    return "beyond the caller's MaxBytes";
  return nullptr;
}

}  // namespace OpenGLutils::Formats

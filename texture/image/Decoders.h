// Decoders.h - the decoders of the formats beyond the classic four (HDR, PFM, PNM, QOI, GIF,
// WebP, DDS, KTX 1, KTX2): each reads one ByteSource and gives a Core::Decoded, with its
// signature test for the format table (core/formats.cpp). No GL here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ByteSource.h"
#include "Decoded.h"
#include "Limits.h"
#include "OpenGLutils/Image.h"

namespace OpenGLutils::Formats {

using Core::ByteSource;
using Core::Decoded;
using Core::DecodeRequest;

Decoded DecodeHdr(ByteSource& Source, const DecodeRequest& Request);
Decoded DecodePfm(ByteSource& Source, const DecodeRequest& Request);
Decoded DecodePnm(ByteSource& Source, const DecodeRequest& Request);
Decoded DecodeQoi(ByteSource& Source, const DecodeRequest& Request);
Decoded DecodeGif(ByteSource& Source, const DecodeRequest& Request);
Decoded DecodeWebp(ByteSource& Source, const DecodeRequest& Request);
Decoded DecodeDds(ByteSource& Source, const DecodeRequest& Request);
Decoded DecodeKtx(ByteSource& Source, const DecodeRequest& Request);
Decoded DecodeKtx2(ByteSource& Source, const DecodeRequest& Request);

bool IsHdr(const unsigned char* Head, size_t Length, uint64_t Size);
bool IsPfm(const unsigned char* Head, size_t Length, uint64_t Size);
bool IsPnm(const unsigned char* Head, size_t Length, uint64_t Size);
bool IsQoi(const unsigned char* Head, size_t Length, uint64_t Size);
bool IsGif(const unsigned char* Head, size_t Length, uint64_t Size);
bool IsWebp(const unsigned char* Head, size_t Length, uint64_t Size);
bool IsDds(const unsigned char* Head, size_t Length, uint64_t Size);
bool IsKtx(const unsigned char* Head, size_t Length, uint64_t Size);
bool IsKtx2(const unsigned char* Head, size_t Length, uint64_t Size);

// A DDS, KTX or KTX2 texture's levels as stored (ReadStoredTexture); HeaderOnly checks the
// header and sizes only, leaving Surfaces empty. Detail says why on failure.
Status ReadStored(ByteSource& Source, ImageFormat Container, bool HeaderOnly, StoredTexture& To,
                  const char*& Detail);

// The whole of Source from its position on, read in place where it is in memory: Data and
// Size, or a failure (TooLarge beyond MaxLimit, ReadFailed, OutOfMemory).
struct WholeSource {
  const unsigned char* Data = nullptr;
  uint64_t Size = 0;   // the bytes held at Data
  uint64_t Total = 0;  // the bytes Source has from its position on (Size, once read whole)
  NoFillBytes Copy;
  ByteSource* Rest = nullptr;  // where the bytes past Size come from, when they are not read yet
  // True when byte At is held; one the source has but that is not read yet is read first, with
  // those before it (at least as many more as are held).
  bool Has(uint64_t At);
};
Status ReadWhole(ByteSource& Source, WholeSource& To, uint64_t MaxLimit);
// ReadWhole's answers, but for a header alone (HeaderOnly) from a file only its first bytes are
// read, and more as Has asks for them.
Status ReadForRequest(ByteSource& Source, WholeSource& To, uint64_t MaxLimit, bool HeaderOnly);

// Width x Height x BytesPerPixel within Limits::MaxImageBufferBytes, in 64-bit arithmetic; 0
// when not.
uint64_t BufferBytes(int Width, int Height, uint64_t BytesPerPixel);

// Decoded failures with the decoders' words.
Decoded Fail(Status Error, const char* Detail);

}  // namespace OpenGLutils::Formats

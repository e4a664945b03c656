// formats.cpp - the table of formats the modern interface recognises by their first bytes.
// Formats with a signature come first; TGA, which has none, is taken last, when its header is
// plausible and fits the data.
#include "FormatTable.h"

#include "Decoders.h"

#include <cstring>
#include <iterator>

namespace OpenGLutils::Core {

namespace {

bool StartsWith(const unsigned char* Head, size_t Length, const char* Signature, size_t Bytes) {
  return Length >= Bytes && std::memcmp(Head, Signature, Bytes) == 0;
}

bool IsBmp(const unsigned char* Head, size_t Length, uint64_t) {
  return StartsWith(Head, Length, "BM", 2);
}

bool IsJpeg(const unsigned char* Head, size_t Length, uint64_t) {
  return StartsWith(Head, Length, "\xFF\xD8\xFF", 3);
}

bool IsPng(const unsigned char* Head, size_t Length, uint64_t) {
  return StartsWith(Head, Length, "\x89PNG\r\n\x1A\n", 8);
}

unsigned Word(const unsigned char* At) { return unsigned(At[0]) | unsigned(At[1]) << 8; }

// A TGA header: a colour map type of 0 or 1, an image type the format defines, a pixel depth it
// uses, non-zero sides, and the ID field and colour map inside the data.
bool IsTga(const unsigned char* Head, size_t Length, uint64_t Size) {
  if (Length < 18) return false;
  const unsigned MapType = Head[1], ImageType = Head[2], Depth = Head[16];
  if (MapType > 1) return false;
  if (ImageType != 1 && ImageType != 2 && ImageType != 3 && ImageType != 9 && ImageType != 10 &&
      ImageType != 11)
    return false;
  if (Depth != 8 && Depth != 15 && Depth != 16 && Depth != 24 && Depth != 32) return false;
  if (Word(Head + 12) == 0 || Word(Head + 14) == 0) return false;
  uint64_t MapBytes = 0;
  if (MapType == 1) {
    const unsigned EntryBits = Head[7];
    if (EntryBits != 15 && EntryBits != 16 && EntryBits != 24 && EntryBits != 32) return false;
    MapBytes = uint64_t(Word(Head + 5)) * ((EntryBits + 7) / 8);
  }
  return 18 + uint64_t(Head[0]) + MapBytes <= Size;
}

const FormatEntry Table[] = {
    {ImageFormat::Png, "PNG", IsPng, DecodePng},
    {ImageFormat::Jpeg, "JPEG", IsJpeg, DecodeJpeg},
    {ImageFormat::Bmp, "BMP", IsBmp, DecodeBmp},
    {ImageFormat::Gif, "GIF", Formats::IsGif, Formats::DecodeGif},
    {ImageFormat::Webp, "WebP", Formats::IsWebp, Formats::DecodeWebp},
    {ImageFormat::Qoi, "QOI", Formats::IsQoi, Formats::DecodeQoi},
    {ImageFormat::Hdr, "Radiance HDR", Formats::IsHdr, Formats::DecodeHdr},
    {ImageFormat::Pfm, "PFM", Formats::IsPfm, Formats::DecodePfm},
    {ImageFormat::Pnm, "PNM", Formats::IsPnm, Formats::DecodePnm},
    {ImageFormat::Dds, "DDS", Formats::IsDds, Formats::DecodeDds},
    {ImageFormat::Ktx, "KTX", Formats::IsKtx, Formats::DecodeKtx},
    {ImageFormat::Ktx2, "KTX2", Formats::IsKtx2, Formats::DecodeKtx2},
    // Formats without a signature, last.
    {ImageFormat::Tga, "TGA", IsTga, DecodeTga},
};

}  // namespace

const FormatEntry* FindFormat(const unsigned char* Head, size_t Length, uint64_t Size) {
  for (const FormatEntry& Entry : Table)
    if (Entry.Matches(Head, Length, Size)) return &Entry;
  return nullptr;
}

const FormatEntry* EntryOf(ImageFormat Format) {
  for (const FormatEntry& Entry : Table)
    if (Entry.Format == Format) return &Entry;
  return nullptr;
}

}  // namespace OpenGLutils::Core

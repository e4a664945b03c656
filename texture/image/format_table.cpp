// formats.cpp - the table of formats the modern interface recognises by their first bytes.
// Formats with a signature come first; TGA, which has none, is taken last, when its header is
// plausible and fits the data.
#include "FormatTable.h"

#include "Codecs.h"

#include <iterator>

namespace OpenGLutils::Core {

namespace {

const FormatEntry Table[] = {
    {ImageFormat::Png, "PNG", Formats::IsPng, Formats::DecodePng},
    {ImageFormat::Jpeg, "JPEG", Formats::IsJpeg, Formats::DecodeJpeg},
    {ImageFormat::Bmp, "BMP", Formats::IsBmp, Formats::DecodeBmp},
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
    {ImageFormat::Tga, "TGA", Formats::IsTga, Formats::DecodeTga},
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

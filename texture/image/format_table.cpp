// format_table.cpp - the table of formats (FormatTable.h), each recognised by its first bytes.
// Formats with a signature come first; TGA, which has none, is taken last, when its header is
// plausible and fits the data.
#include "FormatTable.h"

#include "Codecs.h"
#include "StoredContainer.h"

#include <iterator>

namespace OpenGLutils::Core {

namespace {

// A row's last three fields: the reader of a stored container's levels, or none for a picture;
// taken by a classic reader too, or by the modern interface alone; a decoder that goes back over
// its data, or one that reads it in one pass.
constexpr Formats::StoredReader Picture = nullptr;
constexpr bool Classic = true, Modern = false;
constexpr bool Back = true, OnePass = false;

// The codecs and containers, each row naming its own (Codecs.h, StoredContainer.h).
using namespace Formats;

// clang-format off
const FormatEntry Table[] = {
    {ImageFormat::Png,  "PNG",          IsPng,   DecodePng,   Picture,   Classic, Back},
    {ImageFormat::Jpeg, "JPEG",         IsJpeg,  DecodeJpeg,  Picture,   Classic, Back},
    {ImageFormat::Bmp,  "BMP",          IsBmp,   DecodeBmp,   Picture,   Classic, OnePass},
    {ImageFormat::Gif,  "GIF",          IsGif,   DecodeGif,   Picture,   Modern,  OnePass},
    {ImageFormat::Webp, "WebP",         IsWebp,  DecodeWebp,  Picture,   Modern,  OnePass},
    {ImageFormat::Qoi,  "QOI",          IsQoi,   DecodeQoi,   Picture,   Modern,  OnePass},
    {ImageFormat::Hdr,  "Radiance HDR", IsHdr,   DecodeHdr,   Picture,   Modern,  OnePass},
    {ImageFormat::Pfm,  "PFM",          IsPfm,   DecodePfm,   Picture,   Modern,  OnePass},
    {ImageFormat::Pnm,  "PNM",          IsPnm,   DecodePnm,   Picture,   Modern,  OnePass},
    {ImageFormat::Dds,  "DDS",          IsDds,   DecodeDds,   ReadDds,   Modern,  Back},
    {ImageFormat::Ktx,  "KTX",          IsKtx,   DecodeKtx,   ReadKtx,   Modern,  Back},
    {ImageFormat::Ktx2, "KTX2",         IsKtx2,  DecodeKtx2,  ReadKtx2,  Modern,  Back},
    // Formats without a signature, last.
    {ImageFormat::Tga,  "TGA",          IsTga,   DecodeTga,   Picture,   Classic, OnePass},
};
// clang-format on

}  // namespace

FormatRows AllFormats() { return {Table, std::size(Table)}; }

const FormatEntry* FindFormat(const unsigned char* Head, size_t Length, uint64_t Size) {
  for (const FormatEntry& Entry : Table)
    if (Entry.Matches(Head, Length, Size)) return &Entry;
  return nullptr;
}

const FormatEntry* SniffFormat(ByteSource& Source, Status& Error) {
  unsigned char Head[SignatureBytes];
  const size_t Length = Source.Read(Head, sizeof Head);
  if (Source.Failed() || !Source.Seek(0)) {
    Error = Status::ReadFailed;
    return nullptr;
  }
  const FormatEntry* Entry = FindFormat(Head, Length, Source.Size());
  Error = Entry ? Status::Ok : Status::UnknownFormat;
  return Entry;
}

const FormatEntry* EntryOf(ImageFormat Format) {
  for (const FormatEntry& Entry : Table)
    if (Entry.Format == Format) return &Entry;
  return nullptr;
}

}  // namespace OpenGLutils::Core

namespace OpenGLutils {

const char* FormatName(ImageFormat Format) {
  const Core::FormatEntry* Entry = Core::EntryOf(Format);
  return Entry ? Entry->Name : "unknown";
}

}  // namespace OpenGLutils

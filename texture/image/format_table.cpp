// format_table.cpp - the table of formats (FormatTable.h), each recognised by its first bytes.
// Formats with a signature come first; TGA, which has none, is taken last, when its header is
// plausible and fits the data.
#include "FormatTable.h"

#include "Codecs.h"
#include "StoredContainer.h"

#include <iterator>

namespace OpenGLutils::Core {

namespace {

// A row's last two fields: the reader of a stored container's levels, or none for a picture;
// taken by a classic reader too, or by the modern interface alone.
constexpr Formats::StoredReader Picture = nullptr;
constexpr bool Classic = true, Modern = false;

// The codecs and containers, each row naming its own (Codecs.h, StoredContainer.h).
using namespace Formats;

// clang-format off
const FormatEntry Table[] = {
    {ImageFormat::Png,  "PNG",          IsPng,   DecodePng,   Picture,   Classic},
    {ImageFormat::Jpeg, "JPEG",         IsJpeg,  DecodeJpeg,  Picture,   Classic},
    {ImageFormat::Bmp,  "BMP",          IsBmp,   DecodeBmp,   Picture,   Classic},
    {ImageFormat::Gif,  "GIF",          IsGif,   DecodeGif,   Picture,   Modern},
    {ImageFormat::Webp, "WebP",         IsWebp,  DecodeWebp,  Picture,   Modern},
    {ImageFormat::Qoi,  "QOI",          IsQoi,   DecodeQoi,   Picture,   Modern},
    {ImageFormat::Hdr,  "Radiance HDR", IsHdr,   DecodeHdr,   Picture,   Modern},
    {ImageFormat::Pfm,  "PFM",          IsPfm,   DecodePfm,   Picture,   Modern},
    {ImageFormat::Pnm,  "PNM",          IsPnm,   DecodePnm,   Picture,   Modern},
    {ImageFormat::Dds,  "DDS",          IsDds,   DecodeDds,   ReadDds,   Modern},
    {ImageFormat::Ktx,  "KTX",          IsKtx,   DecodeKtx,   ReadKtx,   Modern},
    {ImageFormat::Ktx2, "KTX2",         IsKtx2,  DecodeKtx2,  ReadKtx2,  Modern},
    // Formats without a signature, last.
    {ImageFormat::Tga,  "TGA",          IsTga,   DecodeTga,   Picture,   Classic},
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

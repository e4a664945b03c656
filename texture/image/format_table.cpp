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

// clang-format off
const FormatEntry Table[] = {
    {ImageFormat::Png,  "PNG",          Formats::IsPng,  Formats::DecodePng,  Picture, Classic},
    {ImageFormat::Jpeg, "JPEG",         Formats::IsJpeg, Formats::DecodeJpeg, Picture, Classic},
    {ImageFormat::Bmp,  "BMP",          Formats::IsBmp,  Formats::DecodeBmp,  Picture, Classic},
    {ImageFormat::Gif,  "GIF",          Formats::IsGif,  Formats::DecodeGif,  Picture, Modern},
    {ImageFormat::Webp, "WebP",         Formats::IsWebp, Formats::DecodeWebp, Picture, Modern},
    {ImageFormat::Qoi,  "QOI",          Formats::IsQoi,  Formats::DecodeQoi,  Picture, Modern},
    {ImageFormat::Hdr,  "Radiance HDR", Formats::IsHdr,  Formats::DecodeHdr,  Picture, Modern},
    {ImageFormat::Pfm,  "PFM",          Formats::IsPfm,  Formats::DecodePfm,  Picture, Modern},
    {ImageFormat::Pnm,  "PNM",          Formats::IsPnm,  Formats::DecodePnm,  Picture, Modern},
    {ImageFormat::Dds,  "DDS",          Formats::IsDds,  Formats::DecodeDds,  Formats::ReadDds,  Modern},
    {ImageFormat::Ktx,  "KTX",          Formats::IsKtx,  Formats::DecodeKtx,  Formats::ReadKtx,  Modern},
    {ImageFormat::Ktx2, "KTX2",         Formats::IsKtx2, Formats::DecodeKtx2, Formats::ReadKtx2,  Modern},
    // Formats without a signature, last.
    {ImageFormat::Tga,  "TGA",          Formats::IsTga,  Formats::DecodeTga,  Picture, Classic},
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

// format_table.cpp - the table of formats (FormatTable.h), each recognised by its first bytes.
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

// A row's last two fields: a stored container or a picture; taken by a classic reader too, or
// by the modern interface alone.
constexpr bool Stored = true, Picture = false;
constexpr bool Classic = true, Modern = false;

// clang-format off
const FormatEntry Table[] = {
    {ImageFormat::Png,  "PNG",          IsPng,           DecodePng,           Picture, Classic},
    {ImageFormat::Jpeg, "JPEG",         IsJpeg,          DecodeJpeg,          Picture, Classic},
    {ImageFormat::Bmp,  "BMP",          IsBmp,           DecodeBmp,           Picture, Classic},
    {ImageFormat::Gif,  "GIF",          Formats::IsGif,  Formats::DecodeGif,  Picture, Modern},
    {ImageFormat::Webp, "WebP",         Formats::IsWebp, Formats::DecodeWebp, Picture, Modern},
    {ImageFormat::Qoi,  "QOI",          Formats::IsQoi,  Formats::DecodeQoi,  Picture, Modern},
    {ImageFormat::Hdr,  "Radiance HDR", Formats::IsHdr,  Formats::DecodeHdr,  Picture, Modern},
    {ImageFormat::Pfm,  "PFM",          Formats::IsPfm,  Formats::DecodePfm,  Picture, Modern},
    {ImageFormat::Pnm,  "PNM",          Formats::IsPnm,  Formats::DecodePnm,  Picture, Modern},
    {ImageFormat::Dds,  "DDS",          Formats::IsDds,  Formats::DecodeDds,  Stored,  Modern},
    {ImageFormat::Ktx,  "KTX",          Formats::IsKtx,  Formats::DecodeKtx,  Stored,  Modern},
    {ImageFormat::Ktx2, "KTX2",         Formats::IsKtx2, Formats::DecodeKtx2, Stored,  Modern},
    // Formats without a signature, last.
    {ImageFormat::Tga,  "TGA",          IsTga,           DecodeTga,           Picture, Classic},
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

// png_decoder.cpp - DecodePng and IsPng: every PNG colour type and bit depth, interlaced or not,
// read by libpng through a ByteSource (png_set_read_fn) straight into the picture's rows.
// libpng reports fatal errors through its error function, which must not return: it longjmps
// back into DecodeWithLibpng, the one small function that calls libpng, where no C++ object with
// a destructor is alive. What it allocates is plain malloc memory, freed on every way out.
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <png.h>

#include "CodecReasons.h"
#include "Codecs.h"
#include "Exif.h"
#include "Limits.h"

namespace OpenGLutils::Formats {

namespace {

using Core::Layout;

// Largest side libpng may accept.
constexpr png_uint_32 MaxSide = Limits::MaxSide;
// Ancillary chunks libpng would keep (none are read), and the bytes any one allocation of
// libpng's may take. Its buffers are a few rows (at most 65535 x 8 bytes each), zlib's window,
// PLTE and tRNS.
constexpr png_uint_32 MaxCachedChunks = 128;
constexpr uint64_t MaxChunkBytes = (uint64_t(8) << 20) < Limits::MaxImageBufferBytes
                                       ? (uint64_t(8) << 20)
                                       : Limits::MaxImageBufferBytes;
// Deflate writes at most 1032 bytes for each byte it reads (a length-258 match in two bits), so
// image data of N bytes cannot hold more than about 1032 N bytes of filtered rows; a little is
// added for the zlib header and the last block.
constexpr uint64_t MaxInflateRatio = 1032;
constexpr uint64_t InflateSlackBytes = 4096;

// The values DecodeWithLibpng's setjmp returns after a longjmp.
constexpr int LibpngFailed = 1;
constexpr int LastRowHad = 2;

// One decode's state: plain data only, so that nothing needs destroying across a longjmp.
struct PngDecode {
  ByteSource* Source;
  bool HeaderOnly;
  bool Classic;
  bool BottomRowFirst;     // rows placed bottom first (Classic, or asked for)
  bool Wide;               // 16-bit samples kept (DecodeRequest::Wide, never Classic)
  bool Sixteen;            // the output's samples are 16 bits, in the host's byte order
  bool RowsStarted;        // png_read_image has begun: the last row ends the reading
  png_byte LastHeader[8];  // the latest 8-byte read: after png_read_info, the first IDAT's header
  bool SidesBeyondBound;   // IHDR's sides are valid PNG sides but above MaxSide
  png_uint_32 Width;
  png_uint_32 Height;
  int Channels;  // of the output: 3 or 4 (Classic), or the file's own 1 to 4
  size_t Stride;
  // Height x Stride bytes once the header is read: in Pixels, or in ImagePixels for an Image.
  NoFillBytes* Pixels;
  std::vector<unsigned char>* ImagePixels;
  png_bytep Buffer;  // the start of whichever holds them
  png_bytep* Rows;   // malloc'd, the picture's rows top first, pointing into Pixels
  PngReason Reason;
  int Orientation;               // eXIf's, when not Classic
  const DecodeRequest* Request;  // for the caller's bounds
  const char* PastCallersBound;  // the caller's bound the picture passes, or nullptr
};

// Sizes the pixel buffer; false when it cannot be had.
bool Allocate(PngDecode* D, size_t Size) {
  try {
    if (D->ImagePixels) {
      D->ImagePixels->resize(Size);
      D->Buffer = D->ImagePixels->data();
    } else {
      D->Pixels->resize(Size);
      D->Buffer = D->Pixels->data();
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

uint32_t BigEndian32(const png_byte* Bytes) {
  return (uint32_t(Bytes[0]) << 24) | (uint32_t(Bytes[1]) << 16) | (uint32_t(Bytes[2]) << 8) |
         Bytes[3];
}

void ReadFromSource(png_structp Png, png_bytep Out, size_t Count) {
  PngDecode* D = static_cast<PngDecode*>(png_get_io_ptr(Png));
  // Once the last row of the last pass is had, libpng would inflate and check what follows it
  // (the rest of the image data, however long): the picture is whole, so the reading ends here.
  if (D->RowsStarted &&
      (png_get_current_pass_number(Png) >= 7 || png_get_current_row_number(Png) >= D->Height))
    png_longjmp(Png, LastRowHad);
  if (D->Source->Read(Out, Count) != Count) {
    if (D->Source->Failed()) D->Reason = PngReason::ReadFailed;
    png_error(Png, "data ends early");
  }
  if (Count == sizeof(D->LastHeader)) std::memcpy(D->LastHeader, Out, Count);
  // IHDR's data, read whole after its header: sides PNG allows (up to 2^31 - 1) but beyond the
  // module's bound end the decode here, as libpng's own limit would a little later, so that the
  // modern interface can tell them from a broken file.
  if (Count == 13 && !D->RowsStarted && std::memcmp(D->LastHeader + 4, "IHDR", 4) == 0) {
    const uint32_t Width = BigEndian32(Out), Height = BigEndian32(Out + 4);
    if ((Width > MaxSide || Height > MaxSide) && Width <= PNG_UINT_31_MAX &&
        Height <= PNG_UINT_31_MAX) {
      D->SidesBeyondBound = true;
      png_error(Png, "sides beyond the bound");
    }
  }
}

void ExitToCaller(png_structp Png, png_const_charp) { png_longjmp(Png, LibpngFailed); }

void IgnoreWarning(png_structp, png_const_charp) {}

// A second guard beside png_set_chunk_malloc_max, which libpng only warns about before it
// allocates a chunk's whole length: an allocation above the bound fails (the decode then fails,
// or an ancillary chunk is dropped).
png_voidp BoundedMalloc(png_structp, png_alloc_size_t Size) {
  return Size > MaxChunkBytes ? nullptr : std::malloc(static_cast<size_t>(Size));
}

void FreeMemory(png_structp, png_voidp Memory) { std::free(Memory); }

// The image data's length: the first IDAT's (whose header png_read_info has just read) and every
// IDAT that follows it, as far as the source holds them, counted until Enough. The source is left
// where it was. A source that cannot go back counts as holding enough.
uint64_t ImageDataBytes(PngDecode* D, uint64_t Enough) {
  ByteSource& Source = *D->Source;
  const uint64_t Start = Source.Position();
  uint64_t Length = BigEndian32(D->LastHeader);
  const unsigned char* Memory = Source.Memory();
  uint64_t Total = 0;
  uint64_t At = Start;
  for (;;) {
    const uint64_t Held = Length < Source.Size() - At ? Length : Source.Size() - At;
    Total += Held;
    At += Held;
    if (Total >= Enough || Source.Size() - At < 4 + 8) break;
    At += 4;  // the CRC
    png_byte Header[8];
    if (Memory) {
      std::memcpy(Header, Memory + At, sizeof(Header));
    } else if (!Source.Seek(At) || !Source.ReadAll(Header, sizeof(Header))) {
      Total = Enough;  // the look ahead failed: the decode itself finds out what is there
      break;
    }
    At += sizeof(Header);
    if (std::memcmp(Header + 4, "IDAT", 4) != 0) break;
    Length = BigEndian32(Header);
  }
  if (!Memory && !Source.Seek(Start)) D->Reason = PngReason::ReadFailed;
  return Total;
}

void FreeRows(PngDecode* D) {
  std::free(D->Rows);
  D->Rows = nullptr;
}

// Decodes into D's buffers. The output is 8 bits per sample: palettes expanded to their colours,
// grey of 1, 2 or 4 bits to 8 (v x 255 / (2^bits - 1), exact), tRNS to an alpha channel (255
// where a pixel does not match it), 16-bit samples scaled with png_set_scale_16, which gives
// (v x 255 + 32767) / 65535 (v / 257 rounded to nearest); for the classic readers grey as
// R = G = B. With D->Wide a 16-bit file's samples are kept as 16 bits (D->Sixteen), swapped
// to the host's byte order. No gamma, sRGB or ICC transform is asked for, so samples come out as
// stored.
// Returns true with D's buffers filled (or only its size, HeaderOnly), else false with
// D->Reason.
bool DecodeWithLibpng(PngDecode* D) {
  png_structp Png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, ExitToCaller,
                                             IgnoreWarning, nullptr, BoundedMalloc, FreeMemory);
  png_infop Info = Png ? png_create_info_struct(Png) : nullptr;
  if (!Info) {
    png_destroy_read_struct(&Png, nullptr, nullptr);
    D->Reason = PngReason::NoMemory;
    return false;
  }
  switch (setjmp(png_jmpbuf(Png))) {
    case 0: break;
    case LastRowHad:
      png_destroy_read_struct(&Png, &Info, nullptr);
      FreeRows(D);
      return true;
    default:
      png_destroy_read_struct(&Png, &Info, nullptr);
      FreeRows(D);
      if (D->Reason == PngReason::None) D->Reason = PngReason::Broken;
      return false;
  }
  png_set_user_limits(Png, MaxSide, MaxSide);
  png_set_chunk_cache_max(Png, MaxCachedChunks);
  png_set_chunk_malloc_max(Png, static_cast<png_alloc_size_t>(MaxChunkBytes));
  // Every ancillary chunk but tRNS (text, ICC profiles, gamma, Exif, unknown ones) is skipped
  // as it is met, checked against its CRC but never held in memory.
  png_set_keep_unknown_chunks(Png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  // eXIf (before the image data, as PNG places it) read for its orientation, but not for the
  // classic readers.
  static const png_byte ExifChunk[] = {'e', 'X', 'I', 'f', '\0'};
  if (!D->Classic) png_set_keep_unknown_chunks(Png, PNG_HANDLE_CHUNK_AS_DEFAULT, ExifChunk, 1);
  png_set_read_fn(Png, D, ReadFromSource);
  png_set_sig_bytes(Png, 8);  // DecodePng has read and checked the signature
  png_read_info(Png, Info);
#ifdef PNG_eXIf_SUPPORTED
  png_bytep Exif = nullptr;
  png_uint_32 ExifBytes = 0;
  if (!D->Classic && png_get_eXIf_1(Png, Info, &ExifBytes, &Exif) != 0)
    D->Orientation = Core::ExifOrientation(Exif, ExifBytes);
#endif

  const png_byte ColourType = png_get_color_type(Png, Info);
  const uint64_t FilteredBytes =
      uint64_t(png_get_image_height(Png, Info)) * (uint64_t(png_get_rowbytes(Png, Info)) + 1);
  png_set_expand(Png);  // palette, grey under 8 bits, tRNS to alpha
  D->Sixteen = D->Wide && png_get_bit_depth(Png, Info) == 16;
  if (!D->Sixteen) {
    png_set_scale_16(Png);
  } else {
    const uint16_t One = 1;
    unsigned char First;
    std::memcpy(&First, &One, 1);
    if (First == 1) png_set_swap(Png);  // PNG's samples are big-endian
  }
  if (D->Classic && !(ColourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(Png);
  png_set_interlace_handling(Png);
  png_read_update_info(Png, Info);

  D->Width = png_get_image_width(Png, Info);
  D->Height = png_get_image_height(Png, Info);
  const int Channels = png_get_channels(Png, Info);
  D->Channels = D->Classic ? (Channels == 4 ? 4 : 3) : Channels;
  const uint64_t RowBytes = uint64_t(D->Width) * uint64_t(D->Channels) * (D->Sixteen ? 2 : 1);
  const uint64_t Stride = D->Classic ? (RowBytes + 3) & ~uint64_t(3) : RowBytes;
  const uint64_t Size = Stride * D->Height;
  if (png_get_rowbytes(Png, Info) != RowBytes ||
      png_get_bit_depth(Png, Info) != (D->Sixteen ? 16 : 8))
    png_error(Png, "unexpected output layout");
  D->Stride = static_cast<size_t>(Stride);
  if (D->HeaderOnly) {
    png_destroy_read_struct(&Png, &Info, nullptr);
    return true;
  }
  D->PastCallersBound =
      PastCallersBound(*D->Request, int(D->Width), int(D->Height), D->Channels, D->Sixteen ? 2 : 1);
  if (Size > Limits::MaxImageBufferBytes || D->PastCallersBound) {
    png_destroy_read_struct(&Png, &Info, nullptr);
    D->Reason = PngReason::BufferTooLarge;
    return false;
  }
  const uint64_t Enough =
      FilteredBytes > InflateSlackBytes
          ? (FilteredBytes - InflateSlackBytes + MaxInflateRatio - 1) / MaxInflateRatio
          : 0;
  if (ImageDataBytes(D, Enough) < Enough || D->Reason == PngReason::ReadFailed) {
    png_destroy_read_struct(&Png, &Info, nullptr);
    if (D->Reason == PngReason::None) D->Reason = PngReason::DataTooShort;
    return false;
  }
  D->Rows = static_cast<png_bytep*>(std::malloc(D->Height * sizeof(png_bytep)));
  if (!D->Rows || !Allocate(D, static_cast<size_t>(Size))) {
    png_destroy_read_struct(&Png, &Info, nullptr);
    FreeRows(D);
    D->Reason = PngReason::NoMemory;
    return false;
  }
  for (png_uint_32 Row = 0; Row < D->Height; ++Row) {
    png_byte* Line = D->Buffer + size_t(D->BottomRowFirst ? D->Height - 1 - Row : Row) * D->Stride;
    // The padding after each row is never written by libpng; clear it so the buffer is defined.
    if (Stride > RowBytes) std::memset(Line + RowBytes, 0, static_cast<size_t>(Stride - RowBytes));
    D->Rows[Row] = Line;
  }
  D->RowsStarted = true;
  png_read_image(Png, D->Rows);
  png_destroy_read_struct(&Png, &Info, nullptr);
  FreeRows(D);
  return true;
}

Status StatusOf(PngReason Reason) {
  switch (Reason) {
    case PngReason::NotPng: return Status::UnknownFormat;
    case PngReason::ReadFailed: return Status::ReadFailed;
    case PngReason::BufferTooLarge: return Status::TooLarge;
    case PngReason::NoMemory: return Status::OutOfMemory;
    default: return Status::Corrupt;
  }
}

Layout LayoutOf(int Channels) {
  switch (Channels) {
    case 1: return Layout::Grey;
    case 2: return Layout::GreyAlpha;
    case 3: return Layout::Rgb;
    default: return Layout::Rgba;
  }
}

}  // namespace

Decoded DecodePng(ByteSource& Source, const DecodeRequest& Request) {
  png_byte Signature[8];
  if (!Source.ReadAll(Signature, sizeof(Signature)) || png_sig_cmp(Signature, 0, 8) != 0) {
    const PngReason Why = Source.Failed() ? PngReason::ReadFailed : PngReason::NotPng;
    return Fail(StatusOf(Why), Why);
  }
  Decoded Result;
  PngDecode D = {};
  D.Source = &Source;
  D.HeaderOnly = Request.HeaderOnly;
  D.Classic = Request.Classic;
  D.BottomRowFirst = Request.Classic || Request.BottomRowFirst;
  D.Wide = Request.Wide && !Request.Classic;
  D.Pixels = &Result.Storage;
  D.ImagePixels = Request.ForImage ? &Result.ImageBytes : nullptr;
  D.Reason = PngReason::None;
  D.Orientation = 1;
  D.Request = &Request;
  if (!DecodeWithLibpng(&D)) {
    Result.Storage = NoFillBytes();
    Result.ImageBytes = std::vector<unsigned char>();
    // Beyond the side bound: TooLarge to the modern interface; the reason (the classic reader's
    // key) stays a broken file's.
    Result.Error = D.SidesBeyondBound ? Status::TooLarge : StatusOf(D.Reason);
    if (D.SidesBeyondBound) Result.Detail = "a side beyond 65535";
    else if (D.PastCallersBound) Result.Detail = D.PastCallersBound;
    Result.Reason = static_cast<int>(D.Reason);
    return Result;
  }
  Result.Error = Status::Ok;
  Result.Format = ImageFormat::Png;
  Result.Width = static_cast<int>(D.Width);
  Result.Height = static_cast<int>(D.Height);
  Result.Order = LayoutOf(D.Channels);
  Result.Type = D.Sixteen ? PixelType::UnsignedShort : PixelType::UnsignedByte;
  Result.BottomRowFirst = D.BottomRowFirst;
  Result.Stride = D.Stride;
  Result.Orientation = D.Orientation;
  Result.Pixels = Request.HeaderOnly ? nullptr : D.Buffer;
  return Result;
}

bool IsPng(const unsigned char* Head, size_t Length, uint64_t) {
  return Length >= 8 && std::memcmp(Head, "\x89PNG\r\n\x1A\n", 8) == 0;
}

}  // namespace OpenGLutils::Formats

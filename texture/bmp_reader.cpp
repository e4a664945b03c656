// bmp_reader.cpp - ReadBmpTexture: Windows and OS/2 bitmaps from a file or from a "BMP"
// resource. Uncompressed 24-bit rows with an information header of 40 bytes or more go to the
// upload as stored (GL_BGR) from the block that was read; every other kind (1, 2, 4 and 8-bit
// palettes, RLE8 and RLE4, 16 and 32 bits with or without bit fields, the 12-byte core header)
// is decoded from the whole data into R, G, B (, A) rows.
// Win32.h first: GL/gl.h keeps an APIENTRY that is already defined.
#include "Win32.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "OpenGLutils.h"
#include "ReaderMessages.h"
#include "Vcl.h"

namespace {

constexpr DWORD FileHeaderSize = 14;
constexpr DWORD InfoHeaderSize = 40;
constexpr uint64_t HeadersSize = FileHeaderSize + InfoHeaderSize;

// The header fields the reader looks at (offsets within the 40 bytes of the information header
// that every version of it begins with; bfOffBits from the file header).
struct BmpInfo {
  uint32_t OffBits;
  uint32_t HeaderSize;  // biSize: 40, or more for the later versions (52, 56, 64, 108, 124)
  int32_t Width;
  int32_t SignedHeight;  // negative: rows stored top first
  int32_t Height;        // rows: the magnitude of SignedHeight once Supported
  bool TopDown;
  uint16_t BitCount;
  uint32_t Compression;
  uint32_t SizeImage;
  uint32_t ClrUsed;
};

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

BmpInfo ParseInfo(const uint8_t (&file)[FileHeaderSize], const uint8_t (&raw)[InfoHeaderSize]) {
  BmpInfo i;
  i.OffBits = Le32(file + 10);
  i.HeaderSize = Le32(raw);
  i.Width = static_cast<int32_t>(Le32(raw + 4));
  i.SignedHeight = static_cast<int32_t>(Le32(raw + 8));
  i.TopDown = i.SignedHeight < 0;
  // Only a height that passes Supported is used; INT32_MIN has no magnitude and does not.
  i.Height = i.TopDown ? (i.SignedHeight > -65536 ? -i.SignedHeight : 65536) : i.SignedHeight;
  i.BitCount = static_cast<uint16_t>(raw[14] | raw[15] << 8);
  i.Compression = Le32(raw + 16);
  i.SizeImage = Le32(raw + 20);
  i.ClrUsed = Le32(raw + 32);
  return i;
}

// Only what the pixel block can go to the upload as is, once top-down rows are turned round:
// an information header of 40 bytes or more (the 12-byte core header keeps its fields
// elsewhere), 24 bits, no compression, sizes that fit the upload's 16 bits.
bool Supported(const BmpInfo& i) {
  return i.HeaderSize >= InfoHeaderSize && i.BitCount == 24 && i.Compression == 0 && i.Width >= 0 &&
         i.Width < 65536 && i.Height < 65536;
}

uint64_t Stride(const BmpInfo& i) { return (uint64_t(i.Width) * 3 + 3) & ~uint64_t(3); }

// The bytes the upload covers: (Height - 1) x stride + Width x 3.
uint64_t RowsExtent(const BmpInfo& i) {
  if (i.Width == 0 || i.Height == 0) return 0;
  return (uint64_t(i.Height) - 1) * Stride(i) + uint64_t(i.Width) * 3;
}

// biSizeImage, or biWidth x biHeight x BitCount / 8 in signed 32-bit arithmetic when it is 0
// (negative for top-down rows, so the rows' extent is read). The product wraps as 32-bit
// arithmetic does; it is formed unsigned so that the wrap is defined.
int64_t BlockSize(const BmpInfo& i) {
  if (i.SizeImage != 0) return i.SizeImage;
  uint32_t product = uint32_t(i.Width) * uint32_t(i.SignedHeight) * uint32_t(i.BitCount);
  int32_t s = product > uint32_t(INT32_MAX) ? -int32_t(~product) - 1 : int32_t(product);
  return s / 8;
}

// The block to read: S bytes, or the rows' extent when S falls short of it.
uint64_t BytesToRead(const BmpInfo& i) {
  int64_t s = BlockSize(i);
  uint64_t rows = RowsExtent(i);
  return s < 0 || uint64_t(s) < rows ? rows : uint64_t(s);
}

std::unique_ptr<uint8_t[]> AllocateBlock(uint64_t Size) {
  if (Size > MaxImageBufferBytes) throw EOutOfMemory("Out of memory");
  return std::unique_ptr<uint8_t[]>(new uint8_t[std::max<uint64_t>(Size, 1)]);
}

void CheckPaletteSize(const BmpInfo& i) {
  if (uint64_t(i.ClrUsed) * 4 > MaxImageBufferBytes) throw EOutOfMemory("Out of memory");
}

// Rows stored top first are turned round, so that the bottom row comes first as the upload
// wants it; only each row's pixel bytes move (the last row may end the block without padding).
void PutBottomRowFirst(uint8_t* Block, const BmpInfo& i) {
  if (!i.TopDown) return;
  const uint64_t stride = Stride(i);
  const uint64_t row = uint64_t(i.Width) * 3;
  for (uint64_t top = 0, bottom = uint64_t(i.Height); top + 1 < bottom; ++top, --bottom)
    std::swap_ranges(Block + top * stride, Block + top * stride + row,
                     Block + (bottom - 1) * stride);
}

struct FileHandle {
  HANDLE Handle;
  explicit FileHandle(HANDLE h) : Handle(h) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  void Close() {
    if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
    Handle = INVALID_HANDLE_VALUE;
  }
  DWORD Read(void* Buffer, DWORD Count) {
    DWORD got = 0;
    ReadFile(Handle, Buffer, Count, &got, nullptr);
    return got;
  }
};

// Where the pixel block starts, counted from the end of the 54 header bytes: at bfOffBits when
// it lies between them and the end of the data (past a longer information header, colour masks,
// a colour table or a gap); else right after a colour table of biClrUsed entries. The colour
// table is never used; with bfOffBits it is not even read on its own, only skipped with the rest.
uint64_t ColourTableBytes(const BmpInfo& i) { return uint64_t(i.ClrUsed) * 4; }

uint64_t BlockStart(const BmpInfo& i, uint64_t DataSize) {
  return i.OffBits >= HeadersSize && i.OffBits <= DataSize ? i.OffBits - HeadersSize
                                                           : ColourTableBytes(i);
}

enum class FileRead {
  Done,
  PaletteShort,
  BlockShort
};

// The file branch learns the file's size only by reaching its end, so it reads on towards
// bfOffBits. Should the file end first, the block is the one after the colour table, whose
// bytes it kept on the way. The block is had once the colour table has been passed, as when
// the table is read on its own.
FileRead ReadBlockFromFile(FileHandle& File, const BmpInfo& Info,
                           std::unique_ptr<uint8_t[]>& Block) {
  const uint64_t size = BytesToRead(Info);
  const uint64_t table = ColourTableBytes(Info);
  const uint64_t target = BlockStart(Info, UINT64_MAX);
  uint8_t scratch[4096];
  uint64_t at = 0;  // bytes read after the headers
  while (at < target) {
    if (at == table) Block = AllocateBlock(size);
    uint64_t want = std::min<uint64_t>(target - at, sizeof scratch);
    if (at < table) want = std::min(want, table - at);  // the block begins a piece of its own
    const DWORD got = File.Read(scratch, static_cast<DWORD>(want));
    if (Block && at < table + size) {
      const uint64_t kept = std::min<uint64_t>(got, table + size - at);
      std::memcpy(Block.get() + (at - table), scratch, static_cast<size_t>(kept));
    }
    at += got;
    if (got != want) break;
  }
  if (at == target) {
    if (!Block) Block = AllocateBlock(size);
    return File.Read(Block.get(), static_cast<DWORD>(size)) == size ? FileRead::Done
                                                                    : FileRead::BlockShort;
  }
  if (at < table) return FileRead::PaletteShort;
  return at - table >= size ? FileRead::Done : FileRead::BlockShort;
}

// Bytes of no use (colour table, header remainder, gap) read and dropped a piece at a time.
void SkipFromStream(TResourceStream& Stream, uint64_t Bytes) {
  uint8_t scratch[4096];
  uint64_t left = Bytes;
  while (left > 0) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(left, sizeof scratch));
    Stream.ReadBuffer(scratch, want);
    left -= want;
  }
}

// The rows are blue, green, red at the upload's stride already: they go as stored.
bool Finish(std::unique_ptr<uint8_t[]> Block, const BmpInfo& Info, GLuint& Texture,
            GLenum MagFilter, GLenum MinFilter) {
  PutBottomRowFirst(Block.get(), Info);
  const GLuint name =
      UploadTexture(static_cast<GLushort>(Info.Width), static_cast<GLushort>(Info.Height), GL_BGR,
                    Block.get(), MagFilter, MinFilter);
  if (name == 0) return false;  // the levels could not be built: no message
  Texture = name;
  return true;
}

// --- Every other kind: decoded from the whole data ---------------------------------------------

constexpr uint32_t Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A bitmap read from its whole data (Data[0] is the file's first byte).
struct Variant {
  bool Core;            // the 12-byte OS/2 core header: 16-bit sizes, 3-byte palette entries
  uint32_t HeaderSize;  // 12, or 40 and more
  uint32_t OffBits;
  uint32_t Width;
  uint32_t Height;
  bool TopDown;
  unsigned Bits;
  uint32_t Compression;
  uint32_t SizeImage;
  uint32_t ClrUsed;
};

// The core header's fields, or the information header's; HeaderSize picks which (the caller
// has at least 26, or 54, bytes).
Variant ParseVariant(const uint8_t* Data) {
  Variant v{};
  v.OffBits = Le32(Data + 10);
  v.HeaderSize = Le32(Data + 14);
  v.Core = v.HeaderSize == 12;
  if (v.Core) {
    v.Width = Le16(Data + 18);
    v.Height = Le16(Data + 20);
    v.Bits = Le16(Data + 24);
    return v;
  }
  const int32_t w = static_cast<int32_t>(Le32(Data + 18));
  const int32_t h = static_cast<int32_t>(Le32(Data + 22));
  v.TopDown = h < 0;
  // Sizes outside 0 to 65535 (INT32_MIN included) are refused below, through these values.
  v.Width = w < 0 ? 65536u : uint32_t(w);
  v.Height = h == INT32_MIN ? 65536u : uint32_t(h < 0 ? -h : h);
  v.Bits = Le16(Data + 28);
  v.Compression = Le32(Data + 30);
  v.SizeImage = Le32(Data + 34);
  v.ClrUsed = Le32(Data + 46);
  return v;
}

// The kinds decoded here (uncompressed 24-bit rows with a long header are not among them):
// palettes of 1, 2, 4 and 8 bits, RLE8 on 8 bits and RLE4 on 4 bits (rows bottom first only),
// 16 and 32 bits plain or with bit fields (3 masks after a 40-byte header or 3 to 4 inside a
// longer one), and the core header's 1, 4, 8 and 24 bits.
bool Decodable(const Variant& v) {
  if (v.Width > 65535 || v.Height > 65535) return false;
  const unsigned b = v.Bits;
  if (v.Core) return b == 1 || b == 4 || b == 8 || b == 24;
  if (v.HeaderSize < 40) return false;
  const uint32_t c = v.Compression;
  if (b == 1 || b == 2 || b == 4 || b == 8)
    return c == Rgb || (!v.TopDown && ((b == 8 && c == Rle8) || (b == 4 && c == Rle4)));
  if (b != 16 && b != 32) return false;
  if (c == Rgb) return true;
  if (c == BitFields) return v.HeaderSize == 40 || v.HeaderSize >= 52;
  if (c == AlphaBitFields) return v.HeaderSize == 40 || v.HeaderSize >= 56;
  return false;
}

enum class Decoded {
  Done,
  PaletteShort,
  DataShort
};

// One channel's bit field: its value scaled to 8 bits, rounded to the nearest
// (round(v x 255 / (2^width - 1))); an empty field gives 0.
struct Channel {
  unsigned Shift = 0;
  unsigned Width = 0;
  std::vector<uint8_t> Table;  // for fields of up to 16 bits
  // Takes the field of Mask; false when its bits are not contiguous.
  bool Take(uint32_t Mask) {
    if (Mask == 0) return true;
    while (!(Mask >> Shift & 1)) ++Shift;
    const uint64_t field = Mask >> Shift;
    if ((field & (field + 1)) != 0) return false;
    while (field >> Width) ++Width;
    if (Width <= 16) {
      const uint64_t top = (uint64_t(1) << Width) - 1;
      Table.resize(size_t(top) + 1);
      for (uint64_t x = 0; x <= top; ++x) Table[size_t(x)] = uint8_t((x * 510 + top) / (2 * top));
    }
    return true;
  }
  uint8_t Of(uint32_t Pixel) const {
    if (Width == 0) return 0;
    const uint64_t top = (uint64_t(1) << Width) - 1;
    const uint64_t x = (Pixel >> Shift) & top;
    return Width <= 16 ? Table[size_t(x)] : uint8_t((x * 510 + top) / (2 * top));
  }
};

// The output: rows bottom first at the upload's stride, R, G, B or R, G, B, A.
struct Output {
  unsigned Channels;
  uint64_t Stride;
  std::unique_ptr<uint8_t[]> Pixels;
  uint8_t* At(uint64_t X, uint64_t Row) { return Pixels.get() + Row * Stride + X * Channels; }
};

uint64_t OutputStride(const Variant& v, unsigned Channels) {
  return Channels == 4 ? uint64_t(v.Width) * 4 : (uint64_t(v.Width) * 3 + 3) & ~uint64_t(3);
}

// Decodes the bitmap in Data[0, Size). Out.Channels is set from the header before anything is
// allocated; sizes beyond MaxImageBufferBytes leave as EOutOfMemory.
Decoded DecodeVariant(const uint8_t* Data, uint64_t Size, const Variant& v, Output& Out) {
  // Where the header and its masks end.
  uint64_t headerEnd = FileHeaderSize + uint64_t(v.HeaderSize);
  uint32_t masks[4] = {0, 0, 0, 0};
  const bool fields = !v.Core && (v.Compression == BitFields || v.Compression == AlphaBitFields);
  if (fields) {
    const unsigned count = v.Compression == AlphaBitFields ? 4 : 3;
    // After a 40-byte header, or inside a longer one: right after its first 40 bytes.
    if (headerEnd == HeadersSize) headerEnd += 4 * count;
    if (Size < headerEnd) return Decoded::DataShort;
    for (unsigned k = 0; k < count; ++k) masks[k] = Le32(Data + HeadersSize + 4 * k);
    // A longer header holds an alpha mask of its own (V3 and later).
    if (count == 3 && v.HeaderSize >= 56) masks[3] = Le32(Data + HeadersSize + 12);
  } else if (v.Bits == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;  // 5-5-5
  } else if (v.Bits == 32) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;  // the fourth byte ignored
  }
  if (Size < headerEnd) return Decoded::DataShort;
  Channel channel[4];
  for (unsigned k = 0; k < 4; ++k)
    if (!channel[k].Take(masks[k])) return Decoded::DataShort;
  Out.Channels = masks[3] != 0 ? 4 : 3;
  Out.Stride = OutputStride(v, Out.Channels);
  const uint64_t outSize = Out.Stride * v.Height;
  if (outSize > MaxImageBufferBytes) throw EOutOfMemory("Out of memory");

  // The colour table: biClrUsed entries (2^bits for 0, and always in a core header), of which
  // the first 2^bits are used; bfOffBits, where it lies inside the data, may end it early.
  const unsigned entryBytes = v.Core ? 3 : 4;
  uint64_t entries =
      v.Core || (v.ClrUsed == 0 && v.Bits <= 8) ? (v.Bits <= 8 ? 1u << v.Bits : 0) : v.ClrUsed;
  if (entries * entryBytes > MaxImageBufferBytes) throw EOutOfMemory("Out of memory");
  const uint64_t tableEnd = headerEnd + entries * entryBytes;
  const bool offBitsInData = v.OffBits >= headerEnd && v.OffBits <= Size;
  if (!offBitsInData && Size < tableEnd) return Decoded::PaletteShort;
  const uint64_t blockStart = offBitsInData ? v.OffBits : tableEnd;
  if (offBitsInData) entries = std::min<uint64_t>(entries, (v.OffBits - headerEnd) / entryBytes);
  // An index beyond the table gives black.
  uint8_t palette[256][3] = {};
  if (v.Bits <= 8)
    for (uint64_t i = 0; i < std::min<uint64_t>(entries, 1u << v.Bits); ++i) {
      const uint8_t* e = Data + headerEnd + i * entryBytes;
      palette[i][0] = e[2], palette[i][1] = e[1], palette[i][2] = e[0];
    }

  const uint8_t* block = Data + blockStart;
  const uint64_t available = Size - blockStart;
  const uint64_t w = v.Width, h = v.Height;
  auto allocate = [&] { Out.Pixels.reset(new uint8_t[std::max<uint64_t>(outSize, 1)]()); };

  if (v.Compression == Rle8 || v.Compression == Rle4) {
    allocate();
    // Pixels that no packet reaches hold index 0. Rows count from the bottom, as stored.
    for (uint64_t y = 0; y < h; ++y)
      for (uint64_t x = 0; x < w; ++x) std::memcpy(Out.At(x, y), palette[0], 3);
    const bool four = v.Compression == Rle4;
    uint64_t x = 0, y = 0, p = 0;
    // Of Count pixels from x, those inside the row (y is below h here).
    auto inside = [&](unsigned Count) { return x < w ? std::min<uint64_t>(Count, w - x) : 0; };
    for (;;) {
      if (y >= h) break;  // past the last row: nothing more can be written
      if (available - p < 2) return Decoded::DataShort;
      const unsigned count = block[p], value = block[p + 1];
      p += 2;
      if (count > 0) {  // a run of count pixels
        for (uint64_t i = 0, n = inside(count); i < n; ++i)
          std::memcpy(Out.At(x + i, y), palette[four ? (i % 2 ? value & 15 : value >> 4) : value],
                      3);
        x += count;
      } else if (value == 0) {  // end of line
        x = 0, ++y;
      } else if (value == 1) {  // end of bitmap
        break;
      } else if (value == 2) {  // delta: right and up
        if (available - p < 2) return Decoded::DataShort;
        x += block[p], y += block[p + 1];
        p += 2;
      } else {  // absolute: value pixels follow, padded to a 16-bit boundary
        const uint64_t bytes = four ? (value + 1) / 2 : value;
        if (available - p < bytes) return Decoded::DataShort;
        for (uint64_t i = 0, n = inside(value); i < n; ++i) {
          const unsigned index =
              four ? (i % 2 ? block[p + i / 2] & 15 : block[p + i / 2] >> 4) : block[p + i];
          std::memcpy(Out.At(x + i, y), palette[index], 3);
        }
        x += value;
        p += std::min<uint64_t>((bytes + 1) & ~uint64_t(1), available - p);
      }
    }
    return Decoded::Done;
  }

  // Uncompressed rows, each padded to 4 bytes; only the rows' extent need be there.
  const uint64_t stride = (w * v.Bits + 31) / 32 * 4;
  const uint64_t rowBytes = (w * v.Bits + 7) / 8;
  const uint64_t extent = w == 0 || h == 0 ? 0 : (h - 1) * stride + rowBytes;
  if (available < extent) return Decoded::DataShort;  // before the pixel buffer is had
  allocate();
  for (uint64_t r = 0; r < h && w; ++r) {
    const uint8_t* in = block + r * stride;
    uint8_t* out = Out.At(0, v.TopDown ? h - 1 - r : r);
    if (v.Bits <= 8) {
      const unsigned perByte = 8 / v.Bits, mask = (1u << v.Bits) - 1;
      for (uint64_t x = 0; x < w; ++x, out += 3) {
        const unsigned shift = 8 - v.Bits * unsigned(x % perByte + 1);
        std::memcpy(out, palette[in[x / perByte] >> shift & mask], 3);
      }
    } else if (v.Bits == 24) {
      for (uint64_t x = 0; x < w; ++x, out += 3, in += 3)
        out[0] = in[2], out[1] = in[1], out[2] = in[0];
    } else {
      const unsigned bytes = v.Bits / 8;
      for (uint64_t x = 0; x < w; ++x, out += Out.Channels, in += bytes) {
        const uint32_t pixel = bytes == 2 ? Le16(in) : Le32(in);
        for (unsigned k = 0; k < Out.Channels; ++k) out[k] = channel[k].Of(pixel);
      }
    }
  }
  return Decoded::Done;
}

GLuint UploadVariant(const Variant& v, const Output& Out, GLenum MagFilter, GLenum MinFilter) {
  return UploadTexture(static_cast<GLushort>(v.Width), static_cast<GLushort>(v.Height),
                       Out.Channels == 4 ? GL_RGBA : GL_RGB, Out.Pixels.get(), MagFilter,
                       MinFilter);
}

// The whole file, up to Limit bytes, read on after the Have bytes already in Whole; grown as
// the data arrives, so a header that promises much allocates only what the file holds.
void ReadRest(FileHandle& File, std::vector<uint8_t>& Whole, uint64_t Limit) {
  uint64_t chunk = 1 << 16;
  while (Whole.size() < Limit) {
    const uint64_t want = std::min<uint64_t>(chunk, Limit - Whole.size());
    const size_t at = Whole.size();
    if (Whole.capacity() < at + want)  // never more room than Limit
      Whole.reserve(static_cast<size_t>(
          std::min<uint64_t>(Limit, std::max<uint64_t>(2 * Whole.capacity(), at + want))));
    Whole.resize(at + static_cast<size_t>(want));
    const DWORD got = File.Read(Whole.data() + at, static_cast<DWORD>(want));
    Whole.resize(at + got);
    if (got != want) break;
    chunk = std::min<uint64_t>(chunk * 2, uint64_t(1) << 26);
  }
}

// The most a file of this kind can usefully hold: up to the pixel block (bfOffBits or the table's
// end) and the block itself (its rows, or for run-length data two bytes a pixel and an end of
// line a row, or biSizeImage when that says more), within MaxImageBufferBytes.
uint64_t UsefulBytes(const Variant& v) {
  const uint64_t table = (v.Core || v.ClrUsed == 0) && v.Bits <= 8 ? (uint64_t(1) << v.Bits) * 4
                                                                   : uint64_t(v.ClrUsed) * 4;
  const uint64_t before =
      std::max<uint64_t>(v.OffBits, FileHeaderSize + uint64_t(v.HeaderSize) + 16 + table);
  const uint64_t w = v.Width, h = v.Height;
  const uint64_t block = v.Compression == Rle8 || v.Compression == Rle4
                             ? std::max<uint64_t>((2 * w + 2) * h + 2, v.SizeImage)
                             : (w * v.Bits + 31) / 32 * 4 * h;
  return std::min<uint64_t>(before + block, MaxImageBufferBytes);
}

bool ReadFromFile(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                  GLenum MinFilter) {
  FileHandle file(CreateFileA(FileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  if (file.Handle == INVALID_HANDLE_VALUE) {
    ShowBox("Error opening " + FileName, "BMP Unit");
    return false;
  }
  uint8_t fileHeader[FileHeaderSize] = {};
  uint8_t infoHeader[InfoHeaderSize] = {};
  DWORD got = file.Read(fileHeader, FileHeaderSize);
  got += file.Read(infoHeader, InfoHeaderSize);
  const BmpInfo info = ParseInfo(fileHeader, infoHeader);
  if (got == HeadersSize && Supported(info)) {
    CheckPaletteSize(info);
    std::unique_ptr<uint8_t[]> block;
    const FileRead read = ReadBlockFromFile(file, info, block);
    if (read != FileRead::Done) {
      block.reset();
      file.Close();
      ShowBox(
          read == FileRead::PaletteShort ? "Error reading palette" : "Error reading bitmap data",
          "BMP Unit");
      return false;
    }
    file.Close();
    return Finish(std::move(block), info, Texture, MagFilter, MinFilter);
  }
  // Every other kind is decoded from the whole data; a core header may end the file before
  // the 54 bytes. A file that ends inside its headers, or holds a kind not read here, has no
  // bitmap data this reader can use.
  if (got >= FileHeaderSize + 12 && (info.HeaderSize == 12 || got == HeadersSize)) {
    std::vector<uint8_t> whole(fileHeader, fileHeader + FileHeaderSize);
    whole.insert(whole.end(), infoHeader, infoHeader + (got - FileHeaderSize));
    const Variant v = ParseVariant(whole.data());
    if (Decodable(v)) {
      if (got == HeadersSize) ReadRest(file, whole, UsefulBytes(v));
      file.Close();
      Output out;
      const Decoded d = DecodeVariant(whole.data(), whole.size(), v, out);
      std::vector<uint8_t>().swap(whole);
      if (d != Decoded::Done) {
        ShowBox(d == Decoded::PaletteShort ? "Error reading palette" : "Error reading bitmap data",
                "BMP Unit");
        return false;
      }
      const GLuint name = UploadVariant(v, out, MagFilter, MinFilter);
      if (name == 0) return false;  // the levels could not be built: no message
      Texture = name;
      return true;
    }
  }
  file.Close();
  ShowBox("Error reading bitmap data", "BMP Unit");
  return false;
}

bool ReadFromResource(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                      GLenum MinFilter) {
  BmpInfo info;
  std::unique_ptr<uint8_t[]> block;
  Variant variant{};
  Output decoded;
  try {
    TResourceStream stream(HInstance, ResourceNameOf(FileName), "BMP");
    uint8_t fileHeader[FileHeaderSize] = {};
    uint8_t infoHeader[InfoHeaderSize] = {};
    stream.ReadBuffer(fileHeader, FileHeaderSize);
    const uint64_t size = static_cast<uint64_t>(stream.Size());
    // The core header's 12 bytes may be all there is before the palette and the rows.
    const bool core = size >= FileHeaderSize + 4 && Le32(stream.Memory() + FileHeaderSize) == 12;
    if (!core) {
      stream.ReadBuffer(infoHeader, InfoHeaderSize);
      info = ParseInfo(fileHeader, infoHeader);
    }
    if (!core && Supported(info)) {
      CheckPaletteSize(info);
      SkipFromStream(stream, BlockStart(info, size));
      const uint64_t bytes = BytesToRead(info);
      block = AllocateBlock(bytes);
      stream.ReadBuffer(block.get(), static_cast<size_t>(bytes));
    } else {
      // Every other kind is decoded from the resource's bytes in place.
      if (size < FileHeaderSize + 12) throw EReadError("Stream read error");
      variant = ParseVariant(stream.Memory());
      if (!Decodable(variant) ||
          DecodeVariant(stream.Memory(), size, variant, decoded) != Decoded::Done)
        throw EReadError("Stream read error");
    }
  } catch (const EResNotFound&) {
    ShowBox("File not found in resource - " + FileName, "BMP Texture");
    return false;
  } catch (...) {
    block.reset();
    ShowBox("Unable to read from resource - " + FileName, "BMP Unit");
    return false;
  }
  if (decoded.Pixels) {
    const GLuint name = UploadVariant(variant, decoded, MagFilter, MinFilter);
    if (name == 0) return false;  // the levels could not be built: no message
    Texture = name;
    return true;
  }
  return Finish(std::move(block), info, Texture, MagFilter, MinFilter);
}

}  // namespace

bool ReadBmpTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                    GLenum MinFilter, bool FromResource) {
  return FromResource ? ReadFromResource(FileName, Texture, MagFilter, MinFilter)
                      : ReadFromFile(FileName, Texture, MagFilter, MinFilter);
}

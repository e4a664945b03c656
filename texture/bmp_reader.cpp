// bmp_reader.cpp - ReadBmpTexture: uncompressed 24-bit Windows bitmaps, from a file or from a
// "BMP" resource, uploaded as GL_RGB straight from the block that was read.
// Win32.h first: GL/gl.h keeps an APIENTRY that is already defined.
#include "Win32.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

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
  return i.HeaderSize >= InfoHeaderSize && i.BitCount == 24 && i.Compression == 0 &&
         i.Width >= 0 && i.Width < 65536 && i.Height < 65536;
}

uint64_t Stride(const BmpInfo& i) { return (uint64_t(i.Width) * 3 + 3) & ~uint64_t(3); }

// The bytes the swap and the upload cover: (Height - 1) x stride + Width x 3.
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
    std::swap_ranges(Block + top * stride, Block + top * stride + row, Block + (bottom - 1) * stride);
}

// Blue, green, red becomes red, green, blue; each row's padding stays as it is.
void SwapChannels(uint8_t* Block, const BmpInfo& i) {
  const uint64_t stride = Stride(i);
  for (int32_t r = 0; r < i.Height; ++r) {
    uint8_t* p = Block + uint64_t(r) * stride;
    for (int32_t c = 0; c < i.Width; ++c, p += 3) std::swap(p[0], p[2]);
  }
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
FileRead ReadBlockFromFile(FileHandle& File, const BmpInfo& Info, std::unique_ptr<uint8_t[]>& Block) {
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

bool Finish(std::unique_ptr<uint8_t[]> Block, const BmpInfo& Info, GLuint& Texture,
            GLenum MagFilter, GLenum MinFilter) {
  PutBottomRowFirst(Block.get(), Info);
  SwapChannels(Block.get(), Info);
  const GLuint name = UploadTexture(static_cast<GLushort>(Info.Width),
                                    static_cast<GLushort>(Info.Height), GL_RGB, Block.get(),
                                    MagFilter, MinFilter);
  if (name == 0) return false;  // the levels could not be built: no message
  Texture = name;
  return true;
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
  // A file that ends inside its headers, or whose pixels are not in a layout the upload takes
  // as it is, has no bitmap data this reader can use.
  if (got != HeadersSize || !Supported(info)) {
    file.Close();
    ShowBox("Error reading bitmap data", "BMP Unit");
    return false;
  }
  CheckPaletteSize(info);
  std::unique_ptr<uint8_t[]> block;
  const FileRead read = ReadBlockFromFile(file, info, block);
  if (read != FileRead::Done) {
    block.reset();
    file.Close();
    ShowBox(read == FileRead::PaletteShort ? "Error reading palette" : "Error reading bitmap data",
            "BMP Unit");
    return false;
  }
  file.Close();
  return Finish(std::move(block), info, Texture, MagFilter, MinFilter);
}

bool ReadFromResource(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                      GLenum MinFilter) {
  BmpInfo info;
  std::unique_ptr<uint8_t[]> block;
  try {
    TResourceStream stream(HInstance, ResourceNameOf(FileName), "BMP");
    uint8_t fileHeader[FileHeaderSize] = {};
    uint8_t infoHeader[InfoHeaderSize] = {};
    stream.ReadBuffer(fileHeader, FileHeaderSize);
    stream.ReadBuffer(infoHeader, InfoHeaderSize);
    info = ParseInfo(fileHeader, infoHeader);
    if (!Supported(info)) throw EReadError("Stream read error");
    CheckPaletteSize(info);
    SkipFromStream(stream, BlockStart(info, static_cast<uint64_t>(stream.Size())));
    const uint64_t size = BytesToRead(info);
    block = AllocateBlock(size);
    stream.ReadBuffer(block.get(), static_cast<size_t>(size));
  } catch (const EResNotFound&) {
    ShowBox("File not found in resource - " + FileName, "BMP Texture");
    return false;
  } catch (...) {
    block.reset();
    ShowBox("Unable to read from resource - " + FileName, "BMP Unit");
    return false;
  }
  return Finish(std::move(block), info, Texture, MagFilter, MinFilter);
}

}  // namespace

bool ReadBmpTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                    GLenum MinFilter, bool FromResource) {
  return FromResource ? ReadFromResource(FileName, Texture, MagFilter, MinFilter)
                      : ReadFromFile(FileName, Texture, MagFilter, MinFilter);
}

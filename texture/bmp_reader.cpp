// bmp_reader.cpp - ReadBmpTexture: uncompressed 24-bit bottom-up Windows bitmaps, from a file
// or from a "BMP" resource, uploaded as GL_RGB straight from the block that was read.
// Win32.h first: GL/gl.h keeps an APIENTRY that is already defined.
#include "Win32.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "OpenGLutils.h"
#include "ReaderMessages.h"
#include "Vcl.h"

namespace {

constexpr DWORD FileHeaderSize = 14;
constexpr DWORD InfoHeaderSize = 40;

// The information-header fields the reader looks at (offsets within the 40 bytes).
struct BmpInfo {
  int32_t Width;
  int32_t Height;
  uint16_t BitCount;
  uint32_t Compression;
  uint32_t SizeImage;
  uint32_t ClrUsed;
};

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

BmpInfo ParseInfo(const uint8_t (&raw)[InfoHeaderSize]) {
  BmpInfo i;
  i.Width = static_cast<int32_t>(Le32(raw + 4));
  i.Height = static_cast<int32_t>(Le32(raw + 8));
  i.BitCount = static_cast<uint16_t>(raw[14] | raw[15] << 8);
  i.Compression = Le32(raw + 16);
  i.SizeImage = Le32(raw + 20);
  i.ClrUsed = Le32(raw + 32);
  return i;
}

// Only what the pixel block can go to the upload as is: 24 bits, no compression, rows bottom
// first, sizes that fit the upload's 16 bits.
bool Supported(const BmpInfo& i) {
  return i.BitCount == 24 && i.Compression == 0 && i.Width >= 0 && i.Height >= 0 &&
         i.Width < 65536 && i.Height < 65536;
}

uint64_t Stride(const BmpInfo& i) { return (uint64_t(i.Width) * 3 + 3) & ~uint64_t(3); }

// The bytes the swap and the upload cover: (Height - 1) x stride + Width x 3.
uint64_t RowsExtent(const BmpInfo& i) {
  if (i.Width == 0 || i.Height == 0) return 0;
  return (uint64_t(i.Height) - 1) * Stride(i) + uint64_t(i.Width) * 3;
}

// biSizeImage, or Width x Height x BitCount / 8 in signed 32-bit arithmetic when it is 0. The
// product wraps as 32-bit arithmetic does; it is formed unsigned so that the wrap is defined.
int64_t BlockSize(const BmpInfo& i) {
  if (i.SizeImage != 0) return i.SizeImage;
  uint32_t product = uint32_t(i.Width) * uint32_t(i.Height) * uint32_t(i.BitCount);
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

// The colour table is read and dropped a piece at a time; nothing uses it.
bool SkipPaletteFromFile(FileHandle& File, uint32_t Entries) {
  uint8_t scratch[4096];
  uint64_t left = uint64_t(Entries) * 4;
  while (left > 0) {
    DWORD want = static_cast<DWORD>(std::min<uint64_t>(left, sizeof scratch));
    if (File.Read(scratch, want) != want) return false;
    left -= want;
  }
  return true;
}

void SkipPaletteFromStream(TResourceStream& Stream, uint32_t Entries) {
  uint8_t scratch[4096];
  uint64_t left = uint64_t(Entries) * 4;
  while (left > 0) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(left, sizeof scratch));
    Stream.ReadBuffer(scratch, want);
    left -= want;
  }
}

bool Finish(std::unique_ptr<uint8_t[]> Block, const BmpInfo& Info, GLuint& Texture,
            GLenum MagFilter, GLenum MinFilter) {
  SwapChannels(Block.get(), Info);
  Texture = UploadTexture(static_cast<GLushort>(Info.Width), static_cast<GLushort>(Info.Height),
                          GL_RGB, Block.get(), MagFilter, MinFilter);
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
  const BmpInfo info = ParseInfo(infoHeader);
  // A file that ends inside its headers, or whose pixels are not in the one layout the upload
  // takes as it is, has no bitmap data this reader can use.
  if (got != FileHeaderSize + InfoHeaderSize || !Supported(info)) {
    file.Close();
    ShowBox("Error reading bitmap data", "BMP Unit");
    return false;
  }
  CheckPaletteSize(info);
  if (!SkipPaletteFromFile(file, info.ClrUsed)) {
    file.Close();
    ShowBox("Error reading palette", "BMP Unit");
    return false;
  }
  const uint64_t size = BytesToRead(info);
  std::unique_ptr<uint8_t[]> block = AllocateBlock(size);
  if (file.Read(block.get(), static_cast<DWORD>(size)) != size) {
    block.reset();
    file.Close();
    ShowBox("Error reading bitmap data", "BMP Unit");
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
    info = ParseInfo(infoHeader);
    if (!Supported(info)) throw EReadError("Stream read error");
    CheckPaletteSize(info);
    SkipPaletteFromStream(stream, info.ClrUsed);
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

// StoredContainer.h - what the stored containers (DDS, KTX 1, KTX2: dds_container.cpp,
// ktx_container.cpp, ktx2_container.cpp) share, from stored_container.cpp: the stored formats'
// names, the level bookkeeping that checks a header's sides, levels and faces against the bounds
// and reads its surfaces, and each container's reader for ReadStored's dispatch.
// Internal to the containers.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "ByteSource.h"
#include "Codecs.h"
#include "FormatTable.h"
#include "NoFillBuffer.h"
#include "OpenGLutils/Image.h"

namespace OpenGLutils::Formats {

inline uint32_t Le32(const unsigned char* At) {
  return uint32_t(At[0]) | uint32_t(At[1]) << 8 | uint32_t(At[2]) << 16 | uint32_t(At[3]) << 24;
}
inline uint64_t Le64(const unsigned char* At) { return Le32(At) | uint64_t(Le32(At + 4)) << 32; }

// What each stored format is called in GL, Vulkan and DXGI (plain, then sRGB; 0: none).
struct FormatNames {
  StoredFormat Format;
  int Bytes;  // a block's (compressed) or a texel's
  unsigned GLInternal, GLInternalSrgb, GLFormat;
  unsigned Vulkan, VulkanSrgb;
  unsigned Dxgi, DxgiSrgb;
};

constexpr unsigned GLUnsignedByte = 0x1401;

inline constexpr FormatNames StoredFormatNames[] = {
    {StoredFormat::R8, 1, 0x8229, 0, 0x1903, 9, 15, 61, 0},
    {StoredFormat::Rg8, 2, 0x822B, 0, 0x8227, 16, 22, 49, 0},
    {StoredFormat::Rgb8, 3, 0x8051, 0x8C41, 0x1907, 23, 29, 0, 0},
    {StoredFormat::Bgr8, 3, 0x8051, 0x8C41, 0x80E0, 30, 36, 0, 0},
    {StoredFormat::Rgba8, 4, 0x8058, 0x8C43, 0x1908, 37, 43, 28, 29},
    {StoredFormat::Bgra8, 4, 0x8058, 0x8C43, 0x80E1, 44, 50, 87, 91},
    {StoredFormat::Bgrx8, 4, 0x8051, 0x8C41, 0x80E1, 0, 0, 88, 93},
    {StoredFormat::Luminance8, 1, 0x8040, 0, 0x1909, 0, 0, 0, 0},
    {StoredFormat::LuminanceAlpha8, 2, 0x8045, 0, 0x190A, 0, 0, 0, 0},
    {StoredFormat::Bc1, 8, 0x83F0, 0x8C4C, 0, 131, 132, 71, 72},
    {StoredFormat::Bc1Alpha, 8, 0x83F1, 0x8C4D, 0, 133, 134, 71, 72},
    {StoredFormat::Bc2, 16, 0x83F2, 0x8C4E, 0, 135, 136, 74, 75},
    {StoredFormat::Bc3, 16, 0x83F3, 0x8C4F, 0, 137, 138, 77, 78},
    {StoredFormat::Bc4, 8, 0x8DBB, 0, 0, 139, 0, 80, 0},
    {StoredFormat::Bc4Signed, 8, 0x8DBC, 0, 0, 140, 0, 81, 0},
    {StoredFormat::Bc5, 16, 0x8DBD, 0, 0, 141, 0, 83, 0},
    {StoredFormat::Bc5Signed, 16, 0x8DBE, 0, 0, 142, 0, 84, 0},
    {StoredFormat::Bc6hUnsigned, 16, 0x8E8F, 0, 0, 143, 0, 95, 0},
    {StoredFormat::Bc6hSigned, 16, 0x8E8E, 0, 0, 144, 0, 96, 0},
    {StoredFormat::Bc7, 16, 0x8E8C, 0x8E8D, 0, 145, 146, 98, 99},
};

// Fills in everything the format decides; false when the format has no sRGB form but Srgb.
bool SetFormat(StoredTexture& T, StoredFormat Format, bool Srgb);

// Checks the sides, levels and faces of T; the total bytes of its surfaces in Total. RowAlign:
// the rows' alignment (4 for KTX 1's uncompressed rows, else 1).
Status CheckShape(const StoredTexture& T, uint64_t RowAlign, uint64_t& Total, const char*& Detail);

// The bytes of a stored texture's file: Available of them in memory at Data (the file's head,
// or all of it), the others read from File where they lie, once a level needs them, rather than
// held whole beside the levels.
struct TextureFile {
  const unsigned char* Data = nullptr;
  uint64_t Available = 0;
  ByteSource* File = nullptr;  // none when only Data's bytes are to be looked at
  uint64_t Start = 0;          // File's position of the first byte

  // Count bytes from At on into To; ReadFailed when they cannot be had.
  Status Copy(uint64_t At, uint64_t Count, unsigned char* To) const {
    if (At <= Available && Count <= Available - At) {
      if (Count) std::memcpy(To, Data + At, static_cast<size_t>(Count));
      return Status::Ok;
    }
    return File && File->Seek(Start + At) && File->ReadAll(To, static_cast<size_t>(Count))
               ? Status::Ok
               : Status::ReadFailed;
  }
  // The bytes from At on when they are in memory, else read into Spare.
  Status View(uint64_t At, uint64_t Count, NoFillBytes& Spare, const unsigned char*& To) const {
    if (At <= Available && Count <= Available - At) {
      To = Data + At;
      return Status::Ok;
    }
    try {
      Spare.resize(static_cast<size_t>(Count));
    } catch (const std::bad_alloc&) {
      return Status::OutOfMemory;
    }
    To = Spare.data();
    return Copy(At, Count, Spare.data());
  }
};

// One surface of level Level, its bytes from At on (space checked by the caller).
Status ReadSurface(const StoredTexture& T, int Level, uint64_t RowAlign, const TextureFile& In,
                   uint64_t At, StoredSurface& S);
// The same, added to T's surfaces.
Status AddSurface(StoredTexture& T, int Level, uint64_t RowAlign, const TextureFile& In,
                  uint64_t At);
// The bytes of one surface of level Level.
uint64_t SurfaceBytes(const StoredTexture& T, int Level, uint64_t RowAlign);

// The value of Key in KTX key/value data (each entry: its length, key, NUL, value, padding to
// 4); Swap for a file of the other byte order.
std::string FindValue(const unsigned char* Data, uint64_t Length, const char* Key, bool Swap);

// Each container's StoredReader (FormatTable.h), its row's Stored: the header and levels (only
// the header and sizes where HeaderOnly) from In, the file's FileSize bytes; Detail says why on
// failure.
Status ReadDds(const TextureFile& In, uint64_t FileSize, bool HeaderOnly, StoredTexture& T,
               const char*& Detail);
Status ReadKtx(const TextureFile& In, uint64_t FileSize, bool HeaderOnly, StoredTexture& T,
               const char*& Detail);
Status ReadKtx2(const TextureFile& In, uint64_t FileSize, bool HeaderOnly, StoredTexture& T,
                const char*& Detail);

// The containers' Decode: level 0 of the first face of Source's container, which Read reads,
// as a picture.
Decoded DecodeStored(ByteSource& Source, StoredReader Read, const DecodeRequest& Request);

}  // namespace OpenGLutils::Formats

// ktx_container.cpp - KTX 1 read as its file stores it (ReadKtx): 2D textures and cube maps of
// BC1 to BC7 blocks and 8-bit uncompressed texels, in either byte order, with their mipmap levels
// and KTXorientation; DecodeKtx and IsKtx for the format table.
#include <cstring>
#include <string>

#include "Blocks.h"
#include "Codecs.h"
#include "StoredContainer.h"

namespace OpenGLutils::Formats {

namespace {

// Differs from Ktx2Id only in its two version characters, so neither identifier test accepts the
// other container.
const unsigned char KtxId[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};

// Rows without a block size are skipped, so an uncompressed internal format in a header that
// declares compressed data comes back as Unknown.
StoredFormat KtxCompressed(uint32_t Internal, bool& Srgb) {
  Srgb = false;
  for (const FormatNames& N : StoredFormatNames) {
    if (BlockBytesOf(N.Format) == 0) continue;
    if (N.GLInternal == Internal) return N.Format;
    if (N.GLInternalSrgb == Internal && Internal != 0) {
      Srgb = true;
      return N.Format;
    }
  }
  return StoredFormat::Unknown;
}

// Format alone selects the channel layout; Internal only decides Srgb, which is written even when
// the result is Unknown.
StoredFormat KtxUncompressed(uint32_t Format, uint32_t Internal, bool& Srgb) {
  Srgb = Internal == 0x8C41 || Internal == 0x8C43 || Internal == 0x8C40 || Internal == 0x8C42;
  switch (Format) {
    case 0x1903: return StoredFormat::R8;
    case 0x8227: return StoredFormat::Rg8;
    case 0x1907: return StoredFormat::Rgb8;
    case 0x80E0: return StoredFormat::Bgr8;
    case 0x1908: return StoredFormat::Rgba8;
    case 0x80E1: return StoredFormat::Bgra8;
    case 0x1909: return StoredFormat::Luminance8;
    case 0x190A: return StoredFormat::LuminanceAlpha8;
    default: return StoredFormat::Unknown;
  }
}

}  // namespace

// Levels have no offset table here: Offset walks through the file, and each level is found only by
// adding up what precedes it. HeaderOnly stops after the check of the total size, so the size
// field in front of each level is verified only on a full read.
Status ReadKtx(const TextureFile& In, uint64_t FileSize, bool HeaderOnly, StoredTexture& T,
               const char*& Detail) {
  const unsigned char* Data = In.Data;
  const uint64_t Available = In.Available;
  if (Available < 64 || std::memcmp(Data, KtxId, 12) != 0) {
    Detail = "a KTX header that ends early";
    return Status::Corrupt;
  }
  T.Container = ImageFormat::Ktx;
  const uint32_t Endian = Le32(Data + 12);
  if (Endian != 0x04030201 && Endian != 0x01020304) {
    Detail = "a KTX endianness field of neither order";
    return Status::Corrupt;
  }
  // Le32 gives 0x04030201 for a file written in little-endian order and 0x01020304 for a
  // big-endian one, whose other header words then need swapping.
  const bool Swap = Endian == 0x01020304;
  // Index counts 32-bit words after the endianness field: Field(5) reads byte 36, and Field(11)
  // ends at byte 64, the end of the checked header.
  auto Field = [&](int Index) {
    const uint32_t V = Le32(Data + 16 + 4 * Index);
    return Swap ? __builtin_bswap32(V) : V;
  };
  const uint32_t Type = Field(0), Format = Field(2), Internal = Field(3);
  const uint32_t Width = Field(5), Height = Field(6), Depth = Field(7), Elements = Field(8),
                 Faces = Field(9), Mips = Field(10), KeyValueBytes = Field(11);
  if (Height == 0 || Depth > 1 || Elements != 0) {
    Detail = "only 2D KTX textures are supported (no 1D, 3D or arrays)";
    return Status::Unsupported;
  }
  if (Faces != 1 && Faces != 6) {
    Detail = "a KTX face count other than 1 or 6";
    return Status::Corrupt;
  }
  bool Srgb = false;
  StoredFormat Stored = StoredFormat::Unknown;
  // Type and Format both 0 mark compressed data. Any type but unsigned bytes stays Unknown, so
  // texels never need swapping, whatever the file's byte order.
  if (Type == 0 && Format == 0) Stored = KtxCompressed(Internal, Srgb);
  else if (Type == GLUnsignedByte) Stored = KtxUncompressed(Format, Internal, Srgb);
  if (Stored == StoredFormat::Unknown || !SetFormat(T, Stored, Srgb)) {
    Detail = "a KTX format other than BC1 to BC7 and 8-bit uncompressed texels";
    return Status::Unsupported;
  }
  // Assigned after SetFormat, so that the file's value is the one that remains.
  T.GLInternalFormat = Internal;  // the file's own choice (it may be an unsized one)
  // Sides and level count are clamped to just past their limits, so that huge values cannot turn
  // negative as int before CheckShape sees them.
  T.Width = Width > uint32_t(Limits::MaxSide) ? Limits::MaxSide + 1 : int(Width);
  T.Height = Height > uint32_t(Limits::MaxSide) ? Limits::MaxSide + 1 : int(Height);
  T.Faces = int(Faces);
  T.Levels = Mips == 0 ? 1 : (Mips > 64 ? 65 : int(Mips));
  uint64_t Total = 0;
  if (const Status S = CheckShape(T, 4, Total, Detail); S != Status::Ok) return S;
  // Once this holds, Offset starts no further than FileSize, which the unsigned subtractions
  // FileSize - Offset below depend on.
  if (KeyValueBytes > FileSize - 64) {
    Detail = "key/value data beyond the end of the file";
    return Status::Corrupt;
  }
  uint64_t Offset = 64 + uint64_t(KeyValueBytes);
  // Rows run from t = 0 (the bottom of a picture) unless KTXorientation says T=d.
  uint64_t KeyValueSeen = Available - 64 < KeyValueBytes ? Available - 64 : KeyValueBytes;
  const unsigned char* KeyValues = Data + 64;
  NoFillBytes KeyValueCopy;
  // Key/value data that runs past the bytes in memory is fetched whole from the file. With no file
  // behind In, only the part at hand is searched.
  if (KeyValueSeen < KeyValueBytes && In.File) {
    if (const Status Read = In.View(64, KeyValueBytes, KeyValueCopy, KeyValues); Read != Status::Ok)
      return Read;
    KeyValueSeen = KeyValueBytes;
  }
  const std::string Orientation = FindValue(KeyValues, KeyValueSeen, "KTXorientation", Swap);
  // "S=r,T=d" clears the flag; a missing key sets it, the opposite of the default in ReadKtx2.
  T.BottomRowFirst = Orientation.find("T=d") == std::string::npos;
  // Each level: its image size (of one face for a cube map), then the faces, each padded to 4.
  const uint64_t LevelPrefixes = uint64_t(T.Levels) * 4;
  // Each level adds a 4-byte size field to the surfaces, so 10 levels need Total + 40 bytes.
  if (FileSize - Offset < Total + LevelPrefixes) {
    Detail = "fewer bytes than the KTX header's levels need";
    return Status::Corrupt;
  }
  if (HeaderOnly) return Status::Ok;
  for (int Level = 0; Level < T.Levels; ++Level) {
    unsigned char SizeField[4];
    if (FileSize - Offset < 4) return Status::Corrupt;
    if (const Status Read = In.Copy(Offset, 4, SizeField); Read != Status::Ok) return Read;
    uint32_t ImageSize = Le32(SizeField);
    if (Swap) ImageSize = __builtin_bswap32(ImageSize);
    Offset += 4;
    // This is the size of one face, so a cube map level's field is compared without multiplying by
    // six. Rows are padded to 4 bytes: a 5x5 Rgb8 level has rows of 16 bytes, not 15, and takes
    // 80.
    const uint64_t Expected = SurfaceBytes(T, Level, 4);
    if (ImageSize != Expected) {
      Detail = "a KTX level whose size is not what its sides and format need";
      return Status::Corrupt;
    }
    for (int Face = 0; Face < T.Faces; ++Face) {
      if (FileSize - Offset < Expected) {
        Detail = "fewer bytes than the KTX header's levels need";
        return Status::Corrupt;
      }
      if (const Status Read = AddSurface(T, Level, 4, In, Offset); Read != Status::Ok) return Read;
      // Rounds up to a multiple of 4: 10 gives 13 / 4 * 4 = 12, while 8 stays 8.
      Offset += (Expected + 3) / 4 * 4;
      // The padding after the last face may be absent from the file. Without the clamp, FileSize -
      // Offset would wrap to a huge number and the next bounds check would pass.
      if (Offset > FileSize) Offset = FileSize;
    }
  }
  return Status::Ok;
}

// DecodeStored receives ReadKtx as its reader, the same arrangement as in DecodeKtx2; the two
// readers must therefore keep identical signatures.
Decoded DecodeKtx(ByteSource& Source, const DecodeRequest& Request) {
  return DecodeStored(Source, ReadKtx, Request);
}

bool IsKtx(const unsigned char* Head, size_t Length, uint64_t) {
  return Length >= 12 && std::memcmp(Head, KtxId, 12) == 0;
}

}  // namespace OpenGLutils::Formats

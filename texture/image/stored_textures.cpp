// stored_textures.cpp - DDS, KTX 1 and KTX2 read as their files store them: format, levels and
// faces (ReadStoredTexture), and a level of a face decoded (level 0 of the first for DecodeImage,
// any for the uploads: StoredDecode.h). Every size the header claims is checked, in 64-bit
// arithmetic, against the bounds and against the bytes the file holds before anything is
// allocated.
#include <zlib.h>
#include <zstd.h>

#include <cstring>
#include <new>
#include <string>

#include "Blocks.h"
#include "Decoders.h"
#include "StoredDecode.h"

namespace OpenGLutils::Formats {

namespace {

using Core::Layout;

// Reads DDS, KTX 1 and KTX2 into a StoredTexture and turns one of its surfaces into a picture.
// ReadStored gathers the bytes into a TextureFile and hands it to the container's reader, which
// parses the header, maps the format through one table of names, checks the shape and the file's
// length, and only then copies surfaces. Surfaces end up level by level with the faces of a level
// side by side, whatever order the file uses. SurfacePicture then borrows, takes over or decodes
// one surface, depending on its format and on who owns the bytes.
uint32_t Le32(const unsigned char* At) {
  return uint32_t(At[0]) | uint32_t(At[1]) << 8 | uint32_t(At[2]) << 16 | uint32_t(At[3]) << 24;
}
// The low word comes first, so the bytes 01 00 00 00 02 00 00 00 give 0x200000001.
uint64_t Le64(const unsigned char* At) { return Le32(At) | uint64_t(Le32(At + 4)) << 32; }

// What each stored format is called in GL, Vulkan and DXGI (plain, then sRGB; 0: none).
struct FormatNames {
  StoredFormat Format;
  // SurfaceShape multiplies this by the blocks or texels across to get a row's bytes, so a wrong
  // value here shifts each later surface in the file.
  int Bytes;  // a block's (compressed) or a texel's
  unsigned GLInternal, GLInternalSrgb, GLFormat;
  unsigned Vulkan, VulkanSrgb;
  unsigned Dxgi, DxgiSrgb;
};

// GL_UNSIGNED_BYTE, both the type given to uncompressed textures and the one KTX 1's type field
// has to hold for them.
constexpr unsigned GLUnsignedByte = 0x1401;

// The lookups below walk this table from the top and return the first match, so the order matters
// where rows share a number: Bc1 and Bc1Alpha have the same DXGI pair, and Rgb8, Bgr8 and Bgrx8
// the same GL internal formats.
const FormatNames Names[] = {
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

const FormatNames* NamesOf(StoredFormat Format) {
  for (const FormatNames& N : Names)
    if (N.Format == Format) return &N;
  // A format without a row gives null, which Describe turns into false before it touches T.
  return nullptr;
}

// Fills in everything the format decides; false when the format has no sRGB form but Srgb.
bool Describe(StoredTexture& T, StoredFormat Format, bool Srgb) {
  const FormatNames* N = NamesOf(Format);
  if (!N) return false;
  T.Format = Format;
  T.Srgb = Srgb;
  // BlockBytesOf gives 0 for a format that is not block compressed, and that alone decides whether
  // sides are counted in 4x4 blocks or in texels from here on.
  T.Compressed = BlockBytesOf(Format) != 0;
  T.BlockWidth = T.BlockHeight = T.Compressed ? 4 : 1;
  T.BlockBytes = N->Bytes;
  T.GLInternalFormat = Srgb ? N->GLInternalSrgb : N->GLInternal;
  T.GLFormat = N->GLFormat;
  T.GLType = T.Compressed ? 0 : GLUnsignedByte;
  T.VulkanFormat = Srgb ? N->VulkanSrgb : N->Vulkan;
  T.DxgiFormat = Srgb ? N->DxgiSrgb : N->Dxgi;
  // An sRGB name in either GL or Vulkan is enough: R8 passes through its Vulkan number 15 although
  // GL has none, while Bc4 as sRGB fails. T's fields are already filled in when this gives false,
  // so a caller that cares must test the result.
  return !Srgb || T.GLInternalFormat != 0 || T.VulkanFormat != 0;
}

// Counts halvings of the longer side down to 1: 5x3 has levels with long sides 5, 2 and 1, so 3.
// The shorter side may reach 1 earlier and then stays there (LevelSide).
int MaxLevels(int Width, int Height) {
  int Levels = 1;
  for (int Side = Width > Height ? Width : Height; Side > 1; Side >>= 1) ++Levels;
  return Levels;
}

int LevelSide(int Side, int Level) {
  // The shift rounds down and can reach 0 for the shorter side: at level 2 of an 8x2 texture the
  // sides are 2 and 0, and the 0 becomes 1. Level must stay below 32, which CheckShape ensures by
  // its limit on the level count.
  const int S = Side >> Level;
  return S > 0 ? S : 1;
}

// Rows (of texels or blocks) of one surface and their bytes; RowAlign 4 for KTX 1's rows.
void SurfaceShape(const StoredTexture& T, int Level, uint64_t RowAlign, uint64_t& RowBytes,
                  uint64_t& Rows, int& Width, int& Height) {
  Width = LevelSide(T.Width, Level);
  Height = LevelSide(T.Height, Level);
  // A partly covered block is stored in full, so sides round up: 5 texels across take 2 blocks, or
  // 16 bytes a row in BC1. Even a 1x1 level takes one block.
  const uint64_t Across = T.Compressed ? (uint64_t(Width) + 3) / 4 : uint64_t(Width);
  Rows = T.Compressed ? (uint64_t(Height) + 3) / 4 : uint64_t(Height);
  RowBytes = Across * uint64_t(T.BlockBytes);
  // Rounds a texel row up to RowAlign, which must not be 0: 5 RGB texels are 15 bytes, or 16 with
  // an alignment of 4. Block rows skip this, as their sizes of 8 or 16 bytes a block are multiples
  // of 4 already.
  if (!T.Compressed) RowBytes = (RowBytes + RowAlign - 1) / RowAlign * RowAlign;
}

// Checks the sides, levels and faces of T; the total bytes of its surfaces in Total.
Status CheckShape(const StoredTexture& T, uint64_t RowAlign, uint64_t& Total, const char*& Detail) {
  // The sides are checked before anything is worked out from them, since MaxLevels and
  // SurfaceShape count on positive ones.
  if (T.Width < 1 || T.Height < 1) {
    Detail = "a side of 0";
    return Status::Corrupt;
  }
  if (T.Width > Limits::MaxSide || T.Height > Limits::MaxSide) {
    Detail = "a side beyond 65535";
    return Status::TooLarge;
  }
  // Keeps the shifts in LevelSide in range and stops a chain that would go on past 1x1. A 4x4
  // texture may have 3 levels (4, 2, 1), and a claim of 4 is refused.
  if (T.Levels < 1 || T.Levels > MaxLevels(T.Width, T.Height)) {
    Detail = "more mipmap levels than the sides allow";
    return Status::Corrupt;
  }
  if (T.Faces == 6 && T.Width != T.Height) {
    Detail = "cube map faces that are not square";
    return Status::Corrupt;
  }
  // The total counts surface bytes alone, with rows padded to RowAlign. What a container puts
  // between levels, such as KTX 1's size fields, is for its reader to add.
  Total = 0;
  for (int Level = 0; Level < T.Levels; ++Level) {
    uint64_t RowBytes, Rows;
    int W, H;
    SurfaceShape(T, Level, RowAlign, RowBytes, Rows, W, H);
    // With sides of at most 65535, 16 bytes a texel or block at most and 6 faces, the sum stays
    // far below what 64 bits hold, so the bound can be tested once after the loop.
    Total += RowBytes * Rows * uint64_t(T.Faces);
  }
  if (Total > Limits::MaxImageBufferBytes) {
    Detail = "levels beyond the image buffer bound";
    return Status::TooLarge;
  }
  return Status::Ok;
}

// The bytes of a stored texture's file: Available of them in memory at Data (the file's head,
// or all of it), the others read from File where they lie, once a level needs them, rather than
// held whole beside the levels.
struct TextureFile {
  // The bytes are not owned: whoever fills this in keeps the buffer alive for as long as Copy and
  // View are used.
  const unsigned char* Data = nullptr;
  uint64_t Available = 0;
  ByteSource* File = nullptr;  // none when only Data's bytes are to be looked at
  uint64_t Start = 0;          // File's position of the first byte

  // Count bytes from At on into To; ReadFailed when they cannot be had.
  Status Copy(uint64_t At, uint64_t Count, unsigned char* To) const {
    // Written with a subtraction because At + Count could wrap for offsets taken from a file. The
    // first half ensures that Available - At does not wrap either.
    if (At <= Available && Count <= Available - At) {
      // A count of 0 skips memcpy, which must not be given a null pointer even for no bytes.
      if (Count) std::memcpy(To, Data + At, static_cast<size_t>(Count));
      return Status::Ok;
    }
    // A range that is only partly in memory is read from the file as a whole, not pieced together.
    // The seek counts from Start, because the texture need not begin at the source's first byte.
    // Without a File this ends in ReadFailed.
    return File && File->Seek(Start + At) && File->ReadAll(To, static_cast<size_t>(Count))
               ? Status::Ok
               : Status::ReadFailed;
  }
  // The bytes from At on when they are in memory, else read into Spare.
  Status View(uint64_t At, uint64_t Count, NoFillBytes& Spare, const unsigned char*& To) const {
    // No copy is made here, so To points into Data and Spare stays as it was. Either way To is
    // good only while the buffer behind it lives and is not resized.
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
    // The range was not in memory, so Copy takes its file branch. To is set even if that read
    // fails, so callers must look at the status before they use it.
    return Copy(At, Count, Spare.data());
  }
};

// One surface of level Level, its bytes from At on (space checked by the caller).
Status ReadSurface(const StoredTexture& T, int Level, uint64_t RowAlign, const TextureFile& In,
                   uint64_t At, StoredSurface& S) {
  uint64_t RowBytes, Rows;
  // Also sets S's sides to those of the level, so that the surface describes itself without T.
  SurfaceShape(T, Level, RowAlign, RowBytes, Rows, S.Width, S.Height);
  S.RowBytes = static_cast<size_t>(RowBytes);
  try {
    // The size comes from SurfaceShape, not from a size field in the file, so the callers have to
    // run CheckShape first to keep it within the bound.
    S.Bytes.resize(static_cast<size_t>(RowBytes * Rows));
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
  return In.Copy(At, RowBytes * Rows, S.Bytes.data());
}

// Appends, so the order of calls decides where a surface lands: the KTX readers go through the
// levels and, within each, the faces, which gives the index Level * Faces + Face that ReadDds
// works out by hand.
Status AddSurface(StoredTexture& T, int Level, uint64_t RowAlign, const TextureFile& In,
                  uint64_t At) {
  StoredSurface S;
  if (const Status Read = ReadSurface(T, Level, RowAlign, In, At, S); Read != Status::Ok)
    return Read;
  try {
    T.Surfaces.push_back(std::move(S));
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
  return Status::Ok;
}

uint64_t SurfaceBytes(const StoredTexture& T, int Level, uint64_t RowAlign) {
  uint64_t RowBytes, Rows;
  int W, H;
  SurfaceShape(T, Level, RowAlign, RowBytes, Rows, W, H);
  // The bytes of one face. The readers move their offsets by this, so it must use the same
  // RowAlign as the ReadSurface call it goes with.
  return RowBytes * Rows;
}

// ---- DDS -----------------------------------------------------------------------------------

constexpr uint32_t FourCC(char A, char B, char C, char D) {
  // The first letter goes in the lowest byte, to match what Le32 reads: DXT1 becomes 0x31545844.
  // The casts through uint8_t keep a negative char from spreading its sign over the other bytes.
  return uint32_t(uint8_t(A)) | uint32_t(uint8_t(B)) << 8 | uint32_t(uint8_t(C)) << 16 |
         uint32_t(uint8_t(D)) << 24;
}

// The legacy pixel format's texels, by their masks (8-bit channels only).
StoredFormat DdsMasks(uint32_t Flags, uint32_t Bits, uint32_t R, uint32_t G, uint32_t B,
                      uint32_t A) {
  const bool Alpha = (Flags & 0x1) != 0;
  if (Flags & 0x40) {  // DDPF_RGB
    // The masks apply to a little-endian word, so a red mask of 0xFF means red is the first byte
    // in memory. This order is accepted only with a full alpha mask.
    if (Bits == 32 && R == 0xFF && G == 0xFF00 && B == 0xFF0000 && Alpha && A == 0xFF000000u)
      return StoredFormat::Rgba8;
    // Blue comes first in memory. Without the alpha flag or its full mask the fourth byte is
    // filler, and the texels become Bgrx8, which SurfacePicture decodes with an alpha of 255.
    if (Bits == 32 && R == 0xFF0000 && G == 0xFF00 && B == 0xFF)
      return Alpha && A == 0xFF000000u ? StoredFormat::Bgra8 : StoredFormat::Bgrx8;
    if (Bits == 24 && R == 0xFF0000 && G == 0xFF00 && B == 0xFF) return StoredFormat::Bgr8;
    if (Bits == 24 && R == 0xFF && G == 0xFF00 && B == 0xFF0000) return StoredFormat::Rgb8;
    return StoredFormat::Unknown;
  }
  // Only red's mask is looked at, as it stands for luminance here. With 16 bits the high byte is
  // alpha, so a 16-bit luminance without alpha falls through to Unknown.
  if (Flags & 0x20000) {  // DDPF_LUMINANCE
    if (Bits == 8 && R == 0xFF && !Alpha) return StoredFormat::Luminance8;
    if (Bits == 16 && R == 0xFF && Alpha && A == 0xFF00) return StoredFormat::LuminanceAlpha8;
  }
  return StoredFormat::Unknown;
}

StoredFormat DxgiFormat(uint32_t Dxgi, bool& Srgb) {
  Srgb = false;
  for (const FormatNames& N : Names) {
    // Bc1 is passed over because Bc1Alpha has the same DXGI numbers further down: 71 gives
    // Bc1Alpha, and 72 gives it with Srgb set. DXGI has no separate number for BC1 without alpha.
    if (N.Dxgi == Dxgi && N.Format != StoredFormat::Bc1) return N.Format;
    if (N.DxgiSrgb == Dxgi && Dxgi != 0 && N.Format != StoredFormat::Bc1) {
      Srgb = true;
      return N.Format;
    }
  }
  return StoredFormat::Unknown;
}

Status ReadDds(const TextureFile& In, uint64_t FileSize, bool HeaderOnly, StoredTexture& T,
               const char*& Detail) {
  const unsigned char* Data = In.Data;
  const uint64_t Available = In.Available;
  // The 4 magic bytes and the 124-byte header make 128. The length is tested first, so that this
  // line and the field reads below stay inside Data.
  if (Available < 128 || Le32(Data + 4) != 124 || Le32(Data + 76) != 32) {
    Detail = "a DDS header that ends early or has the wrong sizes";
    return Status::Corrupt;
  }
  T.Container = ImageFormat::Dds;
  const uint32_t Flags = Le32(Data + 8);
  const uint32_t Height = Le32(Data + 12), Width = Le32(Data + 16);
  const uint32_t Mips = Le32(Data + 28);
  const uint32_t PfFlags = Le32(Data + 80), Code = Le32(Data + 84);
  const uint32_t Caps2 = Le32(Data + 112);
  // The depth field counts only when its flag is set, and a depth of 1 is still a 2D texture. The
  // volume bit in Caps2 is a second way to say the same and is tested next.
  if ((Flags & 0x800000) && Le32(Data + 24) > 1) {
    Detail = "volume textures are not supported";
    return Status::Unsupported;
  }
  if (Caps2 & 0x200000) {
    Detail = "volume textures are not supported";
    return Status::Unsupported;
  }
  uint64_t Offset = 128;
  StoredFormat Format = StoredFormat::Unknown;
  bool Srgb = false;
  int Faces = 1;
  if (Caps2 & 0x200) {
    // The six bits in 0xFC00 stand for one cube face each. All must be set, since T can describe 1
    // or 6 faces but not which ones are there.
    if ((Caps2 & 0xFC00) != 0xFC00) {
      Detail = "cube maps without all six faces are not supported";
      return Status::Unsupported;
    }
    Faces = 6;
  }
  // The code DX10 announces 20 more header bytes, which move the first level from 128 to 148.
  // Their DXGI format replaces the code and masks, and their cube bit replaces the face count
  // found from Caps2.
  if ((PfFlags & 0x4) && Code == FourCC('D', 'X', '1', '0')) {
    if (Available < 148) {
      Detail = "a DDS header that ends early";
      return Status::Corrupt;
    }
    Offset = 148;
    const uint32_t Dimension = Le32(Data + 132), Misc = Le32(Data + 136),
                   ArraySize = Le32(Data + 140);
    // 3 is a 2D texture in the DX10 header's dimension field. Cube maps use it too and are told
    // apart by the Misc bit below.
    if (Dimension != 3) {
      Detail = "only 2D DDS textures are supported";
      return Status::Unsupported;
    }
    if (ArraySize == 0) {
      Detail = "a DX10 header with an array size of 0";
      return Status::Corrupt;
    }
    // For a cube map the array size counts cubes, not faces, so 1 is right for both kinds of
    // texture accepted here.
    if (ArraySize != 1) {
      Detail = "texture arrays are not supported";
      return Status::Unsupported;
    }
    Faces = (Misc & 0x4) ? 6 : 1;
    Format = DxgiFormat(Le32(Data + 128), Srgb);
  } else if (PfFlags & 0x4) {
    switch (Code) {
      // DXT1 says nothing of whether its blocks use the transparent texel code, so it is taken as
      // the form with alpha, as DxgiFormat does for its BC1 numbers.
      case FourCC('D', 'X', 'T', '1'): Format = StoredFormat::Bc1Alpha; break;
      case FourCC('D', 'X', 'T', '3'): Format = StoredFormat::Bc2; break;
      case FourCC('D', 'X', 'T', '5'): Format = StoredFormat::Bc3; break;
      case FourCC('A', 'T', 'I', '1'):
      case FourCC('B', 'C', '4', 'U'): Format = StoredFormat::Bc4; break;
      case FourCC('B', 'C', '4', 'S'): Format = StoredFormat::Bc4Signed; break;
      case FourCC('A', 'T', 'I', '2'):
      case FourCC('B', 'C', '5', 'U'): Format = StoredFormat::Bc5; break;
      case FourCC('B', 'C', '5', 'S'): Format = StoredFormat::Bc5Signed; break;
      default: break;
    }
  } else {
    Format = DdsMasks(PfFlags, Le32(Data + 88), Le32(Data + 92), Le32(Data + 96), Le32(Data + 100),
                      Le32(Data + 104));
  }
  if (Format == StoredFormat::Unknown) {
    Detail = "a DDS pixel format other than BC1 to BC7 and 8-bit RGB(A) or luminance";
    return Status::Unsupported;
  }
  Describe(T, Format, Srgb);
  // Clamped before the cast: 0xFFFFFFFF would become -1 as an int, and CheckShape would call it a
  // side of 0. One past the bound makes it report a side that is too large.
  T.Width = Width > uint32_t(Limits::MaxSide) ? Limits::MaxSide + 1 : int(Width);
  T.Height = Height > uint32_t(Limits::MaxSide) ? Limits::MaxSide + 1 : int(Height);
  T.Faces = Faces;
  // Without the mipmap flag, or with a count of 0, there is one level. Counts above 64 become 65,
  // which still exceeds what any side allows, so CheckShape refuses them and the cast cannot turn
  // one negative.
  T.Levels = (Flags & 0x20000) && Mips > 0 ? (Mips > 64 ? 65 : int(Mips)) : 1;
  T.BottomRowFirst = false;
  uint64_t Total = 0;
  if (const Status S = CheckShape(T, 1, Total, Detail); S != Status::Ok) return S;
  // The first test keeps the subtraction from wrapping. Passing both means that the offsets in the
  // loop below stay within FileSize.
  if (FileSize < Offset || FileSize - Offset < Total) {
    Detail = "fewer bytes than the DDS header's levels need";
    return Status::Corrupt;
  }
  if (HeaderOnly) return Status::Ok;
  // Faces one after the other, each with all its levels.
  try {
    // Made at full size at once, because the file's order is not the order of T.Surfaces and the
    // surfaces cannot simply be appended.
    T.Surfaces.resize(size_t(T.Levels) * size_t(T.Faces));
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
  for (int Face = 0; Face < T.Faces; ++Face)
    for (int Level = 0; Level < T.Levels; ++Level) {
      // With 6 faces and 2 levels, the file's third surface is face 1 at level 0 and goes to index
      // 1. The fourth, face 1 at level 1, goes to index 7.
      StoredSurface& S = T.Surfaces[size_t(Level) * size_t(T.Faces) + size_t(Face)];
      if (const Status Read = ReadSurface(T, Level, 1, In, Offset, S); Read != Status::Ok)
        return Read;
      Offset += SurfaceBytes(T, Level, 1);
    }
  return Status::Ok;
}

// ---- KTX 1 ---------------------------------------------------------------------------------

const unsigned char KtxId[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
const unsigned char Ktx2Id[12] = {0xAB, 'K', 'T', 'X', ' ', '2', '0', 0xBB, '\r', '\n', 0x1A, '\n'};

// The value of Key in key/value data (each entry: its length, key, NUL, value, padding to 4).
std::string FindValue(const unsigned char* Data, uint64_t Length, const char* Key, bool Swap) {
  uint64_t At = 0;
  const size_t KeyLength = std::strlen(Key);
  while (At <= Length && Length - At >= 4) {
    uint32_t Size = Le32(Data + At);
    // The lengths follow the byte order of the file, while keys and values are plain bytes. KTX2
    // is little-endian throughout, so its reader passes false.
    if (Swap) Size = __builtin_bswap32(Size);
    At += 4;
    // A length beyond the data ends the search and is treated as if the key were missing, not as
    // an error. Both callers then get an empty string.
    if (Size > Length - At) break;
    const unsigned char* Entry = Data + At;
    // Size must exceed KeyLength so that the NUL after the key lies inside the entry. Testing that
    // NUL keeps a longer key with the same beginning from matching.
    if (Size > KeyLength && std::memcmp(Entry, Key, KeyLength) == 0 && Entry[KeyLength] == 0) {
      std::string Value(reinterpret_cast<const char*>(Entry) + KeyLength + 1, Size - KeyLength - 1);
      // Cuts the value at its first NUL. A value without one is kept whole, as find then gives
      // npos.
      return Value.substr(0, Value.find('\0'));
    }
    // The padding is not part of Size: KTXorientation with its NUL and the value S=r,T=d with its
    // own take 23 bytes, so the next entry starts 24 further on. This can step past Length, which
    // the loop's first condition catches.
    At += (uint64_t(Size) + 3) / 4 * 4;
  }
  return std::string();
}

StoredFormat KtxCompressed(uint32_t Internal, bool& Srgb) {
  Srgb = false;
  for (const FormatNames& N : Names) {
    // Uncompressed rows are passed over, so a file that declares itself compressed but gives an
    // internal format such as 0x8058 is refused as Unknown.
    if (BlockBytesOf(N.Format) == 0) continue;
    if (N.GLInternal == Internal) return N.Format;
    if (N.GLInternalSrgb == Internal && Internal != 0) {
      Srgb = true;
      return N.Format;
    }
  }
  return StoredFormat::Unknown;
}

StoredFormat KtxUncompressed(uint32_t Format, uint32_t Internal, bool& Srgb) {
  // Here the internal format decides sRGB alone, with both sized and unsized GL names accepted.
  // The order of the channels comes from Format, since Rgba8 and Bgra8 share their internal
  // formats.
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

Status ReadKtx(const TextureFile& In, uint64_t FileSize, bool HeaderOnly, StoredTexture& T,
               const char*& Detail) {
  const unsigned char* Data = In.Data;
  const uint64_t Available = In.Available;
  // The fixed header takes 64 bytes, so the reads through Field below need no length checks of
  // their own.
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
  // Le32 gives 0x04030201 for a file written little-endian and the reverse for a big-endian one.
  // Swap then has to reach each 32-bit number of the file: header fields, key/value lengths and
  // level sizes. The texels accepted here are single bytes or blocks and need no swap.
  const bool Swap = Endian == 0x01020304;
  // Index counts the 32-bit fields after the endianness mark: Field(5), the width, lies at byte
  // 36.
  auto Field = [&](int Index) {
    const uint32_t V = Le32(Data + 16 + 4 * Index);
    return Swap ? __builtin_bswap32(V) : V;
  };
  const uint32_t Type = Field(0), Format = Field(2), Internal = Field(3);
  const uint32_t Width = Field(5), Height = Field(6), Depth = Field(7), Elements = Field(8),
                 Faces = Field(9), Mips = Field(10), KeyValueBytes = Field(11);
  // A height of 0 marks a 1D texture and an element count above 0 an array. A depth of 0 or 1 is a
  // 2D texture.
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
  // KTX 1 writes 0 for type and format when the texels are compressed, and the internal format
  // alone names the blocks.
  if (Type == 0 && Format == 0) Stored = KtxCompressed(Internal, Srgb);
  else if (Type == GLUnsignedByte) Stored = KtxUncompressed(Format, Internal, Srgb);
  if (Stored == StoredFormat::Unknown || !Describe(T, Stored, Srgb)) {
    Detail = "a KTX format other than BC1 to BC7 and 8-bit uncompressed texels";
    return Status::Unsupported;
  }
  // Must come after Describe, which puts the table's sized name in this field.
  T.GLInternalFormat = Internal;  // the file's own choice (it may be an unsized one)
  T.Width = Width > uint32_t(Limits::MaxSide) ? Limits::MaxSide + 1 : int(Width);
  T.Height = Height > uint32_t(Limits::MaxSide) ? Limits::MaxSide + 1 : int(Height);
  T.Faces = int(Faces);
  // A count of 0 asks the loader to generate mipmaps, so the file holds one level. Large counts
  // are clamped so that CheckShape refuses them, as for DDS.
  T.Levels = Mips == 0 ? 1 : (Mips > 64 ? 65 : int(Mips));
  uint64_t Total = 0;
  if (const Status S = CheckShape(T, 4, Total, Detail); S != Status::Ok) return S;
  // Leaves Offset at or below FileSize, which the subtractions from here on rely on to avoid
  // wrapping.
  if (KeyValueBytes > FileSize - 64) {
    Detail = "key/value data beyond the end of the file";
    return Status::Corrupt;
  }
  uint64_t Offset = 64 + uint64_t(KeyValueBytes);
  // Rows run from t = 0 (the bottom of a picture) unless KTXorientation says T=d.
  uint64_t KeyValueSeen = Available - 64 < KeyValueBytes ? Available - 64 : KeyValueBytes;
  const unsigned char* KeyValues = Data + 64;
  NoFillBytes KeyValueCopy;
  // Metadata that runs past the bytes in memory is fetched only when there is a file to read from.
  // A header-only read has none, and the search then covers just the part already at hand.
  if (KeyValueSeen < KeyValueBytes && In.File) {
    if (const Status Read = In.View(64, KeyValueBytes, KeyValueCopy, KeyValues); Read != Status::Ok)
      return Read;
    KeyValueSeen = KeyValueBytes;
  }
  const std::string Orientation = FindValue(KeyValues, KeyValueSeen, "KTXorientation", Swap);
  T.BottomRowFirst = Orientation.find("T=d") == std::string::npos;
  // Each level: its image size (of one face for a cube map), then the faces, each padded to 4.
  const uint64_t LevelPrefixes = uint64_t(T.Levels) * 4;
  // Each level adds a 4-byte size field to the surfaces that CheckShape counted. The check comes
  // before the header-only return, so a file that is too short fails in both modes.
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
    const uint64_t Expected = SurfaceBytes(T, Level, 4);
    // The size field is compared, not trusted for the allocation. It counts one face even for a
    // cube map: 64x64 faces in BC1 must give 2048, not 12288.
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
      // Expected is a multiple of 4 already, through the row padding or the block size, so the
      // rounding adds nothing for the formats read here.
      Offset += (Expected + 3) / 4 * 4;
      // Keeps FileSize - Offset from wrapping in the checks of the next face or level.
      if (Offset > FileSize) Offset = FileSize;
    }
  }
  return Status::Ok;
}

// ---- KTX2 ----------------------------------------------------------------------------------

StoredFormat VulkanFormat(uint32_t Vk, bool& Srgb) {
  Srgb = false;
  for (const FormatNames& N : Names) {
    // The table uses 0 for formats without a Vulkan name, so 0 must not match: otherwise it would
    // give Bgrx8, the first such row.
    if (N.Vulkan == Vk && Vk != 0) return N.Format;
    if (N.VulkanSrgb == Vk && Vk != 0) {
      Srgb = true;
      return N.Format;
    }
  }
  return StoredFormat::Unknown;
}

Status Inflate(uint32_t Scheme, const unsigned char* From, uint64_t Length, unsigned char* To,
               uint64_t Expected) {
  // 2 is zstd and anything else is taken as zlib, so ReadKtx2 has to turn away 0, 1 and the
  // schemes above 3 before it gets here.
  if (Scheme == 2) {
    const size_t Got =
        ZSTD_decompress(To, static_cast<size_t>(Expected), From, static_cast<size_t>(Length));
    // Less output than expected is as much a failure as an error, because the rest of the buffer
    // would not hold texels of the file.
    return !ZSTD_isError(Got) && Got == Expected ? Status::Ok : Status::Corrupt;
  }
  // Got goes in as the room at To and comes back as the bytes written.
  uLongf Got = static_cast<uLongf>(Expected);
  const int Result = uncompress(To, &Got, From, static_cast<uLong>(Length));
  return Result == Z_OK && Got == Expected ? Status::Ok : Status::Corrupt;
}

Status ReadKtx2(const TextureFile& In, uint64_t FileSize, bool HeaderOnly, StoredTexture& T,
                const char*& Detail) {
  const unsigned char* Data = In.Data;
  const uint64_t Available = In.Available;
  // The 80 bytes hold the identifier, the fields and the section offsets. The level index follows
  // them and is checked on its own once the level count is known.
  if (Available < 80 || std::memcmp(Data, Ktx2Id, 12) != 0) {
    Detail = "a KTX2 header that ends early";
    return Status::Corrupt;
  }
  T.Container = ImageFormat::Ktx2;
  const uint32_t Vk = Le32(Data + 12), Width = Le32(Data + 20), Height = Le32(Data + 24),
                 Depth = Le32(Data + 28), Layers = Le32(Data + 32), Faces = Le32(Data + 36),
                 Mips = Le32(Data + 40), Scheme = Le32(Data + 44);
  const uint32_t DfdOffset = Le32(Data + 48), DfdLength = Le32(Data + 52);
  const uint32_t KvdOffset = Le32(Data + 56), KvdLength = Le32(Data + 60);
  // Comes before the test for an undefined format, so that such a file gets the message that names
  // its payload.
  if (Scheme == 1) {
    Detail = "Basis Universal (BasisLZ/ETC1S) payloads are not supported";
    return Status::Unsupported;
  }
  if (Vk == 0) {
    // VK_FORMAT_UNDEFINED: the data format descriptor's colour model says what it is.
    unsigned char Model = 0;
    // The colour model is the descriptor's 13th byte. The range tests come first and
    // short-circuit, so Model is read only from inside the file. A failed read just leads to the
    // general message, as the texture is refused either way.
    const bool Uastc = DfdLength >= 16 && uint64_t(DfdOffset) + 16 <= FileSize &&
                       In.Copy(uint64_t(DfdOffset) + 12, 1, &Model) == Status::Ok && Model == 166;
    Detail = Uastc ? "Basis Universal (UASTC) payloads are not supported"
                   : "a KTX2 texture of an undefined format (Basis Universal?) is not supported";
    return Status::Unsupported;
  }
  if (Scheme > 3) {
    Detail = "a KTX2 supercompression scheme other than zstd and zlib";
    return Status::Unsupported;
  }
  if (Height == 0 || Depth > 1 || Layers > 1) {
    Detail = "only 2D KTX2 textures are supported (no 1D, 3D or arrays)";
    return Status::Unsupported;
  }
  if (Faces != 1 && Faces != 6) {
    Detail = "a KTX2 face count other than 1 or 6";
    return Status::Corrupt;
  }
  bool Srgb = false;
  const StoredFormat Stored = VulkanFormat(Vk, Srgb);
  if (Stored == StoredFormat::Unknown) {
    Detail = "a KTX2 format other than BC1 to BC7 and 8-bit uncompressed texels";
    return Status::Unsupported;
  }
  Describe(T, Stored, Srgb);
  T.Width = Width > uint32_t(Limits::MaxSide) ? Limits::MaxSide + 1 : int(Width);
  T.Height = Height > uint32_t(Limits::MaxSide) ? Limits::MaxSide + 1 : int(Height);
  T.Faces = int(Faces);
  T.Levels = Mips == 0 ? 1 : (Mips > 64 ? 65 : int(Mips));
  uint64_t Total = 0;
  if (const Status S = CheckShape(T, 1, Total, Detail); S != Status::Ok) return S;
  // CheckShape has limited the levels to 16 by now, so the index ends at byte 464 at the latest,
  // well within the head that ReadStored loads from a file.
  const uint64_t IndexEnd = 80 + uint64_t(T.Levels) * 24;
  if (Available < IndexEnd) {
    Detail = "a KTX2 level index that ends early";
    return Status::Corrupt;
  }
  const unsigned char* KeyValues = nullptr;
  NoFillBytes KeyValueCopy;
  // The orientation is optional: when the section is out of reach or cannot be read,
  // T.BottomRowFirst keeps the value it came with and loading goes on.
  if (uint64_t(KvdOffset) + KvdLength <= (In.File ? FileSize : Available) &&
      In.View(KvdOffset, KvdLength, KeyValueCopy, KeyValues) == Status::Ok) {
    const std::string Orientation = FindValue(KeyValues, KvdLength, "KTXorientation", false);
    // The value has one letter per axis, so the second is the vertical one: rd has the top row
    // first, ru the bottom row.
    T.BottomRowFirst = Orientation.size() >= 2 && Orientation[1] == 'u';
  }
  for (int Level = 0; Level < T.Levels; ++Level) {
    const unsigned char* Entry = Data + 80 + 24 * Level;
    const uint64_t At = Le64(Entry), Length = Le64(Entry + 8), Inflated = Le64(Entry + 16);
    const uint64_t Expected = SurfaceBytes(T, Level, 1) * uint64_t(T.Faces);
    // The offset is tested first, then the length against what is left, because the sum of two
    // 64-bit numbers from the file could wrap.
    if (At > FileSize || Length > FileSize - At) {
      Detail = "a KTX2 level beyond the end of the file";
      return Status::Corrupt;
    }
    // Unpacked levels are measured by the bytes stored in the file, supercompressed ones by the
    // size they inflate to. Expected covers all faces, unlike KTX 1's size field.
    if ((Scheme == 0 && Length != Expected) || (Scheme != 0 && Inflated != Expected)) {
      Detail = "a KTX2 level whose size is not what its sides and format need";
      return Status::Corrupt;
    }
    // A header-only read still goes through the whole index, so a bad offset or size is found
    // without reading any level.
    if (HeaderOnly) continue;
    const uint64_t FaceBytes = Expected / uint64_t(T.Faces);
    if (Scheme == 0) {
      for (int Face = 0; Face < T.Faces; ++Face)
        if (const Status Read = AddSurface(T, Level, 1, In, At + FaceBytes * uint64_t(Face));
            Read != Status::Ok)
          return Read;
      continue;
    }
    // The faces of a level are compressed as one stream, so the level has to be inflated whole
    // before it can be split. Both buffers are dropped at the end of each level.
    NoFillBytes Packed, Buffer;
    const unsigned char* Compressed = nullptr;
    if (const Status Read = In.View(At, Length, Packed, Compressed); Read != Status::Ok)
      return Read;
    try {
      Buffer.resize(static_cast<size_t>(Expected));
    } catch (const std::bad_alloc&) {
      return Status::OutOfMemory;
    }
    if (Inflate(Scheme, Compressed, Length, Buffer.data(), Expected) != Status::Ok) {
      Detail = Scheme == 2 ? "zstd data that does not inflate to the level's size"
                           : "zlib data that does not inflate to the level's size";
      return Status::Corrupt;
    }
    // Frees the compressed copy, if one was made, before the surfaces are allocated. Compressed
    // may point into it and must not be used after this.
    Packed = NoFillBytes();
    // Wrapping the buffer lets AddSurface serve both cases. Its offsets start at 0, and with no
    // File a read past the level would fail.
    const TextureFile Unpacked{Buffer.data(), Expected};
    for (int Face = 0; Face < T.Faces; ++Face)
      if (const Status Read = AddSurface(T, Level, 1, Unpacked, FaceBytes * uint64_t(Face));
          Read != Status::Ok)
        return Read;
  }
  return Status::Ok;
}

// ---- Decoding level 0 --------------------------------------------------------------------

Layout PlainLayout(StoredFormat Format, bool& Direct) {
  // Direct tells SurfacePicture that the stored bytes can be used without conversion. It ends up
  // false for R8, Rg8, Bgrx8 and the block formats, whose decode has four channels.
  Direct = true;
  switch (Format) {
    case StoredFormat::Rgb8: return Layout::Rgb;
    case StoredFormat::Bgr8: return Layout::Bgr;
    case StoredFormat::Rgba8: return Layout::Rgba;
    case StoredFormat::Bgra8: return Layout::Bgra;
    case StoredFormat::Luminance8: return Layout::Grey;
    case StoredFormat::LuminanceAlpha8: return Layout::GreyAlpha;
    default: Direct = false; return Layout::Rgba;
  }
}

bool IsSigned(StoredFormat Format) {
  return Format == StoredFormat::Bc4Signed || Format == StoredFormat::Bc5Signed;
}
bool IsFloat(StoredFormat Format) {
  return Format == StoredFormat::Bc6hUnsigned || Format == StoredFormat::Bc6hSigned;
}

// A Width x Height picture of T's texels without them: Ok, with the layout and type of the
// decode (Direct when the texels are that layout as stored); Unsupported for signed BC4 and BC5.
Decoded PictureOf(const StoredTexture& T, int Width, int Height, bool& Direct) {
  Direct = false;
  if (IsSigned(T.Format))
    return Fail(Status::Unsupported, "signed BC4 and BC5 textures have no 8-bit decode");
  Decoded Out;
  Out.Error = Status::Ok;
  Out.Format = T.Container;
  Out.Width = Width;
  Out.Height = Height;
  Out.BottomRowFirst = T.BottomRowFirst;
  const bool Float = IsFloat(T.Format);
  // PlainLayout is not called for float formats, so Direct keeps the false set above and they are
  // always decoded.
  Out.Order = Float ? Layout::Rgb : PlainLayout(T.Format, Direct);
  Out.Type = Float ? PixelType::Float : PixelType::UnsignedByte;
  return Out;
}

// Surface S of T as a picture, its rows in the order Request asks for: texels of a layout the
// upload reads as they are (with Borrow in S's own bytes, in T's row order; else taken over from
// *Own, S itself, and turned round in place where asked), others decoded (RGBA8; float RGB for
// BC6H) into the room Request asks for, written in that order.
Decoded SurfacePicture(const StoredTexture& T, const StoredSurface& S, const DecodeRequest& Request,
                       StoredSurface* Own) {
  bool Direct = false;
  Decoded Out = PictureOf(T, S.Width, S.Height, Direct);
  if (!Out) return Out;
  const bool Float = Out.Type == PixelType::Float;
  // The borrowed picture points into S, so S must outlive it and stay unchanged. Its rows stay in
  // T's order whatever Request says, since S is const and cannot be turned.
  if (Direct && !Own) {
    Out.Stride = S.RowBytes;
    Out.Pixels = S.Bytes.data();
    return Out;
  }
  const bool Turn = T.BottomRowFirst != Request.BottomRowFirst;
  Out.BottomRowFirst = Request.BottomRowFirst;
  if (Direct) {
    // The level's own bytes are the picture.
    Out.ImageBytes = std::move(Own->Bytes);
    // Reading S after the move works because only Bytes was taken: the sides and RowBytes are
    // still there. S has no texels any more, so it cannot be decoded a second time.
    Out.Stride = S.RowBytes;
    Out.Pixels = Out.ImageBytes.data();
    if (Turn) {
      NoFillBytes Spare;
      try {
        Spare.resize(Out.Stride);
      } catch (const std::bad_alloc&) {
        return Fail(Status::OutOfMemory, nullptr);
      }
      // Swaps rows from the outside in through one spare row: with 5 rows 0 and 4 change places,
      // then 1 and 3, and row 2 stays.
      for (int Top = 0, Bottom = Out.Height - 1; Top < Bottom; ++Top, --Bottom) {
        unsigned char* A = Out.ImageBytes.data() + size_t(Top) * Out.Stride;
        unsigned char* B = Out.ImageBytes.data() + size_t(Bottom) * Out.Stride;
        std::memcpy(Spare.data(), A, Out.Stride);
        std::memcpy(A, B, Out.Stride);
        std::memcpy(B, Spare.data(), Out.Stride);
      }
    }
    return Out;
  }
  const uint64_t PixelBytes = Float ? 12 : 4;
  // The stored size has passed the bound, but the decoded one may not: a BC1 block of 8 bytes
  // becomes 64 bytes of RGBA. BufferBytes signals that with 0.
  const uint64_t Bytes = BufferBytes(S.Width, S.Height, PixelBytes);
  if (Bytes == 0) return Fail(Status::TooLarge, "the decoded picture would pass the bound");
  unsigned char* To = nullptr;
  try {
    To = MakeRoom(Out, Request, static_cast<size_t>(Bytes));
  } catch (const std::bad_alloc&) {
    return Fail(Status::OutOfMemory, nullptr);
  }
  Out.Stride = static_cast<size_t>(uint64_t(S.Width) * PixelBytes);
  // Turning happens as the rows are written, so no second pass is needed: with 4 rows, source row
  // 0 goes to row 3.
  auto RowAt = [&](int Y) { return To + size_t(Turn ? S.Height - 1 - Y : Y) * Out.Stride; };
  if (!T.Compressed) {  // R8, RG8, BGRX8: to RGBA as GL samples them
    for (int Y = 0; Y < S.Height; ++Y) {
      // Steps by S.RowBytes, not by width times texel size, since rows from KTX 1 may end in
      // padding: 5 texels of R8 take 8 bytes.
      const unsigned char* In = S.Bytes.data() + size_t(Y) * S.RowBytes;
      unsigned char* Row = RowAt(Y);
      for (int X = 0; X < S.Width; ++X, Row += 4) {
        if (T.Format == StoredFormat::Bgrx8) {
          Row[0] = In[4 * X + 2], Row[1] = In[4 * X + 1], Row[2] = In[4 * X], Row[3] = 255;
        } else if (T.Format == StoredFormat::Rg8) {
          Row[0] = In[2 * X], Row[1] = In[2 * X + 1], Row[2] = 0, Row[3] = 255;
        } else {
          Row[0] = In[X], Row[1] = 0, Row[2] = 0, Row[3] = 255;
        }
      }
    }
  } else {
    const int Across = (S.Width + 3) / 4, Down = (S.Height + 3) / 4;
    for (int By = 0; By < Down; ++By)
      for (int Bx = 0; Bx < Across; ++Bx) {
        // RowBytes is here the size of a row of blocks, so By steps down 4 texel rows at a time.
        const unsigned char* Block =
            S.Bytes.data() + size_t(By) * S.RowBytes + size_t(Bx) * size_t(T.BlockBytes);
        // Room for the 16 texels of one block: 4 bytes each in Texels, or 3 floats each in Floats.
        unsigned char Texels[64];
        float Floats[48];
        if (Float) DecodeBc6hBlock(Block, T.Format == StoredFormat::Bc6hSigned, Floats);
        else DecodeBlock(T.Format, Block, Texels);
        // A block always decodes to 4x4, but texels beyond the picture's sides must not be
        // written: with a width of 5, the second block gives only its first column.
        for (int Y = 0; Y < 4 && By * 4 + Y < S.Height; ++Y)
          for (int X = 0; X < 4 && Bx * 4 + X < S.Width; ++X) {
            // RowAt is asked for each texel row, because a turned picture has the four rows of a
            // block in reverse order.
            unsigned char* Pixel = RowAt(By * 4 + Y) + size_t(Bx * 4 + X) * PixelBytes;
            if (Float) std::memcpy(Pixel, Floats + 3 * (4 * Y + X), 12);
            else std::memcpy(Pixel, Texels + 4 * (4 * Y + X), 4);
          }
      }
  }
  return Out;
}

Decoded DecodeStored(ByteSource& Source, ImageFormat Container, const DecodeRequest& Request) {
  StoredTexture T;
  const char* Detail = nullptr;
  const Status Read = ReadStored(Source, Container, Request.HeaderOnly, T, Detail);
  // Past this line a full read has at least one surface, as CheckShape refuses fewer than 1 level
  // and the readers set 1 or 6 faces. That makes T.Surfaces[0] valid below.
  if (Read != Status::Ok) return Fail(Read, Detail);
  // Level 0 of the first face, its bytes handed over where they are the picture.
  if (!Request.HeaderOnly) return SurfacePicture(T, T.Surfaces[0], Request, &T.Surfaces[0]);
  // No surface was read, so the sides come from T itself. The row order reported here is the
  // file's, whereas a decoded picture has the order that Request asks for.
  bool Direct = false;
  return PictureOf(T, T.Width, T.Height, Direct);
}

}  // namespace

Status ReadStored(ByteSource& Source, ImageFormat Container, bool HeaderOnly, StoredTexture& To,
                  const char*& Detail) {
  // Both are taken before the first read moves the source. The length checks count from here, and
  // so do the offsets in the file.
  const uint64_t FileSize = Source.Remaining();
  const uint64_t Start = Source.Position();
  // Levels beyond the bound are refused by the header checks; the file may hold more (its
  // key/value data) but not without limit.
  const uint64_t Limit = Limits::MaxImageBufferBytes + (uint64_t(1) << 20);
  // Owns or refers to the bytes that In.Data points to, so it has to live until the container's
  // reader has returned.
  WholeSource Whole;
  Status Read = Status::Ok;
  TextureFile In;
  if (!Source.Memory()) {
    // Only a full read is refused for its length: a header-only one loads no more than the head,
    // however long the file is.
    if (!HeaderOnly && FileSize > Limit) {
      Detail = "a file beyond the image buffer bound";
      return Status::TooLarge;
    }
    // The header, the level index or KTX 1's key/value data: a few KiB at most are looked at.
    const uint64_t Head = FileSize < 65536 ? FileSize : 65536;
    try {
      Whole.Copy.resize(static_cast<size_t>(Head));
    } catch (const std::bad_alloc&) {
      return Status::OutOfMemory;
    }
    Read = Source.ReadAll(Whole.Copy.data(), static_cast<size_t>(Head)) ? Status::Ok
                                                                        : Status::ReadFailed;
    Whole.Data = Whole.Copy.data();
    Whole.Size = Head;
    // The levels are read from the file where they lie.
    if (!HeaderOnly) {
      // Setting File lets Copy and View go beyond the head. For a header-only read it stays null,
      // so no more than the head is ever loaded.
      In.File = &Source;
      In.Start = Start;
    }
  } else {
    // A source already in memory is taken whole, and In.File stays null because Available then
    // covers the bytes.
    Read = ReadWhole(Source, Whole, Limit);
  }
  if (Read == Status::TooLarge) Detail = "a file beyond the image buffer bound";
  if (Read != Status::Ok) return Read;
  In.Data = Whole.Data;
  In.Available = Whole.Size;
  // The readers get FileSize apart from In.Available, so that they can check the levels against
  // the full length with only the head in memory.
  switch (Container) {
    case ImageFormat::Dds: return ReadDds(In, FileSize, HeaderOnly, To, Detail);
    case ImageFormat::Ktx: return ReadKtx(In, FileSize, HeaderOnly, To, Detail);
    case ImageFormat::Ktx2: return ReadKtx2(In, FileSize, HeaderOnly, To, Detail);
    default: return Status::UnknownFormat;
  }
}

// The three decoders differ only in the container they name, which picks the reader in ReadStored.
Decoded DecodeDds(ByteSource& Source, const DecodeRequest& Request) {
  return DecodeStored(Source, ImageFormat::Dds, Request);
}
Decoded DecodeKtx(ByteSource& Source, const DecodeRequest& Request) {
  return DecodeStored(Source, ImageFormat::Ktx, Request);
}
Decoded DecodeKtx2(ByteSource& Source, const DecodeRequest& Request) {
  return DecodeStored(Source, ImageFormat::Ktx2, Request);
}

bool IsDds(const unsigned char* Head, size_t Length, uint64_t) {
  // The length test comes first, so memcmp never reads past a short head.
  return Length >= 4 && std::memcmp(Head, "DDS ", 4) == 0;
}
bool IsKtx(const unsigned char* Head, size_t Length, uint64_t) {
  return Length >= 12 && std::memcmp(Head, KtxId, 12) == 0;
}
bool IsKtx2(const unsigned char* Head, size_t Length, uint64_t) {
  // The identifiers of KTX 1 and KTX2 differ only in their version digits, so all 12 bytes are
  // compared.
  return Length >= 12 && std::memcmp(Head, Ktx2Id, 12) == 0;
}

}  // namespace OpenGLutils::Formats

OpenGLutils::Core::Decoded OpenGLutils::Detail::DecodeStoredSurface(const StoredTexture& Stored,
                                                                    int Level, int Face) {
  Core::DecodeRequest Request;
  Request.Classic = false;
  // Asking for the texture's own row order means that decoded rows are not turned either, so a
  // picture has the same order whether it is borrowed or decoded.
  Request.BottomRowFirst = Stored.BottomRowFirst;
  // The null owner makes SurfacePicture borrow: for directly readable formats the result points
  // into Stored, which must outlive it. Other formats are decoded into memory apart from the
  // surface.
  return Formats::SurfacePicture(Stored, Stored.Surface(Level, Face), Request, nullptr);
}

// dds_container.cpp - DDS read as its file stores it (ReadDds): 2D textures and cube maps of
// BC1 to BC7 blocks (FourCC or DX10 header) and of 8-bit RGB(A) or luminance texels (legacy
// masks), with their mipmap levels; DecodeDds and IsDds for the format table.
#include <cstring>
#include <new>

#include "Codecs.h"
#include "StoredContainer.h"

namespace OpenGLutils::Formats {

namespace {

// Turns the bytes of a DDS file into a StoredTexture. ReadDds checks the fixed header, settles the
// texel format by one of three routes (DXGI number, FourCC or channel masks), then fills in the
// shape and has it checked against the file's size before any level is read. DecodeDds hands
// ReadDds to DecodeStored as its reader, while IsDds looks at the signature alone, which ReadDds
// does not test again.
constexpr uint32_t FourCC(char A, char B, char C, char D) {
  // The step through uint8_t keeps a negative char from sign-extending over the other bytes. 'D',
  // 'X', '1', '0' gives 0x30315844, the value Le32 reads from those four bytes in file order.
  return uint32_t(uint8_t(A)) | uint32_t(uint8_t(B)) << 8 | uint32_t(uint8_t(C)) << 16 |
         uint32_t(uint8_t(D)) << 24;
}

// The legacy pixel format's texels, by their masks (8-bit channels only).
StoredFormat DdsMasks(uint32_t Flags, uint32_t Bits, uint32_t R, uint32_t G, uint32_t B,
                      uint32_t A) {
  const bool Alpha = (Flags & 0x1) != 0;
  if (Flags & 0x40) {  // DDPF_RGB
    // Masks apply to the texel as a little-endian number, so red at 0xFF is the first byte in
    // memory: RGBA order.
    if (Bits == 32 && R == 0xFF && G == 0xFF00 && B == 0xFF0000 && Alpha && A == 0xFF000000u)
      return StoredFormat::Rgba8;
    // Blue comes first here. Without the alpha flag, or with another alpha mask, the fourth byte
    // counts as padding and the texel is still accepted.
    if (Bits == 32 && R == 0xFF0000 && G == 0xFF00 && B == 0xFF)
      return Alpha && A == 0xFF000000u ? StoredFormat::Bgra8 : StoredFormat::Bgrx8;
    if (Bits == 24 && R == 0xFF0000 && G == 0xFF00 && B == 0xFF) return StoredFormat::Bgr8;
    if (Bits == 24 && R == 0xFF && G == 0xFF00 && B == 0xFF0000) return StoredFormat::Rgb8;
    return StoredFormat::Unknown;
  }
  if (Flags & 0x20000) {  // DDPF_LUMINANCE
    if (Bits == 8 && R == 0xFF && !Alpha) return StoredFormat::Luminance8;
    if (Bits == 16 && R == 0xFF && Alpha && A == 0xFF00) return StoredFormat::LuminanceAlpha8;
  }
  return StoredFormat::Unknown;
}

// Bc1 rows are passed over, so a BC1 number can only resolve to another row that carries it, in
// keeping with DXT1 giving Bc1Alpha below. The test for 0 stops a row whose DxgiSrgb is 0 from
// matching number 0.
StoredFormat DxgiFormat(uint32_t Dxgi, bool& Srgb) {
  Srgb = false;
  for (const FormatNames& N : StoredFormatNames) {
    if (N.Dxgi == Dxgi && N.Format != StoredFormat::Bc1) return N.Format;
    if (N.DxgiSrgb == Dxgi && Dxgi != 0 && N.Format != StoredFormat::Bc1) {
      Srgb = true;
      return N.Format;
    }
  }
  return StoredFormat::Unknown;
}

}  // namespace

Status ReadDds(const TextureFile& In, uint64_t FileSize, bool HeaderOnly, StoredTexture& T,
               const char*& Detail) {
  const unsigned char* Data = In.Data;
  const uint64_t Available = In.Available;
  // 128 is the 4-byte signature plus the 124-byte header, so every fixed-offset read up to the
  // DX10 part is within bounds after this.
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
  // A depth of 0 or 1 passes as an ordinary 2D texture even with the depth flag set.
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
    // The six bits of 0xFC00 stand for one face each: 0xFE00 passes, 0x0600 names a single face
    // and is refused.
    if ((Caps2 & 0xFC00) != 0xFC00) {
      Detail = "cube maps without all six faces are not supported";
      return Status::Unsupported;
    }
    Faces = 6;
  }
  if ((PfFlags & 0x4) && Code == FourCC('D', 'X', '1', '0')) {
    if (Available < 148) {
      Detail = "a DDS header that ends early";
      return Status::Corrupt;
    }
    Offset = 148;
    const uint32_t Dimension = Le32(Data + 132), Misc = Le32(Data + 136),
                   ArraySize = Le32(Data + 140);
    if (Dimension != 3) {
      Detail = "only 2D DDS textures are supported";
      return Status::Unsupported;
    }
    if (ArraySize == 0) {
      Detail = "a DX10 header with an array size of 0";
      return Status::Corrupt;
    }
    if (ArraySize != 1) {
      Detail = "texture arrays are not supported";
      return Status::Unsupported;
    }
    // Replaces the count taken from Caps2: with a DX10 header, Misc alone decides whether this is
    // a cube map.
    Faces = (Misc & 0x4) ? 6 : 1;
    Format = DxgiFormat(Le32(Data + 128), Srgb);
  } else if (PfFlags & 0x4) {
    switch (Code) {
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
  SetFormat(T, Format, Srgb);
  // Clamped before the cast, since 0xFFFFFFFF would turn into -1 as an int; MaxSide + 1 stays
  // positive and still over the limit.
  T.Width = Width > uint32_t(Limits::MaxSide) ? Limits::MaxSide + 1 : int(Width);
  T.Height = Height > uint32_t(Limits::MaxSide) ? Limits::MaxSide + 1 : int(Height);
  T.Faces = Faces;
  // Without the mipmap flag, or with a count of 0, there is one level. Counts above 64 become 65,
  // which keeps the int small.
  T.Levels = (Flags & 0x20000) && Mips > 0 ? (Mips > 64 ? 65 : int(Mips)) : 1;
  T.BottomRowFirst = false;
  uint64_t Total = 0;
  if (const Status S = CheckShape(T, 1, Total, Detail); S != Status::Ok) return S;
  // The first test guards the unsigned subtraction, which would wrap for a file shorter than
  // Offset. FileSize is used rather than Available, so a header-only call needs just the header in
  // memory.
  if (FileSize < Offset || FileSize - Offset < Total) {
    Detail = "fewer bytes than the DDS header's levels need";
    return Status::Corrupt;
  }
  if (HeaderOnly) return Status::Ok;
  // Faces one after the other, each with all its levels.
  try {
    T.Surfaces.resize(size_t(T.Levels) * size_t(T.Faces));
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
  for (int Face = 0; Face < T.Faces; ++Face)
    for (int Level = 0; Level < T.Levels; ++Level) {
      // The file runs face by face, but Surfaces is ordered level by level: in a cube map, level 2
      // of face 3 goes to index 2 * 6 + 3 = 15.
      StoredSurface& S = T.Surfaces[size_t(Level) * size_t(T.Faces) + size_t(Face)];
      if (const Status Read = ReadSurface(T, Level, 1, In, Offset, S); Read != Status::Ok)
        return Read;
      // Surfaces lie back to back, so a wrong size here would shift every later one.
      Offset += SurfaceBytes(T, Level, 1);
    }
  return Status::Ok;
}

Decoded DecodeDds(ByteSource& Source, const DecodeRequest& Request) {
  return DecodeStored(Source, ReadDds, Request);
}

bool IsDds(const unsigned char* Head, size_t Length, uint64_t) {
  return Length >= 4 && std::memcmp(Head, "DDS ", 4) == 0;
}

}  // namespace OpenGLutils::Formats

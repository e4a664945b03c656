// stored_container.cpp - what the DDS, KTX 1 and KTX2 readers share: the stored formats'
// names, the level bookkeeping (every size the header claims checked, in 64-bit arithmetic,
// against the bounds and against the bytes the file holds before anything is allocated),
// ReadStored's dispatch, and a level of a face decoded (level 0 of the first for DecodeImage,
// any for the uploads: StoredTextures.h).
#include <cstring>
#include <new>
#include <string>

#include "Blocks.h"
#include "StoredContainer.h"
#include "StoredTextures.h"
#include "WholeSource.h"

namespace OpenGLutils::Formats {

// ---- Formats and levels ----------------------------------------------------------------------

namespace {

using Core::Layout;

const FormatNames* NamesOf(StoredFormat Format) {
  for (const FormatNames& N : StoredFormatNames)
    if (N.Format == Format) return &N;
  return nullptr;
}

int MaxLevels(int Width, int Height) {
  int Levels = 1;
  for (int Side = Width > Height ? Width : Height; Side > 1; Side >>= 1) ++Levels;
  return Levels;
}

int LevelSide(int Side, int Level) {
  const int S = Side >> Level;
  return S > 0 ? S : 1;
}

// Rows (of texels or blocks) of one surface and their bytes; RowAlign 4 for KTX 1's rows.
void SurfaceShape(const StoredTexture& T, int Level, uint64_t RowAlign, uint64_t& RowBytes,
                  uint64_t& Rows, int& Width, int& Height) {
  Width = LevelSide(T.Width, Level);
  Height = LevelSide(T.Height, Level);
  const uint64_t Across = T.Compressed ? (uint64_t(Width) + 3) / 4 : uint64_t(Width);
  Rows = T.Compressed ? (uint64_t(Height) + 3) / 4 : uint64_t(Height);
  RowBytes = Across * uint64_t(T.BlockBytes);
  if (!T.Compressed) RowBytes = (RowBytes + RowAlign - 1) / RowAlign * RowAlign;
}

}  // namespace

bool SetFormat(StoredTexture& T, StoredFormat Format, bool Srgb) {
  const FormatNames* N = NamesOf(Format);
  if (!N) return false;
  T.Format = Format;
  T.Srgb = Srgb;
  T.Compressed = BlockBytesOf(Format) != 0;
  T.BlockWidth = T.BlockHeight = T.Compressed ? 4 : 1;
  T.BlockBytes = N->Bytes;
  T.GLInternalFormat = Srgb ? N->GLInternalSrgb : N->GLInternal;
  T.GLFormat = N->GLFormat;
  T.GLType = T.Compressed ? 0 : GLUnsignedByte;
  T.VulkanFormat = Srgb ? N->VulkanSrgb : N->Vulkan;
  T.DxgiFormat = Srgb ? N->DxgiSrgb : N->Dxgi;
  return !Srgb || T.GLInternalFormat != 0 || T.VulkanFormat != 0;
}

Status CheckShape(const StoredTexture& T, uint64_t RowAlign, uint64_t& Total, const char*& Detail) {
  if (T.Width < 1 || T.Height < 1) {
    Detail = "a side of 0";
    return Status::Corrupt;
  }
  if (T.Width > Limits::MaxSide || T.Height > Limits::MaxSide) {
    Detail = "a side beyond 65535";
    return Status::TooLarge;
  }
  if (T.Levels < 1 || T.Levels > MaxLevels(T.Width, T.Height)) {
    Detail = "more mipmap levels than the sides allow";
    return Status::Corrupt;
  }
  if (T.Faces == 6 && T.Width != T.Height) {
    Detail = "cube map faces that are not square";
    return Status::Corrupt;
  }
  Total = 0;
  for (int Level = 0; Level < T.Levels; ++Level) {
    uint64_t RowBytes, Rows;
    int W, H;
    SurfaceShape(T, Level, RowAlign, RowBytes, Rows, W, H);
    Total += RowBytes * Rows * uint64_t(T.Faces);
  }
  if (Total > Limits::MaxImageBufferBytes) {
    Detail = "levels beyond the image buffer bound";
    return Status::TooLarge;
  }
  return Status::Ok;
}

Status ReadSurface(const StoredTexture& T, int Level, uint64_t RowAlign, const TextureFile& In,
                   uint64_t At, StoredSurface& S) {
  uint64_t RowBytes, Rows;
  SurfaceShape(T, Level, RowAlign, RowBytes, Rows, S.Width, S.Height);
  S.RowBytes = static_cast<size_t>(RowBytes);
  try {
    S.Bytes.resize(static_cast<size_t>(RowBytes * Rows));
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
  return In.Copy(At, RowBytes * Rows, S.Bytes.data());
}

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
  return RowBytes * Rows;
}

std::string FindValue(const unsigned char* Data, uint64_t Length, const char* Key, bool Swap) {
  uint64_t At = 0;
  const size_t KeyLength = std::strlen(Key);
  while (At <= Length && Length - At >= 4) {
    uint32_t Size = Le32(Data + At);
    if (Swap) Size = __builtin_bswap32(Size);
    At += 4;
    if (Size > Length - At) break;
    const unsigned char* Entry = Data + At;
    if (Size > KeyLength && std::memcmp(Entry, Key, KeyLength) == 0 && Entry[KeyLength] == 0) {
      std::string Value(reinterpret_cast<const char*>(Entry) + KeyLength + 1, Size - KeyLength - 1);
      return Value.substr(0, Value.find('\0'));
    }
    At += (uint64_t(Size) + 3) / 4 * 4;
  }
  return std::string();
}

// ---- A surface as a picture ----------------------------------------------------------------

namespace {

Layout PlainLayout(StoredFormat Format, bool& Direct) {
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
    Out.Stride = S.RowBytes;
    Out.Pixels = Out.ImageBytes.data();
    if (Turn) {
      NoFillBytes Spare;
      try {
        Spare.resize(Out.Stride);
      } catch (const std::bad_alloc&) {
        return Fail(Status::OutOfMemory, nullptr);
      }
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
  const uint64_t Bytes = BufferBytes(S.Width, S.Height, PixelBytes);
  if (Bytes == 0) return Fail(Status::TooLarge, "the decoded picture would pass the bound");
  unsigned char* To = nullptr;
  try {
    To = MakeRoom(Out, Request, static_cast<size_t>(Bytes));
  } catch (const std::bad_alloc&) {
    return Fail(Status::OutOfMemory, nullptr);
  }
  Out.Stride = static_cast<size_t>(uint64_t(S.Width) * PixelBytes);
  auto RowAt = [&](int Y) { return To + size_t(Turn ? S.Height - 1 - Y : Y) * Out.Stride; };
  if (!T.Compressed) {  // R8, RG8, BGRX8: to RGBA as GL samples them
    for (int Y = 0; Y < S.Height; ++Y) {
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
        const unsigned char* Block =
            S.Bytes.data() + size_t(By) * S.RowBytes + size_t(Bx) * size_t(T.BlockBytes);
        unsigned char Texels[64];
        float Floats[48];
        if (Float) DecodeBc6hBlock(Block, T.Format == StoredFormat::Bc6hSigned, Floats);
        else DecodeBlock(T.Format, Block, Texels);
        for (int Y = 0; Y < 4 && By * 4 + Y < S.Height; ++Y)
          for (int X = 0; X < 4 && Bx * 4 + X < S.Width; ++X) {
            unsigned char* Pixel = RowAt(By * 4 + Y) + size_t(Bx * 4 + X) * PixelBytes;
            if (Float) std::memcpy(Pixel, Floats + 3 * (4 * Y + X), 12);
            else std::memcpy(Pixel, Texels + 4 * (4 * Y + X), 4);
          }
      }
  }
  return Out;
}

}  // namespace

Decoded DecodeStored(ByteSource& Source, StoredReader Read, const DecodeRequest& Request) {
  StoredTexture T;
  const char* Detail = nullptr;
  if (!Request.HeaderOnly) {
    const Status Within = WithinCallersBound(Source, Read, Request, Detail);
    if (Within != Status::Ok) return Fail(Within, Detail);
  }
  const Status Got = ReadStored(Source, Read, Request.HeaderOnly, T, Detail);
  if (Got != Status::Ok) return Fail(Got, Detail);
  // Level 0 of the first face, its bytes handed over where they are the picture.
  if (!Request.HeaderOnly) return SurfacePicture(T, T.Surfaces[0], Request, &T.Surfaces[0]);
  bool Direct = false;
  return PictureOf(T, T.Width, T.Height, Direct);
}

Status WithinCallersBound(ByteSource& Source, StoredReader Read, const DecodeRequest& Request,
                          const char*& Detail) {
  if (!Request.MaxPixels && !Request.MaxBytes) return Status::Ok;
  // The header alone first, so that no level is read for a picture beyond the bounds.
  const uint64_t Start = Source.Position();
  StoredTexture T;
  const Status Head = ReadStored(Source, Read, true, T, Detail);
  if (Head != Status::Ok) return Head;
  bool Direct = false;
  // Textures with no decode of their own (signed BC4, BC5) are counted as RGBA, as their upload
  // takes them; the decode refuses them later in its own words.
  const Decoded Shape = PictureOf(T, T.Width, T.Height, Direct);
  const int Channels = Shape ? Shape.Channels() : 4;
  const uint64_t SampleBytes = Shape && Shape.Type == PixelType::Float ? 4 : 1;
  if (const char* Past = PastCallersBound(Request, T.Width, T.Height, Channels, SampleBytes)) {
    Detail = Past;
    return Status::TooLarge;
  }
  return Source.Seek(Start) ? Status::Ok : Status::ReadFailed;
}

// ---- Reading a container ---------------------------------------------------------------------

Status ReadStored(ByteSource& Source, StoredReader ReadLevels, bool HeaderOnly, StoredTexture& To,
                  const char*& Detail) {
  const uint64_t FileSize = Source.Remaining();
  const uint64_t Start = Source.Position();
  // Levels beyond the bound are refused by the header checks; the file may hold more (its
  // key/value data) but not without limit.
  const uint64_t Limit = Limits::MaxImageBufferBytes + (uint64_t(1) << 20);
  WholeSource Whole;
  Status Read = Status::Ok;
  TextureFile In;
  if (!Source.Memory()) {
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
      In.File = &Source;
      In.Start = Start;
    }
  } else {
    Read = ReadWhole(Source, Whole, Limit);
  }
  if (Read == Status::TooLarge) Detail = "a file beyond the image buffer bound";
  if (Read != Status::Ok) return Read;
  In.Data = Whole.Data;
  In.Available = Whole.Size;
  return ReadLevels(In, FileSize, HeaderOnly, To, Detail);
}

}  // namespace OpenGLutils::Formats

OpenGLutils::Core::Decoded OpenGLutils::Detail::DecodeStoredSurface(const StoredTexture& Stored,
                                                                    int Level, int Face) {
  Core::DecodeRequest Request;
  Request.Classic = false;
  Request.BottomRowFirst = Stored.BottomRowFirst;
  return Formats::SurfacePicture(Stored, Stored.Surface(Level, Face), Request, nullptr);
}

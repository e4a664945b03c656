// reader_test_support.cpp - image files byte for byte, one reader call, texture against picture.
// Platform.h before GL/gl.h: gl.h keeps an APIENTRY that is already defined.
#include "Platform.h"
#include "ReaderTestSupport.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <exception>

#include "EncodePng.h"
#include "OpenGLutils.h"
#include "Vcl.h"

namespace {

// Low byte first whatever the host's byte order; bits above the 16th are dropped, so 0x0102
// becomes 02 01.
void Put16(Bytes& B, unsigned V) {
  B.push_back(uint8_t(V));
  B.push_back(uint8_t(V >> 8));
}

void Put32(Bytes& B, uint32_t V) {
  for (int I = 0; I < 4; ++I) B.push_back(uint8_t(V >> (8 * I)));
}

// A power of two has a single bit set, so N & (N - 1) clears it to 0: 8 & 7 is 0, 12 & 11 is 8.
// Zero would pass that test as well, hence N > 0.
bool PowerOfTwo(int N) { return N > 0 && (N & (N - 1)) == 0; }

}  // namespace

// Writes the 18-byte header from the fields as given and appends Body unchanged. Nothing checks
// one against the other, so a test can describe a picture that its body does not hold.
Bytes TgaFile(const TgaFields& F, const Bytes& Body) {
  Bytes B;
  B.push_back(F.IdLength);
  B.push_back(F.ColourMapType);
  B.push_back(F.ImageType);
  Put16(B, F.MapFirst);
  Put16(B, F.MapLength);
  B.push_back(F.MapEntrySize);
  Put16(B, 0);  // X origin
  Put16(B, 0);  // Y origin
  Put16(B, F.Width);
  Put16(B, F.Height);
  B.push_back(F.Depth);
  B.push_back(F.Descriptor);
  B.insert(B.end(), Body.begin(), Body.end());
  return B;
}

// 26 bytes in all: 8 of offsets, 17 of signature and a closing zero.
Bytes TgaFooter() {
  Bytes B(8, 0);  // extension and developer area offsets: none
  for (char C : std::string("TRUEVISION-XFILE.")) B.push_back(uint8_t(C));
  B.push_back(0);
  return B;
}

// Lays out headers, palette, gap and pixel block in that order. The sizes are worked out first
// because the file header, written before the rest, holds the total size and the offset of the
// pixels.
Bytes BmpFile(const BmpFields& F, const Bytes& Palette, const Bytes& Block) {
  // From 52 bytes on, the header itself has room for the masks; a shorter one is followed by them.
  // Three masks with a 40-byte header give 14 + 40 + 12 = 66 bytes, while a 108-byte header gives
  // 122 with the masks counted inside. Masks placed inside must fit in HeaderSize - 40 bytes, as
  // Headers does not grow for them.
  const bool MasksInside = !F.Core && F.HeaderSize >= 52;
  const size_t Headers =
      F.Core ? 26
             : 14 + std::max<size_t>(F.HeaderSize, 40) + (MasksInside ? 0 : 4 * F.Masks.size());
  const size_t Start = Headers + Palette.size() + F.Gap.size();
  Bytes B;
  B.push_back(uint8_t(F.Signature[0]));
  B.push_back(uint8_t(F.Signature[1]));
  Put32(B, uint32_t(Start + Block.size()));
  Put16(B, 0);
  Put16(B, 0);
  // A negative OffBits asks for the true offset; any other value is written as it is, even if the
  // pixels lie elsewhere.
  Put32(B, F.OffBits < 0 ? uint32_t(Start) : uint32_t(F.OffBits));
  // The core form has 16-bit dimensions and no fields for compression, sizes or masks, so those
  // members of F are ignored here.
  if (F.Core) {
    Put32(B, 12);
    Put16(B, uint16_t(F.Width));
    Put16(B, uint16_t(F.Height));
    Put16(B, 1);
    Put16(B, F.BitCount);
    B.insert(B.end(), Palette.begin(), Palette.end());
    B.insert(B.end(), F.Gap.begin(), F.Gap.end());
    B.insert(B.end(), Block.begin(), Block.end());
    return B;
  }
  Put32(B, F.HeaderSize);
  Put32(B, uint32_t(F.Width));
  Put32(B, uint32_t(F.Height));
  Put16(B, 1);
  Put16(B, F.BitCount);
  Put32(B, F.Compression);
  Put32(B, F.SizeImage);
  Put32(B, 2835);
  Put32(B, 2835);
  Put32(B, F.ClrUsed);
  Put32(B, 0);
  for (uint32_t M : F.Masks) Put32(B, M);
  // The later header versions' masks, colour space and profile fields: bytes that would show
  // in the picture if they were taken for pixels.
  for (size_t I = B.size(); I < Headers; ++I) B.push_back(uint8_t(0xC3 ^ I));
  B.insert(B.end(), Palette.begin(), Palette.end());
  B.insert(B.end(), F.Gap.begin(), F.Gap.end());
  B.insert(B.end(), Block.begin(), Block.end());
  return B;
}

// The same seed and dimensions give the same bytes on every run, so a failure can be repeated. The
// unsigned arithmetic wraps by definition.
Picture NoisePicture(int Width, int Height, int Channels, unsigned Seed) {
  Picture P;
  P.Width = Width;
  P.Height = Height;
  P.Channels = Channels;
  P.Pixels.resize(size_t(Width) * Height * Channels);
  uint32_t State = Seed * 2654435761u + 12345u;
  for (uint8_t& V : P.Pixels) {
    State = State * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    V = uint8_t(State >> 24);
  }
  return P;
}

// Writes Count pixels from FirstPixel on in the picture's own order, with red and blue swapped to
// the file's BGR or BGRA. A negative Count means all pixels up to the end. The picture needs three
// or four channels.
Bytes TgaPixels(const Picture& P, int FirstPixel, int Count) {
  if (Count < 0) Count = P.Width * P.Height - FirstPixel;
  Bytes B;
  for (int K = FirstPixel; K < FirstPixel + Count; ++K) {
    const uint8_t* Px = &P.Pixels[size_t(K) * P.Channels];
    B.push_back(Px[2]);
    B.push_back(Px[1]);
    B.push_back(Px[0]);
    if (P.Channels == 4) B.push_back(Px[3]);
  }
  return B;
}

// Pictures keep the bottom row first. This reorders the pixels to the sequence in which a file
// with this descriptor stores them; channels keep their order.
Picture InStoredOrder(const Picture& P, uint8_t Descriptor) {
  Picture Stored = P;
  Stored.Pixels.clear();
  for (int I = 0; I < P.Height; ++I) {
    // With four rows and the top-down bit set, I = 0 fetches row 3, the top one.
    const int R = Descriptor & TgaTopDown ? P.Height - 1 - I : I;
    for (int J = 0; J < P.Width; ++J) {
      const int X = Descriptor & TgaRightToLeft ? P.Width - 1 - J : J;
      Stored.Pixels.insert(Stored.Pixels.end(), P.At(X, R), P.At(X, R) + P.Channels);
    }
  }
  return Stored;
}

Bytes TgaStoredPixels(const Picture& P, uint8_t Descriptor) {
  return TgaPixels(InStoredOrder(P, Descriptor));
}

// 24-bit rows in BGR, each padded to a multiple of 4 bytes; a fourth channel is left out. Testing
// the whole block's size is enough, since every earlier row already ended on such a multiple. A
// width of 3 gives 9 bytes and 3 of PadByte.
Bytes BmpBlock(const Picture& P, uint8_t PadByte, bool TopDown) {
  Bytes B;
  for (int I = 0; I < P.Height; ++I) {
    const int R = TopDown ? P.Height - 1 - I : I;
    for (int X = 0; X < P.Width; ++X) {
      const uint8_t* Px = P.At(X, R);
      B.push_back(Px[2]);
      B.push_back(Px[1]);
      B.push_back(Px[0]);
    }
    while (B.size() % 4) B.push_back(PadByte);
  }
  return B;
}

const char* BranchName(Branch B) {
  return B == Branch::File ? "File" : B == Branch::Resource ? "Resource" : "Memory";
}

// The count includes the entries "." and ".." and the descriptor opendir itself holds, so only the
// difference between two calls means anything. If the directory can't be opened the result is 0.
int CountOpenFiles() {
  int Count = 0;
  if (DIR* D = opendir("/proc/self/fd")) {
    while (readdir(D)) ++Count;
    closedir(D);
  }
  return Count;
}

// Sets up the chosen source, calls the reader once and records what happened without judging it.
// Exceptions are caught and stored, so the caller can report them as a failed expectation. For
// Branch::Memory, Reader is not used, because LoadTextureImageFromMemory is called directly.
ReadOutcome RunReader(ReaderFunction Reader, Branch B, const TempDir& Dir, const std::string& Name,
                      const Bytes& Data, const char* ResourceType) {
  ReadOutcome Out;
  if (B == Branch::File) {
    Out.FileName = Dir.Path(Name);
    WriteBytes(Out.FileName, Data);
  } else if (B == Branch::Resource) {
    Out.FileName = Name;
    RegisterResourceCopy(ResourceNameOf(Name), ResourceType, Data);
  } else {
    Out.FileName = Name;
  }
  // Must exist before the reader runs and until its boxes are copied out below.
  MessageBoxRecorder Boxes;
  // Taken after the input file is written, so that only what the reader leaves open can make the
  // two counts differ.
  Out.OpenFilesBefore = CountOpenFiles();
  // A sentinel: if the reader never assigns a name, the texture checks still find this value and
  // fail.
  GLuint Texture = UntouchedName;
  try {
    // An exact copy, so that a read past the caller's bytes shows in the sanitizer build.
    const std::unique_ptr<uint8_t[]> Copy(Data.empty() ? nullptr : new uint8_t[Data.size()]);
    if (Copy) std::memcpy(Copy.get(), Data.data(), Data.size());
    Out.Result =
        B == Branch::Memory
            ? LoadTextureImageFromMemory(Copy.get(), Data.size(), Out.FileName, Texture,
                                         TestMagFilter, TestMinFilter)
            : Reader(Out.FileName, Texture, TestMagFilter, TestMinFilter, B == Branch::Resource);
  } catch (const std::exception& E) {
    Out.Threw = true;
    Out.Thrown = E.what();
  } catch (...) {
    Out.Threw = true;
  }
  Out.OpenFilesAfter = CountOpenFiles();
  Out.Texture = Texture;
  Out.Boxes = Boxes.Boxes();
  return Out;
}

// Unlike BmpBlock, this expects pixels already in file form. From 16 bits up, the channels are the
// raw bytes of a pixel and are copied as they are; below that, the first channel is an index to be
// packed.
Bytes BmpRows(const Picture& Stored, int Bits, bool TopDown, uint8_t PadByte) {
  Bytes B;
  for (int I = 0; I < Stored.Height; ++I) {
    const int R = TopDown ? Stored.Height - 1 - I : I;
    const size_t Start = B.size();
    if (Bits >= 16) {
      B.insert(B.end(), Stored.At(0, R), Stored.At(0, R) + size_t(Stored.Width) * Stored.Channels);
    } else {
      unsigned Acc = 0, Used = 0;
      for (int X = 0; X < Stored.Width; ++X) {
        // The leftmost pixel ends in the highest bits. At 4 bits, the indices 1, 2, 3 give 0x12
        // and then, from the leftover shift below, 0x30. Bits must divide 8, or Used would step
        // past 8 without a flush.
        Acc = Acc << Bits | (Stored.At(X, R)[0] & ((1u << Bits) - 1));
        Used += unsigned(Bits);
        if (Used == 8) B.push_back(uint8_t(Acc)), Acc = 0, Used = 0;
      }
      if (Used) B.push_back(uint8_t(Acc << (8 - Used)));
    }
    while ((B.size() - Start) % 4) B.push_back(PadByte);
  }
  return B;
}

// Encodes rows from row 0 up, mixing repeat runs with absolute runs so that a decoder meets both.
// In 8-bit form the row 5 6 7 8 8 8 becomes 00 03 05 06 07 00 for the absolute part, 03 08 for the
// run, then 00 00.
Bytes BmpRunLength(const Picture& Indices, int Bits) {
  Bytes B;
  const int W = Indices.Width;
  for (int R = 0; R < Indices.Height; ++R) {
    auto At = [&](int X) { return uint8_t(Indices.At(X, R)[0] & ((1u << Bits) - 1)); };
    // The pixels a run from x repeats: one value for RLE8, two alternating for RLE4.
    auto RunFrom = [&](int X) {
      int N = 1;
      while (X + N < W && N < 255 && At(X + N) == At(X + (Bits == 4 ? N % 2 : 0))) ++N;
      return N;
    };
    int X = 0;
    while (X < W) {
      int Run = RunFrom(X);
      // After a zero byte, the values 0, 1 and 2 are escape codes, so an absolute run can't be
      // shorter than 3 pixels. One or two pixels left in the row therefore go out as repeat runs.
      if (Run >= 3 || W - X < 3) {
        B.push_back(uint8_t(Run));
        // An RLE4 run carries two indices in one byte. The Run > 1 test keeps a single last pixel
        // from reading past the row.
        B.push_back(Bits == 8 ? At(X) : uint8_t(At(X) << 4 | (Run > 1 ? At(X + 1) : 0)));
        X += Run;
        continue;
      }
      int N = 0;  // absolute: up to the next run of 3, at least 3 pixels
      while (X + N < W && N < 255 && (N < 3 || RunFrom(X + N) < 3)) ++N;
      B.push_back(0);
      B.push_back(uint8_t(N));
      const size_t Start = B.size();
      for (int I = 0; I < N; ++I) {
        // Two 4-bit pixels share a byte: the even one opens it in the high half, the odd one fills
        // the low half.
        if (Bits == 8) B.push_back(At(X + I));
        else if (I % 2 == 0) B.push_back(uint8_t(At(X + I) << 4));
        else B.back() = uint8_t(B.back() | At(X + I));
      }
      // Absolute data must end on a 16-bit boundary, counted from its own start.
      if ((B.size() - Start) % 2) B.push_back(0);
      X += N;
    }
    B.push_back(0);
    B.push_back(0);  // end of line
  }
  B.push_back(0);
  B.push_back(1);  // end of bitmap
  return B;
}

Bytes BmpPalette(const std::vector<Bytes>& Colours, int EntryBytes) {
  Bytes B;
  for (const Bytes& C : Colours) {
    B.push_back(C[2]);
    B.push_back(C[1]);
    B.push_back(C[0]);
    // The reserved byte is deliberately not 0 or 255, so taking it for alpha would show in the
    // picture.
    if (EntryBytes == 4) B.push_back(0x5A);
  }
  return B;
}

// Builds the expected picture by looking up each index. An index beyond the palette, such as 20
// with 16 colours, gives Missing. Indices must have one channel, and each colour at least Channels
// bytes.
Picture Through(const Picture& Indices, const std::vector<Bytes>& Colours, int Channels,
                Bytes Missing) {
  Picture P;
  P.Width = Indices.Width;
  P.Height = Indices.Height;
  P.Channels = Channels;
  for (uint8_t I : Indices.Pixels) {
    const Bytes& C = I < Colours.size() ? Colours[I] : Missing;
    P.Pixels.insert(P.Pixels.end(), C.begin(), C.begin() + Channels);
  }
  return P;
}

// A noise picture one row high, cut into one colour per pixel.
std::vector<Bytes> NoiseColours(int Count, int Channels, unsigned Seed) {
  Picture P = NoisePicture(Count, 1, Channels, Seed);
  std::vector<Bytes> Colours;
  for (int K = 0; K < Count; ++K) Colours.emplace_back(P.At(K, 0), P.At(K, 0) + Channels);
  return Colours;
}

// Packs the pixels as one stream, so a packet may run across the end of a row. With one-byte
// pixels, 7 7 7 1 2 2 becomes 82 07, 00 01, 81 02.
Bytes TgaRunLength(const Bytes& Stored, int PixelBytes) {
  const int Pixels = int(Stored.size()) / PixelBytes;
  auto Same = [&](int A, int B) {
    return std::equal(Stored.begin() + long(A) * PixelBytes,
                      Stored.begin() + long(A + 1) * PixelBytes,
                      Stored.begin() + long(B) * PixelBytes);
  };
  auto Put = [&](Bytes& Out, int K, int N) {
    Out.insert(Out.end(), Stored.begin() + long(K) * PixelBytes,
               Stored.begin() + long(K + N) * PixelBytes);
  };
  Bytes Out;
  int K = 0;
  while (K < Pixels) {
    int Run = 1;
    while (K + Run < Pixels && Run < 128 && Same(K, K + Run)) ++Run;
    if (Run > 1) {
      // The high bit marks a repeat packet and the low seven bits hold the count less one, so the
      // limit of 128 pixels gives 0xFF.
      Out.push_back(uint8_t(0x80 + Run - 1));
      Put(Out, K, 1);
      K += Run;
      continue;
    }
    // A raw packet stops before a pixel that equals its successor, leaving that pair to the next
    // repeat packet.
    int Raw = 1;
    while (K + Raw < Pixels && Raw < 128 && !(K + Raw + 1 < Pixels && Same(K + Raw, K + Raw + 1)))
      ++Raw;
    Out.push_back(uint8_t(Raw - 1));
    Put(Out, K, Raw);
    K += Raw;
  }
  return Out;
}

// Reorders pixels like TgaStoredPixels but leaves the bytes within each one alone, for pictures
// whose channels are already file bytes.
Bytes StoredBytes(const Picture& P, uint8_t Descriptor) {
  return InStoredOrder(P, Descriptor).Pixels;
}

// Power-of-two pictures are compared texel by texel. Others are compared with a reference texture,
// because the upload changes their size. A failed ASSERT leaves only this function; the caller
// carries on.
void ExpectTextureHolds(GLuint Texture, const Picture& Expected, int Tolerance) {
  auto Near = [Tolerance](const uint8_t* A, const uint8_t* B, int N) {
    for (int K = 0; K < N; ++K)
      if (std::abs(int(A[K]) - int(B[K])) > Tolerance) return false;
    return true;
  };
  ASSERT_NE(Texture, UntouchedName);
  ASSERT_TRUE(glIsTexture(Texture));
  TexelImage Got = ReadTexture(Texture);
  EXPECT_EQ(Got.InternalFormat, Expected.Channels == 4 ? GL_RGBA : 3);
  EXPECT_EQ(TexParameter(Texture, GL_TEXTURE_MAG_FILTER), GLint(TestMagFilter));
  EXPECT_EQ(TexParameter(Texture, GL_TEXTURE_MIN_FILTER), GLint(TestMinFilter));

  if (PowerOfTwo(Expected.Width) && PowerOfTwo(Expected.Height)) {
    ASSERT_EQ(Got.Width, Expected.Width);
    ASSERT_EQ(Got.Height, Expected.Height);
    for (int R = 0; R < Got.Height; ++R)
      for (int X = 0; X < Got.Width; ++X) {
        const uint8_t* T = Got.At(X, R);
        const uint8_t* E = Expected.At(X, R);
        // A picture without alpha must read back as fully opaque. Alpha is compared exactly here;
        // Tolerance covers only the three colours.
        uint8_t Alpha = Expected.Channels == 4 ? E[3] : 255;
        ASSERT_TRUE(Near(T, E, 3) && T[3] == Alpha)
            << "texel (" << X << ", row " << R << ") is " << int(T[0]) << "," << int(T[1]) << ","
            << int(T[2]) << "," << int(T[3]) << ", expected " << int(E[0]) << "," << int(E[1])
            << "," << int(E[2]) << "," << int(Alpha);
      }
    return;
  }

  // The expected picture at the upload's stride: four channels tight, three rounded up to 4.
  size_t RowBytes = size_t(Expected.Width) * Expected.Channels;
  // Rounds up to the next multiple of 4: a width of 5 with three channels takes 15 bytes, stored
  // as 16.
  size_t Stride = (RowBytes + 3) & ~size_t(3);
  Bytes Laid(Stride * Expected.Height, 0);
  for (int R = 0; R < Expected.Height; ++R)
    std::copy(Expected.At(0, R), Expected.At(0, R) + RowBytes, Laid.begin() + long(R * Stride));
  // Sending the correct picture through UploadTexture gives it the same scaling, so remaining
  // differences come from the decoding.
  GLuint Reference =
      UploadTexture(GLushort(Expected.Width), GLushort(Expected.Height),
                    Expected.Channels == 4 ? GL_RGBA : GL_RGB, Laid.data(), GL_NEAREST, GL_NEAREST);
  TexelImage Want = ReadTexture(Reference);
  glDeleteTextures(1, &Reference);
  // Without this, two empty textures would match and the loops below would check nothing.
  ASSERT_GT(Want.Width, 0);
  ASSERT_EQ(Got.Width, Want.Width);
  ASSERT_EQ(Got.Height, Want.Height);
  for (int R = 0; R < Got.Height; ++R)
    for (int X = 0; X < Got.Width; ++X) {
      const uint8_t* T = Got.At(X, R);
      const uint8_t* E = Want.At(X, R);
      ASSERT_TRUE(Near(T, E, 4)) << "scaled texel (" << X << ", row " << R << ") is " << int(T[0])
                                 << "," << int(T[1]) << "," << int(T[2]) << "," << int(T[3])
                                 << ", the correct picture gives " << int(E[0]) << "," << int(E[1])
                                 << "," << int(E[2]) << "," << int(E[3]);
    }
}

// Expects a texture object that was created but has no image in it.
void ExpectTextureWithoutImage(GLuint Texture) {
  ASSERT_NE(Texture, UntouchedName);
  ASSERT_TRUE(glIsTexture(Texture));
  TexelImage Got = ReadTexture(Texture);
  EXPECT_EQ(Got.Width, 0);
  EXPECT_EQ(Got.Height, 0);
}

// The full check for a good file: no exception, success, no message box, no descriptor left open,
// and then the picture itself.
void ExpectDecodes(ReaderFunction Reader, Branch B, const DecodeCase& Case, const char* Extension,
                   const char* ResourceType) {
  TempDir Dir;
  ReadOutcome Out = RunReader(Reader, B, Dir, Case.Name + Extension, Case.File, ResourceType);
  ASSERT_FALSE(Out.Threw) << Out.Thrown;
  ASSERT_TRUE(Out.Result);
  // The streamed operands are evaluated only when the expectation fails, so front() is not called
  // on an empty list.
  EXPECT_TRUE(Out.Boxes.empty()) << Out.Boxes.front().Caption << ": " << Out.Boxes.front().Text;
  EXPECT_EQ(Out.OpenFilesAfter, Out.OpenFilesBefore);
  // An expected picture with a zero dimension stands for a file that loads successfully but leaves
  // the texture without an image.
  if (Case.Expected.Width == 0 || Case.Expected.Height == 0) ExpectTextureWithoutImage(Out.Texture);
  else ExpectTextureHolds(Out.Texture, Case.Expected);
}

// GoogleTest requires these names to be unique and made of letters, digits and underscores, so the
// name of each case must keep to that.
std::string DecodeCaseName(const ::testing::TestParamInfo<std::tuple<DecodeCase, Branch>>& Info) {
  return std::get<0>(Info.param).Name + BranchName(std::get<1>(Info.param));
}

// EncodePng is given the top row first, so the rows are copied from the last to row 0.
Bytes PngFile(const Picture& P) {
  Bytes TopFirst;
  const size_t Row = size_t(P.Width) * size_t(P.Channels);
  for (int R = P.Height - 1; R >= 0; --R)
    TopFirst.insert(TopFirst.end(), P.Pixels.begin() + std::ptrdiff_t(size_t(R) * Row),
                    P.Pixels.begin() + std::ptrdiff_t(size_t(R + 1) * Row));
  return EncodePng(P.Width, P.Height, P.Channels, TopFirst);
}

// format_files.cpp - the format tests' writers and helpers (FormatFiles.h).
#include "FormatFiles.h"

#include <zlib.h>
#include <zstd.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

// Makes synthetic pictures, encodes them by hand as PAM, QOI, Radiance, DDS, KTX and KTX2, and
// reads converter output back for comparison. The encoders append to one growing byte vector, so
// offsets and padding follow from its size at that moment. WriteFile, FillCommand and RunCommand
// carry the bytes through an external program, after which ReadPam parses a PAM or PNM result and
// MaxDifference compares a decoded image with the expected samples. The EXIF helpers build an
// orientation block and splice it into an existing JPEG or PNG.
Pixels8 TestPicture(int Width, int Height, int Channels, int Levels) {
  Pixels8 P{Width, Height, Channels, Bytes(size_t(Width) * Height * Channels)};
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      uint8_t* S = &P.Samples[(size_t(Y) * Width + X) * Channels];
      // Dividing by the size less one lets a ramp end at exactly 255: width 5 gives 0, 63, 127,
      // 191, 255. A size of 1 divides by 1 instead of 0.
      int V[4] = {X * 255 / (Width > 1 ? Width - 1 : 1), Y * 255 / (Height > 1 ? Height - 1 : 1),
                  (X * 7 + Y * 13) % 256,
                  (X + Y) * 255 / (Width + Height - 2 > 0 ? Width + Height - 2 : 1)};
      if (X < Width / 3 && Y < Height / 3) V[0] = V[1] = V[2] = 200, V[3] = 255;  // a flat patch
      // Runs after the patch, so every fifth row changes the third value inside the patch too.
      if (Y % 5 == 4) V[2] = 17;                                                  // repeats
      // Rounds each value to one of Levels even steps: with 4 levels, 100 becomes (300 + 127) /
      // 255 = 1, then 1 * 255 / 3 = 85. A positive Levels must be at least 2, because Levels - 1
      // is a divisor; 0 keeps the full range.
      if (Levels > 0)
        for (int& C : V) C = (C * (Levels - 1) + 127) / 255 * 255 / (Levels - 1);
      // With reduced levels alpha becomes fully clear or fully opaque, whatever step it was
      // rounded to.
      if (Channels == 4 && Levels > 0) V[3] = V[3] >= 128 ? 255 : 0;
      if (Channels == 1) S[0] = uint8_t(V[0]);
      // Two channels mean grey and alpha, so the second sample comes from V[3], not V[1].
      if (Channels == 2) S[0] = uint8_t(V[0]), S[1] = uint8_t(V[3]);
      if (Channels >= 3)
        for (int C = 0; C < Channels; ++C) S[C] = uint8_t(V[C]);
    }
  return P;
}

Bytes EncodePam(const Pixels8& P) {
  // Indexed by the channel count, which must be 1 to 4.
  static const char* Types[] = {"", "GRAYSCALE", "GRAYSCALE_ALPHA", "RGB", "RGB_ALPHA"};
  std::string Header = "P7\nWIDTH " + std::to_string(P.Width) + "\nHEIGHT " +
                       std::to_string(P.Height) + "\nDEPTH " + std::to_string(P.Channels) +
                       "\nMAXVAL 255\nTUPLTYPE " + Types[P.Channels] + "\nENDHDR\n";
  Bytes File(Header.begin(), Header.end());
  File.insert(File.end(), P.Samples.begin(), P.Samples.end());
  return File;
}

namespace {

void Be32(Bytes& To, uint32_t V) {
  for (int S = 24; S >= 0; S -= 8) To.push_back(uint8_t(V >> S));
}
void Le32(Bytes& To, uint32_t V) {
  for (int S = 0; S < 32; S += 8) To.push_back(uint8_t(V >> S));
}
// Low word first, which together with Le32 makes the whole value little-endian.
void Le64(Bytes& To, uint64_t V) {
  Le32(To, uint32_t(V));
  Le32(To, uint32_t(V >> 32));
}
// Aligns the total size of To, not the piece added last, so the caller's buffer must itself start
// on an aligned position.
void Pad(Bytes& To, size_t Align) {
  while (To.size() % Align) To.push_back(0);
}

}  // namespace

// Tries the QOI chunks from cheapest to dearest for each pixel: run, index, small difference, luma
// difference, then the full colour. Index and Prev must change exactly as a decoder's copies do,
// or later chunks would refer to other colours.
Bytes EncodeQoi(const Pixels8& P) {
  Bytes Out = {'q', 'o', 'i', 'f'};
  Be32(Out, uint32_t(P.Width));
  Be32(Out, uint32_t(P.Height));
  Out.push_back(uint8_t(P.Channels));
  Out.push_back(0);
  uint8_t Index[64][4] = {};
  // The format starts from opaque black and a zeroed index. Three-channel pixels keep the 255
  // alpha set in Px.
  uint8_t Prev[4] = {0, 0, 0, 255};
  int Run = 0;
  const size_t Count = size_t(P.Width) * P.Height;
  for (size_t I = 0; I < Count; ++I) {
    uint8_t Px[4] = {0, 0, 0, 255};
    std::memcpy(Px, &P.Samples[I * P.Channels], size_t(P.Channels));
    if (std::memcmp(Px, Prev, 4) == 0) {
      // A run is stored less one in six bits and stops at 62, which gives 0xFD; 63 and 64 would
      // collide with the tags 0xFE and 0xFF. The last pixel also closes an open run, as no later
      // pixel would.
      if (++Run == 62 || I + 1 == Count) {
        Out.push_back(uint8_t(0xC0 | (Run - 1)));
        Run = 0;
      }
      continue;
    }
    // The pending run covers earlier pixels, so it has to precede this pixel's chunk.
    if (Run) {
      Out.push_back(uint8_t(0xC0 | (Run - 1)));
      Run = 0;
    }
    const int Hash = (Px[0] * 3 + Px[1] * 5 + Px[2] * 7 + Px[3] * 11) % 64;
    if (std::memcmp(Index[Hash], Px, 4) == 0) {
      Out.push_back(uint8_t(Hash));
    } else {
      std::memcpy(Index[Hash], Px, 4);
      // The difference chunks carry no alpha, so they are usable only when alpha is unchanged.
      if (Px[3] == Prev[3]) {
        // The cast wraps modulo 256 as the decoder's addition does: going from 255 to 0 counts as
        // +1.
        const int Dr = int8_t(Px[0] - Prev[0]), Dg = int8_t(Px[1] - Prev[1]),
                  Db = int8_t(Px[2] - Prev[2]);
        const int Drg = Dr - Dg, Dbg = Db - Dg;
        if (Dr >= -2 && Dr <= 1 && Dg >= -2 && Dg <= 1 && Db >= -2 && Db <= 1) {
          // Each difference takes two bits with a bias of 2: 1, 0, -1 becomes 0x40 | 3 << 4 | 2 <<
          // 2 | 1 = 0x79.
          Out.push_back(uint8_t(0x40 | (Dr + 2) << 4 | (Dg + 2) << 2 | (Db + 2)));
        } else if (Dg >= -32 && Dg <= 31 && Drg >= -8 && Drg <= 7 && Dbg >= -8 && Dbg <= 7) {
          // Green has six bits with a bias of 32; red and blue are stored relative to green with a
          // bias of 8. Differences of 10, 8, 5 give 0xA8, 0xA5.
          Out.push_back(uint8_t(0x80 | (Dg + 32)));
          Out.push_back(uint8_t((Drg + 8) << 4 | (Dbg + 8)));
        } else {
          Out.insert(Out.end(), {0xFE, Px[0], Px[1], Px[2]});
        }
      } else {
        Out.insert(Out.end(), {0xFF, Px[0], Px[1], Px[2], Px[3]});
      }
    }
    std::memcpy(Prev, Px, 4);
  }
  // The end marker the format requires: seven zero bytes and a one.
  Out.insert(Out.end(), {0, 0, 0, 0, 0, 0, 0, 1});
  return Out;
}

Bytes EncodeRgbe(int Width, int Height, const Bytes& Rgbe, RgbeScanlines Scheme, bool TopFirst) {
  std::string Header = "#?RADIANCE\n# written by the format tests\nFORMAT=32-bit_rle_rgbe\n\n" +
                       std::string(TopFirst ? "-Y " : "+Y ") + std::to_string(Height) + " +X " +
                       std::to_string(Width) + "\n";
  Bytes Out(Header.begin(), Header.end());
  for (int Row = 0; Row < Height; ++Row) {
    // Rgbe holds the top row first. A "+Y" file runs from the bottom up, so its rows are taken in
    // reverse.
    const int Y = TopFirst ? Row : Height - 1 - Row;
    const uint8_t* Line = &Rgbe[size_t(Y) * Width * 4];
    if (Scheme == RgbeScanlines::Flat) {
      Out.insert(Out.end(), Line, Line + size_t(Width) * 4);
      continue;
    }
    if (Scheme == RgbeScanlines::OriginalRuns) {
      for (int X = 0; X < Width;) {
        // Counts pixels equal to the one before X. The first pixel of a row has no predecessor
        // here and is always written out. 300 repeats (0x12C) become the run pixels 1, 1, 1, 44
        // and 1, 1, 1, 1.
        int Same = 0;
        while (X > 0 && X + Same < Width &&
               std::memcmp(Line + 4 * (X + Same), Line + 4 * (X - 1), 4) == 0)
          ++Same;
        if (Same == 0) {
          Out.insert(Out.end(), Line + 4 * X, Line + 4 * X + 4);
          ++X;
          continue;
        }
        // The count's bytes, lowest first, each in a run pixel of its own.
        for (int Count = Same; Count > 0; Count >>= 8)
          Out.insert(Out.end(), {1, 1, 1, uint8_t(Count & 255)});
        X += Same;
      }
      continue;
    }
    // Marks a scanline with separately coded components. The width's high byte must stay below 128
    // for readers to recognise the marker, so widths end at 32767.
    Out.insert(Out.end(), {2, 2, uint8_t(Width >> 8), uint8_t(Width & 255)});
    for (int C = 0; C < 4; ++C) {
      int X = 0;
      while (X < Width) {
        // A run's count byte is 128 plus its length, so 127 is the longest that fits. Five bytes
        // of 9 become 133, 9; runs shorter than three go into a literal.
        int Same = 1;
        while (X + Same < Width && Same < 127 && Line[4 * (X + Same) + C] == Line[4 * X + C])
          ++Same;
        if (Same >= 3) {
          Out.push_back(uint8_t(128 + Same));
          Out.push_back(Line[4 * X + C]);
          X += Same;
          continue;
        }
        // The first byte is known not to start a run of three, so counting begins at 1. The
        // literal ends before the next such run or at 128, the largest count not read as a run: 5,
        // 6, 7, 7, 7 becomes 2, 5, 6 and then 131, 7.
        int Literal = 1;
        while (X + Literal < Width && Literal < 128 &&
               !(X + Literal + 2 < Width &&
                 Line[4 * (X + Literal) + C] == Line[4 * (X + Literal + 1) + C] &&
                 Line[4 * (X + Literal) + C] == Line[4 * (X + Literal + 2) + C]))
          ++Literal;
        Out.push_back(uint8_t(Literal));
        for (int I = 0; I < Literal; ++I) Out.push_back(Line[4 * (X + I) + C]);
        X += Literal;
      }
    }
  }
  return Out;
}

Bytes DdsHeader(const DdsHeaderFields& F) {
  Bytes Out = {'D', 'D', 'S', ' '};
  auto Le32 = [&](uint32_t V) {
    for (int S = 0; S < 32; S += 8) Out.push_back(uint8_t(V >> S));
  };
  for (uint32_t V : {124u, F.Flags, F.Height, F.Width, 0u, 0u, F.Levels}) Le32(V);
  // Magic (4), seven fields (28) and zeroed reserved words (44) put the pixel format at byte 76.
  Out.resize(76, 0);
  Le32(32);  // the pixel format's size
  // Flag 4 announces a FourCC. A nonzero Dxgi forces it, since the "DX10" code is what tells
  // readers to expect the extra header.
  Le32(F.Dxgi ? 4 : F.PixelFlags);
  // The four appended zeros guarantee four bytes to copy, even from a short or empty FourCC.
  const std::string FourCC = F.Dxgi ? "DX10" : F.FourCC + std::string(4, '\0');
  Out.insert(Out.end(), FourCC.begin(), FourCC.begin() + 4);
  for (uint32_t V : {F.Bits, F.Masks[0], F.Masks[1], F.Masks[2], F.Masks[3], F.Caps, F.Caps2})
    Le32(V);
  Out.resize(128, 0);
  // Twenty more bytes, so with a Dxgi format the pixel data starts at 148 instead of 128.
  if (F.Dxgi)
    for (uint32_t V : {F.Dxgi, F.Dimension, F.Misc, F.ArraySize, 0u}) Le32(V);
  return Out;
}

Bytes EncodeKtx(const KtxRequest& R) {
  Bytes Out = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
  auto Put = [&](uint32_t V) { R.BigEndian ? Be32(Out, V) : Le32(Out, V); };
  // Written in the file's own byte order, which is how a reader detects it: 01 02 03 04 for
  // little-endian, 04 03 02 01 for big-endian.
  Put(0x04030201);
  // Throws std::out_of_range when the request has no levels.
  const TextureLevel& Base = R.Levels.at(0);
  Bytes KeyValues;
  if (!R.Orientation.empty()) {
    // The entry's size counts both terminating zeros but not the padding: a 7-character
    // orientation gives 14 + 1 + 7 + 1 = 23. With the size field that is 27 bytes, padded to 28,
    // and the header stores 28.
    const std::string Entry = std::string("KTXorientation") + '\0' + R.Orientation + '\0';
    Bytes Size;
    R.BigEndian ? Be32(Size, uint32_t(Entry.size())) : Le32(Size, uint32_t(Entry.size()));
    KeyValues = Size;
    KeyValues.insert(KeyValues.end(), Entry.begin(), Entry.end());
    Pad(KeyValues, 4);
  }
  for (uint32_t V :
       {R.GLType, R.GLTypeSize, R.GLFormat, R.GLInternalFormat, R.GLBaseInternalFormat,
        uint32_t(Base.Width), uint32_t(Base.Height), 0u, 0u, uint32_t(Base.Faces.size()),
        uint32_t(R.Levels.size()), uint32_t(KeyValues.size())})
    Put(V);
  Out.insert(Out.end(), KeyValues.begin(), KeyValues.end());
  for (const TextureLevel& L : R.Levels) {
    Bytes Image;
    for (const Bytes& Face : L.Faces) {
      // Uncompressed rows are padded to 4 bytes: 3 texels of 3 bytes take 12, not 9. Image is a
      // multiple of 4 long whenever a row starts, so padding its total size aligns the row. With
      // BytesPerTexel 0 the face is copied whole.
      if (R.BytesPerTexel) {
        const size_t Row = size_t(L.Width) * R.BytesPerTexel;
        for (int Y = 0; Y < L.Height; ++Y) {
          Image.insert(Image.end(), Face.begin() + Y * Row, Face.begin() + (Y + 1) * Row);
          Pad(Image, 4);
        }
      } else {
        Image.insert(Image.end(), Face.begin(), Face.end());
      }
      Pad(Image, 4);
    }
    // The stored size is that of one face, padding included. It relies on equally large faces and
    // at least one of them.
    Put(uint32_t(Image.size() / L.Faces.size()));
    Out.insert(Out.end(), Image.begin(), Image.end());
  }
  return Out;
}

Bytes EncodeKtx2(const Ktx2Request& R) {
  const TextureLevel& Base = R.Levels.at(0);
  const size_t LevelCount = R.Levels.size();
  // Header (80), level index, a minimal data format descriptor, then the levels.
  const uint32_t DfdOffset = uint32_t(80 + 24 * LevelCount);
  Bytes Dfd;
  Le32(Dfd, 44);            // dfdTotalSize
  Le32(Dfd, 0);             // vendor 0 (Khronos), descriptor type 0
  Le32(Dfd, 2 | 40 << 16);  // version 2, block size 40
  Dfd.push_back(uint8_t(R.DfdColourModel));
  Dfd.resize(44, 0);
  std::vector<Bytes> Data;
  std::vector<uint64_t> Inflated;
  for (const TextureLevel& L : R.Levels) {
    Bytes Raw;
    for (const Bytes& Face : L.Faces) Raw.insert(Raw.end(), Face.begin(), Face.end());
    // Taken before compression, because the level index stores both the packed and the unpacked
    // size.
    Inflated.push_back(Raw.size());
    // Each level is compressed on its own: 2 selects Zstandard and 3 zlib, while other values
    // leave the bytes as they are. The buffers start at the library's worst-case bound and are
    // then cut to the size produced.
    if (R.Supercompression == 2) {
      Bytes Packed(ZSTD_compressBound(Raw.size()));
      Packed.resize(ZSTD_compress(Packed.data(), Packed.size(), Raw.data(), Raw.size(), 3));
      Raw = Packed;
    } else if (R.Supercompression == 3) {
      uLongf Size = compressBound(uLong(Raw.size()));
      Bytes Packed(Size);
      compress(Packed.data(), &Size, Raw.data(), uLong(Raw.size()));
      Packed.resize(Size);
      Raw = Packed;
    }
    Data.push_back(Raw);
  }
  Bytes Out = {0xAB, 'K', 'T', 'X', ' ', '2', '0', 0xBB, '\r', '\n', 0x1A, '\n'};
  // Thirteen fields after the 12-byte identifier, then two 64-bit zeros for absent global data,
  // make up the 80 bytes DfdOffset counts on.
  for (uint32_t V : {R.VkFormat, 1u, uint32_t(Base.Width), uint32_t(Base.Height), 0u, 0u,
                     uint32_t(Base.Faces.size()), uint32_t(LevelCount), R.Supercompression,
                     DfdOffset, uint32_t(Dfd.size()), 0u, 0u})
    Le32(Out, V);
  Le64(Out, 0);
  Le64(Out, 0);
  // Levels stored smallest first, as KTX2 writers are asked to store them.
  std::vector<uint64_t> Offsets(LevelCount);
  uint64_t At = DfdOffset + Dfd.size();
  // Counts down to 0 without wrapping the unsigned index. Each level starts on a multiple of 16:
  // with three levels the descriptor ends at 196, so the smallest level starts at 208.
  for (size_t I = LevelCount; I-- > 0;) {
    At = (At + 15) / 16 * 16;
    Offsets[I] = At;
    At += Data[I].size();
  }
  // The index runs from the largest level down, the opposite of the storage order.
  for (size_t I = 0; I < LevelCount; ++I) {
    Le64(Out, Offsets[I]);
    Le64(Out, Data[I].size());
    Le64(Out, Inflated[I]);
  }
  Out.insert(Out.end(), Dfd.begin(), Dfd.end());
  for (size_t I = LevelCount; I-- > 0;) {
    // Fills the alignment gap with zeros. Offsets grow in this loop's order, so the resize cuts
    // nothing off; another order would truncate levels already written.
    Out.resize(Offsets[I], 0);
    Out.insert(Out.end(), Data[I].begin(), Data[I].end());
  }
  return Out;
}

ScratchFolder::ScratchFolder() {
  // mkdtemp replaces the X characters in place, so this has to be a writable array.
  char Template[] = "/tmp/format-test-XXXXXX";
  const char* Made = mkdtemp(Template);
  Folder = Made ? Made : "/tmp";
}

ScratchFolder::~ScratchFolder() {
  // Folder is "/tmp" itself when mkdtemp failed, and that shared directory must not be removed.
  if (Folder != "/tmp") RunCommand("rm -rf '" + Folder + "'");
}

bool RunCommand(const std::string& Command) { return std::system(Command.c_str()) == 0; }

bool WriteFile(const std::string& Path, const Bytes& Data) {
  std::ofstream File(Path, std::ios::binary);
  File.write(reinterpret_cast<const char*>(Data.data()), std::streamsize(Data.size()));
  return bool(File);
}

// A file that cannot be opened reads as empty, the same result as an empty file.
Bytes ReadFile(const std::string& Path) {
  std::ifstream File(Path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

std::string FillCommand(std::string Line, const std::string& In, const std::string& Out,
                        const std::string& Ref) {
  // Replaces every occurrence, one placeholder after the other. The search restarts at the
  // beginning of Line, so a value must not contain its own placeholder or the loop would not end.
  for (const auto& [Key, Value] :
       {std::pair<std::string, std::string>{"$IN", In}, {"$OUT", Out}, {"$REF", Ref}})
    for (size_t At; (At = Line.find(Key)) != std::string::npos;)
      Line.replace(At, Key.size(), Value);
  return Line;
}

Pixels8 ReadPam(const Bytes& File) {
  Pixels8 P;
  // Only the first 512 bytes are searched, so a PAM header has to end within them.
  std::string Text(File.begin(), File.begin() + std::min<size_t>(File.size(), 512));
  size_t DataAt = 0;
  if (Text.compare(0, 2, "P7") == 0) {
    const size_t End = Text.find("ENDHDR\n");
    if (End == std::string::npos) return P;
    std::istringstream Header(Text.substr(0, End));
    std::string Key;
    int MaxVal = 0;
    // Reads word by word, so unknown keys such as TUPLTYPE and their values are passed over.
    while (Header >> Key) {
      if (Key == "WIDTH") Header >> P.Width;
      else if (Key == "HEIGHT") Header >> P.Height;
      else if (Key == "DEPTH") Header >> P.Channels;
      else if (Key == "MAXVAL") Header >> MaxVal;
    }
    // MaxVal starts at 0, so a header without the field is refused as well.
    if (MaxVal != 255) return Pixels8();
    DataAt = End + 7;
  } else if (Text.compare(0, 2, "P6") == 0 || Text.compare(0, 2, "P5") == 0) {
    std::istringstream Header(Text);
    std::string Magic;
    int MaxVal = 0;
    Header >> Magic >> P.Width >> P.Height >> MaxVal;
    if (MaxVal != 255) return Pixels8();
    P.Channels = Magic == "P6" ? 3 : 1;
    // One white-space byte separates maxval from the samples: in "P6\n4 2\n255\n" maxval ends at
    // 10 and the data starts at 11.
    DataAt = size_t(Header.tellg()) + 1;
  } else {
    return P;
  }
  const size_t Size = size_t(P.Width) * P.Height * P.Channels;
  // A short file gives an empty picture; bytes after the samples are ignored.
  if (File.size() < DataAt + Size) return Pixels8();
  P.Samples.assign(File.begin() + DataAt, File.begin() + DataAt + Size);
  return P;
}

// Returns the largest difference of any sample, 0 for identical pictures, or -1 when size,
// channels, sample type or length disagree. Callers must check for -1 before testing against an
// upper limit.
int MaxDifference(const OpenGLutils::Image& D, const Pixels8& E) {
  if (D.Width != E.Width || D.Height != E.Height || D.Channels != E.Channels ||
      D.Type != OpenGLutils::PixelType::UnsignedByte || D.Pixels.size() != E.Samples.size())
    return -1;
  int Worst = 0;
  for (size_t I = 0; I < E.Samples.size(); ++I)
    Worst = std::max(Worst, std::abs(int(D.Pixels[I]) - int(E.Samples[I])));
  return Worst;
}

namespace {

// Overwrites two bytes in place, so To must already reach At + 2.
void Put16(Bytes& To, size_t At, unsigned Value, bool Little) {
  To[At + (Little ? 0 : 1)] = uint8_t(Value);
  To[At + (Little ? 1 : 0)] = uint8_t(Value >> 8);
}

void Put32(Bytes& To, size_t At, uint32_t Value, bool Little) {
  Put16(To, At + (Little ? 0 : 2), Value & 0xFFFF, Little);
  Put16(To, At + (Little ? 2 : 0), Value >> 16, Little);
}

}  // namespace

// A TIFF-structured EXIF block: the header, IFD0 of two entries (Make, an inline "ab", then the
// orientation, a SHORT) and no next IFD.
Bytes ExifBlock(unsigned Orientation, bool Little) {
  // Header 8, entry count 2, two entries of 12 and the next-IFD offset 4 make 38 bytes. The zero
  // fill also supplies that final offset, which ends the IFD chain.
  Bytes B(8 + 2 + 2 * 12 + 4, 0);
  B[0] = B[1] = Little ? 'I' : 'M';
  Put16(B, 2, 42, Little);
  Put32(B, 4, 8, Little);
  Put16(B, 8, 2, Little);
  Put16(B, 10, 0x010F, Little);  // Make, ASCII, 3 bytes inline
  Put16(B, 12, 2, Little);
  // The count of 3 includes the terminating zero left at byte 20.
  Put32(B, 14, 3, Little);
  B[18] = 'a';
  B[19] = 'b';
  Put16(B, 22, 0x0112, Little);
  Put16(B, 24, 3, Little);
  Put32(B, 26, 1, Little);
  // A SHORT sits at the start of its 4-byte value field in either byte order, so Put16 is used
  // here; Put32 would misplace it in the big-endian form.
  Put16(B, 30, Orientation, Little);
  return B;
}

// A JPEG with Block in an APP1 segment ("Exif\0\0" first) right after its SOI.
Bytes WithApp1(const Bytes& Jpeg, const Bytes& Block) {
  if (Jpeg.size() < 2) return Bytes();
  // The segment length counts its own two bytes and the six of the Exif prefix, but not the
  // marker. A 38-byte block gives 46; 16 bits limit Block to 65527.
  const size_t Length = 2 + 6 + Block.size();
  Bytes Out(Jpeg.begin(), Jpeg.begin() + 2);
  for (const uint8_t Value :
       {uint8_t(0xFF), uint8_t(0xE1), uint8_t(Length >> 8), uint8_t(Length), uint8_t('E'),
        uint8_t('x'), uint8_t('i'), uint8_t('f'), uint8_t(0), uint8_t(0)})
    Out.push_back(Value);
  for (const uint8_t Value : Block) Out.push_back(Value);
  for (size_t At = 2; At < Jpeg.size(); ++At) Out.push_back(Jpeg[At]);
  return Out;
}

// A PNG with Block in an eXIf chunk right after IHDR.
Bytes WithExifChunk(const Bytes& Png, const Bytes& Block) {
  // The signature takes 8 bytes and IHDR 25: length 4, type 4, data 13, CRC 4.
  const size_t AfterHeader = 8 + 25;
  if (Png.size() < AfterHeader) return Bytes();
  Bytes Chunk;
  for (const uint8_t Value :
       {uint8_t(Block.size() >> 24), uint8_t(Block.size() >> 16), uint8_t(Block.size() >> 8),
        uint8_t(Block.size()), uint8_t('e'), uint8_t('X'), uint8_t('I'), uint8_t('f')})
    Chunk.push_back(Value);
  for (const uint8_t Value : Block) Chunk.push_back(Value);
  // A chunk's CRC covers its type and data but not the length field, hence the skipped four bytes.
  const uint32_t Crc = uint32_t(crc32(0, Chunk.data() + 4, uInt(Chunk.size() - 4)));
  for (const int Shift : {24, 16, 8, 0}) Chunk.push_back(uint8_t(Crc >> Shift));
  Bytes Out;
  for (size_t At = 0; At < AfterHeader; ++At) Out.push_back(Png[At]);
  for (const uint8_t Value : Chunk) Out.push_back(Value);
  for (size_t At = AfterHeader; At < Png.size(); ++At) Out.push_back(Png[At]);
  return Out;
}

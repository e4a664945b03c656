// blocks.cpp - BC1 to BC7 blocks into texels. BC7 and BC6H follow ARB_texture_compression_bptc
// bit for bit (the format is defined to decode exactly); BC1 to BC5 interpolate in 8 bits and
// round to nearest, within what their definitions allow.
#include "Blocks.h"

#include <cstring>

namespace OpenGLutils::Formats {

namespace {

// Both bytes are combined least significant first whatever the host's byte order, and the unsigned
// result lets the first-greater test in DecodeColours compare plain magnitudes.
unsigned Word16(const unsigned char* At) { return unsigned(At[0]) | unsigned(At[1]) << 8; }

// The 565 colour's channels widened to 8 bits by repeating their top bits.
void Expand565(unsigned Colour, int Out[3]) {
  const int R = (Colour >> 11) & 31, G = (Colour >> 5) & 63, B = Colour & 31;
  // Repeating the top bits makes both ends of the range exact: 31 gives 248 | 7 = 255, 0 stays 0,
  // and 16 gives 128 | 4 = 132. Green has six bits, so it moves by 2 and refills from its top two.
  Out[0] = (R << 3) | (R >> 2);
  Out[1] = (G << 2) | (G >> 4);
  Out[2] = (B << 3) | (B >> 2);
}

// The colour half of a BC1, BC2 or BC3 block. FourColours: BC2 and BC3 always use the
// four-colour mode; BC1 only when its first colour is the greater.
void DecodeColours(const unsigned char* Block, bool FourColours, bool TransparentBlack,
                   unsigned char Texels[64]) {
  const unsigned C0 = Word16(Block), C1 = Word16(Block + 2);
  int Palette[4][4];
  Expand565(C0, Palette[0]);
  Expand565(C1, Palette[1]);
  // Every entry starts opaque; for BC2 and BC3 the caller overwrites alpha afterwards, so colours
  // must be decoded before alpha.
  Palette[0][3] = Palette[1][3] = Palette[2][3] = Palette[3][3] = 255;
  for (int C = 0; C < 3; ++C) {
    const int A = Palette[0][C], B = Palette[1][C];
    // The test compares the raw 565 words, not the widened channels, so one block uses the same
    // mode for all three channels.
    if (FourColours || C0 > C1) {
      // Adding 1 before dividing by 3 rounds to nearest: for 255 and 0 the two entries become 511
      // / 3 = 170 and 256 / 3 = 85.
      Palette[2][C] = (2 * A + B + 1) / 3;
      Palette[3][C] = (A + 2 * B + 1) / 3;
    } else {
      // In the three-colour mode entry 2 is the midpoint, with halves rounded up (255 and 0 give
      // 128), and entry 3 is black.
      Palette[2][C] = (A + B + 1) / 2;
      Palette[3][C] = 0;
    }
  }
  // This is the only difference between Bc1 and Bc1Alpha: in the three-colour mode index 3 is
  // opaque black for the first and transparent black for the second.
  if (!FourColours && C0 <= C1 && TransparentBlack) Palette[3][3] = 0;
  // Sixteen 2-bit indices, texel 0 in the lowest bits, so each of the four bytes covers one row of
  // four texels.
  const uint32_t Indices = uint32_t(Block[4]) | uint32_t(Block[5]) << 8 | uint32_t(Block[6]) << 16 |
                           uint32_t(Block[7]) << 24;
  for (int I = 0; I < 16; ++I) {
    const int* P = Palette[(Indices >> (2 * I)) & 3];
    for (int C = 0; C < 4; ++C) Texels[4 * I + C] = static_cast<unsigned char>(P[C]);
  }
}

// An unsigned BC4 channel (BC3's alpha, BC4's red, BC5's red and green) into Texels[4 i + C].
void DecodeChannel(const unsigned char* Block, unsigned char* Texels, int C) {
  // The order of the two stored ends selects the palette, so they must not be sorted or swapped.
  // Equal ends take the second form.
  const int A = Block[0], B = Block[1];
  int Palette[8] = {A, B};
  if (A > B) {
    // Six steps between the ends, with weights that add up to 7 and 3 added for rounding. With A =
    // 255 and B = 0, entry 2 is (6 * 255 + 3) / 7 = 219 and entry 7 is (255 + 3) / 7 = 36.
    for (int K = 2; K < 8; ++K) Palette[K] = ((8 - K) * A + (K - 1) * B + 3) / 7;
  } else {
    // Only four steps here, with weights that add up to 5; the two entries left over hold the
    // exact extremes 0 and 255. With A = 0 and B = 255, entry 2 is 257 / 5 = 51 and entry 5 is
    // 1022 / 5 = 204.
    for (int K = 2; K < 6; ++K) Palette[K] = ((6 - K) * A + (K - 1) * B + 2) / 5;
    Palette[6] = 0;
    Palette[7] = 255;
  }
  // The 3-bit indices fill 48 bits and cross byte boundaries (texel 2 uses bits 6 to 8), so the
  // six bytes are joined before any index is taken.
  uint64_t Bits = 0;
  for (int I = 0; I < 6; ++I) Bits |= uint64_t(Block[2 + I]) << (8 * I);
  // Only component C of each texel is written; the other three keep what the caller put there,
  // which lets this run on top of DecodeColours.
  for (int I = 0; I < 16; ++I)
    Texels[4 * I + C] = static_cast<unsigned char>(Palette[(Bits >> (3 * I)) & 7]);
}

// Bits of a 128-bit block, least significant first.
class BitReader {
 public:
  // The 16 bytes are copied into two words one by one, so Block needs no alignment and the result
  // does not depend on the host's byte order.
  explicit BitReader(const unsigned char* Block) {
    for (int I = 0; I < 8; ++I) {
      Low |= uint64_t(Block[I]) << (8 * I);
      High |= uint64_t(Block[8 + I]) << (8 * I);
    }
  }
  // The first bit read becomes bit 0 of the value. A Count of 0 returns 0 and does not move, which
  // the decoders rely on for fields a mode lacks.
  unsigned Read(int Count) {
    unsigned Value = 0;
    for (int I = 0; I < Count; ++I) Value |= unsigned(Bit()) << I;
    return Value;
  }
  // Position must be below 128 here, since the shift of High would otherwise reach the word's
  // width. The mode layouts respect that: BC7 mode 6 takes 7 mode bits, 56 endpoint bits, 2 P bits
  // and 63 index bits, exactly 128.
  unsigned Bit() {
    const unsigned B =
        Position < 64 ? unsigned(Low >> Position) & 1 : unsigned(High >> (Position - 64)) & 1;
    ++Position;
    return B;
  }
  int At() const { return Position; }
  void Seek(int To) { Position = To; }

 private:
  uint64_t Low = 0, High = 0;
  int Position = 0;
};

// Subset of texel i in bit i, one 16-bit mask per partition.
const uint16_t Partitions2[64] = {
    0xCCCC, 0x8888, 0xEEEE, 0xECC8, 0xC880, 0xFEEC, 0xFEC8, 0xEC80, 0xC800, 0xFFEC, 0xFE80,
    0xE800, 0xFFE8, 0xFF00, 0xFFF0, 0xF000, 0xF710, 0x008E, 0x7100, 0x08CE, 0x008C, 0x7310,
    0x3100, 0x8CCE, 0x088C, 0x3110, 0x6666, 0x366C, 0x17E8, 0x0FF0, 0x718E, 0x399C, 0xAAAA,
    0xF0F0, 0x5A5A, 0x33CC, 0x3C3C, 0x55AA, 0x9696, 0xA55A, 0x73CE, 0x13C8, 0x324C, 0x3BDC,
    0x6996, 0xC33C, 0x9966, 0x0660, 0x0272, 0x04E4, 0x4E40, 0x2720, 0xC936, 0x936C, 0x39C6,
    0x639C, 0x9336, 0x9CC6, 0x817E, 0xE718, 0xCCF0, 0x0FCC, 0x7744, 0xEE22,
};
// Subset of texel i in bits 2i and 2i + 1.
const uint32_t Partitions3[64] = {
    0xAA685050, 0x6A5A5040, 0x5A5A4200, 0x5450A0A8, 0xA5A50000, 0xA0A05050, 0x5555A0A0, 0x5A5A5050,
    0xAA550000, 0xAA555500, 0xAAAA5500, 0x90909090, 0x94949494, 0xA4A4A4A4, 0xA9A59450, 0x2A0A4250,
    0xA5945040, 0x0A425054, 0xA5A5A500, 0x55A0A0A0, 0xA8A85454, 0x6A6A4040, 0xA4A45000, 0x1A1A0500,
    0x0050A4A4, 0xAAA59090, 0x14696914, 0x69691400, 0xA08585A0, 0xAA821414, 0x50A4A450, 0x6A5A0200,
    0xA9A58000, 0x5090A0A8, 0xA8A09050, 0x24242424, 0x00AA5500, 0x24924924, 0x24499224, 0x50A50A50,
    0x500AA550, 0xAAAA4444, 0x66660000, 0xA5A0A5A0, 0x50A050A0, 0x69286928, 0x44AAAA44, 0x66666600,
    0xAA444444, 0x54A854A8, 0x95809580, 0x96969600, 0xA85454A8, 0x80959580, 0xAA141414, 0x96960000,
    0xAAAA1414, 0xA05050A0, 0xA0A5A5A0, 0x96000000, 0x40804080, 0xA9A8A9A8, 0xAAAAAA44, 0x2A4A5254,
};
// The anchor texel of subset 1 for each two-subset partition; subset 0's anchor is texel 0.
// Partition 17, for example, has mask 0x008E, whose bit 2 is set, and its anchor is texel 2.
const unsigned char Anchor2[64] = {
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 2,  8, 2,  2, 8,
    8,  15, 2,  8,  2,  2,  8,  8,  2,  2,  15, 15, 6,  8,  2,  8,  15, 15, 2, 8,  2, 2,
    2,  15, 15, 6,  6,  2,  6,  8,  15, 15, 2,  2,  15, 15, 15, 15, 15, 2,  2, 15,
};
// With three subsets, this table gives subset 1's anchor and the next one subset 2's. Partition 0
// has 3 here and 15 there, and 0xAA685050 puts texel 3 in subset 1 and texel 15 in subset 2.
const unsigned char Anchor3Second[64] = {
    3,  3,  15, 15, 8, 3,  15, 15, 8,  8,  6, 6,  6, 5,  3, 3,  3,  3,  8,  15, 3,  3,
    6,  10, 5,  8,  8, 6,  8,  5,  15, 15, 8, 15, 3, 5,  6, 10, 8,  15, 15, 3,  15, 5,
    15, 15, 15, 15, 3, 15, 5,  5,  5,  8,  5, 10, 5, 10, 8, 13, 15, 12, 3,  3,
};
const unsigned char Anchor3Third[64] = {
    15, 8, 8, 3,  15, 15, 3,  8,  15, 15, 15, 15, 15, 15, 15, 8,  15, 8,  15, 3,  15, 8,
    15, 8, 3, 15, 6,  10, 15, 15, 10, 8,  15, 3,  15, 10, 10, 8,  9,  10, 6,  15, 8,  15,
    3,  6, 6, 8,  15, 3,  15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 3,  15, 15, 8,
};

// Weights of the second endpoint in 64ths; the first endpoint gets 64 minus the weight. Each table
// runs from 0 to 64, so the lowest and highest index give the endpoints themselves.
const int Weights2[4] = {0, 21, 43, 64};
const int Weights3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
const int Weights4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

// Any width other than 2 or 3 gets the 16-entry table, so a width of 0 must be sorted out by the
// caller first.
const int* WeightsOf(int Bits) { return Bits == 2 ? Weights2 : Bits == 3 ? Weights3 : Weights4; }

// With one subset the partition is ignored and every texel belongs to subset 0.
int SubsetOf(int Subsets, int Partition, int Texel) {
  if (Subsets == 2) return (Partitions2[Partition] >> Texel) & 1;
  if (Subsets == 3) return (Partitions3[Partition] >> (2 * Texel)) & 3;
  return 0;
}

// An anchor's index is stored without its top bit, which is taken as 0. A wrong answer here shifts
// every later index in the block by a bit.
bool IsAnchor(int Subsets, int Partition, int Texel) {
  if (Texel == 0) return true;
  if (Subsets == 2) return Texel == Anchor2[Partition];
  if (Subsets == 3) return Texel == Anchor3Second[Partition] || Texel == Anchor3Third[Partition];
  return false;
}

// Widths of a mode's fields in the block, 0 where the mode has none. ColourBits and AlphaBits
// leave out the P bit, the two P-bit members act as flags, and a nonzero SecondaryBits means
// colour and alpha have separate indices.
struct Bc7Mode {
  int Subsets, PartitionBits, RotationBits, SelectionBits, ColourBits, AlphaBits;
  int EndpointPBits, SharedPBits, IndexBits, SecondaryBits;
};
// Indexed by mode number. Each row accounts for the whole block: mode 1 takes 2 mode bits, 6
// partition bits, 72 colour bits, 2 shared P bits and 46 index bits, 128 in all.
const Bc7Mode Bc7Modes[8] = {
    {3, 4, 0, 0, 4, 0, 1, 0, 3, 0}, {2, 6, 0, 0, 6, 0, 0, 1, 3, 0}, {3, 6, 0, 0, 5, 0, 0, 0, 2, 0},
    {2, 6, 0, 0, 7, 0, 1, 0, 2, 0}, {1, 0, 2, 1, 5, 6, 0, 0, 2, 3}, {1, 0, 2, 0, 7, 8, 0, 0, 2, 2},
    {1, 0, 0, 0, 7, 7, 1, 0, 4, 0}, {2, 6, 0, 0, 5, 5, 1, 0, 2, 0},
};

// Reads the fields strictly in stream order, widens the endpoints to 8 bits, then blends each
// texel between the two ends of its subset. BitReader just moves on, so each read depends on all
// those before it having the right width.
void DecodeBc7(const unsigned char* Block, unsigned char Texels[64]) {
  // The mode is the position of the lowest set bit in the first byte: 0x40 is mode 6, and a zero
  // byte leaves 8.
  int Mode = 0;
  while (Mode < 8 && !((Block[0] >> Mode) & 1)) ++Mode;
  if (Mode == 8) {  // reserved: transparent black
    std::memset(Texels, 0, 64);
    return;
  }
  const Bc7Mode& M = Bc7Modes[Mode];
  BitReader Bits(Block);
  Bits.Seek(Mode + 1);
  // Mode 0 reads only 4 bits here and so reaches just the first 16 three-subset partitions.
  const int Partition = static_cast<int>(Bits.Read(M.PartitionBits));
  const int Rotation = static_cast<int>(Bits.Read(M.RotationBits));
  const int Selection = static_cast<int>(Bits.Read(M.SelectionBits));
  // Endpoints[subset * 2 + end][channel], first as stored, then widened to 8 bits.
  int Endpoints[6][4] = {};
  const int Ends = M.Subsets * 2;
  // The stream holds all the reds, then all greens, then all blues, so the channel loop must be
  // the outer one.
  for (int C = 0; C < 3; ++C)
    for (int E = 0; E < Ends; ++E) Endpoints[E][C] = static_cast<int>(Bits.Read(M.ColourBits));
  for (int E = 0; E < Ends; ++E)
    Endpoints[E][3] = M.AlphaBits ? static_cast<int>(Bits.Read(M.AlphaBits)) : 255;
  int PBits[6] = {};
  bool HasP = false;
  if (M.EndpointPBits) {
    for (int E = 0; E < Ends; ++E) PBits[E] = static_cast<int>(Bits.Bit());
    HasP = true;
  } else if (M.SharedPBits) {
    // One bit serves both ends of a subset, whereas EndpointPBits gives each end its own.
    for (int S = 0; S < M.Subsets; ++S)
      PBits[2 * S] = PBits[2 * S + 1] = static_cast<int>(Bits.Bit());
    HasP = true;
  }
  for (int E = 0; E < Ends; ++E)
    for (int C = 0; C < 4; ++C) {
      const int Stored = C < 3 ? M.ColourBits : M.AlphaBits;
      // Alpha was already set to 255 when the mode stores none, and must not take a P bit or be
      // shifted.
      if (Stored == 0) continue;  // alpha 255
      int Value = Endpoints[E][C];
      int Width = Stored;
      if (HasP) {
        // The P bit becomes the lowest bit of every stored channel of its endpoint, alpha
        // included.
        Value = (Value << 1) | PBits[E];
        ++Width;
      }
      // The value moves to the top of the byte and its high bits refill the bottom. In mode 0, a
      // stored 9 with P bit 1 is 19 in 5 bits, then 152, and 152 | 4 = 156. An 8-bit value stays
      // as it is.
      Value <<= 8 - Width;
      Endpoints[E][C] = Value | (Value >> Width);
    }
  int Primary[16], Secondary[16] = {};
  // All primary indices come before any secondary one, so the two sets cannot be read in one loop.
  for (int I = 0; I < 16; ++I)
    Primary[I] =
        static_cast<int>(Bits.Read(M.IndexBits - (IsAnchor(M.Subsets, Partition, I) ? 1 : 0)));
  // Modes with a second set have a single subset, so texel 0 is its only anchor.
  if (M.SecondaryBits)
    for (int I = 0; I < 16; ++I)
      Secondary[I] = static_cast<int>(Bits.Read(M.SecondaryBits - (I == 0 ? 1 : 0)));
  for (int I = 0; I < 16; ++I) {
    const int S = SubsetOf(M.Subsets, Partition, I);
    const int* E0 = Endpoints[2 * S];
    const int* E1 = Endpoints[2 * S + 1];
    int ColourWeight, AlphaWeight;
    if (!M.SecondaryBits) {
      ColourWeight = AlphaWeight = WeightsOf(M.IndexBits)[Primary[I]];
    } else if (Selection) {
      // The selection bit exchanges the two sets: in mode 4 colour then uses the 3-bit indices and
      // alpha the 2-bit ones, instead of the reverse.
      ColourWeight = WeightsOf(M.SecondaryBits)[Secondary[I]];
      AlphaWeight = WeightsOf(M.IndexBits)[Primary[I]];
    } else {
      ColourWeight = WeightsOf(M.IndexBits)[Primary[I]];
      AlphaWeight = WeightsOf(M.SecondaryBits)[Secondary[I]];
    }
    int Out[4];
    // Adding 32 before the shift rounds to nearest: from 0 to 255 with weight 21 the result is
    // 5387 >> 6 = 84.
    for (int C = 0; C < 3; ++C)
      Out[C] = ((64 - ColourWeight) * E0[C] + ColourWeight * E1[C] + 32) >> 6;
    Out[3] = ((64 - AlphaWeight) * E0[3] + AlphaWeight * E1[3] + 32) >> 6;
    // Rotation 1, 2 or 3 exchanges alpha with red, green or blue. It comes after blending, because
    // the weights belong to the channels as stored.
    if (Rotation) {
      const int T = Out[3];
      Out[3] = Out[Rotation - 1];
      Out[Rotation - 1] = T;
    }
    for (int C = 0; C < 4; ++C) Texels[4 * I + C] = static_cast<unsigned char>(Out[C]);
  }
}

// BC6H: where each stored bit of a mode goes. Value: endpoint * 3 + channel (r0 g0 b0 r1 ...
// b3); the bits go to Value's bits B, B +- 1, ... A in the order read (A < B: reversed).
struct Bc6Field {
  unsigned char Value, A, B;
};
// Number is the mode value read from the block, not the row's place in the table. Transformed
// means the endpoints after the first are stored as signed differences from it, DeltaBits wide per
// channel; PartitionBits of 0 means one region. Only the first FieldCount entries of Fields count.
struct Bc6Mode {
  int Number, Transformed, PartitionBits, EndpointBits, DeltaBits[3], FieldCount;
  Bc6Field Fields[24];
};
// The fields stand in stream order and cannot be sorted. The first entry of mode 0, {7, 4, 4},
// puts one bit into bit 4 of endpoint 2's green, since 7 = 2 * 3 + 1.
const Bc6Mode Bc6Modes[14] = {
    {0,
     1,
     5,
     10,
     {5, 5, 5},
     19,
     {{7, 4, 4},
      {8, 4, 4},
      {11, 4, 4},
      {0, 9, 0},
      {1, 9, 0},
      {2, 9, 0},
      {3, 4, 0},
      {10, 4, 4},
      {7, 3, 0},
      {4, 4, 0},
      {11, 0, 0},
      {10, 3, 0},
      {5, 4, 0},
      {11, 1, 1},
      {8, 3, 0},
      {6, 4, 0},
      {11, 2, 2},
      {9, 4, 0},
      {11, 3, 3}}},
    {1, 1, 5, 7, {6, 6, 6}, 23, {{7, 5, 5},  {10, 4, 4}, {10, 5, 5}, {0, 6, 0},  {11, 0, 0},
                                 {11, 1, 1}, {8, 4, 4},  {1, 6, 0},  {8, 5, 5},  {11, 2, 2},
                                 {7, 4, 4},  {2, 6, 0},  {11, 3, 3}, {11, 5, 5}, {11, 4, 4},
                                 {3, 5, 0},  {7, 3, 0},  {4, 5, 0},  {10, 3, 0}, {5, 5, 0},
                                 {8, 3, 0},  {6, 5, 0},  {9, 5, 0}}},
    {2,
     1,
     5,
     11,
     {5, 4, 4},
     18,
     {{0, 9, 0},
      {1, 9, 0},
      {2, 9, 0},
      {3, 4, 0},
      {0, 10, 10},
      {7, 3, 0},
      {4, 3, 0},
      {1, 10, 10},
      {11, 0, 0},
      {10, 3, 0},
      {5, 3, 0},
      {2, 10, 10},
      {11, 1, 1},
      {8, 3, 0},
      {6, 4, 0},
      {11, 2, 2},
      {9, 4, 0},
      {11, 3, 3}}},
    {6, 1, 5, 11, {4, 5, 4}, 20, {{0, 9, 0},  {1, 9, 0},   {2, 9, 0},  {3, 3, 0},   {0, 10, 10},
                                  {10, 4, 4}, {7, 3, 0},   {4, 4, 0},  {1, 10, 10}, {10, 3, 0},
                                  {5, 3, 0},  {2, 10, 10}, {11, 1, 1}, {8, 3, 0},   {6, 3, 0},
                                  {11, 0, 0}, {11, 2, 2},  {9, 3, 0},  {7, 4, 4},   {11, 3, 3}}},
    {10, 1, 5, 11, {4, 4, 5}, 20, {{0, 9, 0},  {1, 9, 0},  {2, 9, 0},   {3, 3, 0},   {0, 10, 10},
                                   {8, 4, 4},  {7, 3, 0},  {4, 3, 0},   {1, 10, 10}, {11, 0, 0},
                                   {10, 3, 0}, {5, 4, 0},  {2, 10, 10}, {8, 3, 0},   {6, 3, 0},
                                   {11, 1, 1}, {11, 2, 2}, {9, 3, 0},   {11, 4, 4},  {11, 3, 3}}},
    {14,
     1,
     5,
     9,
     {5, 5, 5},
     19,
     {{0, 8, 0},
      {8, 4, 4},
      {1, 8, 0},
      {7, 4, 4},
      {2, 8, 0},
      {11, 4, 4},
      {3, 4, 0},
      {10, 4, 4},
      {7, 3, 0},
      {4, 4, 0},
      {11, 0, 0},
      {10, 3, 0},
      {5, 4, 0},
      {11, 1, 1},
      {8, 3, 0},
      {6, 4, 0},
      {11, 2, 2},
      {9, 4, 0},
      {11, 3, 3}}},
    {18,
     1,
     5,
     8,
     {6, 5, 5},
     19,
     {{0, 7, 0},
      {10, 4, 4},
      {8, 4, 4},
      {1, 7, 0},
      {11, 2, 2},
      {7, 4, 4},
      {2, 7, 0},
      {11, 3, 3},
      {11, 4, 4},
      {3, 5, 0},
      {7, 3, 0},
      {4, 4, 0},
      {11, 0, 0},
      {10, 3, 0},
      {5, 4, 0},
      {11, 1, 1},
      {8, 3, 0},
      {6, 5, 0},
      {9, 5, 0}}},
    {22, 1, 5, 8, {5, 6, 5}, 21, {{0, 7, 0},  {11, 0, 0}, {8, 4, 4},  {1, 7, 0},  {7, 5, 5},
                                  {7, 4, 4},  {2, 7, 0},  {10, 5, 5}, {11, 4, 4}, {3, 4, 0},
                                  {10, 4, 4}, {7, 3, 0},  {4, 5, 0},  {10, 3, 0}, {5, 4, 0},
                                  {11, 1, 1}, {8, 3, 0},  {6, 4, 0},  {11, 2, 2}, {9, 4, 0},
                                  {11, 3, 3}}},
    {26, 1, 5, 8, {5, 5, 6}, 21, {{0, 7, 0},  {11, 1, 1}, {8, 4, 4},  {1, 7, 0},  {8, 5, 5},
                                  {7, 4, 4},  {2, 7, 0},  {11, 5, 5}, {11, 4, 4}, {3, 4, 0},
                                  {10, 4, 4}, {7, 3, 0},  {4, 4, 0},  {11, 0, 0}, {10, 3, 0},
                                  {5, 5, 0},  {8, 3, 0},  {6, 4, 0},  {11, 2, 2}, {9, 4, 0},
                                  {11, 3, 3}}},
    {30, 0, 5, 6, {6, 6, 6}, 23, {{0, 5, 0}, {10, 4, 4}, {11, 0, 0}, {11, 1, 1}, {8, 4, 4},
                                  {1, 5, 0}, {7, 5, 5},  {8, 5, 5},  {11, 2, 2}, {7, 4, 4},
                                  {2, 5, 0}, {10, 5, 5}, {11, 3, 3}, {11, 5, 5}, {11, 4, 4},
                                  {3, 5, 0}, {7, 3, 0},  {4, 5, 0},  {10, 3, 0}, {5, 5, 0},
                                  {8, 3, 0}, {6, 5, 0},  {9, 5, 0}}},
    {3,
     0,
     0,
     10,
     {10, 10, 10},
     6,
     {{0, 9, 0}, {1, 9, 0}, {2, 9, 0}, {3, 9, 0}, {4, 9, 0}, {5, 9, 0}}},
    {7,
     1,
     0,
     11,
     {9, 9, 9},
     9,
     {{0, 9, 0},
      {1, 9, 0},
      {2, 9, 0},
      {3, 8, 0},
      {0, 10, 10},
      {4, 8, 0},
      {1, 10, 10},
      {5, 8, 0},
      {2, 10, 10}}},
    {11,
     1,
     0,
     12,
     {8, 8, 8},
     9,
     {{0, 9, 0},
      {1, 9, 0},
      {2, 9, 0},
      {3, 7, 0},
      {0, 10, 11},
      {4, 7, 0},
      {1, 10, 11},
      {5, 7, 0},
      {2, 10, 11}}},
    {15,
     1,
     0,
     16,
     {4, 4, 4},
     9,
     {{0, 9, 0},
      {1, 9, 0},
      {2, 9, 0},
      {3, 3, 0},
      {0, 10, 15},
      {4, 3, 0},
      {1, 10, 15},
      {5, 3, 0},
      {2, 10, 15}}},
};

// Moves the field's sign bit to bit 31 and back, dropping anything above the field: with 5 bits,
// 31 becomes -1 and 16 becomes -16. Bits must be 1 to 32, and the left shift is unsigned so that
// it cannot overflow.
int SignExtend(int Value, int Bits) {
  const int Shift = 32 - Bits;
  return static_cast<int>(static_cast<unsigned>(Value) << Shift) >> Shift;
}

// Spreads an endpoint of Bits bits over the 16-bit range, with 0 and the largest value mapped
// exactly. Unsigned 512 in 10 bits becomes (512 * 32768 + 16384) >> 9 = 32800.
int Unquantize(int X, int Bits, bool Signed) {
  if (!Signed) {
    if (Bits >= 15) return X;
    if (X == 0) return 0;
    if (X == (1 << Bits) - 1) return 0xFFFF;
    return ((X << 15) + 0x4000) >> (Bits - 1);
  }
  if (Bits >= 16) return X;
  // The magnitude is scaled and the sign put back, so results are symmetric about 0. In 10 bits
  // both -511 and -512 end at -32767.
  const bool Negative = X < 0;
  if (Negative) X = -X;
  int Unq;
  if (X == 0) Unq = 0;
  else if (X >= (1 << (Bits - 1)) - 1) Unq = 0x7FFF;
  else Unq = ((X << 15) + 0x4000) >> (Bits - 1);
  return Negative ? -Unq : Unq;
}

// Scales to the bit pattern of a half float, which holds sign and magnitude rather than two's
// complement. The largest inputs, 65535 unsigned and 32767 signed, both give 0x7BFF, the greatest
// finite half.
uint16_t FinishBc6(int Value, bool Signed) {
  if (!Signed) return static_cast<uint16_t>((Value * 31) >> 6);
  if (Value < 0) return static_cast<uint16_t>(0x8000 | (((-Value) * 31) >> 5));
  return static_cast<uint16_t>((Value * 31) >> 5);
}

}  // namespace

float HalfToFloat(uint16_t Half) {
  const uint32_t Sign = uint32_t(Half & 0x8000) << 16;
  const int Exponent = (Half >> 10) & 31;
  uint32_t Mantissa = Half & 0x3FF;
  uint32_t Bits;
  if (Exponent == 0) {
    if (Mantissa == 0) {
      Bits = Sign;
    } else {  // subnormal: normalise
      // E ends one below the number of shifts that bring the leading bit to 0x400. Mantissa 1
      // needs ten, so E is 9 and the exponent field 103, which is 2 to the power -24.
      int E = -1;
      do {
        ++E;
        Mantissa <<= 1;
      } while (!(Mantissa & 0x400));
      Bits = Sign | uint32_t(127 - 15 - E) << 23 | (Mantissa & 0x3FF) << 13;
    }
  } else if (Exponent == 31) {
    // Infinities keep a zero mantissa and NaNs keep their payload bits.
    Bits = Sign | 0x7F800000u | Mantissa << 13;
  } else {
    Bits = Sign | uint32_t(Exponent - 15 + 127) << 23 | Mantissa << 13;
  }
  float Result;
  // Copying the bytes reinterprets the pattern without breaking the aliasing rules.
  std::memcpy(&Result, &Bits, sizeof Result);
  return Result;
}

// Collects the scattered endpoint bits, undoes the differences, widens the endpoints, then blends
// in integers and converts to float last. Texels receives 16 RGB triples, without alpha.
void DecodeBc6hBlock(const unsigned char* Block, bool Signed, float Texels[48]) {
  BitReader Bits(Block);
  unsigned Number = Bits.Read(2);
  // Low bits 0 and 1 are complete modes; 2 and 3 need three more bits placed above them, so 2
  // followed by 1 gives mode 6.
  if (Number >= 2) Number |= Bits.Read(3) << 2;
  const Bc6Mode* M = nullptr;
  // Numbers 19, 23, 27 and 31 have no row, so M stays null for them.
  for (const Bc6Mode& Candidate : Bc6Modes)
    if (unsigned(Candidate.Number) == Number) M = &Candidate;
  if (!M) {  // reserved modes decode to black
    for (int I = 0; I < 48; ++I) Texels[I] = 0.0f;
    return;
  }
  // Must start at zero, since bits are ORed in; a one-region mode leaves the last six values at 0.
  int E[12] = {};
  for (int F = 0; F < M->FieldCount; ++F) {
    const Bc6Field& Field = M->Fields[F];
    const int Step = Field.A >= Field.B ? 1 : -1;
    // Runs from B to A inclusive, so a field with A equal to B reads one bit. {0, 10, 15} fills
    // bit 15 first and bit 10 last.
    for (int Bit = Field.B;; Bit += Step) {
      E[Field.Value] |= static_cast<int>(Bits.Bit()) << Bit;
      if (Bit == Field.A) break;
    }
  }
  const int Subsets = M->PartitionBits ? 2 : 1;
  const int Partition = static_cast<int>(Bits.Read(M->PartitionBits));
  const int EndpointBits = M->EndpointBits;
  const int Mask = (1 << EndpointBits) - 1;
  for (int C = 0; C < 3; ++C) {
    // The first endpoint is extended before the inner loop, which adds the differences to it.
    if (Signed) E[C] = SignExtend(E[C], EndpointBits);
    for (int End = 1; End < 2 * Subsets; ++End) {
      int& V = E[End * 3 + C];
      if (M->Transformed) {
        // The sum wraps within the endpoint's width: in 10 bits, 1020 plus a difference of 5 is
        // 1025, masked to 1.
        V = (E[C] + SignExtend(V, M->DeltaBits[C])) & Mask;
        if (Signed) V = SignExtend(V, EndpointBits);
      } else if (Signed) {
        V = SignExtend(V, EndpointBits);
      }
    }
  }
  // Widening must wait until the differences are resolved, because they are in stored units.
  for (int& V : E) V = Unquantize(V, EndpointBits, Signed);
  // Two regions use 3-bit indices and two anchors, 46 bits in all; one region uses 4-bit indices
  // and one anchor, 63 bits.
  const int IndexBits = Subsets == 2 ? 3 : 4;
  const int* Weights = WeightsOf(IndexBits);
  for (int I = 0; I < 16; ++I) {
    const int Index =
        static_cast<int>(Bits.Read(IndexBits - (IsAnchor(Subsets, Partition, I) ? 1 : 0)));
    const int S = SubsetOf(Subsets, Partition, I);
    const int W = Weights[Index];
    for (int C = 0; C < 3; ++C) {
      // Each subset owns six values, the RGB of its two ends. The blend works on the widened
      // integers, before FinishBc6 turns the result into a half float.
      const int V = ((64 - W) * E[S * 6 + C] + W * E[S * 6 + 3 + C] + 32) >> 6;
      Texels[3 * I + C] = HalfToFloat(FinishBc6(V, Signed));
    }
  }
}

// Bytes of one 4 x 4 block; 0 tells the caller that the format is not stored in blocks.
int BlockBytesOf(StoredFormat Format) {
  switch (Format) {
    case StoredFormat::Bc1:
    case StoredFormat::Bc1Alpha:
    case StoredFormat::Bc4:
    case StoredFormat::Bc4Signed: return 8;
    case StoredFormat::Bc2:
    case StoredFormat::Bc3:
    case StoredFormat::Bc5:
    case StoredFormat::Bc5Signed:
    case StoredFormat::Bc6hUnsigned:
    case StoredFormat::Bc6hSigned:
    case StoredFormat::Bc7: return 16;
    default: return 0;
  }
}

// Writes 16 RGBA texels. Both BC6H formats fall to the default and give zeros here, as their float
// texels come from DecodeBc6hBlock.
void DecodeBlock(StoredFormat Format, const unsigned char* Block, unsigned char Texels[64]) {
  switch (Format) {
    case StoredFormat::Bc1: DecodeColours(Block, false, false, Texels); break;
    case StoredFormat::Bc1Alpha: DecodeColours(Block, false, true, Texels); break;
    case StoredFormat::Bc2:
      // The colour half is the second 8 bytes, and alpha follows because DecodeColours sets it to
      // 255.
      DecodeColours(Block + 8, true, false, Texels);
      for (int I = 0; I < 16; ++I) {
        // Even texels take a byte's low four bits and odd ones its high four; times 17 maps 0 to
        // 15 onto 0 to 255, so 8 becomes 136.
        const int A = (Block[I / 2] >> (4 * (I & 1))) & 15;
        Texels[4 * I + 3] = static_cast<unsigned char>(A * 17);
      }
      break;
    case StoredFormat::Bc3:
      DecodeColours(Block + 8, true, false, Texels);
      DecodeChannel(Block, Texels, 3);
      break;
    case StoredFormat::Bc4:
    case StoredFormat::Bc5:
      // The channels the block does not carry are set first: blue 0, alpha 255, and green 0, which
      // BC5 then overwrites from its second half.
      for (int I = 0; I < 16; ++I) {
        Texels[4 * I + 1] = Texels[4 * I + 2] = 0;
        Texels[4 * I + 3] = 255;
      }
      DecodeChannel(Block, Texels, 0);
      if (Format == StoredFormat::Bc5) DecodeChannel(Block + 8, Texels, 1);
      break;
    case StoredFormat::Bc7: DecodeBc7(Block, Texels); break;
    default: std::memset(Texels, 0, 64); break;
  }
}

}  // namespace OpenGLutils::Formats

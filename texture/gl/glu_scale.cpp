// glu_scale.cpp - GLU's scaling filters (the one inside gluBuild2DMipmaps and gluScaleImage's),
// computed as GLU computes them: the same float types, the same order of operations, the same
// truncations, so that the levels are the same bytes with or without GLU; and gluScaleImage's
// filter over float samples.
#include "GluScale.h"

#include <cmath>
#include <memory>
#include <new>

namespace OpenGLutils::Gl {

namespace {

// One sample of the source, 0 past its readable bytes.
inline unsigned Sample(const GluSource& Source, size_t Offset) {
  // GluBuildScale can ask for the column just past the right edge. With 6 texels scaled to 2, the
  // second window ends at column 6 with a fraction of 0, and on the last row of a tightly packed
  // picture that offset lies beyond Bytes.
  return Offset < Source.Bytes ? Source.Pixels[Offset] : 0u;
}

// The step through int drops the fraction and keeps the conversion defined for a float above 255,
// which a direct cast to uint8_t would not.
inline uint8_t Truncated(float Value) { return static_cast<uint8_t>(static_cast<int>(Value)); }

}  // namespace

// A box filter: each output texel is the area-weighted mean of the source window it covers. Out
// receives packed rows of OutWidth * Channels bytes whatever the source stride. Both output sides
// must be non-zero, since they are divisors, and Channels at most 4, the size of Totals.
void GluBuildScale(const GluSource& Source, int OutWidth, int OutHeight, uint8_t* Out) {
  const int WidthIn = Source.Width, HeightIn = Source.Height, Channels = Source.Channels;
  const size_t Group = size_t(Channels), Ysize = Source.Stride;
  if (WidthIn == OutWidth * 2 && HeightIn == OutHeight * 2) {
    // GLU's halving: the rounded mean of each 2 x 2 block (a side of 1 cannot be halved here).
    for (int I = 0; I < OutHeight; ++I)
      for (int J = 0; J < OutWidth; ++J)
        for (int K = 0; K < Channels; ++K) {
          // With 3 channels and a stride of 12, block I = 1, J = 1 starts at 2 * 12 + 2 * 3 = 30;
          // its other texels start at 33, 42 and 45.
          const size_t At = size_t(2 * I) * Ysize + size_t(2 * J) * Group + size_t(K);
          Out[(size_t(I) * size_t(OutWidth) + size_t(J)) * Group + size_t(K)] =
              static_cast<uint8_t>((Sample(Source, At) + Sample(Source, At + Group) +
                                    Sample(Source, At + Ysize) +
                                    Sample(Source, At + Ysize + Group) + 2) /
                                   4);
        }
    return;
  }
  // The window size is kept as a whole part and a fraction: 5 rows scaled to 2 give 2.5, so
  // ConvYInt is 2 and ConvYFloat 0.5.
  const float ConvY = float(HeightIn) / float(OutHeight);
  const float ConvX = float(WidthIn) / float(OutWidth);
  const int ConvYInt = static_cast<int>(std::floor(ConvY));
  const float ConvYFloat = ConvY - float(ConvYInt);
  const int ConvXInt = static_cast<int>(std::floor(ConvX));
  const float ConvXFloat = ConvX - float(ConvXInt);
  const float Area = ConvX * ConvY;

  int LowYInt = 0;
  float LowYFloat = 0;
  int HighYInt = ConvYInt;
  float HighYFloat = ConvYFloat;
  for (int I = 0; I < OutHeight; ++I) {
    // GLU clamps here so as not to read past the last row.
    if (HighYInt >= HeightIn) HighYInt = HeightIn - 1;
    int LowXInt = 0;
    float LowXFloat = 0;
    int HighXInt = ConvXInt;
    float HighXFloat = ConvXFloat;
    for (int J = 0; J < OutWidth; ++J) {
      // Four cases follow, chosen by whether the window's edges lie in different rows, different
      // columns, both or neither. They add the border texels with their partial weights; texels
      // covered whole are left to the body loop.
      float Totals[4] = {0, 0, 0, 0};
      const size_t XIndex = size_t(LowXInt) * Group;
      if (HighYInt > LowYInt && HighXInt > LowXInt) {
        // The first row.
        float YPercent = 1 - LowYFloat;
        size_t Temp = XIndex + size_t(LowYInt) * Ysize;
        // A corner's weight is the product of its covered height and covered width. A window
        // starting at 0.5 in both directions takes 0.5 * 0.5 = 0.25 of its first texel.
        float Percent = YPercent * (1 - LowXFloat);
        for (int K = 0; K < Channels; ++K) Totals[K] += float(Sample(Source, Temp + K)) * Percent;
        // Left and Right keep the offsets of the two top corners, because Temp moves on to the
        // last row before the side columns are added.
        size_t Left = Temp;
        // Between the corners a texel is covered across its full width, so its weight is the row's
        // share alone.
        for (int L = LowXInt + 1; L < HighXInt; ++L) {
          Temp += Group;
          for (int K = 0; K < Channels; ++K)
            Totals[K] += float(Sample(Source, Temp + K)) * YPercent;
        }
        Temp += Group;
        size_t Right = Temp;
        Percent = YPercent * HighXFloat;
        for (int K = 0; K < Channels; ++K) Totals[K] += float(Sample(Source, Temp + K)) * Percent;
        // The last row.
        YPercent = HighYFloat;
        Percent = YPercent * (1 - LowXFloat);
        Temp = XIndex + size_t(HighYInt) * Ysize;
        for (int K = 0; K < Channels; ++K) Totals[K] += float(Sample(Source, Temp + K)) * Percent;
        for (int L = LowXInt + 1; L < HighXInt; ++L) {
          Temp += Group;
          for (int K = 0; K < Channels; ++K)
            Totals[K] += float(Sample(Source, Temp + K)) * YPercent;
        }
        Temp += Group;
        Percent = YPercent * HighXFloat;
        for (int K = 0; K < Channels; ++K) Totals[K] += float(Sample(Source, Temp + K)) * Percent;
        // The first and the last column.
        for (int M = LowYInt + 1; M < HighYInt; ++M) {
          Left += Ysize;
          Right += Ysize;
          for (int K = 0; K < Channels; ++K) {
            const float Sum = float(Sample(Source, Left)) * (1 - LowXFloat) +
                              float(Sample(Source, Right)) * HighXFloat;
            Totals[K] += Sum;
            ++Left;
            ++Right;
          }
        }
      } else if (HighYInt > LowYInt) {
        // Both edges lie in one source column, so the covered width is the difference of the
        // fractions. The loop below stops one row short of HighYInt, and the step after it lands
        // on that row.
        const float XPercent = HighXFloat - LowXFloat;
        float Percent = (1 - LowYFloat) * XPercent;
        size_t Temp = XIndex + size_t(LowYInt) * Ysize;
        for (int K = 0; K < Channels; ++K) Totals[K] += float(Sample(Source, Temp + K)) * Percent;
        for (int M = LowYInt + 1; M < HighYInt; ++M) {
          Temp += Ysize;
          for (int K = 0; K < Channels; ++K)
            Totals[K] += float(Sample(Source, Temp + K)) * XPercent;
        }
        Percent = XPercent * HighYFloat;
        Temp += Ysize;
        for (int K = 0; K < Channels; ++K) Totals[K] += float(Sample(Source, Temp + K)) * Percent;
      } else if (HighXInt > LowXInt) {
        // The same case turned round: one source row, whose covered height is the difference of
        // the Y fractions, with the columns walked from LowXInt to HighXInt.
        const float YPercent = HighYFloat - LowYFloat;
        float Percent = (1 - LowXFloat) * YPercent;
        size_t Temp = XIndex + size_t(LowYInt) * Ysize;
        for (int K = 0; K < Channels; ++K) Totals[K] += float(Sample(Source, Temp + K)) * Percent;
        for (int L = LowXInt + 1; L < HighXInt; ++L) {
          Temp += Group;
          for (int K = 0; K < Channels; ++K)
            Totals[K] += float(Sample(Source, Temp + K)) * YPercent;
        }
        Temp += Group;
        Percent = YPercent * HighXFloat;
        for (int K = 0; K < Channels; ++K) Totals[K] += float(Sample(Source, Temp + K)) * Percent;
      } else {
        // The window lies inside a single source texel, as when enlarging. Doubling both sides
        // gives 0.5 * 0.5 = 0.25 here, and the division by an Area of 0.25 returns the texel's own
        // value.
        const float Percent = (HighYFloat - LowYFloat) * (HighXFloat - LowXFloat);
        const size_t Temp = XIndex + size_t(LowYInt) * Ysize;
        for (int K = 0; K < Channels; ++K) Totals[K] += float(Sample(Source, Temp + K)) * Percent;
      }
      // The body.
      size_t Temp0 = XIndex + Group + size_t(LowYInt + 1) * Ysize;
      // Texels strictly inside the window count with weight 1. The loops run empty unless the
      // edges are at least two texels apart in both directions.
      for (int M = LowYInt + 1; M < HighYInt; ++M) {
        size_t Temp = Temp0;
        for (int L = LowXInt + 1; L < HighXInt; ++L) {
          for (int K = 0; K < Channels; ++K) Totals[K] += float(Sample(Source, Temp + K));
          Temp += Group;
        }
        Temp0 += Ysize;
      }
      uint8_t* Texel = Out + (size_t(I) * size_t(OutWidth) + size_t(J)) * Group;
      // The mean is cut, not rounded as in the halving above. On the first row, with ConvX 1.5 and
      // ConvY 1, samples 10 and 21 give 10 + 10.5 = 20.5, and 20.5 / 1.5 = 13.67 is stored as 13.
      for (int K = 0; K < Channels; ++K) Texel[K] = Truncated(Totals[K] / Area);
      LowXInt = HighXInt;
      LowXFloat = HighXFloat;
      HighXInt += ConvXInt;
      HighXFloat += ConvXFloat;
      // The test is strict, so a fraction of exactly 1 stays with the current texel. Enlarging 2
      // columns to 4, the second window ends at column 0 plus 1.0; the third then starts there,
      // gives column 0 a weight of 0 and takes 0.5 of column 1.
      if (HighXFloat > 1) {
        HighXFloat -= 1.0f;
        ++HighXInt;
      }
    }
    LowYInt = HighYInt;
    LowYFloat = HighYFloat;
    HighYInt += ConvYInt;
    HighYFloat += ConvYFloat;
    if (HighYFloat > 1) {
      HighYFloat -= 1.0f;
      ++HighYInt;
    }
  }
}

// Widens the samples to 16 bits, filters them, and keeps the high bytes. It returns false when a
// scratch buffer cannot be allocated, and true with Out untouched when a side is 0.
bool GluScaleImage(const GluSource& Source, int OutWidth, int OutHeight, uint8_t* Out) {
  const int WidthIn = Source.Width, HeightIn = Source.Height, Channels = Source.Channels;
  if (WidthIn == 0 || HeightIn == 0 || OutWidth == 0 || OutHeight == 0) return true;
  const size_t Group = size_t(Channels);
  // GLU's 16-bit copy of the picture, packed.
  std::unique_ptr<uint16_t[]> Before(new (std::nothrow)
                                         uint16_t[size_t(WidthIn) * size_t(HeightIn) * Group]);
  std::unique_ptr<uint16_t[]> After(new (std::nothrow)
                                        uint16_t[size_t(OutWidth) * size_t(OutHeight) * Group]);
  if (!Before || !After) return false;
  // Multiplying by 257 repeats the byte in both halves (128 becomes 32896, or 0x8080), so 255 maps
  // to 65535 and the final shift by 8 recovers an unfiltered value exactly. The copy also drops
  // the stride, so later indexing uses WidthIn alone.
  for (size_t Y = 0; Y < size_t(HeightIn); ++Y)
    for (size_t X = 0; X < size_t(WidthIn) * Group; ++X)
      Before[Y * size_t(WidthIn) * Group + X] =
          static_cast<uint16_t>(Sample(Source, Y * Source.Stride + X) * 257u);
  const uint16_t* DataIn = Before.get();
  uint16_t* DataOut = After.get();

  if (WidthIn == OutWidth * 2 && HeightIn == OutHeight * 2) {
    const size_t Delta = size_t(WidthIn) * Group;
    const uint16_t* T = DataIn;
    uint16_t* S = DataOut;
    for (int I = 0; I < OutHeight; ++I) {
      for (int J = 0; J < OutWidth; ++J) {
        for (int K = 0; K < Channels; ++K, ++S, ++T)
          *S = static_cast<uint16_t>((T[0] + T[Group] + T[Delta] + T[Delta + Group] + 2) / 4);
        // The channel loop has already moved T over the block's left texel; this skips the right
        // one. After a row of blocks, adding Delta skips the lower source row, which was read
        // through T[Delta].
        T += Group;
      }
      T += Delta;
    }
  } else {
    const float ConvY = float(HeightIn) / float(OutHeight);
    const float ConvX = float(WidthIn) / float(OutWidth);
    const float HalfConvX = ConvX / 2;
    const float HalfConvY = ConvY / 2;
    for (int I = 0; I < OutHeight; ++I) {
      // The window's centre is worked out in double and then rounded to float; doing it all in
      // float could move an edge and alter the result.
      float Y = static_cast<float>(double(ConvY) * (I + 0.5));
      float HighY, LowY;
      // When shrinking 5 rows to 2, the first centre is 1.25 and the window 0 to 2.5. When growing
      // 2 rows to 4, the first centre is 0.25 and the window -0.25 to 0.75.
      if (HeightIn > OutHeight) {
        HighY = Y + HalfConvY;
        LowY = Y - HalfConvY;
      } else {
        HighY = static_cast<float>(double(Y) + 0.5);
        LowY = static_cast<float>(double(Y) - 0.5);
      }
      for (int J = 0; J < OutWidth; ++J) {
        float X = static_cast<float>(double(ConvX) * (J + 0.5));
        float HighX, LowX;
        if (WidthIn > OutWidth) {
          HighX = X + HalfConvX;
          LowX = X - HalfConvX;
        } else {
          HighX = static_cast<float>(double(X) + 0.5);
          LowX = static_cast<float>(double(X) - 0.5);
        }
        float Totals[4] = {0, 0, 0, 0};
        float Area = 0;
        // Y and X serve from here as cursors through the window, so they restart at the low edges;
        // LowY and HighY were fixed before the column loop and stay valid.
        Y = LowY;
        // The floor matters for negative edges: -0.25 must give row -1, where a bare cast would
        // give 0.
        int YInt = static_cast<int>(std::floor(Y));
        while (Y < HighY) {
          // Row -1 of 2 becomes (-1 + 2) % 2 = 1, so the window -0.25 to 0.75 takes 0.25 of row 1
          // and 0.75 of row 0. Adding the height once is enough, as a window starts at most half a
          // texel before 0.
          const int YIndex = (YInt + HeightIn) % HeightIn;
          const float YPercent = HighY < float(YInt + 1) ? HighY - Y : float(YInt + 1) - Y;
          X = LowX;
          int XInt = static_cast<int>(std::floor(X));
          while (X < HighX) {
            const int XIndex = (XInt + WidthIn) % WidthIn;
            const float XPercent = HighX < float(XInt + 1) ? HighX - X : float(XInt + 1) - X;
            const float Percent = XPercent * YPercent;
            // The divisor is the sum of the weights actually used, unlike the fixed Area of
            // GluBuildScale.
            Area += Percent;
            const size_t Temp = (size_t(XIndex) + size_t(YIndex) * size_t(WidthIn)) * Group;
            for (int K = 0; K < Channels; ++K) Totals[K] += float(DataIn[Temp + K]) * Percent;
            ++XInt;
            // After the first, possibly partial, texel the cursor sits on whole texel edges.
            X = float(XInt);
          }
          ++YInt;
          Y = float(YInt);
        }
        uint16_t* Texel = DataOut + (size_t(J) + size_t(I) * size_t(OutWidth)) * Group;
        for (int K = 0; K < Channels; ++K)
          Texel[K] = static_cast<uint16_t>(static_cast<int>((double(Totals[K]) + 0.5) / Area));
      }
    }
  }
  const size_t Count = size_t(OutWidth) * size_t(OutHeight) * Group;
  for (size_t I = 0; I < Count; ++I) Out[I] = static_cast<uint8_t>(DataOut[I] >> 8);
  return true;
}

// Stride counts floats, not bytes, and is signed, so rows may be stored in descending order with
// Rows at the first one. Width and Height must be above 0, as they are remainder divisors, and
// Channels at most 4. Out is packed.
void ScaleFloats(const float* Rows, std::ptrdiff_t Stride, int Width, int Height, int Channels,
                 int OutWidth, int OutHeight, float* Out) {
  const size_t Group = size_t(Channels);
  auto At = [&](int X, int Y) { return Rows + std::ptrdiff_t(Y) * Stride + X * Channels; };
  if (Width == OutWidth * 2 && Height == OutHeight * 2) {
    for (int I = 0; I < OutHeight; ++I)
      for (int J = 0; J < OutWidth; ++J) {
        // A and B are the block's upper and lower rows; adding Channels to the index reaches the
        // right-hand texel.
        const float *A = At(2 * J, 2 * I), *B = At(2 * J, 2 * I + 1);
        float* Texel = Out + (size_t(I) * size_t(OutWidth) + size_t(J)) * Group;
        for (int K = 0; K < Channels; ++K)
          Texel[K] = (A[K] + A[K + Channels] + B[K] + B[K + Channels]) / 4;
      }
    return;
  }
  // The windows of gluScaleImage: one source texel wide where the side grows (wrapping round at
  // the edges, as GLU's does), the ratio wide where it shrinks.
  const float ConvY = float(Height) / float(OutHeight), ConvX = float(Width) / float(OutWidth);
  for (int I = 0; I < OutHeight; ++I) {
    const float CentreY = static_cast<float>(double(ConvY) * (I + 0.5));
    const float LowY = Height > OutHeight ? CentreY - ConvY / 2 : CentreY - 0.5f;
    const float HighY = Height > OutHeight ? CentreY + ConvY / 2 : CentreY + 0.5f;
    for (int J = 0; J < OutWidth; ++J) {
      const float CentreX = static_cast<float>(double(ConvX) * (J + 0.5));
      const float LowX = Width > OutWidth ? CentreX - ConvX / 2 : CentreX - 0.5f;
      const float HighX = Width > OutWidth ? CentreX + ConvX / 2 : CentreX + 0.5f;
      float Totals[4] = {0, 0, 0, 0};
      float Area = 0;
      float Y = LowY;
      // Y starts on the window's fractional edge and then moves to whole rows, while YInt names
      // the row being weighted, which may be -1 before wrapping.
      for (int YInt = static_cast<int>(std::floor(Y)); Y < HighY; Y = float(++YInt)) {
        const int Row = (YInt + Height) % Height;
        const float YPercent = HighY < float(YInt + 1) ? HighY - Y : float(YInt + 1) - Y;
        float X = LowX;
        for (int XInt = static_cast<int>(std::floor(X)); X < HighX; X = float(++XInt)) {
          const float XPercent = HighX < float(XInt + 1) ? HighX - X : float(XInt + 1) - X;
          const float Percent = XPercent * YPercent;
          Area += Percent;
          const float* Texel = At((XInt + Width) % Width, Row);
          for (int K = 0; K < Channels; ++K) Totals[K] += Texel[K] * Percent;
        }
      }
      float* Texel = Out + (size_t(I) * size_t(OutWidth) + size_t(J)) * Group;
      // Floats need neither the added 0.5 nor the truncation of the integer filters, and values
      // outside 0 to 1 are not clamped.
      for (int K = 0; K < Channels; ++K) Texel[K] = Totals[K] / Area;
    }
  }
}

}  // namespace OpenGLutils::Gl

// pixel_conversions.cpp - one row of stored pixels into the channels asked for
// (PixelConversions.h): the channel map of each layout, premultiplied alpha and the grey of a
// colour, in 8 bits, 16 bits and in floats; samples of one type as another's.
#include "PixelConversions.h"

#include <cstring>

namespace OpenGLutils::Core {

namespace {

// The offsets of R, G, B and A within a stored pixel of Order: grey repeats its one sample,
// Alpha is -1 where the pixel has none.
struct ChannelMap {
  int Red, Green, Blue, Alpha;
};

ChannelMap MapOf(Layout Order) {
  switch (Order) {
    case Layout::Grey: return {0, 0, 0, -1};
    case Layout::GreyAlpha: return {0, 0, 0, 1};
    case Layout::Rgb: return {0, 1, 2, -1};
    case Layout::Bgr: return {2, 1, 0, -1};
    case Layout::Rgba: return {0, 1, 2, 3};
    case Layout::Bgra: return {2, 1, 0, 3};
  }
  return {0, 1, 2, -1};
}

unsigned char Premultiplied(unsigned char Colour, unsigned char Alpha) {
  return static_cast<unsigned char>((unsigned(Colour) * Alpha + 127) / 255);
}
uint16_t Premultiplied(uint16_t Colour, uint16_t Alpha) {
  return static_cast<uint16_t>((uint32_t(Colour) * Alpha + 32767) / 65535);
}
float Premultiplied(float Colour, float Alpha) { return Colour * Alpha; }

unsigned char GreyOf(unsigned char R, unsigned char G, unsigned char B) {
  return static_cast<unsigned char>((77u * R + 150u * G + 29u * B + 128) >> 8);
}
uint16_t GreyOf(uint16_t R, uint16_t G, uint16_t B) {
  return static_cast<uint16_t>((19595ull * R + 38470ull * G + 7471ull * B + 32768) >> 16);
}
float GreyOf(float R, float G, float B) { return 0.299f * R + 0.587f * G + 0.114f * B; }

// The pixels of one row, Channels (1 to 4) samples out for each.
template <class T, int Channels>
void ConvertPixels(const RowConversion& How, const T* In, T* Out, int Width, T Opaque) {
  const ChannelMap Map = MapOf(How.Order);
  const int Stored = ChannelsOf(How.Order);
  for (int X = 0; X < Width; ++X, In += Stored, Out += Channels) {
    T R = In[Map.Red], G = In[Map.Green], B = In[Map.Blue];
    const T A = Map.Alpha >= 0 ? In[Map.Alpha] : Opaque;
    if (How.Premultiply) {
      R = Premultiplied(R, A);
      G = Premultiplied(G, A);
      B = Premultiplied(B, A);
    }
    if (How.ToGrey) R = G = B = GreyOf(R, G, B);
    Out[0] = R;
    if (Channels == 2) Out[1] = A;
    if (Channels >= 3) Out[1] = G, Out[2] = B;
    if (Channels == 4) Out[3] = A;
  }
}

template <class T>
void Convert(const RowConversion& How, const T* In, T* Out, int Width, T Opaque) {
  const int Stored = ChannelsOf(How.Order);
  if (How.Channels == Stored && !How.Premultiply && !How.ToGrey && How.Order != Layout::Bgr &&
      How.Order != Layout::Bgra) {
    if (In != Out) std::memmove(Out, In, size_t(Width) * size_t(Stored) * sizeof(T));
    return;
  }
  switch (How.Channels) {
    case 1: ConvertPixels<T, 1>(How, In, Out, Width, Opaque); break;
    case 2: ConvertPixels<T, 2>(How, In, Out, Width, Opaque); break;
    case 3: ConvertPixels<T, 3>(How, In, Out, Width, Opaque); break;
    default: ConvertPixels<T, 4>(How, In, Out, Width, Opaque); break;
  }
}

}  // namespace

RowConversion ConversionFor(Layout Order, int Asked, int Channels, bool Premultiply) {
  RowConversion How;
  How.Order = Order;
  How.Channels = Channels;
  How.Premultiply = Premultiply && HasAlpha(Order);
  How.ToGrey = Asked <= 2 && !IsGrey(Order);
  return How;
}

void ConvertRow(const RowConversion& How, const unsigned char* In, unsigned char* Out, int Width) {
  Convert<unsigned char>(How, In, Out, Width, 255);
}

void ConvertRow(const RowConversion& How, const uint16_t* In, uint16_t* Out, int Width) {
  Convert<uint16_t>(How, In, Out, Width, 65535);
}

void ConvertRow(const RowConversion& How, const float* In, float* Out, int Width) {
  Convert<float>(How, In, Out, Width, 1.0f);
}

namespace {

// A sample of each type as a float of [0, 1] (floats as they are), and a float as each type.
float Unit(PixelType Type, const unsigned char* At) {
  if (Type == PixelType::UnsignedByte) return float(*At) / 255.0f;
  if (Type == PixelType::UnsignedShort) {
    uint16_t V;
    std::memcpy(&V, At, sizeof(V));
    return float(V) / 65535.0f;
  }
  float V;
  std::memcpy(&V, At, sizeof(V));
  return V;
}

// In double, so that the product is exact and only the rounding to an integer rounds.
unsigned Scaled(float V, double Top) {
  // A NaN fails both comparisons and comes out 0.
  if (!(V > 0.0f)) return 0;
  if (V >= 1.0f) return unsigned(Top);
  return unsigned(double(V) * Top + 0.5);
}

}  // namespace

void ConvertSamples(PixelType From, const unsigned char* In, PixelType To, unsigned char* Out,
                    size_t Count) {
  const size_t InBytes = SampleBytes(From), OutBytes = SampleBytes(To);
  if (From == To) {
    std::memcpy(Out, In, Count * InBytes);
    return;
  }
  for (size_t I = 0; I < Count; ++I, In += InBytes, Out += OutBytes) {
    if (From == PixelType::UnsignedByte && To == PixelType::UnsignedShort) {
      const uint16_t V = static_cast<uint16_t>(*In * 257u);
      std::memcpy(Out, &V, sizeof(V));
    } else if (From == PixelType::UnsignedShort && To == PixelType::UnsignedByte) {
      uint16_t V;
      std::memcpy(&V, In, sizeof(V));
      *Out = static_cast<unsigned char>((uint32_t(V) * 255 + 32767) / 65535);
    } else if (To == PixelType::Float) {
      const float V = Unit(From, In);
      std::memcpy(Out, &V, sizeof(V));
    } else if (To == PixelType::UnsignedShort) {
      const uint16_t V = static_cast<uint16_t>(Scaled(Unit(From, In), 65535.0));
      std::memcpy(Out, &V, sizeof(V));
    } else {
      *Out = static_cast<unsigned char>(Scaled(Unit(From, In), 255.0));
    }
  }
}

}  // namespace OpenGLutils::Core

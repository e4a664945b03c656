// OpenGLutils/Image.h - decoding images into pixels: no GL, no SDL, no message box.
// CMake: OpenGLutils::Image; pkg-config: OpenGLutils-Image.
//
//   OpenGLutils::ImageResult R = OpenGLutils::DecodeImage("photo.jpeg", {/*Channels=*/4});
//   if (!R) { std::fprintf(stderr, "%s\n", R.Message.c_str()); return; }
//   const OpenGLutils::Image& P = R.Picture;      // P.Width x P.Height, P.Channels per pixel
//   Use(P.Pixels.data());                          // packed rows, top row first
//
// The format comes from the bytes (their signature), never from the name: BMP, JPEG, PNG, and
// TGA (which has no signature: taken when nothing else matches and its header fits the data).
// Paths are UTF-8 on every system. Nothing is ever shown or printed: every failure is a Status
// and a Message in the result. Safe on any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace OpenGLutils {

enum class Status {
  Ok,
  NotFound,       // no such file
  ReadFailed,     // the file could not be read
  UnknownFormat,  // bytes of no format the module knows
  Unsupported,    // a known format, but a kind of it (or an option) the module does not take
  Corrupt,        // data that breaks its format's rules or ends before the picture
  TooLarge,       // sides or buffers beyond the module's bounds
  OutOfMemory,    // a buffer within the bounds that could not be had
  GLFailed,       // the GL refused the texture (Texture.h only)
};

enum class ImageFormat {
  Unknown,
  Bmp,
  Jpeg,
  Png,
  Tga
};

enum class PixelType {
  UnsignedByte,
  Float
};

// Channels: 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA. Pixels holds Height rows of
// Width x Channels samples (4 bytes each for Float), packed, top row first unless
// BottomRowFirst.
struct Image {
  int Width = 0, Height = 0, Channels = 0;
  PixelType Type = PixelType::UnsignedByte;
  bool BottomRowFirst = false;
  std::vector<unsigned char> Pixels;
};

struct ImageInfo {
  ImageFormat Format = ImageFormat::Unknown;
  int Width = 0, Height = 0, Channels = 0;
};

// Channels 0 keeps the image's own count; 1 to 4 converts (grey from RGB as
// (77 R + 150 G + 29 B + 128) >> 8, alpha 255 where the image has none). FlipVertically gives
// the rows bottom first (BottomRowFirst set). PremultiplyAlpha multiplies colour by alpha
// (rounded: (c x a + 127) / 255).
struct DecodeOptions {
  int Channels = 0;
  bool FlipVertically = false;
  bool PremultiplyAlpha = false;
};

struct ImageResult {
  Image Picture;
  ImageFormat Format = ImageFormat::Unknown;
  Status Error = Status::Unsupported;
  std::string Message;
  explicit operator bool() const { return Error == Status::Ok; }
};

struct InfoResult {
  ImageInfo Info;
  Status Error = Status::Unsupported;
  std::string Message;
  explicit operator bool() const { return Error == Status::Ok; }
};

ImageResult DecodeImage(const std::string& Path, const DecodeOptions& Options = {});
ImageResult DecodeImageFromMemory(const void* Data, size_t Size, const DecodeOptions& Options = {});
InfoResult ReadImageInfo(const std::string& Path);  // without decoding the pixels
InfoResult ReadImageInfoFromMemory(const void* Data, size_t Size);

// "Ok", "NotFound", ... : the enumerator's name.
const char* StatusName(Status Error);

}  // namespace OpenGLutils

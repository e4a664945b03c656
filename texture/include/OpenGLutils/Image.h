// OpenGLutils/Image.h - decoding images into pixels: no GL, no SDL, no message box.
// CMake: OpenGLutils::Image; pkg-config: OpenGLutils-Image.
//
//   OpenGLutils::ImageResult R = OpenGLutils::DecodeImage("photo.jpeg", {/*Channels=*/4});
//   if (!R) { std::fprintf(stderr, "%s\n", R.Message.c_str()); return; }
//   const OpenGLutils::Image& P = R.Picture;      // P.Width x P.Height, P.Channels per pixel
//   Use(P.Pixels.data());                          // packed rows, top row first
//
// The format comes from the bytes (their signature), never from the name: BMP, JPEG, PNG,
// Radiance HDR, PFM, PNM (PBM, PGM, PPM, PAM), QOI, GIF, WebP, DDS, KTX 1 and KTX2, and TGA
// (which has no signature: taken when nothing else matches and its header fits the data).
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
  Tga,
  Hdr,  // Radiance RGBE (.hdr, .pic): linear RGB as PixelType::Float
  Pfm,  // portable float map (Pf grey, PF RGB): PixelType::Float
  Pnm,  // PBM, PGM, PPM (P1 to P6) and PAM (P7)
  Qoi,
  Gif,   // the first frame, on the logical screen
  Webp,  // lossy, lossless, with alpha; an animation's first frame
  Dds,   // level 0 of the first face, decoded (ReadStoredTexture: every level and face as stored)
  Ktx,   // KTX 1
  Ktx2
};

enum class PixelType {
  UnsignedByte,
  Float,
  UnsignedShort  // uint16_t samples in the host's byte order, 0 to 65535
};

// Channels: 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA. Pixels holds Height rows of
// Width x Channels samples (4 bytes each for Float, 2 for UnsignedShort), packed, top row first
// unless BottomRowFirst.
struct Image {
  int Width = 0, Height = 0, Channels = 0;
  PixelType Type = PixelType::UnsignedByte;
  bool BottomRowFirst = false;
  std::vector<unsigned char> Pixels;
  // The EXIF orientation of the rows as they are here (see ImageInfo::Orientation): the file's,
  // or 1 once DecodeOptions::ApplyOrientation has turned them upright.
  int Orientation = 1;
};

// BitsPerSample: 8, 16 or 32, the size of a sample of the file's own type (what
// SampleType::Native gives): 16 for 16-bit PNG and for PNM / PAM of a maxval above 255, 32 for
// float, 8 for the rest.
struct ImageInfo {
  ImageFormat Format = ImageFormat::Unknown;
  int Width = 0, Height = 0, Channels = 0;
  // EXIF orientation, 1 to 8, of a JPEG (APP1 Exif), PNG (eXIf) or WebP (EXIF chunk): how the
  // stored rows are shown upright. 1 stored upright, 2 mirrored, 3 turned 180 degrees, 4 flipped
  // top to bottom, 5 transposed, 6 to be turned 90 degrees clockwise, 7 transversed, 8 to be
  // turned 90 degrees anticlockwise. 1 where the file has none (or an invalid one). Width and
  // Height are the stored sides.
  int Orientation = 1;
  int BitsPerSample = 8;
};

// The samples' type DecodeImage gives (DecodeOptions::Type). Default: 8 bits, floats for HDR,
// PFM and BC6H. UInt8: 8 bits from every format (floats clamped to [0, 1] and scaled by 255,
// rounded; no curve). UInt16: PixelType::UnsignedShort from every format (8-bit samples as
// v x 257, floats clamped to [0, 1] and scaled by 65535, rounded). Float32: PixelType::Float
// from every format (v / 255 or v / 65535). Native: the file's own (16-bit PNG, PNM and PAM
// samples kept, floats kept, 8 bits otherwise). A PNM or PAM of a maxval other than 255 or
// 65535 is scaled to 8 bits (maxval up to 255) or to 16 (above) as round(v x top / maxval).
enum class SampleType {
  Default = 0,
  UInt8 = 1,
  UInt16 = 2,
  Float32 = 3,
  Native = 4
};

// Channels 0 keeps the image's own count; 1 to 4 converts (grey from RGB as
// (77 R + 150 G + 29 B + 128) >> 8, alpha 255 where the image has none). FlipVertically gives
// the rows bottom first (BottomRowFirst set). PremultiplyAlpha multiplies colour by alpha
// (rounded: (c x a + 127) / 255). RefuseTruncated makes a picture whose data ends early (see
// ImageResult::Truncated) Corrupt instead.
//
// MaxPixels (Width x Height) and MaxBytes (the bytes of Image::Pixels, in the Channels asked)
// are the caller's own bounds, checked against the file's header before the picture's buffer is
// had: a picture beyond either is TooLarge. 0 leaves the module's bounds, which a call can lower
// but never raise; a negative one is Unsupported.
struct DecodeOptions {
  int Channels = 0;
  bool FlipVertically = false;
  bool PremultiplyAlpha = false;
  bool RefuseTruncated = false;
  // The samples' type (SampleType). Channels and premultiplied alpha are worked in the wider of
  // the file's type and this one, but that 16-bit samples asked for as 8 bits (Default, UInt8)
  // are rounded to 8 by the decoder first.
  SampleType Type = SampleType::Default;
  // The rows turned and mirrored to the upright view the file's EXIF orientation describes
  // (ImageInfo::Orientation; Width and Height swapped for 5 to 8), before FlipVertically; the
  // Image then says 1. Off: the rows as stored, Image::Orientation the file's.
  bool ApplyOrientation = false;
  long long MaxPixels = 0;
  long long MaxBytes = 0;
};

// Truncated: the data ended before the picture, whose rest the decoder filled (only JPEG does:
// what libjpeg decodes of it, an end of image supplied; every other format's data that ends
// before the picture is Corrupt). The picture is Ok, as a viewer shows a photo cut short.
struct ImageResult {
  Image Picture;
  ImageFormat Format = ImageFormat::Unknown;
  Status Error = Status::Unsupported;
  std::string Message;
  bool Truncated = false;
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

// The texture as a DDS or KTX file stores it, for a renderer that uploads blocks itself (Vulkan,
// Direct3D, a software rasteriser) or for glCompressedTexImage2D without this module's upload:
//
//   OpenGLutils::StoredTextureResult R = OpenGLutils::ReadStoredTexture("sky.dds");
//   if (!R) { std::fprintf(stderr, "%s\n", R.Message.c_str()); return; }
//   const OpenGLutils::StoredTexture& T = R.Texture;
//   for (int Level = 0; Level < T.Levels; ++Level)
//     for (int Face = 0; Face < T.Faces; ++Face) {
//       const OpenGLutils::StoredSurface& S = T.Surface(Level, Face);
//       glCompressedTexImage2D(T.Faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + Face
//                                           : GL_TEXTURE_2D, Level, T.GLInternalFormat,
//                              S.Width, S.Height, 0, GLsizei(S.Bytes.size()), S.Bytes.data());
//     }
//
// Nothing is decoded or converted: blocks and rows are the file's own bytes, in the file's row
// order (BottomRowFirst says which). DecodeImage of the same file gives level 0 of face 0 as
// pixels (RGBA8; Float RGB for BC6H).
enum class StoredFormat {
  Unknown,
  // Uncompressed, 8 bits a channel, in this order in memory.
  R8,
  Rg8,
  Rgb8,
  Bgr8,
  Rgba8,
  Bgra8,
  Bgrx8,            // blue, green, red and a byte that is not alpha
  Luminance8,       // GL_LUMINANCE: grey
  LuminanceAlpha8,  // GL_LUMINANCE_ALPHA
  // Block-compressed, 4 x 4 texels a block.
  Bc1,       // DXT1 without alpha (GL_COMPRESSED_RGB_S3TC_DXT1_EXT)
  Bc1Alpha,  // DXT1 with 1-bit alpha
  Bc2,       // DXT3
  Bc3,       // DXT5
  Bc4,       // RGTC1, ATI1: red
  Bc4Signed,
  Bc5,  // RGTC2, ATI2: red and green
  Bc5Signed,
  Bc6hUnsigned,  // BPTC float, half-float RGB
  Bc6hSigned,
  Bc7,  // BPTC unorm
};

// One level of one face: Height rows of texels (uncompressed) or (Height + 3) / 4 rows of
// blocks, RowBytes apart (KTX 1 pads uncompressed rows to 4 bytes).
struct StoredSurface {
  int Width = 0, Height = 0;
  size_t RowBytes = 0;
  std::vector<unsigned char> Bytes;
};

struct StoredTexture {
  ImageFormat Container = ImageFormat::Unknown;  // Dds, Ktx or Ktx2
  StoredFormat Format = StoredFormat::Unknown;
  bool Srgb = false;        // the colour channels are sRGB-encoded
  bool Compressed = false;  // blocks of BlockWidth x BlockHeight texels, BlockBytes each
  int BlockWidth = 1, BlockHeight = 1;
  int BlockBytes = 0;  // bytes of one block, or of one texel when not compressed
  int Width = 0, Height = 0;
  int Levels = 0;               // mipmap levels, the full-size one first
  int Faces = 0;                // 1, or 6 for a cube map: +X, -X, +Y, -Y, +Z, -Z
  bool BottomRowFirst = false;  // DDS and KTX2 store the top row first; KTX 1 says which
  // The format's names in each API (0 where it has none): glCompressedTexImage2D's or
  // glTexImage2D's internal format, and for uncompressed texels glTexImage2D's format and type;
  // VkFormat; DXGI_FORMAT.
  unsigned GLInternalFormat = 0, GLFormat = 0, GLType = 0;
  unsigned VulkanFormat = 0;
  unsigned DxgiFormat = 0;
  std::vector<StoredSurface> Surfaces;  // level by level, each level's faces in order

  const StoredSurface& Surface(int Level, int Face = 0) const {
    return Surfaces[size_t(Level) * size_t(Faces) + size_t(Face)];
  }
};

struct StoredTextureResult {
  StoredTexture Texture;
  Status Error = Status::Unsupported;
  std::string Message;
  explicit operator bool() const { return Error == Status::Ok; }
};

// A DDS, KTX 1 or KTX2 file's levels and faces as stored; any other format is UnknownFormat
// (DecodeImage reads those). KTX2 with zstd or zlib supercompression comes inflated; Basis
// Universal payloads are Unsupported. Volume textures and texture arrays are Unsupported.
StoredTextureResult ReadStoredTexture(const std::string& Path);
StoredTextureResult ReadStoredTextureFromMemory(const void* Data, size_t Size);

// Streams: an archive's member, a network body, an asset pack's entry, read as the decoders read
// a file. A stream gives its bytes in order from the picture's first byte; Seek and Size are
// optional:
//
//   struct ZipEntry : OpenGLutils::InputStream {
//     size_t Read(void* Buffer, size_t Count) override { return Unzip(Entry, Buffer, Count); }
//     long long Size() override { return Entry.UncompressedSize; }
//   } Stream;
//   OpenGLutils::ImageResult R = OpenGLutils::DecodeImage(Stream);
//
// What a stream costs beside a file:
//  - with Size and Seek: nothing; it is read as a file is (the formats read whole, HDR, PFM, PNM,
//    QOI, WebP, are copied whole within the module's bound, as from a file).
//  - with Size, without Seek: the first 32 bytes are kept to tell the format and read again by
//    the decoder. BMP, GIF, TGA and the formats read whole are then read as with Seek; PNG, JPEG,
//    DDS, KTX and KTX2, whose decoders go back over their data (the look ahead that checks a
//    header's claims against the data, the levels of a container), have the stream copied
//    whole first (once its first bytes are known to be theirs; unknown bytes cost 32).
//  - without Size: every format is copied whole (within the module's bound: beyond it,
//    TooLarge), since every decoder checks what a header claims against the data's length; TGA,
//    which has no signature and is told by its header fitting the data, is UnknownFormat ("image
//    stream: not an image of a known format (a TGA file needs the stream's size)").
// A Read error (ReadError) or a failed Skip gives ReadFailed; a stream that ends before its Size
// is a file cut short (Corrupt, or JPEG's Truncated). The stream is read by the calling thread
// during the call only, and left wherever the decode stopped. Messages name it "image stream"
// ("texture stream" for ReadStoredTexture).
class InputStream {
 public:
  static constexpr size_t ReadError = static_cast<size_t>(-1);
  virtual ~InputStream() = default;
  // Up to Count bytes into Buffer: how many were read (fewer only at the end, 0 at the end), or
  // ReadError.
  virtual size_t Read(void* Buffer, size_t Count) = 0;
  // Passes over Count bytes: true, or false when the stream failed. By default reads and drops
  // them.
  virtual bool Skip(unsigned long long Count);
  // True once the stream has no more bytes (a Read would give 0); by default false, Read's 0
  // saying it.
  virtual bool AtEnd() { return false; }
  // The stream's length in bytes from its first byte, or -1 when it is not known.
  virtual long long Size() { return -1; }
  // Moves to Offset bytes from the first byte: true, or false when the stream cannot.
  virtual bool Seek(unsigned long long /*Offset*/) { return false; }
};

ImageResult DecodeImage(InputStream& Stream, const DecodeOptions& Options = {});
InfoResult ReadImageInfo(InputStream& Stream);
StoredTextureResult ReadStoredTexture(InputStream& Stream);

// "Ok", "NotFound", ... : the enumerator's name.
const char* StatusName(Status Error);

// "PNG", "JPEG", "Radiance HDR", "WebP", "KTX2", ...: the format's name as the messages give
// it; "unknown" for ImageFormat::Unknown (and any value that names no format).
const char* FormatName(ImageFormat Format);

}  // namespace OpenGLutils

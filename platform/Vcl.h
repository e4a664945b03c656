// Vcl.h - our stand-ins for the pieces of the class library that the texture module uses:
// its exception kinds, the resource stream, the file routines, the JPEG image component and
// the 32-bit bitmap. Nothing here includes Win32.h, so that the JPEG component's translation
// unit can include jpeglib.h (the two disagree on `boolean`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// --- Exception kinds -------------------------------------------------------------------------
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& Message) : std::runtime_error(Message) {}
};
// clang-format off
class EResNotFound : public Exception { using Exception::Exception; };  // "Resource %s not found"
class EReadError : public Exception { using Exception::Exception; };    // "Stream read error"
class EInOutError : public Exception { using Exception::Exception; };   // a failed file operation
class EOutOfMemory : public Exception { using Exception::Exception; };  // a buffer not to be had
class EJPEG : public Exception { using Exception::Exception; };         // a JPEG decoding error
// clang-format on

// --- Resources of the running executable ----------------------------------------------------
// A table of named blobs linked into the program (see envmap_embed_resources in CMake), found
// by (name, type). Names and types match regardless of ASCII case (a to z against A to Z, no
// other byte folded), as FindResource matches them on Windows: "bg" of type "jpeg" finds
// "BG" of type "JPEG". The empty name matches none. RegisterResource keeps a pointer: Data must
// stay valid for the rest of the run (the embedded arrays are static). RegisterResourceCopy keeps
// its own copy (tools and tests). Registering a (name, type) again, in any case, replaces the
// earlier blob for every stream opened afterwards; a stream already open keeps reading the bytes
// it was opened on. The table may be used from several threads at once (a lock guards it).
// On Windows the resources are the executable's real ones, compiled from a resource script by
// the same envmap_embed_resources; names and types match there the same way, and there is
// nothing to register at run time.
#ifndef _WIN32
void RegisterResource(const char* Name, const char* Type, const unsigned char* Data, size_t Size);
void RegisterResourceCopy(const std::string& Name, const std::string& Type,
                          std::vector<unsigned char> Bytes);
#endif

// --- Images already in memory ----------------------------------------------------------------
// While a TMemoryResource lives, the next TResourceStream opened on the same thread, whatever
// module, name and type it asks for, reads the Size bytes at Data instead of a resource; streams
// opened after that one, and on other threads, find resources as usual. So every reader's
// resource branch loads from memory as it is. The bytes are not copied: they must stay valid
// while the stream reads them. Nested ones hand out the innermost first.
class TMemoryResource {
 public:
  TMemoryResource(const void* Data, size_t Size);
  ~TMemoryResource();  // withdraws the bytes when no stream took them
  TMemoryResource(const TMemoryResource&) = delete;
  TMemoryResource& operator=(const TMemoryResource&) = delete;

 private:
  friend bool TakeMemoryResource(const unsigned char*& Bytes, size_t& Length);
  const unsigned char* Bytes;
  size_t Length;
  TMemoryResource* Outer;
};
// For the resource stream's constructor: takes the bytes pending on this thread (true), or
// finds none (false).
bool TakeMemoryResource(const unsigned char*& Bytes, size_t& Length);

// --- JPEG image component defaults -----------------------------------------------------------
// The component's default pixel format is chosen once, at start-up, from the screen's colour
// depth (bits per pixel times planes): 8 or less makes colour images quantised to 236 colours.
// PlatformStartup calls it with the real depth; texdump with the depth it is told. Calling it
// again (tests, fuzzing) changes the default for JPEG image objects created afterwards, on any
// thread (the default is one atomic value).
void InitJPEGDefaults(int ScreenBitsPerPixel);

// Largest single image buffer the module's stand-ins will allocate (bytes). Anything larger is
// refused as EOutOfMemory before any allocation or read, so a hostile header cannot take the
// machine's memory. A JPEG holds its pixel buffer and libjpeg's coefficients at once, and the
// upload copies again, so a load peaks at a few times this. Sizes are computed in 64 bits. The
// fuzz build sets a smaller bound with ENVMAP_MAX_IMAGE_BUFFER_BYTES (the same for every
// translation unit) so that its runs stay fast.
#ifndef ENVMAP_MAX_IMAGE_BUFFER_BYTES
#define ENVMAP_MAX_IMAGE_BUFFER_BYTES (uint64_t(1) << 28)  // 256 MiB: an 8192 x 8192 RGBA image
#endif
constexpr uint64_t MaxImageBufferBytes = ENVMAP_MAX_IMAGE_BUFFER_BYTES;
// A JPEG whose compressed data can justify more may go beyond MaxImageBufferBytes, up to
// MaxLargeImageBufferBytes (1 GiB: a 16384 x 16384 RGBA image, the largest level 0 Mesa takes)
// for its pixel buffer and twice that for libjpeg's working memory (the coefficients of a
// progressive 4:4:4 image take 6 bytes a pixel): when its data holds at least one byte for
// every JPEGPixelsPerDataByte pixels. Huffman coding spends at least one bit on every 8 x 8
// block of a scan's component, so every Huffman-coded JPEG holds at least that; a 600-byte
// header declaring 65500 x 65500 justifies 300 K pixels and stays held to MaxImageBufferBytes.
// Arithmetic-coded pictures of flat colour can be smaller still: beyond MaxImageBufferBytes
// they are refused.
constexpr uint64_t MaxLargeImageBufferBytes = MaxImageBufferBytes * 4;
constexpr uint64_t JPEGPixelsPerDataByte = 512;

// The running executable's module handle, kept as the runtime keeps it; the readers pass it
// to the resource stream as Module.
extern void* HInstance;

// --- Resource stream -------------------------------------------------------------------------
// A read-only stream over one resource of the running executable, or over the bytes of a
// TMemoryResource pending on the calling thread (above), which come first. The constructor throws
// EResNotFound ("Resource NAME not found") when there is no resource of that name and type.
// Module is the executable's instance handle; only the running executable's own resources
// exist here, so any value (nullptr included) selects them.
class TResourceStream {
 public:
  TResourceStream(void* Module, const std::string& Name, const char* Type);
  // Copies the next Count bytes; throws EReadError ("Stream read error") when fewer remain.
  void ReadBuffer(void* Buffer, size_t Count);
  // Copies up to Count bytes and returns how many were copied.
  size_t Read(void* Buffer, size_t Count);
  int64_t Size() const { return static_cast<int64_t>(Length); }
  int64_t Position() const { return static_cast<int64_t>(Offset); }
  const unsigned char* Memory() const { return Bytes; }

 private:
  const unsigned char* Bytes;
  size_t Length;
  size_t Offset = 0;
  std::shared_ptr<const void> Keep;  // a registered copy stays alive while a stream reads it
};

// --- File routines ---------------------------------------------------------------------------
// True when a file of that name exists and is not a directory (a FIFO, socket or device
// counts: it is the open that refuses them). Never waits on the file.
bool FileExists(const std::string& FileName);

// What others may do with a file while it is open here (the runtime's share modes). POSIX has
// no mandatory share locks, so only the Windows build can hold others to it.
enum TFileShare {
  fmShareDenyNone,
  fmShareDenyWrite
};

// A regular file opened for reading, by default while others may read and write it; closed by
// Close or the destructor. The constructor (for anything but a regular file too, without ever
// waiting on it) and failing system calls throw EInOutError.
class TBinaryFile {
 public:
  explicit TBinaryFile(const std::string& FileName, TFileShare Share = fmShareDenyNone);
  ~TBinaryFile();
  TBinaryFile(const TBinaryFile&) = delete;
  TBinaryFile& operator=(const TBinaryFile&) = delete;
  // Reads up to Count bytes from the current position; returns how many were read.
  size_t BlockRead(void* Buffer, size_t Count);
  int64_t FileSize();
  void Close();

 private:
  int Fd;
};

// --- 32-bit bitmap ---------------------------------------------------------------------------
// W x H pixels, row 0 the top row; each pixel one 32-bit little-endian word whose bytes in
// memory are blue, green, red and a fourth byte that carries no colour (0xFF after a draw).
enum TPixelFormat {
  pf32bit
};

class TBitmap;
class TJPEGImage;

class TCanvas {
 public:
  explicit TCanvas(TBitmap& Owner) : Bitmap(Owner) {}
  // Puts the picture 1:1 with its top-left corner at (X, Y), clipped to the bitmap. A JPEG
  // image is decoded here (see TJPEGImage::DrawOn).
  void Draw(int X, int Y, const TJPEGImage& Graphic);

 private:
  TBitmap& Bitmap;
};

class TBitmap {
 public:
  TBitmap() : CanvasObject(*this) {}
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;
  void SetPixelFormat(TPixelFormat Format) { PixelFormatValue = Format; }
  TPixelFormat PixelFormat() const { return PixelFormatValue; }
  // A change of size clears every pixel to 0 (lazily: a draw that covers the whole bitmap
  // writes every pixel itself, so the clearing is skipped then). A negative size throws
  // Exception; a size whose W x H x 4 bytes exceed MaxImageBufferBytes throws EOutOfMemory
  // before anything is allocated.
  void SetWidth(int Width);
  void SetHeight(int Height);
  int Width() const { return W; }
  int Height() const { return H; }
  // Address of row Row (0 = top): Width() words. Throws Exception outside 0 ... Height() - 1.
  void* ScanLine(int Row);
  TCanvas& Canvas() { return CanvasObject; }

 private:
  friend class TJPEGImage;
  void Resize(int NewWidth, int NewHeight);
  // The pixels, cleared first unless a caller is about to write every one of them.
  uint32_t* Memory(bool WillWriteAll);
  TPixelFormat PixelFormatValue = pf32bit;
  int W = 0;
  int H = 0;
  std::unique_ptr<uint32_t[]> Pixels;
  bool Uncleared = false;  // allocated, not yet cleared nor written
  TCanvas CanvasObject;
};

// --- JPEG image component (libjpeg) --------------------------------------------------------
// Holds a copy of the compressed data and the header's full-scale size; decodes only when
// drawn. Decode settings: scale 1/1, accurate integer IDCT (JDCT_ISLOW), fancy upsampling and
// block smoothing on, progressive images in one run (no buffered-image mode), RGB output for
// three-component images. Four-component images (CMYK, and YCCK, which libjpeg turns into CMYK)
// are decoded as CMYK and each row converted to RGB without a colour profile (jpeg_image.cpp,
// CmykRowToRgb): samples inverted when the file has Adobe's APP14 marker (Adobe's programs
// store 255 for no ink), then R = (C' x K' + 127) / 255, G = (M' x K' + 127) / 255,
// B = (Y' x K' + 127) / 255 with C', M', Y', K' the inverted values (255 = no ink).
// One-component images go through libjpeg's one-pass quantiser to 236
// gray levels with Floyd-Steinberg dithering; with the jf8Bit pixel format three-component
// colour images go through its two-pass quantiser (236 colours, Floyd-Steinberg); CMYK images
// are not quantised (libjpeg's quantiser would work on the CMYK samples). Warnings (corrupt
// data, data ending early) never stop a decode; data that ends early is completed as libjpeg's
// memory source completes it (an end-of-image marker and a warning).
// Refused as a decoding error (EJPEG) when drawn: zero bytes of data, images with other than
// one (gray), three (YCbCr or RGB) or four (CMYK or YCCK) components, and files with more
// than MaxJPEGScans scans (a hostile progressive file could otherwise repeat scans without end).
// libjpeg's own working memory (its whole-image buffers) is bounded by twice BufferBound(), and
// at least MaxImageBufferBytes; beyond it the draw throws EOutOfMemory. The header read on load
// is kept for the first decode, which starts from it.
enum TJPEGPixelFormat {
  jf24Bit,
  jf8Bit,
};
constexpr int MaxJPEGScans = 500;
// The default pixel format InitJPEGDefaults chose: what the JPEG reader decodes for.
TJPEGPixelFormat DefaultJPEGPixelFormat();

class JPEGDecoder;  // libjpeg's decompressor, kept from the header read to the first decode

class TJPEGImage {
 public:
  TJPEGImage();  // pixel format: the default chosen at start-up (InitJPEGDefaults)
  ~TJPEGImage();
  TJPEGImage(const TJPEGImage&) = delete;
  TJPEGImage& operator=(const TJPEGImage&) = delete;
  // Copies every byte from the stream's position to its end, then reads the header. Zero bytes
  // load without failure (size 0 x 0). Data without a valid JPEG header throws EJPEG
  // ("JPEG error #N"); more than MaxImageBufferBytes of data throws EOutOfMemory. A failed load
  // leaves the image as it was.
  void LoadFromStream(TResourceStream& Stream);
  // The same from a file; a file that cannot be opened or read throws EInOutError.
  void LoadFromFile(const std::string& FileName);
  int Width() const { return ImageWidth; }
  int Height() const { return ImageHeight; }
  TJPEGPixelFormat PixelFormat() const { return PixelFormatValue; }
  // Decodes the data (each call anew) into Target with the picture's top-left at (X, Y).
  // Throws EJPEG for a decoding error, EOutOfMemory when libjpeg's memory bound is reached.
  void DrawOn(TBitmap& Target, int X, int Y) const;
  // Decodes the data (each call anew) straight into Pixels: Width() x Height() 32-bit words
  // whose bytes in memory are R, G, B, 255, the picture's bottom row first, which is the upload's
  // four-channel buffer. The same colours as a draw into a bitmap at (0, 0), with no bitmap
  // between (rows the data no longer reaches, should a decode end early, are 0, 0, 0, 255).
  // Throws as DrawOn.
  void DecodeBottomUp(void* Pixels) const;
  // The largest pixel buffer this image justifies: MaxImageBufferBytes, or up to
  // MaxLargeImageBufferBytes when its data holds a byte for every JPEGPixelsPerDataByte pixels.
  // Application and comment segments (APP0 to APP15, COM) carry no picture and do not count.
  uint64_t BufferBound() const;

 private:
  void LoadFromBytes(std::unique_ptr<unsigned char[]> Bytes, size_t Size);
  std::unique_ptr<unsigned char[]> Data;  // not zero-filled: the load writes every byte
  size_t DataSize = 0;
  size_t PictureDataSize = 0;  // DataSize less its application and comment segments
  std::unique_ptr<JPEGDecoder> Decoder;
  int ImageWidth = 0;
  int ImageHeight = 0;
  TJPEGPixelFormat PixelFormatValue;
};

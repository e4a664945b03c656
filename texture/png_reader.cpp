// png_reader.cpp - ReadPngTexture: PNG images of every colour type and bit depth, interlaced or
// not, from a file or from a "PNG" resource, decoded by libpng straight into the upload's buffer
// (rows bottom first, at the upload's stride) and uploaded as GL_RGB or GL_RGBA.
// libpng reports fatal errors through its error function, which must not return: it longjmps
// back into Decode, the one small function that calls libpng, where no C++ object with a
// destructor is alive. What Decode allocates is plain malloc memory, freed on either way out.
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <png.h>

#include "OpenGLutils.h"
#include "ReaderMessages.h"
#include "Vcl.h"

namespace {

// Largest side libpng may accept: the upload takes 16-bit sizes.
constexpr png_uint_32 MaxSide = 65535;
// Ancillary chunks libpng would keep (none are read: see Decode), and the bytes any one
// allocation of libpng's may take. Its buffers are a few rows (at most 65535 x 8 bytes each),
// zlib's window, PLTE and tRNS.
constexpr png_uint_32 MaxCachedChunks = 128;
constexpr uint64_t MaxChunkBytes =
    (uint64_t(8) << 20) < MaxImageBufferBytes ? (uint64_t(8) << 20) : MaxImageBufferBytes;

enum class Outcome {
  Decoded,
  Broken,    // not a PNG, or libpng found a fault anywhere in it
  NoMemory,  // the pixel buffer would pass MaxImageBufferBytes, or could not be had
};

// Where a decode goes: plain data only, so that nothing needs destroying across a longjmp.
struct Job {
  const png_byte* Data;
  size_t Size;
  size_t Offset;
  png_uint_32 Width;
  png_uint_32 Height;
  int Channels;      // 3 or 4
  size_t Stride;     // the upload's: Width x 3 rounded up to 4, or Width x 4
  png_byte* Pixels;  // malloc'd, Height x Stride bytes, row 0 the bottom row
  png_bytep* Rows;   // malloc'd, the picture's rows top first, pointing into Pixels
};

void ReadFromMemory(png_structp Png, png_bytep Out, size_t Count) {
  Job* job = static_cast<Job*>(png_get_io_ptr(Png));
  if (job->Size - job->Offset < Count) png_error(Png, "data ends early");
  std::memcpy(Out, job->Data + job->Offset, Count);
  job->Offset += Count;
}

void Fail(png_structp Png, png_const_charp) { png_longjmp(Png, 1); }

void IgnoreWarning(png_structp, png_const_charp) {}

// A second guard beside png_set_chunk_malloc_max, which libpng only warns about before it
// allocates a chunk's whole length: an allocation above the bound fails (the decode then fails,
// or an ancillary chunk is dropped).
png_voidp BoundedMalloc(png_structp, png_alloc_size_t Size) {
  return Size > MaxChunkBytes ? nullptr : std::malloc(static_cast<size_t>(Size));
}

void FreeMemory(png_structp, png_voidp Memory) { std::free(Memory); }

// Decodes the whole image into Job's buffer. The output is 8 bits per sample: palettes
// expanded to their colours, grey of 1, 2 or 4 bits to 8 (v x 255 / (2^bits - 1), exact),
// grey to R = G = B, tRNS to an alpha channel (255 where a pixel does not match it), 16-bit
// samples scaled with libpng's png_set_scale_16, which gives (v x 255 + 32767) / 65535 (v / 257
// rounded to nearest). No gamma, sRGB or ICC transform is asked for, so samples come out as
// stored. Chunks after the image data are not read.
Outcome Decode(Job* J) {
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, Fail, IgnoreWarning,
                                             nullptr, BoundedMalloc, FreeMemory);
  if (!png) throw EOutOfMemory("Out of memory");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw EOutOfMemory("Out of memory");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(J->Rows);
    std::free(J->Pixels);
    J->Rows = nullptr;
    J->Pixels = nullptr;
    return Outcome::Broken;
  }
  png_set_user_limits(png, MaxSide, MaxSide);
  png_set_chunk_cache_max(png, MaxCachedChunks);
  png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(MaxChunkBytes));
  // Every ancillary chunk but tRNS (text, ICC profiles, gamma, Exif, unknown ones) is skipped
  // as it is met, checked against its CRC but never held in memory.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_read_fn(png, J, ReadFromMemory);
  png_read_info(png, info);

  const png_byte colourType = png_get_color_type(png, info);
  png_set_expand(png);  // palette, grey under 8 bits, tRNS to alpha
  png_set_scale_16(png);
  if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  J->Width = png_get_image_width(png, info);
  J->Height = png_get_image_height(png, info);
  J->Channels = png_get_channels(png, info) == 4 ? 4 : 3;
  const uint64_t rowBytes = uint64_t(J->Width) * uint64_t(J->Channels);
  const uint64_t stride = (rowBytes + 3) & ~uint64_t(3);
  const uint64_t size = stride * J->Height;
  if (png_get_rowbytes(png, info) != rowBytes || png_get_bit_depth(png, info) != 8)
    png_error(png, "unexpected output layout");
  if (size <= MaxImageBufferBytes) {
    J->Pixels = static_cast<png_byte*>(std::malloc(static_cast<size_t>(size)));
    J->Rows = static_cast<png_bytep*>(std::malloc(J->Height * sizeof(png_bytep)));
  }
  if (!J->Pixels || !J->Rows) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(J->Rows);
    std::free(J->Pixels);
    J->Rows = nullptr;
    J->Pixels = nullptr;
    return Outcome::NoMemory;
  }
  J->Stride = static_cast<size_t>(stride);
  for (png_uint_32 r = 0; r < J->Height; ++r) {
    png_byte* row = J->Pixels + size_t(J->Height - 1 - r) * J->Stride;
    // The padding after each row is never written by libpng; clear it so the buffer is defined.
    std::memset(row + rowBytes, 0, static_cast<size_t>(stride - rowBytes));
    J->Rows[r] = row;
  }
  png_read_image(png, J->Rows);
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(J->Rows);
  J->Rows = nullptr;
  return Outcome::Decoded;
}

struct FreeDeleter {
  void operator()(png_byte* p) const { std::free(p); }
};

// Decodes Data and uploads it. ShowBox(Broken) and false when libpng refuses the data; false with
// no message when the upload fails; EOutOfMemory when the pixel buffer cannot be had.
bool DecodeAndUpload(const unsigned char* Data, size_t Size, const std::string& Broken,
                     GLuint& Texture, GLenum MagFilter, GLenum MinFilter) {
  Job job = {Data, Size, 0, 0, 0, 3, 0, nullptr, nullptr};
  const Outcome outcome = Decode(&job);
  std::unique_ptr<png_byte, FreeDeleter> pixels(job.Pixels);
  if (outcome == Outcome::Broken) {
    ShowBox(Broken, "PNG Unit");
    return false;
  }
  if (outcome == Outcome::NoMemory) throw EOutOfMemory("Out of memory");
  const GLuint name =
      UploadTexture(static_cast<GLushort>(job.Width), static_cast<GLushort>(job.Height),
                    job.Channels == 4 ? GL_RGBA : GL_RGB, pixels.get(), MagFilter, MinFilter);
  if (name == 0) return false;
  Texture = name;
  return true;
}

std::vector<unsigned char> ReadAll(const std::string& FileName) {
  TBinaryFile file(FileName, fmShareDenyWrite);
  const int64_t size = file.FileSize();
  if (size < 0 || static_cast<uint64_t>(size) > MaxImageBufferBytes)
    throw EOutOfMemory("Out of memory");
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  bytes.resize(file.BlockRead(bytes.data(), bytes.size()));  // a file that shrank meanwhile
  file.Close();
  return bytes;
}

}  // namespace

bool ReadPngTexture(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                    GLenum MinFilter, bool FromResource) {
  if (FromResource) {
    // The resource's bytes are decoded where they are, while the stream holds them.
    std::unique_ptr<TResourceStream> stream;
    try {
      stream = std::make_unique<TResourceStream>(HInstance, ResourceNameOf(FileName), "PNG");
    } catch (const EResNotFound&) {
      ShowBox("File not found in resource - " + FileName, "PNG Unit");
      return false;
    }
    return DecodeAndUpload(stream->Memory(), static_cast<size_t>(stream->Size()),
                           "Couldn't load PNG Resource - \"" + FileName + "\"", Texture, MagFilter,
                           MinFilter);
  }
  std::vector<unsigned char> data;
  const std::string broken = "Couldn't load PNG - \"" + FileName + "\"";
  try {
    data = ReadAll(FileName);
  } catch (const EOutOfMemory&) {
    throw;
  } catch (...) {
    ShowBox(broken, "PNG Unit");
    return false;
  }
  return DecodeAndUpload(data.data(), data.size(), broken, Texture, MagFilter, MinFilter);
}

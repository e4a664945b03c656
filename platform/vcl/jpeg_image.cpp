// jpeg_image.cpp - the JPEG image component over libjpeg and the 32-bit bitmap it draws into.
// libjpeg reports fatal errors through error_exit, which must not return: it longjmps back into
// the one small function that called libjpeg, where no C++ object with a destructor is alive.
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "Vcl.h"

// After the standard headers: jpeglib.h needs size_t and FILE.
#include <jpeglib.h>
#include <jerror.h>

namespace {

// Colour images are quantised to 236 colours when the screen had 8 bits or less at start-up.
// Atomic: image objects may be made on several threads while a tool or test sets it.
std::atomic<TJPEGPixelFormat> DefaultPixelFormat{jf24Bit};

constexpr int QuantisedColours = 236;

// Failure codes beyond libjpeg's own message codes.
enum : int {
  CodeUnsupportedComponents = 10001,
  CodeTooManyScans = 10002,
};

struct ErrorManager {
  jpeg_error_mgr Pub;  // first: libjpeg sees a jpeg_error_mgr*
  jmp_buf Jump;
  int Code;
};

struct ScanCounter {
  jpeg_progress_mgr Pub;  // first: libjpeg sees a jpeg_progress_mgr*
  ErrorManager* Errors;
};

void ExitToCaller(j_common_ptr Info) {
  ErrorManager* errors = reinterpret_cast<ErrorManager*>(Info->err);
  errors->Code = errors->Pub.msg_code;
  std::longjmp(errors->Jump, 1);
}

// Warnings are counted and dropped, so that corrupt or short data still decodes; nothing is
// ever printed.
void CountWarning(j_common_ptr Info, int Level) {
  if (Level < 0) Info->err->num_warnings++;
}

void PrintNothing(j_common_ptr) {}

// The progress hook runs once per step of input absorption, each new scan included, so a file
// that repeats scans without end is stopped after MaxJPEGScans.
void StopEndlessScans(j_common_ptr Info) {
  if (!Info->is_decompressor) return;
  j_decompress_ptr decompress = reinterpret_cast<j_decompress_ptr>(Info);
  if (decompress->input_scan_number > MaxJPEGScans) {
    ErrorManager* errors = reinterpret_cast<ScanCounter*>(Info->progress)->Errors;
    errors->Code = CodeTooManyScans;
    std::longjmp(errors->Jump, 1);
  }
}

void PrepareErrors(jpeg_decompress_struct* Info, ErrorManager* Errors) {
  std::memset(Info, 0, sizeof(*Info));
  Info->err = jpeg_std_error(&Errors->Pub);
  Errors->Pub.error_exit = ExitToCaller;
  Errors->Pub.emit_message = CountWarning;
  Errors->Pub.output_message = PrintNothing;
  Errors->Code = 0;
}

// Where a decode goes: plain data only, so that nothing needs destroying across a longjmp.
struct DrawTarget {
  unsigned char* Pixels;  // 4 bytes per pixel
  int Width;
  int Height;
  int X;  // the picture's top-left corner in the target
  int Y;
  bool QuantiseColour;
  // The picture covers the target exactly at (0, 0): every row is written (or cleared, should
  // the decode end early), and colour rows are decoded straight into it.
  bool Covers;
  // The bitmap: rows top first, bytes B, G, R, 0xFF, cleared to 0. The upload buffer: rows
  // bottom first, bytes R, G, B, 0xFF, cleared to 0, 0, 0, 0xFF.
  bool BottomUpRgba;
};

unsigned char* TargetLine(const DrawTarget* Target, long Y) {
  const long row = Target->BottomUpRgba ? Target->Height - 1 - Y : Y;
  return Target->Pixels + static_cast<size_t>(row) * static_cast<size_t>(Target->Width) * 4;
}

// Clears the picture's rows From ... Height - 1.
void ClearRows(const DrawTarget* Target, long From) {
  if (From >= Target->Height) return;
  size_t rowBytes = static_cast<size_t>(Target->Width) * 4;
  size_t rows = static_cast<size_t>(Target->Height - From);
  // Bottom up, the picture's last rows are the buffer's first.
  unsigned char* first = Target->BottomUpRgba ? Target->Pixels : TargetLine(Target, From);
  std::memset(first, 0, rows * rowBytes);
  if (Target->BottomUpRgba)
    for (size_t i = 3; i < rows * rowBytes; i += 4) first[i] = 0xFF;
}

// Turns a row of CMYK samples into R, G, B triples in place (each triple written at or before
// the samples it comes from). With Adobe's APP14 marker the samples are stored inverted, 255
// meaning no ink, as Adobe's programs write them; otherwise 255 is full ink. With C', M', Y', K'
// the inverted values (no ink = 255), the conversion is the naive one a browser without a
// colour profile shows: R = (C' x K' + 127) / 255, G = (M' x K' + 127) / 255,
// B = (Y' x K' + 127) / 255, each rounded to nearest.
void CmykRowToRgb(JSAMPLE* Row, JDIMENSION Width, bool Inverted) {
  const unsigned flip = Inverted ? 0u : 255u;
  for (JDIMENSION c = 0; c < Width; ++c) {
    const JSAMPLE* in = Row + static_cast<size_t>(c) * 4;
    const unsigned k = in[3] ^ flip;
    const unsigned red = ((in[0] ^ flip) * k + 127) / 255;
    const unsigned green = ((in[1] ^ flip) * k + 127) / 255;
    const unsigned blue = ((in[2] ^ flip) * k + 127) / 255;
    JSAMPLE* out = Row + static_cast<size_t>(c) * 3;
    out[0] = static_cast<JSAMPLE>(red);
    out[1] = static_cast<JSAMPLE>(green);
    out[2] = static_cast<JSAMPLE>(blue);
  }
}

// One row as libjpeg gives it (colormap indices, gray levels or R, G, B; CMYK rows converted to
// R, G, B first) into the target's words, clipped to the target.
void PutRow(const jpeg_decompress_struct* Info, const JSAMPLE* Row, int PictureRow,
            const DrawTarget* Target) {
  long y = static_cast<long>(Target->Y) + PictureRow;
  if (y < 0 || y >= Target->Height) return;
  unsigned char* line = TargetLine(Target, y);
  const int redAt = Target->BottomUpRgba ? 0 : 2;
  long width = static_cast<long>(Info->output_width);
  for (long c = 0; c < width; ++c) {
    long x = Target->X + c;
    if (x < 0 || x >= Target->Width) continue;
    unsigned char red, green, blue;
    if (Info->quantize_colors) {
      int index = Row[c];
      red = Info->colormap[0][index];
      green = Info->out_color_components == 3 ? Info->colormap[1][index] : red;
      blue = Info->out_color_components == 3 ? Info->colormap[2][index] : red;
    } else if (Info->out_color_components == 1) {
      red = green = blue = Row[c];
    } else {
      red = Row[c * 3];
      green = Row[c * 3 + 1];
      blue = Row[c * 3 + 2];
    }
    unsigned char* pixel = line + static_cast<size_t>(x) * 4;
    pixel[redAt] = red;
    pixel[1] = green;
    pixel[2 - redAt] = blue;
    pixel[3] = 0xFF;
  }
}

}  // namespace

// libjpeg's decompressor, made when an image loads and kept from its header read to its first
// decode (so that the header is parsed once), then reused for every later decode. Every call
// into libjpeg sets Errors.Jump first; a failure aborts the decompressor back to its start.
class JPEGDecoder {
 public:
  JPEGDecoder() {
    PrepareErrors(&Info, &Errors);
    std::memset(&Scans, 0, sizeof(Scans));
    Scans.Pub.progress_monitor = StopEndlessScans;
    Scans.Errors = &Errors;
  }
  ~JPEGDecoder() {
    if (Created) jpeg_destroy_decompress(&Info);
  }
  JPEGDecoder(const JPEGDecoder&) = delete;
  JPEGDecoder& operator=(const JPEGDecoder&) = delete;

  jpeg_decompress_struct Info;
  ErrorManager Errors;
  ScanCounter Scans;
  bool Created = false;
  bool HeaderRead = false;  // the header of the data below has been read, no decode since
  const unsigned char* Data = nullptr;
  size_t Size = 0;
};

namespace {

// The failure code of the last longjmp, with the decompressor aborted back to its start.
int Aborted(JPEGDecoder* D) {
  jpeg_abort_decompress(&D->Info);
  D->HeaderRead = false;
  return D->Errors.Code != 0 ? D->Errors.Code : -1;
}

// Creates the decompressor (once) and reads the header of Data up to the first scan. Returns 0
// or the failure code.
int ReadHeader(JPEGDecoder* D, const unsigned char* Data, size_t Size) {
  jpeg_decompress_struct* info = &D->Info;
  D->Errors.Code = 0;
  D->HeaderRead = false;
  if (setjmp(D->Errors.Jump)) {
    if (!D->Created) return D->Errors.Code != 0 ? D->Errors.Code : -1;
    return Aborted(D);
  }
  if (!D->Created) {
    jpeg_create_decompress(info);
    D->Created = true;
    info->progress = &D->Scans.Pub;
  }
  // libjpeg's memory source: at the end of the data it supplies an end-of-image marker and
  // raises a warning, as its file source does.
  jpeg_mem_src(info, const_cast<unsigned char*>(Data), static_cast<unsigned long>(Size));
  jpeg_read_header(info, TRUE);
  D->HeaderRead = true;
  D->Data = Data;
  D->Size = Size;
  return 0;
}

// The whole decode, from the header (read before, or read here) to the end of the image, with
// libjpeg's working memory bounded by MemoryBound. Returns 0 or the failure code.
int Decode(JPEGDecoder* D, uint64_t MemoryBound, const DrawTarget* Target) {
  if (!D->HeaderRead) {
    int code = ReadHeader(D, D->Data, D->Size);
    if (code != 0) return code;
  }
  jpeg_decompress_struct* info = &D->Info;
  D->HeaderRead = false;  // this decode uses it up
  D->Errors.Code = 0;
  if (setjmp(D->Errors.Jump)) return Aborted(D);
  info->mem->max_memory_to_use = static_cast<long>(MemoryBound);

  bool gray = info->num_components == 1 && info->jpeg_color_space == JCS_GRAYSCALE;
  bool colour = info->num_components == 3 &&
                (info->jpeg_color_space == JCS_YCbCr || info->jpeg_color_space == JCS_RGB);
  // libjpeg turns YCCK into CMYK itself.
  bool cmyk = info->num_components == 4 &&
              (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK);
  if (!gray && !colour && !cmyk) {
    jpeg_abort_decompress(info);
    return CodeUnsupportedComponents;
  }
  bool inverted = info->saw_Adobe_marker;
  info->out_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  info->scale_num = 1;
  info->scale_denom = 1;
  info->dct_method = JDCT_ISLOW;
  info->do_fancy_upsampling = TRUE;
  info->do_block_smoothing = TRUE;
  info->buffered_image = FALSE;
  info->quantize_colors = FALSE;
  if (gray || (Target->QuantiseColour && !cmyk)) {
    info->quantize_colors = TRUE;
    info->desired_number_of_colors = QuantisedColours;
    info->two_pass_quantize = gray ? FALSE : TRUE;
    info->dither_mode = JDITHER_FS;
  }
#ifdef JCS_EXTENSIONS
  // libjpeg-turbo converts to the target's words itself (B, G, R, X for the bitmap, R, G, B, X
  // for the upload buffer; X is 0xFF), several rows a call, with no scratch row in between.
  bool direct = Target->Covers && !info->quantize_colors && !gray && !cmyk;
  if (direct) info->out_color_space = Target->BottomUpRgba ? JCS_EXT_RGBX : JCS_EXT_BGRX;
#else
  bool direct = false;
#endif
  jpeg_start_decompress(info);
  if (direct) {
    constexpr JDIMENSION MaxRows = 16;
    JSAMPROW rows[MaxRows];
    while (info->output_scanline < info->output_height) {
      JDIMENSION count = info->output_height - info->output_scanline;
      if (count > MaxRows) count = MaxRows;
      for (JDIMENSION i = 0; i < count; ++i)
        rows[i] = TargetLine(Target, static_cast<long>(info->output_scanline + i));
      if (jpeg_read_scanlines(info, rows, count) == 0) break;
    }
  } else {
    // Rows that need converting (quantised colours, gray levels, CMYK) pass through one scratch
    // row.
    JSAMPARRAY row = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                info->output_width * info->output_components, 1);
    while (info->output_scanline < info->output_height) {
      int pictureRow = static_cast<int>(info->output_scanline);
      if (jpeg_read_scanlines(info, row, 1) != 1) break;
      if (cmyk) CmykRowToRgb(row[0], info->output_width, inverted);
      PutRow(info, row[0], pictureRow, Target);
    }
  }
  if (Target->Covers) ClearRows(Target, static_cast<long>(info->output_scanline));
  jpeg_finish_decompress(info);
  return 0;
}

[[noreturn]] void ThrowDecodeFailure(int Code) {
  if (Code == JERR_OUT_OF_MEMORY || Code == JERR_NO_BACKING_STORE || Code == JERR_TFILE_CREATE)
    throw EOutOfMemory("Out of memory");
  throw EJPEG("JPEG error #" + std::to_string(Code));
}

}  // namespace

void InitJPEGDefaults(int ScreenBitsPerPixel) {
  DefaultPixelFormat = ScreenBitsPerPixel <= 8 ? jf8Bit : jf24Bit;
}

TJPEGPixelFormat DefaultJPEGPixelFormat() { return DefaultPixelFormat.load(); }

// --- TBitmap -----------------------------------------------------------------------------------

void TBitmap::SetWidth(int Width) { Resize(Width, H); }

void TBitmap::SetHeight(int Height) { Resize(W, Height); }

void TBitmap::Resize(int NewWidth, int NewHeight) {
  if (NewWidth < 0 || NewHeight < 0) throw Exception("Invalid bitmap size");
  if (NewWidth == W && NewHeight == H) return;
  uint64_t bytes = uint64_t(NewWidth) * uint64_t(NewHeight) * 4;
  if (bytes > MaxImageBufferBytes) throw EOutOfMemory("Out of memory");
  std::unique_ptr<uint32_t[]> pixels;
  if (bytes > 0) {
    pixels.reset(new (std::nothrow) uint32_t[static_cast<size_t>(bytes / 4)]);
    if (!pixels) throw EOutOfMemory("Out of memory");
  }
  Pixels.swap(pixels);
  Uncleared = bytes > 0;
  W = NewWidth;
  H = NewHeight;
}

uint32_t* TBitmap::Memory(bool WillWriteAll) {
  if (Uncleared && !WillWriteAll)
    std::memset(Pixels.get(), 0, static_cast<size_t>(W) * static_cast<size_t>(H) * 4);
  Uncleared = false;
  return Pixels.get();
}

void* TBitmap::ScanLine(int Row) {
  if (Row < 0 || Row >= H) throw Exception("Scan line index out of range");
  return Memory(false) + static_cast<size_t>(Row) * static_cast<size_t>(W);
}

void TCanvas::Draw(int X, int Y, const TJPEGImage& Graphic) { Graphic.DrawOn(Bitmap, X, Y); }

// --- TJPEGImage --------------------------------------------------------------------------------

TJPEGImage::TJPEGImage() : PixelFormatValue(DefaultPixelFormat.load()) {}

TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::LoadFromStream(TResourceStream& Stream) {
  uint64_t remaining = static_cast<uint64_t>(Stream.Size() - Stream.Position());
  if (remaining > MaxImageBufferBytes) throw EOutOfMemory("Out of memory");
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[static_cast<size_t>(remaining)]);
  Stream.ReadBuffer(bytes.get(), static_cast<size_t>(remaining));
  LoadFromBytes(std::move(bytes), static_cast<size_t>(remaining));
}

void TJPEGImage::LoadFromFile(const std::string& FileName) {
  TBinaryFile file(FileName, fmShareDenyWrite);  // others may read it meanwhile, not write
  int64_t size = file.FileSize();
  if (size < 0 || static_cast<uint64_t>(size) > MaxImageBufferBytes)
    throw EOutOfMemory("Out of memory");
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[static_cast<size_t>(size)]);
  size_t read =
      file.BlockRead(bytes.get(), static_cast<size_t>(size));  // a file that shrank meanwhile
  file.Close();
  LoadFromBytes(std::move(bytes), read);
}

namespace {

// The bytes of Data's application and comment segments (APP0 to APP15, COM: markers, lengths and
// payloads), wherever they stand between the frame's segments and scans. Entropy-coded data is
// stepped over up to the next marker that is neither a stuffed 0xFF 0x00 nor a restart marker.
size_t MetadataBytes(const unsigned char* Data, size_t Size) {
  if (Size < 2 || Data[0] != 0xFF || Data[1] != 0xD8) return 0;
  size_t metadata = 0;
  size_t at = 2;
  while (at + 1 < Size) {
    if (Data[at] != 0xFF) break;
    const unsigned char marker = Data[at + 1];
    if (marker == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (marker == 0xD9) break;                                   // end of image
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length field
      at += 2;
      continue;
    }
    if (at + 3 >= Size) break;
    const size_t end = at + 2 + ((size_t(Data[at + 2]) << 8) | Data[at + 3]);
    if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE)
      metadata += (end < Size ? end : Size) - at;
    at = end;
    if (marker == 0xDA)  // a scan's entropy-coded data follows its header
      while (at + 1 < Size && !(Data[at] == 0xFF && Data[at + 1] != 0x00 &&
                                (Data[at + 1] < 0xD0 || Data[at + 1] > 0xD7)))
        ++at;
  }
  return metadata;
}

}  // namespace

void TJPEGImage::LoadFromBytes(std::unique_ptr<unsigned char[]> Bytes, size_t Size) {
  int width = 0, height = 0;
  if (Size > 0) {
    if (!Decoder) Decoder.reset(new JPEGDecoder);
    int code = ReadHeader(Decoder.get(), Bytes.get(), Size);
    if (code != 0) {
      // The image keeps its earlier data, whose header a later decode reads again.
      if (DataSize > 0) {
        Decoder->Data = Data.get();
        Decoder->Size = DataSize;
      }
      ThrowDecodeFailure(code);
    }
    width = static_cast<int>(Decoder->Info.image_width);
    height = static_cast<int>(Decoder->Info.image_height);
  }
  Data = std::move(Bytes);
  DataSize = Size;
  PictureDataSize = Size - MetadataBytes(Data.get(), Size);
  ImageWidth = width;
  ImageHeight = height;
}

uint64_t TJPEGImage::BufferBound() const {
  const uint64_t pixels = uint64_t(ImageWidth) * uint64_t(ImageHeight);
  return pixels <= uint64_t(PictureDataSize) * JPEGPixelsPerDataByte ? MaxLargeImageBufferBytes
                                                                     : MaxImageBufferBytes;
}

namespace {

// libjpeg's working memory: twice the pixel buffer's bound for a picture its data justifies,
// MaxImageBufferBytes for any other; never beyond what its long can say.
uint64_t WorkingMemoryBound(uint64_t BufferBound) {
  uint64_t bound = BufferBound > MaxImageBufferBytes ? BufferBound * 2 : MaxImageBufferBytes;
  const uint64_t largest = static_cast<uint64_t>(std::numeric_limits<long>::max());
  return bound < largest ? bound : largest;
}

}  // namespace

void TJPEGImage::DrawOn(TBitmap& Target, int X, int Y) const {
  if (DataSize == 0) throw EJPEG("JPEG error #" + std::to_string(JERR_INPUT_EMPTY));
  DrawTarget target;
  target.Covers =
      X == 0 && Y == 0 && Target.Width() == ImageWidth && Target.Height() == ImageHeight;
  target.Pixels = Target.Height() > 0 && Target.Width() > 0
                      ? reinterpret_cast<unsigned char*>(Target.Memory(target.Covers))
                      : nullptr;
  target.Width = target.Pixels ? Target.Width() : 0;
  target.Height = target.Pixels ? Target.Height() : 0;
  target.Covers = target.Covers && target.Pixels;
  target.X = X;
  target.Y = Y;
  target.QuantiseColour = PixelFormatValue == jf8Bit;
  target.BottomUpRgba = false;
  int code = Decode(Decoder.get(), WorkingMemoryBound(BufferBound()), &target);
  if (code != 0) {
    if (target.Covers) ClearRows(&target, 0);  // a failed draw leaves no pixel unwritten either
    ThrowDecodeFailure(code);
  }
}

void TJPEGImage::DecodeBottomUp(void* Pixels) const {
  if (DataSize == 0) throw EJPEG("JPEG error #" + std::to_string(JERR_INPUT_EMPTY));
  DrawTarget target;
  target.Pixels = static_cast<unsigned char*>(Pixels);
  target.Width = ImageWidth;
  target.Height = ImageHeight;
  target.X = 0;
  target.Y = 0;
  target.QuantiseColour = PixelFormatValue == jf8Bit;
  target.Covers = true;
  target.BottomUpRgba = true;
  int code = Decode(Decoder.get(), WorkingMemoryBound(BufferBound()), &target);
  if (code != 0) ThrowDecodeFailure(code);
}

// jpeg_image.cpp - the JPEG image component over libjpeg and the 32-bit bitmap it draws into.
// libjpeg reports fatal errors through error_exit, which must not return: it longjmps back into
// the one small function that called libjpeg, where no C++ object with a destructor is alive.
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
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

void PrepareSource(jpeg_decompress_struct* Info, const unsigned char* Data, size_t Size) {
  jpeg_create_decompress(Info);
  Info->mem->max_memory_to_use = static_cast<long>(MaxImageBufferBytes);
  // libjpeg's memory source: at the end of the data it supplies an end-of-image marker and
  // raises a warning, as its file source does.
  jpeg_mem_src(Info, const_cast<unsigned char*>(Data), static_cast<unsigned long>(Size));
}

struct HeaderFacts {
  int Width;
  int Height;
};

// Reads the header up to the first scan. Returns 0 or the failure code.
int ReadHeader(const unsigned char* Data, size_t Size, HeaderFacts* Facts) {
  jpeg_decompress_struct info;
  ErrorManager errors;
  PrepareErrors(&info, &errors);
  if (setjmp(errors.Jump)) {
    jpeg_destroy_decompress(&info);
    return errors.Code != 0 ? errors.Code : -1;
  }
  PrepareSource(&info, Data, Size);
  jpeg_read_header(&info, TRUE);
  Facts->Width = static_cast<int>(info.image_width);
  Facts->Height = static_cast<int>(info.image_height);
  jpeg_destroy_decompress(&info);
  return 0;
}

// Where a decode goes: plain data only, so that nothing needs destroying across a longjmp.
struct DrawTarget {
  unsigned char* Pixels;  // the bitmap's memory, row 0 the top row, 4 bytes per pixel
  int Width;
  int Height;
  int X;  // the picture's top-left corner in the bitmap
  int Y;
  bool QuantiseColour;
  // The picture covers the bitmap exactly at (0, 0): every row is written (or cleared, should
  // the decode end early), and colour rows are decoded straight into the bitmap.
  bool Covers;
};

void ClearRows(const DrawTarget* Target, long From) {
  if (From >= Target->Height) return;
  size_t rowBytes = static_cast<size_t>(Target->Width) * 4;
  std::memset(Target->Pixels + static_cast<size_t>(From) * rowBytes, 0,
              static_cast<size_t>(Target->Height - From) * rowBytes);
}

void PutRow(const jpeg_decompress_struct* Info, const JSAMPLE* Row, int PictureRow,
            const DrawTarget* Target) {
  long y = static_cast<long>(Target->Y) + PictureRow;
  if (y < 0 || y >= Target->Height) return;
  unsigned char* line = Target->Pixels + static_cast<size_t>(y) * static_cast<size_t>(Target->Width) * 4;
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
    pixel[0] = blue;
    pixel[1] = green;
    pixel[2] = red;
    pixel[3] = 0xFF;
  }
}

// The whole decode, from header to end of image. Returns 0 or the failure code.
int Decode(const unsigned char* Data, size_t Size, const DrawTarget* Target) {
  jpeg_decompress_struct info;
  ErrorManager errors;
  ScanCounter scans;
  PrepareErrors(&info, &errors);
  if (setjmp(errors.Jump)) {
    jpeg_destroy_decompress(&info);
    return errors.Code != 0 ? errors.Code : -1;
  }
  PrepareSource(&info, Data, Size);
  std::memset(&scans, 0, sizeof(scans));
  scans.Pub.progress_monitor = StopEndlessScans;
  scans.Errors = &errors;
  info.progress = &scans.Pub;
  jpeg_read_header(&info, TRUE);

  bool gray = info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE;
  bool colour = info.num_components == 3 &&
                (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB);
  if (!gray && !colour) {
    jpeg_destroy_decompress(&info);
    return CodeUnsupportedComponents;
  }
  info.out_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
  info.scale_num = 1;
  info.scale_denom = 1;
  info.dct_method = JDCT_ISLOW;
  info.do_fancy_upsampling = TRUE;
  info.do_block_smoothing = TRUE;
  info.buffered_image = FALSE;
  if (gray || Target->QuantiseColour) {
    info.quantize_colors = TRUE;
    info.desired_number_of_colors = QuantisedColours;
    info.two_pass_quantize = gray ? FALSE : TRUE;
    info.dither_mode = JDITHER_FS;
  }
#ifdef JCS_EXTENSIONS
  // libjpeg-turbo converts to the bitmap's B, G, R, X words itself (X is 0xFF), several rows a
  // call, with no scratch row in between.
  bool direct = Target->Covers && !info.quantize_colors && !gray;
  if (direct) info.out_color_space = JCS_EXT_BGRX;
#else
  bool direct = false;
#endif
  jpeg_start_decompress(&info);
  if (direct) {
    constexpr JDIMENSION MaxRows = 16;
    JSAMPROW rows[MaxRows];
    size_t rowBytes = static_cast<size_t>(Target->Width) * 4;
    while (info.output_scanline < info.output_height) {
      JDIMENSION count = info.output_height - info.output_scanline;
      if (count > MaxRows) count = MaxRows;
      for (JDIMENSION i = 0; i < count; ++i)
        rows[i] = Target->Pixels + static_cast<size_t>(info.output_scanline + i) * rowBytes;
      if (jpeg_read_scanlines(&info, rows, count) == 0) break;
    }
  } else {
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height) {
      int pictureRow = static_cast<int>(info.output_scanline);
      if (jpeg_read_scanlines(&info, row, 1) != 1) break;
      PutRow(&info, row[0], pictureRow, Target);
    }
  }
  if (Target->Covers) ClearRows(Target, static_cast<long>(info.output_scanline));
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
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

void TJPEGImage::LoadFromStream(TResourceStream& Stream) {
  uint64_t remaining = static_cast<uint64_t>(Stream.Size() - Stream.Position());
  if (remaining > MaxImageBufferBytes) throw EOutOfMemory("Out of memory");
  std::vector<unsigned char> bytes(static_cast<size_t>(remaining));
  Stream.ReadBuffer(bytes.data(), bytes.size());
  LoadFromBytes(std::move(bytes));
}

void TJPEGImage::LoadFromFile(const std::string& FileName) {
  TBinaryFile file(FileName, fmShareDenyWrite);  // others may read it meanwhile, not write
  int64_t size = file.FileSize();
  if (size < 0 || static_cast<uint64_t>(size) > MaxImageBufferBytes) throw EOutOfMemory("Out of memory");
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  bytes.resize(file.BlockRead(bytes.data(), bytes.size()));  // a file that shrank meanwhile
  file.Close();
  LoadFromBytes(std::move(bytes));
}

void TJPEGImage::LoadFromBytes(std::vector<unsigned char> Bytes) {
  HeaderFacts facts = {0, 0};
  if (!Bytes.empty()) {
    int code = ReadHeader(Bytes.data(), Bytes.size(), &facts);
    if (code != 0) ThrowDecodeFailure(code);
  }
  Data.swap(Bytes);
  ImageWidth = facts.Width;
  ImageHeight = facts.Height;
}

void TJPEGImage::DrawOn(TBitmap& Target, int X, int Y) const {
  if (Data.empty()) throw EJPEG("JPEG error #" + std::to_string(JERR_INPUT_EMPTY));
  DrawTarget target;
  target.Covers = X == 0 && Y == 0 && Target.Width() == ImageWidth && Target.Height() == ImageHeight;
  target.Pixels = Target.Height() > 0 && Target.Width() > 0
                      ? reinterpret_cast<unsigned char*>(Target.Memory(target.Covers))
                      : nullptr;
  target.Width = target.Pixels ? Target.Width() : 0;
  target.Height = target.Pixels ? Target.Height() : 0;
  target.Covers = target.Covers && target.Pixels;
  target.X = X;
  target.Y = Y;
  target.QuantiseColour = PixelFormatValue == jf8Bit;
  int code = Decode(Data.data(), Data.size(), &target);
  if (code != 0) {
    if (target.Covers) ClearRows(&target, 0);  // a failed draw leaves no pixel unwritten either
    ThrowDecodeFailure(code);
  }
}

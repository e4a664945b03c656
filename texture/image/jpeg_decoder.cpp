// jpeg_decoder.cpp - DecodeJpeg and IsJpeg: baseline, progressive and arithmetic-coded JPEGs of
// one, three or four components, read by libjpeg through a source manager over a ByteSource (in
// place when the bytes are in memory, in blocks from a file).
// libjpeg reports fatal errors through error_exit, which must not return: it longjmps back into
// CallLibjpeg, the one small function that sets the jump, below which only plain data lives (the
// steps it runs hold no C++ object with a destructor).
#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "CodecReasons.h"
#include "Codecs.h"
#include "Exif.h"
#include "Limits.h"

// After the standard headers: jpeglib.h needs size_t and FILE.
#include <jerror.h>
#include <jpeglib.h>

namespace OpenGLutils::Formats {

namespace {

using Core::Layout;

constexpr int QuantisedColours = 236;
// A sequential Huffman scan spends at least two bits on every block (its DC category and an end
// of block), a progressive one at least one bit on every block in its DC scan: so the data of a
// picture of P pixels holds at least P / 256 (sequential) or P / 512 (progressive) bytes.
constexpr uint64_t SequentialPixelsPerDataByte = 256;
constexpr uint64_t ProgressivePixelsPerDataByte = Limits::JPEGPixelsPerDataByte;
constexpr size_t FileBlockBytes = 64 * 1024;
// The work the scans of a picture may cost: every scan passes once over the blocks of its
// components, and all scans together may visit FreeBlockVisits blocks, and
// BlockVisitsPerDataByte more for every entropy-coded byte. A real progressive picture codes each
// block in its DC scan with at least one bit, so its data allows over a hundred passes; a file of
// hundreds of empty scans over a large picture allows a few.
constexpr uint64_t FreeBlockVisits = uint64_t(1) << 20;
constexpr uint64_t BlockVisitsPerDataByte = 1024;

struct ErrorManager {
  jpeg_error_mgr Pub;  // first: libjpeg sees a jpeg_error_mgr*
  jmp_buf Jump;
  int Code;
};

struct ScanCounter {
  jpeg_progress_mgr Pub;  // first: libjpeg sees a jpeg_progress_mgr*
  ErrorManager* Errors;
};

// Failure codes beyond libjpeg's own message codes.
constexpr int CodeTooManyScans = 10002;

struct SourceReader {
  jpeg_source_mgr Pub;  // first: libjpeg sees a jpeg_source_mgr*
  ByteSource* Source;
  bool InPlace;      // the source's bytes are in memory and read where they are
  JOCTET* Block;     // from a file: FileBlockBytes read at a time
  bool ReadFailed;   // the system's read failed
  bool EndSupplied;  // the data ended before libjpeg reached an end-of-image marker
  bool ExifSeen;     // an APP1 segment of EXIF has been read (the first is the one that counts)
  int Orientation;   // its orientation, 1 until then
};

const JOCTET SuppliedEnd[2] = {0xFF, JPEG_EOI};

void ExitToCaller(j_common_ptr Info) {
  ErrorManager* Errors = reinterpret_cast<ErrorManager*>(Info->err);
  Errors->Code = Errors->Pub.msg_code;
  std::longjmp(Errors->Jump, 1);
}

// Warnings are counted and dropped, so that corrupt or short data still decodes; nothing is
// ever printed.
void CountWarning(j_common_ptr Info, int Level) {
  if (Level < 0) Info->err->num_warnings++;
}

void PrintNothing(j_common_ptr) {}

// The progress hook runs once per step of input absorption, each new scan included: a second
// guard beside the count made before decoding.
void StopEndlessScans(j_common_ptr Info) {
  if (!Info->is_decompressor) return;
  j_decompress_ptr Decompress = reinterpret_cast<j_decompress_ptr>(Info);
  if (Decompress->input_scan_number > Limits::MaxJPEGScans) {
    ErrorManager* Errors = reinterpret_cast<ScanCounter*>(Info->progress)->Errors;
    Errors->Code = CodeTooManyScans;
    std::longjmp(Errors->Jump, 1);
  }
}

void StartSource(j_decompress_ptr) {}

// At the end of the data an end-of-image marker is supplied with a warning, as libjpeg's own
// sources complete data that ends early.
boolean FillBlock(j_decompress_ptr Info) {
  SourceReader* Reader = reinterpret_cast<SourceReader*>(Info->src);
  if (!Reader->InPlace) {
    const size_t Got = Reader->Source->Read(Reader->Block, FileBlockBytes);
    if (Got > 0) {
      Reader->Pub.next_input_byte = Reader->Block;
      Reader->Pub.bytes_in_buffer = Got;
      return TRUE;
    }
    if (Reader->Source->Failed()) Reader->ReadFailed = true;
  }
  WARNMS(Info, JWRN_JPEG_EOF);
  Reader->EndSupplied = true;
  Reader->Pub.next_input_byte = SuppliedEnd;
  Reader->Pub.bytes_in_buffer = sizeof(SuppliedEnd);
  return TRUE;
}

// Segments libjpeg does not read (APPn, COM) are stepped over: in a file without reading them.
void SkipBytes(j_decompress_ptr Info, long Count) {
  if (Count <= 0) return;
  SourceReader* Reader = reinterpret_cast<SourceReader*>(Info->src);
  size_t Left = static_cast<size_t>(Count);
  if (!Reader->InPlace && Left > Reader->Pub.bytes_in_buffer) {
    Left -= Reader->Pub.bytes_in_buffer;
    Reader->Pub.bytes_in_buffer = 0;
    Left -= static_cast<size_t>(Reader->Source->Skip(Left));
    if (Left == 0) return;
  }
  while (Left > Reader->Pub.bytes_in_buffer) {
    Left -= Reader->Pub.bytes_in_buffer;
    FillBlock(Info);
  }
  Reader->Pub.next_input_byte += Left;
  Reader->Pub.bytes_in_buffer -= Left;
}

void EndSource(j_decompress_ptr) {}

// Count bytes of the segment being read into To (the source never suspends: at the end of the
// data it supplies an end of image, as FillBlock says).
void ReadSegmentBytes(j_decompress_ptr Info, JOCTET* To, size_t Count) {
  jpeg_source_mgr* Source = Info->src;
  while (Count > 0) {
    if (Source->bytes_in_buffer == 0) (*Source->fill_input_buffer)(Info);
    const size_t Step = std::min(Count, Source->bytes_in_buffer);
    std::memcpy(To, Source->next_input_byte, Step);
    Source->next_input_byte += Step;
    Source->bytes_in_buffer -= Step;
    To += Step;
    Count -= Step;
  }
}

// APP1, for requests that are not Classic: the first segment that starts "Exif\0\0" is read (at
// most its 65533 bytes, in libjpeg's pool for this picture) for its orientation; every other APP1
// segment (XMP, a second EXIF) is stepped over as libjpeg steps over those it does not read.
boolean ReadApp1(j_decompress_ptr Info) {
  SourceReader* Reader = reinterpret_cast<SourceReader*>(Info->src);
  JOCTET Length[2];
  ReadSegmentBytes(Info, Length, sizeof(Length));
  const long Rest = ((long(Length[0]) << 8) | long(Length[1])) - 2;
  if (Rest <= 0) return TRUE;
  const long Prefix = 6;
  if (Reader->ExifSeen || Rest < Prefix) {
    SkipBytes(Info, Rest);
    return TRUE;
  }
  JOCTET Head[Prefix];
  ReadSegmentBytes(Info, Head, sizeof(Head));
  if (std::memcmp(Head, "Exif\0\0", sizeof(Head)) != 0) {
    SkipBytes(Info, Rest - Prefix);
    return TRUE;
  }
  Reader->ExifSeen = true;
  const size_t Bytes = static_cast<size_t>(Rest - Prefix);
  if (Bytes == 0) return TRUE;
  JOCTET* Block = static_cast<JOCTET*>(
      (*Info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(Info), JPOOL_IMAGE, Bytes));
  ReadSegmentBytes(Info, Block, Bytes);
  Reader->Orientation = Core::ExifOrientation(Block, Bytes);
  return TRUE;
}

// Where a decode goes and what it needs: plain data only, so that nothing needs destroying
// across a longjmp.
struct JpegDecode {
  jpeg_decompress_struct Info;
  ErrorManager Errors;
  ScanCounter Scans;
  SourceReader Reader;
  bool Created;
  bool SaveExif;  // APP1 read for its EXIF orientation (not for the classic readers)
  bool Classic;
  bool BottomRowFirst;  // rows placed bottom first (Classic, or asked for)
  bool QuantiseColour;  // Classic with an 8-bit screen: colour through the two-pass quantiser
  bool Cmyk;
  bool Inverted;  // CMYK samples stored inverted (Adobe's APP14 marker)
  long MemoryBound;
  unsigned char* Pixels;  // Height rows of Stride bytes
  size_t Stride;
  int Channels;  // of the output: 4 (Classic), else 1 or 3
};

// Runs Step with the jump set; false (Errors.Code set) when libjpeg failed in it.
bool CallLibjpeg(JpegDecode* D, void (*Step)(JpegDecode*)) {
  D->Errors.Code = 0;
  if (setjmp(D->Errors.Jump)) return false;
  Step(D);
  return true;
}

void ReadHeaderStep(JpegDecode* D) {
  jpeg_create_decompress(&D->Info);
  D->Created = true;
  D->Info.progress = &D->Scans.Pub;
  D->Info.src = &D->Reader.Pub;
  if (D->SaveExif) jpeg_set_marker_processor(&D->Info, JPEG_APP0 + 1, ReadApp1);
  if (!D->Reader.InPlace)
    D->Reader.Block = static_cast<JOCTET*>((*D->Info.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&D->Info), JPOOL_PERMANENT, FileBlockBytes));
  jpeg_read_header(&D->Info, TRUE);
}

unsigned char* OutputRow(const JpegDecode* D, JDIMENSION Row) {
  const size_t At = D->BottomRowFirst ? D->Info.output_height - 1 - Row : Row;
  return D->Pixels + At * D->Stride;
}

// Turns a row of CMYK samples into R, G, B triples, in place (each triple written at or before
// the samples it comes from) or into Out. With Adobe's APP14 marker the samples are stored
// inverted, 255 meaning no ink, as Adobe's programs write them; otherwise 255 is full ink. With
// C', M', Y', K' the inverted values (no ink = 255), the conversion is the naive one a browser
// without a colour profile shows: R = (C' x K' + 127) / 255, G = (M' x K' + 127) / 255,
// B = (Y' x K' + 127) / 255, each rounded to nearest.
void CmykRowToRgb(const JSAMPLE* Row, JDIMENSION Width, bool Inverted, JSAMPLE* Out) {
  const unsigned Flip = Inverted ? 0u : 255u;
  for (JDIMENSION Column = 0; Column < Width; ++Column) {
    const JSAMPLE* In = Row + static_cast<size_t>(Column) * 4;
    const unsigned Black = In[3] ^ Flip;
    const unsigned Red = ((In[0] ^ Flip) * Black + 127) / 255;
    const unsigned Green = ((In[1] ^ Flip) * Black + 127) / 255;
    const unsigned Blue = ((In[2] ^ Flip) * Black + 127) / 255;
    JSAMPLE* Pixel = Out + static_cast<size_t>(Column) * 3;
    Pixel[0] = static_cast<JSAMPLE>(Red);
    Pixel[1] = static_cast<JSAMPLE>(Green);
    Pixel[2] = static_cast<JSAMPLE>(Blue);
  }
}

// One row as libjpeg gives it (colormap indices, grey levels or R, G, B) into R, G, B, 255 words.
void PutClassicRow(const jpeg_decompress_struct* Info, const JSAMPLE* Row, unsigned char* Line) {
  const JDIMENSION Width = Info->output_width;
  for (JDIMENSION Column = 0; Column < Width; ++Column) {
    unsigned char Red, Green, Blue;
    if (Info->quantize_colors) {
      const int Index = Row[Column];
      Red = Info->colormap[0][Index];
      Green = Info->out_color_components == 3 ? Info->colormap[1][Index] : Red;
      Blue = Info->out_color_components == 3 ? Info->colormap[2][Index] : Red;
    } else {
      Red = Row[Column * 3];
      Green = Row[Column * 3 + 1];
      Blue = Row[Column * 3 + 2];
    }
    unsigned char* Pixel = Line + static_cast<size_t>(Column) * 4;
    Pixel[0] = Red;
    Pixel[1] = Green;
    Pixel[2] = Blue;
    Pixel[3] = 0xFF;
  }
}

void DecodeStep(JpegDecode* D) {
  jpeg_decompress_struct* Info = &D->Info;
  Info->mem->max_memory_to_use = D->MemoryBound;
  const bool Grey = Info->num_components == 1;
  Info->out_color_space = Grey ? JCS_GRAYSCALE : D->Cmyk ? JCS_CMYK : JCS_RGB;
  Info->scale_num = 1;
  Info->scale_denom = 1;
  Info->dct_method = JDCT_ISLOW;
  Info->do_fancy_upsampling = TRUE;
  Info->do_block_smoothing = TRUE;
  Info->buffered_image = FALSE;
  Info->quantize_colors = FALSE;
  if (D->Classic && (Grey || (D->QuantiseColour && !D->Cmyk))) {
    Info->quantize_colors = TRUE;
    Info->desired_number_of_colors = QuantisedColours;
    Info->two_pass_quantize = Grey ? FALSE : TRUE;
    Info->dither_mode = JDITHER_FS;
  }
  // Rows libjpeg writes straight into the picture: the modern layouts, and for the classic one
  // libjpeg-turbo's R, G, B, X (X is 0xFF), several rows a call.
  bool Direct = !D->Classic && !D->Cmyk;
#ifdef JCS_EXTENSIONS
  if (D->Classic && !Info->quantize_colors && !Grey && !D->Cmyk) {
    Info->out_color_space = JCS_EXT_RGBX;
    Direct = true;
  }
#endif
  jpeg_start_decompress(Info);
  if (Direct) {
    constexpr JDIMENSION MaxRows = 16;
    JSAMPROW Rows[MaxRows];
    while (Info->output_scanline < Info->output_height) {
      JDIMENSION Count = std::min(Info->output_height - Info->output_scanline, MaxRows);
      for (JDIMENSION Row = 0; Row < Count; ++Row)
        Rows[Row] = OutputRow(D, Info->output_scanline + Row);
      if (jpeg_read_scanlines(Info, Rows, Count) == 0) break;
    }
  } else {
    // Rows that need converting (quantised colours, grey levels, CMYK) pass through one scratch
    // row.
    JSAMPARRAY Row = (*Info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(Info), JPOOL_IMAGE,
                                                Info->output_width * Info->output_components, 1);
    while (Info->output_scanline < Info->output_height) {
      unsigned char* Line = OutputRow(D, Info->output_scanline);
      if (jpeg_read_scanlines(Info, Row, 1) != 1) break;
      if (!D->Classic) {
        CmykRowToRgb(Row[0], Info->output_width, D->Inverted, Line);
        continue;
      }
      if (D->Cmyk) CmykRowToRgb(Row[0], Info->output_width, D->Inverted, Row[0]);
      PutClassicRow(Info, Row[0], Line);
    }
  }
  // Rows a decode that ended early did not reach: black (alpha 255 in the classic layout).
  for (JDIMENSION Row = Info->output_scanline; Row < Info->output_height; ++Row) {
    unsigned char* Line = OutputRow(D, Row);
    std::memset(Line, 0, size_t(Info->output_width) * size_t(D->Channels));
    if (D->Classic)
      for (JDIMENSION Column = 0; Column < Info->output_width; ++Column)
        Line[Column * 4 + 3] = 0xFF;
  }
  // The picture is had: what follows its last scan (the rest up to the end of image, anything
  // after it) is not read.
  jpeg_abort_decompress(Info);
}

// What the bytes of a JPEG hold, counted before anything is allocated for its picture: the
// entropy-coded bytes of its scans (application and comment segments, fill bytes, bytes between
// segments and everything after the end of image carry no picture and are not counted), its
// scans, the blocks they pass over, and the fewest bits their Huffman coding can spend on the
// blocks they code: two a block in a sequential scan (its DC category and an end of block), one
// in a progressive DC scan; a progressive AC scan can end a run of 32767 blocks in a few bits.
struct DataCount {
  uint64_t EntropyBytes = 0;
  int Scans = 0;
  uint64_t BlockVisits = 0;
  uint64_t FewestBits = 0;
  bool ReadFailed = false;
};

// The source's bytes from a position on, for the count: in place, or read from a file in blocks.
class Lookahead {
 public:
  Lookahead(ByteSource& From, uint64_t Start) : Source(From) {
    if (const unsigned char* Memory = Source.Memory()) {
      Data = Memory + Start;
      End = Memory + Source.Size();
    } else if (Source.Seek(Start)) {
      // Not cleared, and no larger than what the file holds from Start on.
      Block.resize(static_cast<size_t>(
          std::min<uint64_t>(FileBlockBytes, Source.Size() > Start ? Source.Size() - Start : 0)));
    } else {
      Failed = true;
    }
  }
  // The next byte, or -1 at the end.
  int Next() {
    if (Data == End && !Refill()) return -1;
    return *Data++;
  }
  void Skip(uint64_t Count) {
    while (Count > 0) {
      if (Data == End && !Refill()) return;
      const size_t Step = static_cast<size_t>(std::min<uint64_t>(Count, uint64_t(End - Data)));
      Data += Step;
      Count -= Step;
    }
  }
  // Steps over entropy-coded data up to the 0xFF that starts the next marker (neither a stuffed
  // 0xFF 0x00 nor a restart marker), which is left to be read; returns the data bytes stepped
  // over.
  uint64_t SkipEntropyData() {
    uint64_t Count = 0;
    for (;;) {
      if (Data == End && !Refill()) return Count;
      const unsigned char* Mark =
          static_cast<const unsigned char*>(std::memchr(Data, 0xFF, size_t(End - Data)));
      if (!Mark) {
        Count += uint64_t(End - Data);
        Data = End;
        continue;
      }
      Count += uint64_t(Mark - Data);
      Data = Mark + 1;
      const int Code = Next();
      if (Code < 0) return Count;
      if (Code == 0x00) {
        Count += 2;
      } else if (Code < 0xD0 || Code > 0xD7) {
        PendingMarker = Code;  // the 0xFF is taken; the marker's code is read next
        return Count;
      }
    }
  }
  int TakePending() {
    const int Code = PendingMarker;
    PendingMarker = -1;
    return Code;
  }
  bool Failed = false;

 private:
  bool Refill() {
    if (Block.empty()) return false;
    const size_t Got = Source.Read(Block.data(), Block.size());
    if (Got == 0) {
      Failed = Source.Failed();
      return false;
    }
    Data = Block.data();
    End = Data + Got;
    return true;
  }
  ByteSource& Source;
  NoFillBytes Block;
  const unsigned char* Data = nullptr;
  const unsigned char* End = nullptr;
  int PendingMarker = -1;
};

// Counts Source's data from Start on, as libjpeg reads it: segment by segment to the end of
// image, bytes where a marker should be stepped over; stops at the scan past Limits::MaxJPEGScans.
DataCount CountData(ByteSource& Source, uint64_t Start, const jpeg_decompress_struct* Info) {
  DataCount Count;
  Lookahead Bytes(Source, Start);
  for (;;) {
    int Code = Bytes.TakePending();
    if (Code == 0xFF) {  // fill bytes after entropy-coded data
      do Code = Bytes.Next();
      while (Code == 0xFF);
      if (Code < 0) break;
    } else if (Code < 0) {
      int Byte = Bytes.Next();
      while (Byte >= 0 && Byte != 0xFF) Byte = Bytes.Next();  // bytes between segments
      if (Byte < 0) break;
      do Code = Bytes.Next();
      while (Code == 0xFF);  // fill bytes
      if (Code < 0) break;
    }
    if (Code == JPEG_EOI) break;
    if (Code == 0x00 || Code == 0x01 || Code == 0xD8 || (Code >= 0xD0 && Code <= 0xD7)) continue;
    const int High = Bytes.Next();
    const int Low = Bytes.Next();
    if (Low < 0) break;
    const int Length = (High << 8) | Low;
    if (Length < 2) break;
    if (Code != 0xDA) {
      Bytes.Skip(uint64_t(Length - 2));
      continue;
    }
    if (++Count.Scans > Limits::MaxJPEGScans) break;
    const int InScan = Bytes.Next();
    int Read = 1;
    uint64_t Blocks = 0;
    for (int Component = 0; Component < InScan && Read + 2 <= Length - 2; ++Component) {
      const int Id = Bytes.Next();
      Bytes.Next();  // its tables
      Read += 2;
      for (int Frame = 0; Frame < Info->num_components; ++Frame)
        if (Info->comp_info[Frame].component_id == Id) {
          Blocks += uint64_t(Info->comp_info[Frame].width_in_blocks) *
                    uint64_t(Info->comp_info[Frame].height_in_blocks);
          break;
        }
    }
    Count.BlockVisits += Blocks;
    if (Read + 3 <= Length - 2) {
      const int SpectralStart = Bytes.Next();
      Bytes.Next();  // the spectral end
      const int Approximation = Bytes.Next();
      Read += 3;
      if (!Info->progressive_mode) Count.FewestBits += 2 * Blocks;
      else if (SpectralStart == 0 && (Approximation >> 4) == 0) Count.FewestBits += Blocks;
    }
    if (Length - 2 > Read) Bytes.Skip(uint64_t(Length - 2 - Read));
    Count.EntropyBytes += Bytes.SkipEntropyData();
  }
  Count.ReadFailed = Bytes.Failed;
  return Count;
}

// libjpeg's working memory: twice the pixel buffer's bound for a picture its data justifies,
// Limits::MaxImageBufferBytes for any other; never beyond what its long can say.
long WorkingMemoryBound(uint64_t BufferBound) {
  uint64_t Bound =
      BufferBound > Limits::MaxImageBufferBytes ? BufferBound * 2 : Limits::MaxImageBufferBytes;
  const uint64_t Largest = static_cast<uint64_t>(std::numeric_limits<long>::max());
  return static_cast<long>(std::min(Bound, Largest));
}

Status StatusOf(JpegReason Reason) {
  switch (Reason) {
    case JpegReason::ReadFailed: return Status::ReadFailed;
    case JpegReason::UnsupportedColour: return Status::Unsupported;
    case JpegReason::TooManyScans:
    case JpegReason::TooMuchScanWork:
    case JpegReason::BufferTooLarge: return Status::TooLarge;
    case JpegReason::NoMemory: return Status::OutOfMemory;
    default: return Status::Corrupt;
  }
}

JpegReason DecodeFailureOf(int Code) {
  if (Code == JERR_OUT_OF_MEMORY || Code == JERR_NO_BACKING_STORE || Code == JERR_TFILE_CREATE)
    return JpegReason::NoMemory;
  if (Code == CodeTooManyScans) return JpegReason::TooManyScans;
  return JpegReason::DecodeFailed;
}

// Owns the decompressor for one DecodeJpeg call.
class Decompressor {
 public:
  Decompressor() {
    std::memset(&D, 0, sizeof(D));
    D.Info.err = jpeg_std_error(&D.Errors.Pub);
    D.Errors.Pub.error_exit = ExitToCaller;
    D.Errors.Pub.emit_message = CountWarning;
    D.Errors.Pub.output_message = PrintNothing;
    D.Scans.Pub.progress_monitor = StopEndlessScans;
    D.Scans.Errors = &D.Errors;
  }
  ~Decompressor() {
    if (D.Created) jpeg_destroy_decompress(&D.Info);
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
  JpegDecode D;
};

Decoded Refused(JpegReason Why) { return Fail(StatusOf(Why), Why); }

}  // namespace

Decoded DecodeJpeg(ByteSource& Source, const DecodeRequest& Request) {
  const uint64_t Start = Source.Position();
  if (Source.Remaining() == 0) return Refused(JpegReason::Empty);
  Decompressor Owner;
  JpegDecode* D = &Owner.D;
  SourceReader& Reader = D->Reader;
  Reader.Source = &Source;
  Reader.InPlace = Source.Memory() != nullptr;
  Reader.Pub.init_source = StartSource;
  Reader.Pub.fill_input_buffer = FillBlock;
  Reader.Pub.skip_input_data = SkipBytes;
  Reader.Pub.resync_to_restart = jpeg_resync_to_restart;
  Reader.Pub.term_source = EndSource;
  D->SaveExif = !Request.Classic;
  Reader.Orientation = 1;
  if (Reader.InPlace) {
    Reader.Pub.next_input_byte = Source.Memory() + Start;
    Reader.Pub.bytes_in_buffer = static_cast<size_t>(Source.Remaining());
  }
  if (!CallLibjpeg(D, ReadHeaderStep))
    return Refused(Reader.ReadFailed ? JpegReason::ReadFailed : JpegReason::NoHeader);

  jpeg_decompress_struct& Info = D->Info;
  const bool Grey = Info.num_components == 1 && Info.jpeg_color_space == JCS_GRAYSCALE;
  const bool Colour = Info.num_components == 3 &&
                      (Info.jpeg_color_space == JCS_YCbCr || Info.jpeg_color_space == JCS_RGB);
  // libjpeg turns YCCK into CMYK itself.
  D->Cmyk = Info.num_components == 4 &&
            (Info.jpeg_color_space == JCS_CMYK || Info.jpeg_color_space == JCS_YCCK);
  D->Inverted = Info.saw_Adobe_marker;
  D->Classic = Request.Classic;
  D->BottomRowFirst = Request.Classic || Request.BottomRowFirst;
  D->QuantiseColour = Request.QuantiseColour;
  D->Channels = Request.Classic ? 4 : Grey ? 1 : 3;
  const int Width = static_cast<int>(Info.image_width);
  const int Height = static_cast<int>(Info.image_height);
  const uint64_t Stride = uint64_t(Width) * uint64_t(D->Channels);

  Decoded Result;
  Result.Format = ImageFormat::Jpeg;
  Result.Width = Width;
  Result.Height = Height;
  Result.Order = D->Channels == 4 ? Layout::Rgba : D->Channels == 1 ? Layout::Grey : Layout::Rgb;
  Result.BottomRowFirst = D->BottomRowFirst;
  Result.Stride = static_cast<size_t>(Stride);
  Result.Orientation = Reader.Orientation;
  if (!Grey && !Colour && !D->Cmyk) return Refused(JpegReason::UnsupportedColour);
  if (Request.HeaderOnly) {
    Result.Error = Status::Ok;
    return Result;
  }

  if (const char* Past = PastCallersBound(Request, Width, Height, D->Channels, 1))
    return Fail(Status::TooLarge, Past, int(JpegReason::BufferTooLarge));
  // Before anything of the picture's size is had: what the data holds must justify it.
  const uint64_t Resume = Source.Position();
  const DataCount Count = CountData(Source, Start, &Info);
  if (Count.ReadFailed || (!Reader.InPlace && !Source.Seek(Resume)))
    return Refused(JpegReason::ReadFailed);
  if (Count.Scans > Limits::MaxJPEGScans) return Refused(JpegReason::TooManyScans);
  if (Count.EntropyBytes == 0) return Refused(JpegReason::NoPictureData);
  // Past the fixed bound, the data must hold at least the bits its own scans spend on the whole
  // picture, and never less than P / 256 (sequential) or P / 512 (progressive) bytes.
  const uint64_t Pixels = uint64_t(Width) * uint64_t(Height);
  const uint64_t PixelsPerByte =
      Info.progressive_mode ? ProgressivePixelsPerDataByte : SequentialPixelsPerDataByte;
  const uint64_t NeededBytes = std::max((Count.FewestBits + 7) / 8, Pixels / PixelsPerByte);
  const bool Justified = !Info.arith_code && Count.EntropyBytes >= NeededBytes;
  const uint64_t Bound = Justified ? Limits::MaxLargeImageBufferBytes : Limits::MaxImageBufferBytes;
  const uint64_t Bytes = Stride * uint64_t(Height);
  if (Bytes > Bound) return Refused(JpegReason::BufferTooLarge);
  if (Count.BlockVisits > FreeBlockVisits + Count.EntropyBytes * BlockVisitsPerDataByte)
    return Refused(JpegReason::TooMuchScanWork);
  D->MemoryBound = WorkingMemoryBound(Bound);
  try {
    // Not cleared (but for an Image, whose vector is): the decode writes it all.
    D->Pixels = MakeRoom(Result, Request, static_cast<size_t>(Bytes));
  } catch (const std::bad_alloc&) {
    return Refused(JpegReason::NoMemory);
  }
  D->Stride = Result.Stride;
  if (!CallLibjpeg(D, DecodeStep)) return Refused(DecodeFailureOf(D->Errors.Code));
  // A read that failed is not the end of the data, which libjpeg was told it was.
  if (Reader.ReadFailed) return Refused(JpegReason::ReadFailed);
  Result.Error = Status::Ok;
  Result.Truncated = Reader.EndSupplied;
  if (Result.Truncated) Result.Detail = "the data ends before its end of image";
  return Result;
}

bool IsJpeg(const unsigned char* Head, size_t Length, uint64_t) {
  return Length >= 3 && std::memcmp(Head, "\xFF\xD8\xFF", 3) == 0;
}

}  // namespace OpenGLutils::Formats

// test_images.cpp - libjpeg's compressor behind TestImages.h. Its error exit longjmps out of
// Compress, which holds no object with a destructor; the buffer it leaves is freed outside.
#include "TestImages.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>  // after <cstdio>: it uses size_t and FILE without including them

namespace {

// Turns a JpegRequest into the bytes of a JPEG file in memory and can write them to disk.
// EncodeJpeg owns the output buffer and calls Compress, which sets up libjpeg and feeds it the
// rows; a libjpeg error jumps back into Compress and comes out as an empty vector. SolidJpeg fills
// a picture with one colour and goes the same way.
struct JumpingErrors {
  jpeg_error_mgr Base;
  std::jmp_buf Jump;
};

// The cast holds because Base is the first member of JumpingErrors and Info->err points at it.
void JumpOut(j_common_ptr Info) {
  std::longjmp(reinterpret_cast<JumpingErrors*>(Info->err)->Jump, 1);
}

J_COLOR_SPACE SpaceOf(JpegColour Colour) {
  switch (Colour) {
    case JpegColour::Gray: return JCS_GRAYSCALE;
    case JpegColour::Rgb: return JCS_RGB;
    case JpegColour::YCbCr: return JCS_YCbCr;
    case JpegColour::Cmyk: return JCS_CMYK;
    case JpegColour::Ycck: return JCS_YCCK;
    default: return JCS_UNKNOWN;
  }
}

// The parameters are set in one order (defaults, quality, colour space, sampling, progression,
// coding, restarts, markers), so that each request gives the same bytes every time.
bool Compress(const JpegRequest& R, const uint8_t* Samples, unsigned char** Out,
              unsigned long* Size) {
  jpeg_compress_struct Info;
  JumpingErrors Errors;
  Info.err = jpeg_std_error(&Errors.Base);
  // Replaces libjpeg's standard handler, which would end the process; it must follow
  // jpeg_std_error, which fills in the whole structure.
  Errors.Base.error_exit = JumpOut;
  if (setjmp(Errors.Jump)) {
    jpeg_destroy_compress(&Info);
    return false;
  }
  jpeg_create_compress(&Info);
  jpeg_mem_dest(&Info, Out, Size);
  Info.image_width = static_cast<JDIMENSION>(R.Width);
  Info.image_height = static_cast<JDIMENSION>(R.Height);
  Info.input_components = R.Components;
  Info.in_color_space = SpaceOf(R.Input);
  // Reads in_color_space, so the input fields must be set before this.
  jpeg_set_defaults(&Info);
  jpeg_set_quality(&Info, R.Quality, TRUE);
  // Resets the sampling factors and marker flags for the chosen space, so the request's own values
  // have to be applied later.
  if (R.Stored != JpegColour::Default) jpeg_set_colorspace(&Info, SpaceOf(R.Stored));
  for (size_t I = 0; I < R.Sampling.size() && I < size_t(Info.num_components); ++I) {
    Info.comp_info[I].h_samp_factor = R.Sampling[I].first;
    Info.comp_info[I].v_samp_factor = R.Sampling[I].second;
  }
  if (R.Progressive) jpeg_simple_progression(&Info);
  if (R.Arithmetic) Info.arith_code = TRUE;
  if (R.OptimizeCoding) Info.optimize_coding = TRUE;
  Info.restart_interval = R.RestartInterval;
  if (R.AdobeMarker) Info.write_Adobe_marker = *R.AdobeMarker ? TRUE : FALSE;
  jpeg_start_compress(&Info, TRUE);
  const size_t Stride = size_t(R.Width) * size_t(R.Components);
  while (Info.next_scanline < Info.image_height) {
    // The cast removes const to suit libjpeg's type; the compressor reads the samples without
    // changing them.
    JSAMPROW Row = const_cast<JSAMPROW>(Samples + size_t(Info.next_scanline) * Stride);
    jpeg_write_scanlines(&Info, &Row, 1);
  }
  jpeg_finish_compress(&Info);
  jpeg_destroy_compress(&Info);
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const JpegRequest& Request, const uint8_t* Samples) {
  if (!Samples) return {};
  // Null makes jpeg_mem_dest allocate the buffer with malloc, hence std::free below.
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
  bool Done = Compress(Request, Samples, &Buffer, &Size);
  std::vector<uint8_t> Bytes;
  if (Done) Bytes.assign(Buffer, Buffer + Size);
  std::free(Buffer);
  return Bytes;
}

std::vector<uint8_t> SolidJpeg(int Width, int Height, int R, int G, int B, int Quality) {
  std::vector<uint8_t> Samples(size_t(Width) * size_t(Height) * 3);
  for (size_t I = 0; I < Samples.size(); I += 3) {
    Samples[I] = static_cast<uint8_t>(R);
    Samples[I + 1] = static_cast<uint8_t>(G);
    Samples[I + 2] = static_cast<uint8_t>(B);
  }
  JpegRequest Request;
  Request.Width = Width;
  Request.Height = Height;
  Request.Quality = Quality;
  return EncodeJpeg(Request, Samples.data());
}

bool WriteImageFile(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  if (Bytes.empty()) return false;
  FILE* File = std::fopen(Path.c_str(), "wb");
  if (!File) return false;
  bool Whole = std::fwrite(Bytes.data(), 1, Bytes.size(), File) == Bytes.size();
  // fclose comes first so that the file is closed even after a short write; its result also covers
  // buffered bytes that failed to reach the file.
  return std::fclose(File) == 0 && Whole;
}

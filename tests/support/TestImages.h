// TestImages.h - JPEG files made with libjpeg's compressor for the tests, the fuzzers' seeds and
// the benchmarks' images: one encoder with the few knobs they turn. jpeglib.h stays inside
// test_images.cpp (its boolean clashes with the platform's Win32 declarations).
//
//   JpegRequest Request = {16, 16};                 // 3 RGB components, libjpeg's defaults
//   Request.Progressive = true;
//   std::vector<uint8_t> Bytes = EncodeJpeg(Request, Samples.data());
//   WriteImageFile("seed.jpg", Bytes);
//
// Samples are rows top first, Width x Components bytes each, no padding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The colour space of the samples given, or of the stored components.
enum class JpegColour {
  Default,  // stored: what libjpeg's defaults make of the input (YCbCr for RGB, YCCK for CMYK...)
  Gray,
  Rgb,
  YCbCr,
  Cmyk,
  Ycck,
  Unknown,  // no colour meaning: any number of components
};

struct JpegRequest {
  int Width = 0, Height = 0;
  int Components = 3;
  JpegColour Input = JpegColour::Rgb;
  JpegColour Stored = JpegColour::Default;
  int Quality = 75;  // libjpeg's default
  // Per component, horizontal and vertical sampling factors; empty keeps the colour space's
  // defaults (2x2 luma for YCbCr, 4:2:0).
  std::vector<std::pair<int, int>> Sampling;
  bool Progressive = false;
  bool Arithmetic = false;
  bool OptimizeCoding = false;
  unsigned RestartInterval = 0;  // in MCUs; 0 for none
  // Adobe's APP14 marker; unset leaves it to libjpeg (written for CMYK and YCCK).
  std::optional<bool> AdobeMarker;
};

// The file's bytes; empty when this libjpeg refuses the request (arithmetic coding where it was
// built without, a colour space it cannot convert) or Samples is null.
std::vector<uint8_t> EncodeJpeg(const JpegRequest& Request, const uint8_t* Samples);

// A baseline RGB picture of one colour (R, G, B from 0 to 255).
std::vector<uint8_t> SolidJpeg(int Width, int Height, int R, int G, int B, int Quality);

// Writes the bytes to Path; false when the file cannot be written whole (or Bytes is empty).
bool WriteImageFile(const std::string& Path, const std::vector<uint8_t>& Bytes);

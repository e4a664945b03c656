// JpegMaker.h - JPEG files that libjpeg's tools cannot make from PPM input (four components, an
// unknown colour space), for the reader's refusals; made with the shared test-image encoder.
#pragma once

#include <string>
#include <vector>

enum class RawJpegKind {
  Cmyk,
  Ycck,
  TwoComponents
};

// A W x H picture of smooth ramps in the given layout; false when the file cannot be written.
bool WriteRawJpeg(const std::string& Path, int Width, int Height, RawJpegKind Kind);

// A progressive 4:4:4 picture of one colour (small data for its size).
bool WriteFlatProgressiveJpeg(const std::string& Path, int Width, int Height,
                              const unsigned char Rgb[3]);

// A JPEG of the given C, M, Y, K samples as stored (Width x Height x 4 bytes, rows top first),
// quality 100 without subsampling: CMYK, or YCCK (which libjpeg writes with Adobe's APP14
// marker), CMYK with or without that marker. False when the file cannot be written.
bool WriteCmykJpeg(const std::string& Path, int Width, int Height,
                   const std::vector<unsigned char>& Samples, bool Ycck, bool AdobeMarker);

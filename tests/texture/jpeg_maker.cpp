// jpeg_maker.cpp - the test files of JpegMaker.h, made through the shared test-image encoder
// (tests/support/TestImages.h).
#include "JpegMaker.h"

#include <cstdint>
#include <vector>

#include "TestImages.h"

// Cmyk and Ycck start from the same CMYK samples and differ only in the stored colour space.
// TwoComponents uses Unknown on both sides, so no colour space is named for it.
bool WriteRawJpeg(const std::string& Path, int Width, int Height, RawJpegKind Kind) {
  JpegRequest Request;
  Request.Width = Width;
  Request.Height = Height;
  Request.Components = Kind == RawJpegKind::TwoComponents ? 2 : 4;
  Request.Input = Kind == RawJpegKind::TwoComponents ? JpegColour::Unknown : JpegColour::Cmyk;
  Request.Stored = Kind == RawJpegKind::Ycck   ? JpegColour::Ycck
                   : Kind == RawJpegKind::Cmyk ? JpegColour::Cmyk
                                               : JpegColour::Unknown;
  std::vector<uint8_t> Samples;
  // The mask makes the ramps wrap, repeating every 16 columns and 32 rows: X 3, Y 2, K 1 gives 48
  // + 16 + 50 = 114, while X 15, Y 2, K 0 gives 256, stored as 0.
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      for (int K = 0; K < Request.Components; ++K)
        Samples.push_back(static_cast<uint8_t>((X * 16 + Y * 8 + K * 50) & 0xFF));
  return WriteImageFile(Path, EncodeJpeg(Request, Samples.data()));
}

bool WriteFlatProgressiveJpeg(const std::string& Path, int Width, int Height,
                              const unsigned char Rgb[3]) {
  JpegRequest Request;
  Request.Width = Width;
  Request.Height = Height;
  // One 1x1 entry per component keeps chroma at full resolution.
  Request.Sampling = {{1, 1}, {1, 1}, {1, 1}};
  Request.Progressive = true;
  std::vector<uint8_t> Samples(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 3);
  for (size_t I = 0; I < Samples.size(); ++I) Samples[I] = Rgb[I % 3];
  return WriteImageFile(Path, EncodeJpeg(Request, Samples.data()));
}

bool WriteCmykJpeg(const std::string& Path, int Width, int Height,
                   const std::vector<unsigned char>& Samples, bool Ycck, bool AdobeMarker) {
  // The encoder receives a bare pointer and cannot check its length, so anything but four bytes
  // per pixel is refused before a file is written.
  if (Samples.size() != static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4) return false;
  JpegRequest Request;
  Request.Width = Width;
  Request.Height = Height;
  Request.Components = 4;
  Request.Input = JpegColour::Cmyk;
  Request.Stored = Ycck ? JpegColour::Ycck : JpegColour::Cmyk;
  Request.Quality = 100;
  Request.Sampling = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
  // YCCK gets the marker even when AdobeMarker is false, because libjpeg takes a four-component
  // file without one as plain CMYK.
  Request.AdobeMarker = AdobeMarker || Ycck;
  return WriteImageFile(Path, EncodeJpeg(Request, Samples.data()));
}

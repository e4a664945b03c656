// decode_check.cpp - the modern interface's result contract (DecodeCheck.h): a true result holds
// a picture of exactly its sides, channels and sample type; a false one no picture and a
// Message; ReadImageInfo agrees with the decode on format and sides; a stored texture holds
// Levels x Faces surfaces of the bytes their sides need.
#include "DecodeCheck.h"

#include <string>

using namespace OpenGLutils;

namespace {

std::string CheckImage(const ImageResult& R) {
  if (!R) {
    if (R.Message.empty()) return "a failure without a message";
    if (!R.Picture.Pixels.empty()) return "a failure that holds pixels";
    if (R.Truncated) return "a failure that says its data was cut short";
    return std::string();
  }
  const Image& P = R.Picture;
  if (P.Width < 1 || P.Height < 1 || P.Channels < 1 || P.Channels > 4)
    return "a picture of no shape";
  const size_t Sample = P.Type == PixelType::Float ? 4 : P.Type == PixelType::UnsignedShort ? 2 : 1;
  if (P.Pixels.size() != size_t(P.Width) * size_t(P.Height) * size_t(P.Channels) * Sample)
    return "pixels of another size than the picture's";
  return std::string();
}

std::string CheckStored(const StoredTextureResult& R) {
  if (!R) return R.Message.empty() ? "a stored texture's failure without a message" : "";
  const StoredTexture& T = R.Texture;
  if (T.Levels < 1 || (T.Faces != 1 && T.Faces != 6))
    return "a stored texture of no levels or faces";
  if (T.Surfaces.size() != size_t(T.Levels) * size_t(T.Faces))
    return "surfaces other than levels x faces";
  for (int L = 0; L < T.Levels; ++L)
    for (int F = 0; F < T.Faces; ++F) {
      const StoredSurface& S = T.Surface(L, F);
      const int W = T.Width >> L > 0 ? T.Width >> L : 1, H = T.Height >> L > 0 ? T.Height >> L : 1;
      if (S.Width != W || S.Height != H) return "a level of other sides than its number gives";
      const size_t Rows = T.Compressed ? size_t(H + 3) / 4 : size_t(H);
      if (S.Bytes.size() != S.RowBytes * Rows) return "a surface of other bytes than its rows";
    }
  return std::string();
}

}  // namespace

DecodeOutcome CheckDecode(const uint8_t* Data, size_t Size) {
  DecodeOutcome Out;
  const ImageResult Decoded = DecodeImageFromMemory(Data, Size);
  const InfoResult Info = ReadImageInfoFromMemory(Data, Size);
  const StoredTextureResult Stored = ReadStoredTextureFromMemory(Data, Size);
  Out.Decode = Decoded.Error;
  Out.Info = Info.Error;
  Out.Stored = Stored.Error;
  Out.Violation = CheckImage(Decoded);
  if (Out.Violation.empty()) Out.Violation = CheckStored(Stored);
  if (Out.Violation.empty() && !Info && Info.Message.empty())
    Out.Violation = "an info failure without a message";
  if (Out.Violation.empty() && Decoded) {
    if (!Info) Out.Violation = "a decoded picture whose header ReadImageInfo refuses";
    else if (Info.Info.Width != Decoded.Picture.Width ||
             Info.Info.Height != Decoded.Picture.Height || Info.Info.Format != Decoded.Format ||
             Info.Info.Channels != Decoded.Picture.Channels)
      Out.Violation = "ReadImageInfo and DecodeImage disagree";
  }
  // 8-bit channels asked of a decode that succeeded give the same sides; refusing data that
  // ends early refuses exactly the pictures said to be cut short.
  if (Out.Violation.empty() && Decoded) {
    DecodeOptions Options;
    Options.Channels = 4;
    Options.FlipVertically = true;
    Options.PremultiplyAlpha = true;
    Options.RefuseTruncated = true;
    const ImageResult Again = DecodeImageFromMemory(Data, Size, Options);
    if (Decoded.Truncated) {
      if (Again.Error != Status::Corrupt) Out.Violation = "a cut picture not refused when asked";
    } else if (!Again || Again.Picture.Width != Decoded.Picture.Width ||
               Again.Picture.Channels != 4) {
      Out.Violation = "the same bytes decode differently with options";
    }
  }
  // One EXIF orientation from both; applied, the picture upright: orientation 1, its sides
  // swapped for 5 to 8, as many bytes.
  if (Out.Violation.empty() && Decoded) {
    const int Orientation = Decoded.Picture.Orientation;
    if (Orientation < 1 || Orientation > 8 || Info.Info.Orientation != Orientation) {
      Out.Violation = "ReadImageInfo and DecodeImage disagree on the orientation";
    } else if (Orientation != 1) {
      DecodeOptions Upright;
      Upright.ApplyOrientation = true;
      const ImageResult Turned = DecodeImageFromMemory(Data, Size, Upright);
      const bool Swapped = Orientation >= 5;
      if (!Turned || Turned.Picture.Orientation != 1 ||
          Turned.Picture.Width != (Swapped ? Decoded.Picture.Height : Decoded.Picture.Width) ||
          Turned.Picture.Height != (Swapped ? Decoded.Picture.Width : Decoded.Picture.Height) ||
          Turned.Picture.Pixels.size() != Decoded.Picture.Pixels.size())
        Out.Violation = "the picture turned upright is not the stored one's size";
    }
  }
  return Out;
}

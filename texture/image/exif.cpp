// exif.cpp - ExifOrientation: IFD0 of the block's TIFF structure alone, read entry by entry
// within the block. No other IFD is followed (the orientation lives in IFD0), so a block whose
// offsets point back into itself cannot make the reading loop.
#include "Exif.h"

#include <cstdint>
#include <cstring>

namespace OpenGLutils::Core {

namespace {

constexpr uint16_t OrientationTag = 0x0112;
constexpr uint16_t ShortType = 3;
constexpr size_t EntryBytes = 12;

struct TiffBytes {
  const unsigned char* Data;
  size_t Size;
  bool Little;

  // Each read is at an offset the caller has checked to leave its bytes within Size.
  uint16_t Half(size_t At) const {
    return Little ? uint16_t(Data[At] | (Data[At + 1] << 8))
                  : uint16_t((Data[At] << 8) | Data[At + 1]);
  }
  uint32_t Word(size_t At) const {
    return Little ? uint32_t(Half(At)) | (uint32_t(Half(At + 2)) << 16)
                  : (uint32_t(Half(At)) << 16) | uint32_t(Half(At + 2));
  }
};

}  // namespace

int ExifOrientation(const unsigned char* Data, size_t Size) {
  if (!Data) return 1;
  if (Size >= 6 && std::memcmp(Data, "Exif\0\0", 6) == 0) {
    Data += 6;
    Size -= 6;
  }
  if (Size < 8) return 1;
  TiffBytes Tiff{Data, Size, false};
  if (std::memcmp(Data, "II", 2) == 0) Tiff.Little = true;
  else if (std::memcmp(Data, "MM", 2) != 0) return 1;
  if (Tiff.Half(2) != 42) return 1;
  const uint32_t First = Tiff.Word(4);
  if (First > Size || Size - First < 2) return 1;
  const size_t Entries = Tiff.Half(First);
  const size_t Room = (Size - First - 2) / EntryBytes;
  for (size_t Index = 0; Index < Entries && Index < Room; ++Index) {
    const size_t At = First + 2 + Index * EntryBytes;
    if (Tiff.Half(At) != OrientationTag) continue;
    // A SHORT, one or more of them: the first is held in the entry's own value field.
    if (Tiff.Half(At + 2) != ShortType || Tiff.Word(At + 4) < 1) return 1;
    const uint16_t Value = Tiff.Half(At + 8);
    return Value >= 1 && Value <= 8 ? Value : 1;
  }
  return 1;
}

}  // namespace OpenGLutils::Core

// loader.cpp - LoadTextureImage, the module's entry: picks the reader by the name's last four
// characters and turns every failure that escapes a reader into false. Also
// LoadTextureImageFromMemory, the resource branch over bytes in memory.
#include "OpenGLutils.h"

#include "AsciiCase.h"
#include "ReaderBranches.h"

namespace {

namespace Detail = OpenGLutils::Detail;

// The reader that FileName's last four characters name (".BMP", ".JPG", ".TGA", ".PNG", with a to
// z upper-cased and every other byte, 8-bit ones included, as it is); nullptr for any other.
const Detail::ClassicReader* ReaderFor(const std::string& FileName) {
  // Up to four characters from position L - 3 (1-based, L the length), clamped to position 1.
  const size_t Length = FileName.size();
  const size_t Start = Length > 4 ? Length - 4 : 0;
  const std::string Extension = AsciiUpperCased(FileName).substr(Start, 4);
  if (Extension == ".BMP") return &Detail::BmpReader;
  if (Extension == ".JPG") return &Detail::JpegReader;
  if (Extension == ".TGA") return &Detail::TgaReader;
  if (Extension == ".PNG") return &Detail::PngReader;
  return nullptr;
}

}  // namespace

bool LoadTextureImage(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                      GLenum MinFilter, bool FromResource) {
  bool Result = false;
  try {
    if (const Detail::ClassicReader* Reader = ReaderFor(FileName))
      Result = Detail::ReadTexture(*Reader, FileName, Texture, MagFilter, MinFilter, FromResource);
  } catch (...) {
    Result = false;  // the reader released what it held; the caller sees false, no message
  }
  return Result;
}

bool LoadTextureImageFromMemory(const void* Data, size_t Size, const std::string& FileName,
                                GLuint& Texture, GLenum MagFilter, GLenum MinFilter) {
  if (!Data && Size != 0) return false;
  bool Result = false;
  try {
    if (const Detail::ClassicReader* Reader = ReaderFor(FileName))
      Result = Detail::ReadTextureFromMemory(*Reader, Data, Size, FileName, Texture, MagFilter,
                                             MinFilter);
  } catch (...) {
    Result = false;  // the reader released what it held; the caller sees false, no message
  }
  return Result;
}

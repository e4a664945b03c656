// loader.cpp - LoadTextureImage, the module's entry: picks the reader by the name's last four
// characters and turns every failure that escapes a reader into false. Also ResourceNameOf and
// LoadTextureImageFromMemory, the resource branch over bytes in memory.
#include "OpenGLutils.h"

#include "AsciiCase.h"
#include "MemoryReaders.h"
#include "Vcl.h"

namespace {

// Up to four characters from position L - 3 (1-based, L the length), clamped to position 1, with
// a to z upper-cased and every other byte, 8-bit ones included, as it is.
std::string LastFourUpperCased(const std::string& FileName) {
  size_t length = FileName.size();
  size_t start = length > 4 ? length - 4 : 0;
  return AsciiUpperCased(FileName).substr(start, 4);
}

}  // namespace

std::string ResourceNameOf(const std::string& FileName) {
  size_t dot = FileName.find('.');
  return dot == std::string::npos ? std::string() : FileName.substr(0, dot);
}

bool LoadTextureImage(const std::string& FileName, GLuint& Texture, GLenum MagFilter,
                      GLenum MinFilter, bool FromResource) {
  bool result = false;
  try {
    // All four tests run, each on its own fresh copy; four characters match at most one.
    if (LastFourUpperCased(FileName) == ".BMP")
      result = ReadBmpTexture(FileName, Texture, MagFilter, MinFilter, FromResource);
    if (LastFourUpperCased(FileName) == ".JPG")
      result = ReadJpegTexture(FileName, Texture, MagFilter, MinFilter, FromResource);
    if (LastFourUpperCased(FileName) == ".TGA")
      result = ReadTgaTexture(FileName, Texture, MagFilter, MinFilter, FromResource);
    if (LastFourUpperCased(FileName) == ".PNG")
      result = ReadPngTexture(FileName, Texture, MagFilter, MinFilter, FromResource);
  } catch (...) {
    result = false;  // the reader released what it held; the caller sees false, no message
  }
  return result;
}

bool LoadTextureImageFromMemory(const void* Data, size_t Size, const std::string& FileName,
                                GLuint& Texture, GLenum MagFilter, GLenum MinFilter) {
  if (!Data && Size != 0) return false;
  bool Result = false;
  try {
    // As LoadTextureImage picks the reader: four characters match at most one.
    const std::string Extension = LastFourUpperCased(FileName);
    if (Extension == ".BMP")
      Result = ReadBmpTextureFromMemory(Data, Size, FileName, Texture, MagFilter, MinFilter);
    if (Extension == ".JPG")
      Result = ReadJpegTextureFromMemory(Data, Size, FileName, Texture, MagFilter, MinFilter);
    if (Extension == ".TGA")
      Result = ReadTgaTextureFromMemory(Data, Size, FileName, Texture, MagFilter, MinFilter);
    if (Extension == ".PNG")
      Result = ReadPngTextureFromMemory(Data, Size, FileName, Texture, MagFilter, MinFilter);
  } catch (...) {
    Result = false;  // the reader released what it held; the caller sees false, no message
  }
  return Result;
}
